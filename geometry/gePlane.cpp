/*
 * Builds a plane from three points and intersects rays with it. IntersectRay takes the parameter
 * and the parallel test from IntersectRayParameter, then applies its own test for points behind
 * the origin.
 */
#include "geometry/gePlane.h"

#include <cmath>

gePlane::gePlane(const gePoint3& p1, const gePoint3& p2, const gePoint3& p3)
{
    const gePoint3 c = gePoint3::Cross(p2 - p1, p3 - p1);
    const double len2 = c.LengthSquared();
    if (len2 > 1e-14) {
        normal = -c / std::sqrt(len2);
        d = normal.Dot(p1);
    }
}

bool gePlane::IntersectRayParameter(const gePoint3& o, const gePoint3& v, double& t) const
{
    // An unset plane meets nothing (its normal would turn the sums into overflow).
    const double a = IsUnset() ? 0.0 : normal.Dot(v);
    if (std::fabs(a) < 1e-14) {
        t = 0.0;
        return false;
    }
    // With normal (0, 0, 1), d = 5, o = (0, 0, 1) and v = (0, 0, 2), t = -(1 - 5) / 2 = 2.
    t = -(normal.Dot(o) - d) / a;
    return true;
}

bool gePlane::IntersectRay(const gePoint3& o, const gePoint3& v, gePoint3& point, bool bothSides) const
{
    double t;
    if (!IntersectRayParameter(o, v, t))
        return false;
    if (t < 0.0 && !bothSides)
        return false;
    point = o + v * t;
    return true;
}
