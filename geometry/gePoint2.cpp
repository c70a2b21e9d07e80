/*
 * Implements the 2D vector operations that need square roots, angles, projections or archive
 * access. VectorToSegment gets its clamped parameter from SegmentParameter, while the infinite
 * line is projected here without clamping.
 */
#include "geometry/gePoint2.h"

#include <cmath>
#include <numbers>

#include "geometry/geDoubleBlock.h"
#include "platform/CArchive.h"

double gePoint2::Length() const { return std::sqrt(LengthSquared()); }

void gePoint2::Normalise() { *this *= 1.0 / Length(); }

double gePoint2::AngleBetween(const gePoint2& a, const gePoint2& b)
{
    const double cross = a.x * b.y - a.y * b.x;
    const double dot = a.Dot(b);
    if (cross == 0.0 && dot == 0.0)
        return 0.0;
    // Negating both arguments turns the angle by half a turn, so it is measured from -a. For a =
    // (1, 0) and b = (0, 1), atan2(-1, -0) is -pi/2, which becomes 3*pi/2 below.
    double angle = std::atan2(-cross, -dot);
    if (angle < 0.0) {
        angle += 2.0 * std::numbers::pi;
        // A tiny negative angle rounds up to 2*pi itself, outside the range callers rely on.
        if (angle >= 2.0 * std::numbers::pi)
            angle = std::nextafter(2.0 * std::numbers::pi, 0.0);
    }
    return angle;
}

int gePoint2::Orientation(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    const double c = (b - a).Cross(p - a);
    if (std::fabs(c) < 1e-14)
        return 0;
    return c > 0.0 ? 1 : -1;
}

bool gePoint2::IsNear(const gePoint2& a, const gePoint2& b, double tol)
{
    return (a - b).LengthSquared() < tol * tol;
}

gePoint2 gePoint2::Midpoint(const gePoint2& a, const gePoint2& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

double gePoint2::SegmentParameter(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    const gePoint2 d = b - a;
    const double s = (p - a).Dot(d);
    // Both range tests come before the division: when a equals b, s is 0 and the function returns
    // here, so len2 is above 0 at the last line.
    if (s <= 0.0)
        return 0.0;
    const double len2 = d.LengthSquared();
    if (s >= len2)
        return 1.0;
    return s / len2;
}

gePoint2 gePoint2::VectorToSegment(const gePoint2& p, const gePoint2& a, const gePoint2& b, bool infinite,
                                   double* t)
{
    const gePoint2 d = b - a;
    double u;
    if (infinite) {
        const double len2 = d.LengthSquared();
        // A line through two equal points has no direction; u = 0 then makes a itself the foot.
        u = len2 == 0.0 ? 0.0 : (p - a).Dot(d) / len2;
    } else {
        u = SegmentParameter(p, a, b);
    }
    if (t)
        *t = u;
    return a + d * u - p;
}

void gePoint2::Serialize(CArchive& ar)
{
    double v[2] = {x, y};
    if (ar.IsStoring()) {
        geWriteDoubles(ar, v, 2);
        return;
    }
    geReadDoubles(ar, v, 2);
    x = v[0];
    y = v[1];
}
