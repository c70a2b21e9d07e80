/*
 * Converts contour groups to clipper areas and back, and runs boolean operations on them.
 * vdClipContourGroups drives the path: both inputs are flattened, gpcPolygonClip combines them,
 * the outlines come back as line contours, and on request each is looked up in a vdSpanEndTable to
 * regain its curves. One tolerance serves all these stages. Intermediate results sit in
 * unique_ptr, so an early null return frees them, and the caller owns what is returned.
 */
#include "geometry/vdPolygonClip.h"

#include <memory>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpanEndTable.h"

bool vdContourToPolygon(const vdContour* contour, gpcPolygon& polygon, std::vector<gePoint2>& points, double tol)
{
    if (!contour)
        return false;
    const int n = contour->GetPoints(points, tol);
    if (n == 0)
        return false;
    // Only the first n entries count: the array is reused from contour to contour, so older points
    // may lie beyond them.
    std::vector<gePoint2> vertices(points.begin(), points.begin() + n);
    // A closed contour repeats its first point at the end; the polygon closes itself.
    if (vertices.size() > 1 && vertices.front() == vertices.back())
        vertices.pop_back();
    // Points A, B, A lose the repeated A and leave two vertices: nothing is added, yet the answer
    // is true so that the group's other contours still go in.
    if (vertices.size() < 3)
        return true;
    return gpcAddContour(polygon, vertices, false);
}

gpcPolygon* vdContourGroupToPolygon(const vdContourGroup* group, double tol)
{
    if (!group || group->GetCount() == 0)
        return nullptr;
    auto polygon = std::make_unique<gpcPolygon>();
    std::vector<gePoint2> points;
    // A group of open contours alone adds nothing here and gives an empty polygon, not null.
    for (const vdContour* c : group->GetContours())
        if (c->IsClosed() && !vdContourToPolygon(c, *polygon, points, tol))
            return nullptr;
    return polygon.release();
}

vdContourGroup* vdPolygonToContourGroup(const gpcPolygon* polygon, double tol)
{
    if (!polygon)
        return nullptr;
    auto group = std::make_unique<vdContourGroup>(true);
    for (const gpcContour& pc : polygon->contours) {
        if (pc.vertices.empty())
            continue;
        auto c = std::make_unique<vdContour>(-1, tol);
        const size_t n = pc.vertices.size();
        for (size_t i = 0; i < n; ++i)
            if (!c->AddLine(pc.vertices[i], pc.vertices[(i + 1) % n], vdKindLine))
                return nullptr;
        group->AddContour(c.release());
    }
    if (group->GetCount() == 0)
        return nullptr;
    return group.release();
}

vdContourGroup* vdClipContourGroups(gpcOp op, const vdContourGroup* subject, const vdContourGroup* clip, double tol,
                                    bool restoreCurves)
{
    if (!subject || tol <= 0.0)
        return nullptr;
    const std::unique_ptr<gpcPolygon> a(vdContourGroupToPolygon(subject, tol));
    if (!a)
        return nullptr;
    // A missing or empty clip group is an empty area: union and difference give the subject back.
    std::unique_ptr<gpcPolygon> b(clip && clip->GetCount() > 0 ? vdContourGroupToPolygon(clip, tol) : new gpcPolygon);
    if (!b)
        return nullptr;
    gpcPolygon result;
    if (!gpcPolygonClip(op, *a, *b, result))
        return nullptr;
    std::unique_ptr<vdContourGroup> lines(vdPolygonToContourGroup(&result, tol));
    if (!lines || !restoreCurves)
        return lines.release();

    // The table borrows the input's contours through a group that does not own them.
    auto reference = std::make_unique<vdContourGroup>(false);
    for (const vdContourGroup* g : {subject, clip})
        if (g)
            for (vdContour* c : g->GetContours())
                if (c->IsClosed())
                    reference->AddContour(c);
    const vdSpanEndTable table(reference.release(), true);
    auto restored = std::make_unique<vdContourGroup>(true);
    // Each contour is detached from lines first, so the loop must dispose of it: deleted when a
    // restored one replaces it, else handed to the new group.
    while (vdContour* c = lines->RemoveFirstContour()) {
        vdContour* r = table.RestoreCurves(c, tol);
        if (r) {
            delete c;
            restored->AddContour(r);
        } else {
            restored->AddContour(c);
        }
    }
    return restored.release();
}
