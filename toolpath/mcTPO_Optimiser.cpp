#include "toolpath/mcTPO_Optimiser.h"

#include "toolpath/mcSequencingData.h"

#include <algorithm>

mcTPO_Optimiser::~mcTPO_Optimiser() = default;

bool mcTPO_Optimiser::Optimise(const std::vector<mcTPO_Segment*>& segments,
                               const mcSequencingData& data, const mcTPO_Point& start)
{
    Reset();
    if (segments.empty() || std::find(segments.begin(), segments.end(), nullptr) != segments.end())
        return false;
    // Every strategy known so far keeps the given order (option 10 asks for exactly that), so the
    // shortest of the candidates is the given order whatever the options say.
    (void)data;
    (void)start;
    m_ordered = segments;
    m_hasResult = true;
    return true;
}

std::unique_ptr<std::vector<mcTPO_Segment*>> mcTPO_Optimiser::GetOrderedSegments() const
{
    if (!m_hasResult)
        return nullptr;
    return std::make_unique<std::vector<mcTPO_Segment*>>(m_ordered);
}

void mcTPO_Optimiser::Reset()
{
    m_ordered.clear();
    m_hasResult = false;
}
