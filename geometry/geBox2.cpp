/*
 * Grows, tests, clips and archives a 2D extents box. All growth by points or boxes ends in AddXY,
 * which relies on min x being geUnset while the box is empty. The clipping functions pass one
 * parameter interval through geClipSlab for x and then y, and ClipSegment only turns its two ends
 * into ClipLine's start and direction.
 */
#include "geometry/geBox2.h"

#include <algorithm>

#include "geometry/geClip.h"
#include "geometry/geDoubleBlock.h"
#include "platform/CArchive.h"

void geBox2::AddXY(double x, double y)
{
    // The first point becomes both corners; otherwise the unset marker would take part in the min
    // and max below.
    if (IsEmpty()) {
        minX = maxX = x;
        minY = maxY = y;
        return;
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
}

void geBox2::AddBox(const geBox2& other)
{
    // An empty box's corners are unset markers, not coordinates, and must not be added.
    if (other.IsEmpty())
        return;
    AddXY(other.minX, other.minY);
    AddXY(other.maxX, other.maxY);
}

void geBox2::Inflate(double d)
{
    if (IsEmpty())
        return;
    minX -= d;
    minY -= d;
    maxX += d;
    maxY += d;
}

double geBox2::GetMaxDimension() const { return std::max(GetWidth(), GetHeight()); }

gePoint2 geBox2::GetCentre() const
{
    if (IsEmpty())
        return {};
    return {(minX + maxX) / 2.0, (minY + maxY) / 2.0};
}

bool geBox2::Contains(const gePoint2& p, double tol) const
{
    return minX - tol <= p.x && p.x <= maxX + tol && minY - tol <= p.y && p.y <= maxY + tol;
}

bool geBox2::ContainsStrictly(const gePoint2& p, double tol) const
{
    return minX - tol < p.x && p.x < maxX + tol && minY - tol < p.y && p.y < maxY + tol;
}

bool geBox2::Intersects(const geBox2& o, bool inclusive, double tol) const
{
    // The two forms differ only on equality. With tol 0, boxes spanning x 0 to 10 and 10 to 20,
    // with overlapping y, intersect here but not in the strict test below.
    if (inclusive)
        return !(o.maxX + tol < minX || o.minX - tol > maxX || o.maxY + tol < minY || o.minY - tol > maxY);
    return !(o.maxX + tol <= minX || o.minX - tol >= maxX || o.maxY + tol <= minY || o.minY - tol >= maxY);
}

bool geBox2::ContainsBox(const geBox2& o) const
{
    return minX <= o.minX && maxX >= o.maxX && minY <= o.minY && maxY >= o.maxY;
}

bool geBox2::ClipLine(const gePoint2& p, const gePoint2& d, gePoint2& out1, gePoint2& out2) const
{
    constexpr double eps = 1e-14;
    // The interval starts as the whole segment, and y works on what x left. In a box 0 to 10 on
    // both axes, p = (-5, 5) with d = (20, 0) gives tIn 0.25 and tOut 0.75, so the points are (0,
    // 5) and (10, 5).
    double tIn = 0.0, tOut = 1.0;
    const int rx = geClipSlab(p.x, d.x, minX, maxX, eps, tIn, tOut);
    if (rx == geClipMissed)
        return false;
    const int ry = geClipSlab(p.y, d.y, minY, maxY, eps, tIn, tOut);
    // If neither axis narrowed the interval, the segment lies wholly inside and has no boundary
    // crossing to report.
    if (ry == geClipMissed || (rx != geClipNarrowed && ry != geClipNarrowed))
        return false;
    out1 = p + d * tIn;
    out2 = p + d * tOut;
    return true;
}

bool geBox2::ClipSegment(const gePoint2& a, const gePoint2& b, gePoint2& out1, gePoint2& out2) const
{
    if (gePoint2::IsNear(a, b, 1e-10))
        return false;
    return ClipLine(a, b - a, out1, out2);
}

void geBox2::Serialize(CArchive& ar)
{
    gePoint2 lo(minX, minY), hi(maxX, maxY);
    if (ar.IsStoring()) {
        lo.Serialize(ar);
        hi.Serialize(ar);
        return;
    }
    lo.Serialize(ar);
    hi.Serialize(ar);
    // Start from empty so that the corners just read replace the old extents instead of extending
    // them.
    Reset();
    if (lo.x != geUnset && lo.y != geUnset)
        AddPoint(lo);
    if (hi.x != geUnset && hi.y != geUnset)
        AddPoint(hi);
}
