// An axis-aligned 3D extents box, empty while min x is geUnset, grown like geBox2.
#pragma once
#include "geometry/gePoint3.h"
#include "geometry/geUnset.h"

class geBox3 {
public:
    double minX = geUnset;
    double minY = geUnset;
    double minZ = geUnset;
    double maxX = geUnset;
    double maxY = geUnset;
    double maxZ = geUnset;

    geBox3() = default;
    geBox3(const gePoint3& a, const gePoint3& b) { AddPoint(a); AddPoint(b); }

    void Reset() { *this = geBox3(); }
    bool IsEmpty() const { return minX == geUnset; }
    gePoint3 Min() const { return {minX, minY, minZ}; }
    gePoint3 Max() const { return {maxX, maxY, maxZ}; }

    void AddXYZ(double x, double y, double z);
    void AddPoint(const gePoint3& p) { AddXYZ(p.x, p.y, p.z); }
    void AddBox(const geBox3& other);

    // Extents; 0 for an empty box.
    double GetWidth() const { return IsEmpty() ? 0.0 : maxX - minX; }
    double GetHeight() const { return IsEmpty() ? 0.0 : maxY - minY; }
    double GetDepth() const { return IsEmpty() ? 0.0 : maxZ - minZ; }
    double GetMaxDimension() const;
    gePoint3 GetCentre() const;

    bool Contains(const gePoint3& p, double tol = 0.0) const;
    bool operator==(const geBox3&) const = default;
    // As geBox2::ClipLine over x, y and z.
    bool ClipLine(const gePoint3& p, const gePoint3& d, gePoint3& out1, gePoint3& out2) const;
    // The eight corners: the bottom face (z min) anticlockwise from the minimum corner, then the top.
    void GetCorners(gePoint3 corners[8]) const;
};
