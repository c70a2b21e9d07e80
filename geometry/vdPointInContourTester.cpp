#include "geometry/vdPointInContourTester.h"

#include <algorithm>
#include <cmath>

#include "geometry/vdContour.h"
#include "geometry/vdRegionRunner.h"

namespace {
// Where the flattened points go: the first point of a later span repeats the previous end, so it
// is kept only as the contour's very first point.
struct Collector {
    std::vector<gePoint2>* points;
    bool keepFirst;
};

bool CollectContourPoint(const gePoint3& p, int code, const vdSpan*, int, void* user)
{
    auto* c = static_cast<Collector*>(user);
    if (code == vdFlattenFirst && !c->keepFirst)
        return true;
    c->keepFirst = false;
    c->points->push_back(p.XY());
    return true;
}

// Spans one worker flattens at a time; a contour of fewer than two blocks is flattened in one go.
constexpr size_t kFlattenBlock = 8192;

// The contour's flattened points, as its Flatten gives them; false when a span fails. A long
// contour (the merged offset around a whole drawing) is flattened in blocks of spans side by side
// and the blocks' points joined in order.
bool FlattenContour(const vdContour& contour, double tol, std::vector<gePoint2>& points)
{
    if (static_cast<size_t>(contour.GetSpanCount()) < 2 * kFlattenBlock) {
        Collector all{&points, true};
        return contour.Flatten(CollectContourPoint, &all, false, tol);
    }
    if (tol <= 0.0 || contour.IsPoint())
        return false;
    const std::vector<const vdSpan*> spans(contour.GetSpans().begin(), contour.GetSpans().end());
    const size_t blocks = (spans.size() + kFlattenBlock - 1) / kFlattenBlock;
    std::vector<std::vector<gePoint2>> parts(blocks);
    std::vector<char> flattened(blocks, 0);
    vdRunBlocks(
        spans.size(), kFlattenBlock,
        [&](size_t begin, size_t end, bool) {
            Collector part{&parts[begin / kFlattenBlock], begin == 0};
            for (size_t k = begin; k < end; ++k)
                if (!spans[k]->Flatten(CollectContourPoint, &part, false, tol))
                    return;
            flattened[begin / kFlattenBlock] = 1;
        },
        nullptr, false);
    if (std::find(flattened.begin(), flattened.end(), 0) != flattened.end())
        return false;
    size_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    points.reserve(total);
    for (const auto& part : parts)
        points.insert(points.end(), part.begin(), part.end());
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
    if (!FlattenContour(*contour, tol, points) || points.empty())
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
