// One item the cut-ordering optimiser puts into order: where cutting it starts and ends, where it
// lies, and what it stands for. The optimiser reads the points and the extents only; the wrapped item
// belongs to whoever made the segment, and the kinds of segment that wrap contours, groups or
// toolpaths give it its type back.
#pragma once
#include "geometry/geBox2.h"

#include <cmath>
#include <limits>

// A position as the optimiser sees it: single precision x, y, z and the rotary angle a (0 off
// rotary jobs). A point not yet filled has all four at the largest finite float.
struct mcTPO_Point {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float a = 0.0f;

    static mcTPO_Point Unset()
    {
        constexpr float u = std::numeric_limits<float>::max();
        return {u, u, u, u};
    }
    bool IsUnset() const { return x == std::numeric_limits<float>::max(); }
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

// The same in the plane only.
inline float mcTPO_DistanceSquaredXY(const mcTPO_Point& a, const mcTPO_Point& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The travel between two positions, in double precision; the rotary angle takes no part.
inline double mcTPO_Distance(const mcTPO_Point& a, const mcTPO_Point& b)
{
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    const double dz = double(a.z) - double(b.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class mcTPO_Segment {
public:
    mcTPO_Segment() = default;
    virtual ~mcTPO_Segment();
    mcTPO_Segment(const mcTPO_Segment&) = delete;
    mcTPO_Segment& operator=(const mcTPO_Segment&) = delete;

    mcTPO_Point m_start = mcTPO_Point::Unset(); // where cutting it begins
    mcTPO_Point m_end = mcTPO_Point::Unset();   // where cutting it ends
    geBox2 m_extents;
    void* m_item = nullptr; // borrowed; never touched by the optimiser
};
