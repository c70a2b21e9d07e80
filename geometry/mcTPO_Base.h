// An ordering strategy of the cut-ordering optimiser: it takes segments (borrowed), puts them in
// order from a start point and hands the order back.
#pragma once
#include "geometry/mcTPO_Segment.h"

#include <vector>

class mcTPO_Base {
public:
    mcTPO_Base() = default;
    virtual ~mcTPO_Base();
    mcTPO_Base(const mcTPO_Base&) = delete;
    mcTPO_Base& operator=(const mcTPO_Base&) = delete;

    // True when the orderer could not set itself up.
    virtual bool IsFailed() const = 0;
    virtual bool AddSegment(mcTPO_Segment* segment) = 0;
    virtual bool Optimise(const mcTPO_Point& start) = 0;
    // Appends the segments in their order.
    virtual bool GetOrderedSegments(std::vector<mcTPO_Segment*>& out) const = 0;
    // Where the first segment in order begins and the last one ends.
    virtual mcTPO_Point GetFirstPoint() const = 0;
    virtual mcTPO_Point GetLastPoint() const = 0;
    // The closed travel of the order from and back to the start point.
    virtual double GetLength(const mcTPO_Point& start) const;

    // The closed travel of segments cut in the given order: from the start to the first entry,
    // from each exit to the next entry and from the last exit back to the start, in three
    // dimensions.
    static double TravelLength(const std::vector<mcTPO_Segment*>& order, const mcTPO_Point& start);
};
