#include "geometry/vdPointInContourTester.h"

#include "geometry/vdContour.h"

namespace {
struct Collector {
    std::vector<gePoint2>* points;  // null on the counting pass
    size_t count = 0;
};

bool CollectContourPoint(const gePoint3& p, int code, const vdSpan*, int, void* user)
{
    auto* c = static_cast<Collector*>(user);
    // The first point of a later span repeats the previous end.
    if (code == vdFlattenFirst && c->count > 0)
        return true;
    if (c->points) {
        if (c->count >= c->points->size())
            return false;
        (*c->points)[c->count] = p.XY();
    }
    ++c->count;
    return true;
}
}  // namespace

void vdPointInContourTester::Build(const vdContour* contour, double tol)
{
    m_bounds.Reset();
    m_points.clear();
    if (!contour)
        return;
    if (tol <= 0.0)
        tol = contour->GetTolerance();
    m_tolerance = tol;
    if (tol <= 0.0)
        return;
    Collector counter{nullptr};
    if (!contour->Flatten(CollectContourPoint, &counter, false, tol) || counter.count == 0)
        return;
    std::vector<gePoint2> points(counter.count);
    Collector writer{&points};
    if (!contour->Flatten(CollectContourPoint, &writer, false, tol) || writer.count != points.size())
        return;
    m_points = std::move(points);
    for (const gePoint2& p : m_points)
        m_bounds.AddPoint(p);
}

bool vdPointInContourTester::Contains(const gePoint2& p) const
{
    if (m_points.size() <= 1 || p.IsUnset() || !m_bounds.ContainsStrictly(p, 0.0))
        return false;
    bool inside = false;
    for (size_t i = 1; i < m_points.size(); ++i)
        vdCrossingStep(p, m_points[i - 1], m_points[i], inside);
    return inside;
}

void vdPointInContourTester::Clear()
{
    m_points.clear();
    m_bounds.Reset();
}
