// An axis-aligned 2D extents box. It starts empty (every value geUnset; the test is on min x) and the
// first point added sets both corners, so it is never half-empty. Tolerances grow the box on every
// side before a test.
#pragma once
#include "geometry/gePoint2.h"
#include "geometry/geUnset.h"

class CArchive;

class geBox2 {
public:
    double minX = geUnset;
    double minY = geUnset;
    double maxX = geUnset;
    double maxY = geUnset;

    geBox2() = default;
    geBox2(const gePoint2& a, const gePoint2& b) { AddPoint(a); AddPoint(b); }

    void Reset() { *this = geBox2(); }
    bool IsEmpty() const { return minX == geUnset; }
    gePoint2 Min() const { return {minX, minY}; }
    gePoint2 Max() const { return {maxX, maxY}; }

    void AddXY(double x, double y);
    void AddPoint(const gePoint2& p) { AddXY(p.x, p.y); }
    void AddBox(const geBox2& other);
    // Grows a box that is not empty by d on all four sides.
    void Inflate(double d);

    // Extents; 0 for an empty box.
    double GetWidth() const { return IsEmpty() ? 0.0 : maxX - minX; }
    double GetHeight() const { return IsEmpty() ? 0.0 : maxY - minY; }
    double GetMaxDimension() const;
    gePoint2 GetCentre() const;

    bool Contains(const gePoint2& p, double tol = 0.0) const;
    bool ContainsStrictly(const gePoint2& p, double tol = 0.0) const;
    // With inclusive, boxes that only touch intersect; without, they do not.
    bool Intersects(const geBox2& other, bool inclusive, double tol = 0.0) const;
    bool ContainsBox(const geBox2& other) const;
    bool operator==(const geBox2&) const = default;

    // Clips the segment p + t*d, t in [0, 1]. True, with the entry and exit points, only when the
    // boundary cuts the segment; a segment wholly inside, like one wholly outside, answers false and
    // leaves the outputs alone (hit tests test the ends for containment first).
    bool ClipLine(const gePoint2& p, const gePoint2& d, gePoint2& out1, gePoint2& out2) const;
    // As ClipLine on a -> b; false for a segment shorter than 1e-10.
    bool ClipSegment(const gePoint2& a, const gePoint2& b, gePoint2& out1, gePoint2& out2) const;

    // The minimum corner then the maximum corner as points. Reading adds only the corners that are
    // set, so an empty box reads back empty and swapped corners come back normalised.
    void Serialize(CArchive& ar);
};
