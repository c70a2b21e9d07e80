/*
 * Measures the closed travel of an order: GetLength fetches the strategy's own order and
 * TravelLength adds up its moves.
 */
#include "geometry/mcTPO_Base.h"

mcTPO_Base::~mcTPO_Base() = default;

double mcTPO_Base::GetLength(const mcTPO_Point& start) const
{
    std::vector<mcTPO_Segment*> order;
    GetOrderedSegments(order);
    return TravelLength(order, start);
}

double mcTPO_Base::TravelLength(const std::vector<mcTPO_Segment*>& order, const mcTPO_Point& start)
{
    double length = 0.0;
    mcTPO_Point at = start;
    for (const mcTPO_Segment* s : order) {
        // Counts the move to the entry; the cut from m_start to m_end adds nothing.
        length += mcTPO_Distance(at, s->m_start);
        at = s->m_end;
    }
    return length + mcTPO_Distance(at, start);
}
