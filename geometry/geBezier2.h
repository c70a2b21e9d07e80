// A cubic Bezier curve in the plane: start p0, controls p1 and p2, end p3. All unset by default.
#pragma once
#include "geometry/gePoint2.h"

// Flattening halves a Bezier at most this deep: 1024 pieces at most, whatever its control points
// (a far or non-finite one never gets flat).
constexpr int geMaxBezierDepth = 10;

class geBezier2 {
public:
    gePoint2 p0, p1, p2, p3;

    geBezier2() = default;
    geBezier2(const gePoint2& a, const gePoint2& b, const gePoint2& c, const gePoint2& d)
        : p0(a), p1(b), p2(c), p3(d) {}

    // The larger squared distance of the inner controls from the chord, or 0 when it is below limit.
    // Flattening passes its squared tolerance and takes a piece below it as flat.
    double Flatness(double limit) const;
    // The halves at t = 0.5; the right half ends exactly at p3.
    void Split(geBezier2& left, geBezier2& right) const;
};
