// The point of a move record: single-precision X, Y, Z and A, as the records hold them. The
// largest finite float means unset.
#pragma once
#include <cfloat>
#include <cmath>

struct mcMovePoint {
    static constexpr float Unset = FLT_MAX;

    float x = 0.0f, y = 0.0f, z = 0.0f, a = 0.0f;

    static mcMovePoint MakeUnset() { return {Unset, Unset, Unset, Unset}; }
    bool IsUnset() const { return x == Unset; }
    // A within 0.001 and the XY distance below tol; Z is not compared.
    bool IsNear(const mcMovePoint& o, double tol) const
    {
        if (std::fabs(static_cast<double>(a) - o.a) > 0.001)
            return false;
        const double dx = static_cast<double>(x) - o.x, dy = static_cast<double>(y) - o.y;
        return dx * dx + dy * dy < tol * tol;
    }
    bool operator==(const mcMovePoint&) const = default;
};
