// A homogeneous 4D point, the row type of geMatrix4. The default point is unset.
#pragma once
#include "geometry/gePoint3.h"
#include "geometry/geUnset.h"

// Holds one matrix row or homogeneous point and offers the in-place row operations (subtract a
// multiple, divide, swap) that elimination on a geMatrix4 is made of.
class gePoint4 {
public:
    double x = geUnset;
    double y = geUnset;
    double z = geUnset;
    double w = geUnset;

    gePoint4() = default;
    gePoint4(double px, double py, double pz, double pw) : x(px), y(py), z(pz), w(pw) {}
    // With w = 1 a matrix's fourth column, the translation, takes full effect on the point.
    explicit gePoint4(const gePoint3& p) : x(p.x), y(p.y), z(p.z), w(1.0) {}

    bool operator==(const gePoint4&) const = default;
    // Component by index 0 to 3.
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    gePoint4& operator-=(const gePoint4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    // The divisor is taken by value, so a row can be divided by one of its own components.
    gePoint4& operator/=(double s) { const double r = 1.0 / s; x *= r; y *= r; z *= r; w *= r; return *this; }

    static void Swap(gePoint4& a, gePoint4& b) { const gePoint4 t = a; a = b; b = t; }
};

inline gePoint4 operator*(double s, const gePoint4& p) { return {s * p.x, s * p.y, s * p.z, s * p.w}; }
