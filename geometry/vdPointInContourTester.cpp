#include "geometry/vdPointInContourTester.h"

#include <algorithm>
#include <cmath>

#include "geometry/vdContour.h"

namespace {
bool CollectContourPoint(const gePoint3& p, int code, const vdSpan*, int, void* user)
{
    auto* points = static_cast<std::vector<gePoint2>*>(user);
    // The first point of a later span repeats the previous end.
    if (code == vdFlattenFirst && !points->empty())
        return true;
    points->push_back(p.XY());
    return true;
}
}  // namespace

void vdPointInContourTester::Build(const vdContour* contour, double tol)
{
    m_bounds.Reset();
    m_points.clear();
    m_bandStart.clear();
    m_bandEdges.clear();
    if (!contour)
        return;
    if (tol <= 0.0)
        tol = contour->GetTolerance();
    m_tolerance = tol;
    if (tol <= 0.0)
        return;
    // One flattening, the points kept as they come (the flattening is what a long contour's
    // tester costs).
    std::vector<gePoint2> points;
    if (!contour->Flatten(CollectContourPoint, &points, false, tol) || points.empty())
        return;
    m_points = std::move(points);
    for (const gePoint2& p : m_points)
        m_bounds.AddPoint(p);
    BuildBands();
}

// The band of a height: monotonic in y, so an edge from y0 to y1 lies in every band from y0's to
// y1's, and a point it can toggle (y0 <= y < y1) falls into one of them.
size_t vdPointInContourTester::BandOf(double y) const
{
    const size_t last = m_bandStart.size() - 2;
    const double at = std::floor((y - m_bounds.minY) * m_bandScale);
    if (!(at > 0.0))
        return 0;
    return at >= static_cast<double>(last) ? last : static_cast<size_t>(at);
}

void vdPointInContourTester::BuildBands()
{
    m_bandStart.clear();
    m_bandEdges.clear();
    constexpr size_t kShortPolygon = 64;
    const size_t edges = m_points.size() - 1;
    const double height = m_bounds.maxY - m_bounds.minY;
    if (m_points.size() <= kShortPolygon || edges > UINT32_MAX / 8 || !(height > 0.0) || !std::isfinite(height))
        return;
    // About two edges a band; fewer bands when long edges would each fill many of them.
    size_t bands = std::max<size_t>(1, edges / 2);
    for (;;) {
        m_bandScale = static_cast<double>(bands) / height;
        m_bandStart.assign(bands + 1, 0);
        size_t entries = 0;
        for (size_t i = 1; i <= edges; ++i) {
            const double a = m_points[i - 1].y, b = m_points[i].y;
            if (a != b)
                entries += BandOf(std::max(a, b)) - BandOf(std::min(a, b)) + 1;
        }
        if (entries <= 8 * edges || bands == 1) {
            m_bandEdges.resize(entries);
            break;
        }
        bands = std::max<size_t>(1, bands / 4);
    }
    // Counts, then the start of each band, then the edges in place.
    for (size_t i = 1; i <= edges; ++i) {
        const double a = m_points[i - 1].y, b = m_points[i].y;
        if (a != b)
            for (size_t k = BandOf(std::min(a, b)), end = BandOf(std::max(a, b)); k <= end; ++k)
                ++m_bandStart[k + 1];
    }
    for (size_t k = 1; k < m_bandStart.size(); ++k)
        m_bandStart[k] += m_bandStart[k - 1];
    std::vector<uint32_t> next(m_bandStart.begin(), m_bandStart.end() - 1);
    for (size_t i = 1; i <= edges; ++i) {
        const double a = m_points[i - 1].y, b = m_points[i].y;
        if (a != b)
            for (size_t k = BandOf(std::min(a, b)), end = BandOf(std::max(a, b)); k <= end; ++k)
                m_bandEdges[next[k]++] = static_cast<uint32_t>(i);
    }
}

bool vdPointInContourTester::Contains(const gePoint2& p) const
{
    if (m_points.size() <= 1 || p.IsUnset() || !m_bounds.ContainsStrictly(p, 0.0))
        return false;
    bool inside = false;
    if (!m_bandStart.empty()) {
        // Edges that lie level or wholly above or below the point never toggle the parity.
        const size_t band = BandOf(p.y);
        for (uint32_t k = m_bandStart[band]; k < m_bandStart[band + 1]; ++k) {
            const uint32_t i = m_bandEdges[k];
            vdCrossingStep(p, m_points[i - 1], m_points[i], inside);
        }
        return inside;
    }
    for (size_t i = 1; i < m_points.size(); ++i)
        vdCrossingStep(p, m_points[i - 1], m_points[i], inside);
    return inside;
}

void vdPointInContourTester::Clear()
{
    m_points.clear();
    m_bounds.Reset();
    m_bandStart.clear();
    m_bandEdges.clear();
}
