/*
 * Rebuilds a contour from each fitted curve as its pieces arrive through callbacks, and gathers
 * the contours in a group. BeginCurve opens a fresh contour, Line, Arc and Cubic extend it through
 * Current, and EndCurve passes it to the group. One refused piece sets m_broken, which makes
 * EndCurve drop the whole contour. Pieces that arrive outside a BeginCurve and EndCurve pair are
 * ignored.
 */
#include "geometry/vdArcFittedContourGroupBuilder.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

vdArcFittedContourGroupBuilder::vdArcFittedContourGroupBuilder(double tolerance)
    : m_group(std::make_unique<vdContourGroup>(true)), m_tolerance(tolerance)
{
}

vdArcFittedContourGroupBuilder::~vdArcFittedContourGroupBuilder() = default;

vdContourGroup* vdArcFittedContourGroupBuilder::TakeGroup() { return m_group.release(); }

void vdArcFittedContourGroupBuilder::BeginCurve(int, double, double)
{
    m_current = std::make_unique<vdContour>(m_tolerance);
    m_broken = false;
}

vdContour* vdArcFittedContourGroupBuilder::Current(double x, double y)
{
    if (!m_current)
        return nullptr;
    // The first piece's start places the contour; once it has content, the start of a piece goes
    // unused and the piece continues from the contour's own end.
    if (m_current->IsEmpty())
        m_current->MoveTo(x, y);
    return m_current.get();
}

void vdArcFittedContourGroupBuilder::Line(double x1, double y1, double x2, double y2)
{
    if (vdContour* c = Current(x1, y1))
        m_broken |= !c->LineTo(gePoint3(x2, y2, c->GetEndPoint().z));
}

void vdArcFittedContourGroupBuilder::Arc(double sx, double sy, double ex, double ey, double cx, double cy,
                                         bool ccw)
{
    if (vdContour* c = Current(sx, sy))
        m_broken |= !c->ArcToByCentre(gePoint2(ex, ey), gePoint2(cx, cy), ccw);
}

void vdArcFittedContourGroupBuilder::Cubic(double sx, double sy, double c1x, double c1y, double c2x,
                                           double c2y, double ex, double ey)
{
    if (vdContour* c = Current(sx, sy))
        m_broken |= !c->BezierTo(gePoint2(ex, ey), gePoint2(c1x, c1y), gePoint2(c2x, c2y));
}

void vdArcFittedContourGroupBuilder::EndCurve()
{
    // Moving it out leaves m_current null on the early return too, where done frees the dropped
    // contour.
    std::unique_ptr<vdContour> done = std::move(m_current);
    if (!done || m_broken || !m_group)
        return;
    // The group deletes an empty contour instead of adding it.
    m_group->AddContour(done.release());
}
