// A 3D point that doubles as a vector; also the homogeneous (x, y, 1) form of a 2D point and the row
// type of geMatrix3. The default point is unset.
#pragma once
#include "geometry/gePoint2.h"
#include "geometry/geUnset.h"

class CArchive;

class gePoint3 {
public:
    double x = geUnset;
    double y = geUnset;
    double z = geUnset;

    gePoint3() = default;
    gePoint3(double px, double py, double pz) : x(px), y(py), z(pz) {}
    // The homogeneous form of a 2D point, ready for geMatrix3.
    explicit gePoint3(const gePoint2& p) : x(p.x), y(p.y), z(1.0) {}
    gePoint3(const gePoint2& p, double pz) : x(p.x), y(p.y), z(pz) {}

    bool IsUnset() const { return x == geUnset || y == geUnset || z == geUnset; }
    bool operator==(const gePoint3&) const = default;
    gePoint2 XY() const { return {x, y}; }
    // Component by index 0 to 2.
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    gePoint3 operator+(const gePoint3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    gePoint3 operator-(const gePoint3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    gePoint3 operator-() const { return {-x, -y, -z}; }
    gePoint3 operator*(double s) const { return {x * s, y * s, z * s}; }
    gePoint3 operator/(double s) const { return *this * (1.0 / s); }
    gePoint3& operator+=(const gePoint3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    gePoint3& operator-=(const gePoint3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    gePoint3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    gePoint3& operator/=(double s) { return *this *= 1.0 / s; }

    double Dot(const gePoint3& o) const { return x * o.x + y * o.y + z * o.z; }
    double Length() const;
    double LengthSquared() const { return x * x + y * y + z * z; }
    void Normalise();
    bool IsNear(const gePoint3& o, double tol) const { return (*this - o).LengthSquared() < tol * tol; }

    static gePoint3 Cross(const gePoint3& a, const gePoint3& b);
    static bool IsNear(const gePoint3& a, const gePoint3& b, double tol) { return a.IsNear(b, tol); }
    // The point of the segment a-b nearest p (a when a = b).
    static gePoint3 ClosestPointOnSegment(const gePoint3& a, const gePoint3& b, const gePoint3& p);

    // x, y, z as doubles.
    void Serialize(CArchive& ar);
};

inline gePoint3 operator*(double s, const gePoint3& p) { return p * s; }
