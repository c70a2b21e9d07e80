/*
 * Grows, measures and clips a 3D extents box. Points and boxes both enter through AddXYZ, which
 * treats an unset min x as empty, and clipping narrows one parameter interval axis by axis through
 * geClipSlab.
 */
#include "geometry/geBox3.h"

#include <algorithm>

#include "geometry/geClip.h"

void geBox3::AddXYZ(double x, double y, double z)
{
    if (IsEmpty()) {
        minX = maxX = x;
        minY = maxY = y;
        minZ = maxZ = z;
        return;
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    minZ = std::min(minZ, z);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
    maxZ = std::max(maxZ, z);
}

void geBox3::AddBox(const geBox3& other)
{
    // Unset markers in an empty box would otherwise be taken as coordinates.
    if (other.IsEmpty())
        return;
    AddXYZ(other.minX, other.minY, other.minZ);
    AddXYZ(other.maxX, other.maxY, other.maxZ);
}

double geBox3::GetMaxDimension() const { return std::max({GetWidth(), GetHeight(), GetDepth()}); }

gePoint3 geBox3::GetCentre() const
{
    if (IsEmpty())
        return {};
    return {(minX + maxX) / 2.0, (minY + maxY) / 2.0, (minZ + maxZ) / 2.0};
}

bool geBox3::Contains(const gePoint3& p, double tol) const
{
    return minX - tol <= p.x && p.x <= maxX + tol && minY - tol <= p.y && p.y <= maxY + tol &&
           minZ - tol <= p.z && p.z <= maxZ + tol;
}

bool geBox3::ClipLine(const gePoint3& p, const gePoint3& d, gePoint3& out1, gePoint3& out2) const
{
    constexpr double eps = 1e-14;
    // Arrays let the loop index the bounds by axis just as it indexes p and d.
    const double lo[3] = {minX, minY, minZ};
    const double hi[3] = {maxX, maxY, maxZ};
    double tIn = 0.0, tOut = 1.0;
    bool narrowed = false;
    // Each axis narrows the interval left by the one before. In a box 0 to 10 on every axis, p =
    // (5, 5, -10) with d = (0, 0, 40) is unchanged by x and y, and z narrows it to 0.25 to 0.5.
    for (int axis = 0; axis < 3; ++axis) {
        const int r = geClipSlab(p[axis], d[axis], lo[axis], hi[axis], eps, tIn, tOut);
        if (r == geClipMissed)
            return false;
        narrowed = narrowed || r == geClipNarrowed;
    }
    // No axis cut the segment, so it is wholly inside; the outputs stay untouched, as on a miss.
    if (!narrowed)
        return false;
    out1 = p + d * tIn;
    out2 = p + d * tOut;
    return true;
}

// Corner i + 4 lies directly above corner i, so callers can pair the faces by index.
void geBox3::GetCorners(gePoint3 c[8]) const
{
    c[0] = {minX, minY, minZ};
    c[1] = {maxX, minY, minZ};
    c[2] = {maxX, maxY, minZ};
    c[3] = {minX, maxY, minZ};
    c[4] = {minX, minY, maxZ};
    c[5] = {maxX, minY, maxZ};
    c[6] = {maxX, maxY, maxZ};
    c[7] = {minX, maxY, maxZ};
}
