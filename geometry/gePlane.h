// The plane of points x with normal . x = d, for picking in 3D. Unset while the normal's x is geUnset.
#pragma once
#include "geometry/gePoint3.h"

class gePlane {
public:
    gePoint3 normal;
    double d = 0.0;

    gePlane() = default;
    // The normal is kept as given.
    gePlane(const gePoint3& n, const gePoint3& p) : normal(n), d(n.Dot(p)) {}
    gePlane(const gePoint3& n, double dist) : normal(n), d(dist) {}
    // Through three points, with the unit normal -(p2 - p1) x (p3 - p1); unset for (nearly) collinear
    // points.
    gePlane(const gePoint3& p1, const gePoint3& p2, const gePoint3& p3);

    bool IsUnset() const { return normal.x == geUnset; }

    // The parameter t of the ray o + t*v where it meets the plane; false (t = 0) for a ray parallel to it.
    bool IntersectRayParameter(const gePoint3& o, const gePoint3& v, double& t) const;
    // The meeting point; false also when it lies behind the origin and bothSides is not set.
    bool IntersectRay(const gePoint3& o, const gePoint3& v, gePoint3& point, bool bothSides) const;
};
