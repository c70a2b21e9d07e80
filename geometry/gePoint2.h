// A 2D point that doubles as a vector. The default point is unset (both coordinates geUnset).
#pragma once
#include "geometry/geUnset.h"

class CArchive;

class gePoint2 {
public:
    double x = geUnset;
    double y = geUnset;

    gePoint2() = default;
    gePoint2(double px, double py) : x(px), y(py) {}

    bool IsUnset() const { return x == geUnset || y == geUnset; }
    bool operator==(const gePoint2&) const = default;

    gePoint2 operator+(const gePoint2& o) const { return {x + o.x, y + o.y}; }
    gePoint2 operator-(const gePoint2& o) const { return {x - o.x, y - o.y}; }
    gePoint2 operator-() const { return {-x, -y}; }
    gePoint2 operator*(double s) const { return {x * s, y * s}; }
    // Division multiplies by the reciprocal; dividing by 0 is the caller's business.
    gePoint2 operator/(double s) const { return *this * (1.0 / s); }
    gePoint2& operator+=(const gePoint2& o) { x += o.x; y += o.y; return *this; }
    gePoint2& operator-=(const gePoint2& o) { x -= o.x; y -= o.y; return *this; }
    gePoint2& operator*=(double s) { x *= s; y *= s; return *this; }
    gePoint2& operator/=(double s) { return *this *= 1.0 / s; }

    double Dot(const gePoint2& o) const { return x * o.x + y * o.y; }
    // z of the 3D cross product.
    double Cross(const gePoint2& o) const { return x * o.y - y * o.x; }
    double Length() const;
    double LengthSquared() const { return x * x + y * y; }
    // In place; a zero vector is the caller's business.
    void Normalise();
    // The vector turned clockwise by 90 degrees: (y, -x).
    gePoint2 Perpendicular() const { return {y, -x}; }
    bool IsNear(const gePoint2& o, double tol) const { return IsNear(*this, o, tol); }

    // Counter-clockwise angle from -a to b in [0, 2*pi); 0 when it is undefined.
    static double AngleBetween(const gePoint2& a, const gePoint2& b);
    // 1 when p lies left of the directed line a->b, -1 right, 0 on it (|cross| < 1e-14).
    static int Orientation(const gePoint2& p, const gePoint2& a, const gePoint2& b);
    // Squared distance strictly below tol squared.
    static bool IsNear(const gePoint2& a, const gePoint2& b, double tol);
    static gePoint2 Midpoint(const gePoint2& a, const gePoint2& b);
    // Parameter of p's projection on a->b clamped to [0, 1].
    static double SegmentParameter(const gePoint2& p, const gePoint2& a, const gePoint2& b);
    // Vector from p to its foot on the segment a->b, or on the infinite line through a and b; the
    // parameter used is written to *t when asked.
    static gePoint2 VectorToSegment(const gePoint2& p, const gePoint2& a, const gePoint2& b, bool infinite,
                                    double* t = nullptr);

    // x then y as doubles.
    void Serialize(CArchive& ar);
};

inline gePoint2 operator*(double s, const gePoint2& p) { return p * s; }
