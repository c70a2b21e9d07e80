/*
 * Lays out one contour's snap points in a flat array and searches it for the one nearest a given
 * point. FindNearest rebuilds the array when it is marked invalid, so a change to the contour must
 * be followed by Invalidate. The pointer it answers leads into that array and must not be kept
 * across a Build.
 */
#include "geometry/vdSnapPointCache.h"

#include <new>

#include "geometry/vdContour.h"

bool vdSnapPointCache::Build()
{
    const vdContour& c = *m_owner;
    // This count must match the filling pass below, which writes by index unchecked. An open
    // contour of two spans with one snap point each needs 1 + 3 + 2 = 6 entries.
    size_t size = 1;
    if (!c.IsPoint()) {
        size += c.GetSpans().size() + (c.IsClosed() ? 0 : 1);
        for (const vdSpan* span : c.GetSpans())
            size += static_cast<size_t>(span->GetSnapPointCount());
    }
    try {
        m_points.assign(size, vdSnapPoint());
    } catch (const std::bad_alloc&) {
        m_valid = false;
        return false;
    }
    m_points[0] = {vdSnapCentroid, c.GetCentroid()};
    if (!c.IsPoint()) {
        size_t i = 1;
        for (const vdSpan* span : c.GetSpans()) {
            m_points[i++] = {vdSnapStart, span->GetStartXY()};
            for (int k = 0; k < span->GetSnapPointCount(); ++k)
                span->GetSnapPoint(k, c.GetTolerance() * 10.0, m_points[i++]);
        }
        if (!c.IsClosed())
            m_points[i] = {vdSnapStart, c.GetEndPoint().XY()};
    }
    m_valid = true;
    return true;
}

const vdSnapPoint* vdSnapPointCache::FindNearest(const gePoint2& p, double distance, bool withStarts, bool withMiddles,
                                                 bool withCentres, bool centroidFirst)
{
    if (!m_valid && !Build())
        return nullptr;
    if (m_points.empty())
        return nullptr;
    const double limit = distance * distance;
    if (centroidFirst && !m_points[0].pt.IsUnset() && (m_points[0].pt - p).LengthSquared() < limit)
        return &m_points[0];
    const vdSnapPoint* best = nullptr;
    double bestDist = limit;
    // Starting at 1 skips the centroid, which is answered through centroidFirst or not at all. Of
    // two equally near entries the earlier wins.
    for (size_t i = 1; i < m_points.size(); ++i) {
        const vdSnapPoint& s = m_points[i];
        if ((s.type == vdSnapStart && !withStarts) || (s.type == vdSnapMiddle && !withMiddles) ||
            (s.type == vdSnapCentre && !withCentres) || s.pt.IsUnset())
            continue;
        const double d = (s.pt - p).LengthSquared();
        if (d < bestDist) {
            bestDist = d;
            best = &s;
        }
    }
    return best;
}
