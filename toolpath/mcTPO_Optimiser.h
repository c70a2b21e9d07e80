// Puts segments into cutting order. It tries the sequence options of the sequencing data (the
// default set when there are none) and keeps the order with the shortest travel. Only the given
// order is known so far: every strategy answers it, so the result is the order the caller gave.
// The segments always stay the caller's.
#pragma once
#include "toolpath/mcTPO_Segment.h"

#include <memory>
#include <vector>

class mcSequencingData;

class mcTPO_Optimiser {
public:
    mcTPO_Optimiser() = default;
    virtual ~mcTPO_Optimiser();
    mcTPO_Optimiser(const mcTPO_Optimiser&) = delete;
    mcTPO_Optimiser& operator=(const mcTPO_Optimiser&) = delete;

    // False when nothing could be ordered: no segments, or a missing one.
    bool Optimise(const std::vector<mcTPO_Segment*>& segments, const mcSequencingData& data,
                  const mcTPO_Point& start);
    // A new array of the same segment pointers in the chosen order; none before a successful
    // Optimise. The caller owns the array, not the segments.
    std::unique_ptr<std::vector<mcTPO_Segment*>> GetOrderedSegments() const;
    // Drops the result and whatever the strategies kept.
    void Reset();

private:
    std::vector<mcTPO_Segment*> m_ordered;
    bool m_hasResult = false;
};
