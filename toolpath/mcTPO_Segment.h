// One item the cut-ordering optimiser puts into order: where cutting it starts and ends, where it
// lies, and what it stands for. The optimiser reads the points and the extents only; the wrapped item
// belongs to whoever made the segment, and the kinds of segment that wrap contours, groups or
// toolpaths give it its type back.
#pragma once
#include "geometry/geBox2.h"

// A position as the optimiser sees it: single precision, fourth component 0.
struct mcTPO_Point {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    bool operator==(const mcTPO_Point&) const = default;
};

// The squared distance of two positions, in single precision as the optimiser measures it.
inline float mcTPO_DistanceSquared(const mcTPO_Point& a, const mcTPO_Point& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

class mcTPO_Segment {
public:
    mcTPO_Segment() = default;
    virtual ~mcTPO_Segment();
    mcTPO_Segment(const mcTPO_Segment&) = delete;
    mcTPO_Segment& operator=(const mcTPO_Segment&) = delete;

    mcTPO_Point m_start;
    mcTPO_Point m_end;
    geBox2 m_extents;
    void* m_item = nullptr; // borrowed; never touched by the optimiser
};
