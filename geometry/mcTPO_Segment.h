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

// Entries nearly as near as the nearest tie: their distance exceeds the least by no more than
// kTpoTieLength (a thousandth of the job's unit). Which of them a cut goes to next is then
// decided by where they lie, not by which rounding of the same place the geometry's arithmetic
// happened to give, nor by the order they came in: so the order of cuts stays the same when the
// work before it (the tiles of an offset, the threads) changes its last bits.
constexpr float kTpoTieLength = 1e-3f;

// The largest squared distance that ties with the least one.
inline float mcTPO_TieLimit(float leastSquared)
{
    const float r = std::sqrt(leastSquared) + kTpoTieLength;
    return r * r;
}

// Of two tied entries, whether a (of rank rankA) goes before b: the one of lower x, then of lower
// y, each by more than kTpoTieLength; entries closer than that on both go in rank order.
inline bool mcTPO_TiedBefore(const mcTPO_Point& a, int rankA, const mcTPO_Point& b, int rankB)
{
    if (std::fabs(a.x - b.x) > kTpoTieLength)
        return a.x < b.x;
    if (std::fabs(a.y - b.y) > kTpoTieLength)
        return a.y < b.y;
    return rankA < rankB;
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
