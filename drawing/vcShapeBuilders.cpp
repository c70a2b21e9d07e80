/*
 * Builds closed outlines from a size and a position, wrapping the geometry in a new drawing
 * object. Sizes and points are checked before anything is allocated, so a refused request returns
 * null with nothing to free. Each outline gets the tolerance for the job's units.
 */
#include "drawing/vcShapeBuilders.h"

#include <cmath>

#include "app/BramlexApp.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadPolyline.h"
#include "geometry/vdContour.h"

namespace {
constexpr double quarterBulge = 0.41421356237309515;
// Applied to the full width or height, not the half axis: a width of 10 puts the control point
// about 2.76 from the end point, 0.552 of the half axis of 5.
constexpr double ellipseFactor = 0.2761423749154;

double JobDefaultTolerance()
{
    return GetBramlexApp().IsJobMetric() ? 0.001 : 0.00004;
}
}  // namespace

vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre)
{
    // Written as a negated comparison so that a NaN diameter is refused too.
    if (!(diameter > 0.0) || centre.IsUnset())
        return nullptr;
    vdContour* circle = vdContour::CreateCircle(centre.x, centre.y, diameter / 2.0, JobDefaultTolerance(), 0.0);
    return circle ? new vcCadContour(circle) : nullptr;
}

// The rectangle and ellipse builders of the rectangle form, kept here until the form's own land.
vcCadContour* vcCreateRectangleShape(double w, double h, const gePoint2& corner, double r)
{
    if (!(w > 0.0) || !(h > 0.0) || corner.IsUnset())
        return nullptr;
    const double x0 = corner.x;
    const double y0 = corner.y;
    const double x1 = x0 + w;
    const double y1 = y0 + h;
    // The radius is tested against the width here and the height below. With w 10, h 4 and r 3, it
    // passes the first test (3 is not above 5) but fails the second (3 is above 2), giving square
    // corners.
    if (std::fabs(r) > w / 2.0)
        r = 0.0;
    auto* shape = new vcCadPolyline();
    if (r != 0.0 && !(std::fabs(r) > h / 2.0)) {
        const double v = std::fabs(r);
        const double b = r > 0.0 ? quarterBulge : -quarterBulge;
        // Starts on the left edge above the lower-left corner and runs counter-clockwise; the last
        // point repeats the first to close the outline.
        shape->AppendPoint({x0, y0 + v});
        shape->AppendArcPoint({x0 + v, y0}, b);
        shape->AppendPoint({x1 - v, y0});
        shape->AppendArcPoint({x1, y0 + v}, b);
        shape->AppendPoint({x1, y1 - v});
        shape->AppendArcPoint({x1 - v, y1}, b);
        shape->AppendPoint({x0 + v, y1});
        shape->AppendArcPoint({x0, y1 - v}, b);
        shape->AppendPoint({x0, y0 + v});
    } else {
        for (const gePoint2& p : {gePoint2(x0, y0), gePoint2(x1, y0), gePoint2(x1, y1), gePoint2(x0, y1), gePoint2(x0, y0)})
            shape->AppendPoint(p);
    }
    if (vdContour* contour = shape->GetContour()) {
        contour->SetId(-1);
        contour->SetTolerance(JobDefaultTolerance());
    }
    return shape;
}

vcCadContour* vcCreateEllipseShape(double w, double h, const gePoint2& corner)
{
    if (!(w > 0.0) || !(h > 0.0) || corner.IsUnset())
        return nullptr;
    const gePoint2 c = corner + gePoint2(w / 2.0, h / 2.0);
    const gePoint2 rx(ellipseFactor * w, 0.0);
    const gePoint2 ry(0.0, ellipseFactor * h);
    const gePoint2 top = c + gePoint2(0.0, h / 2.0);
    const gePoint2 left = c - gePoint2(w / 2.0, 0.0);
    const gePoint2 bottom = c - gePoint2(0.0, h / 2.0);
    const gePoint2 right = c + gePoint2(w / 2.0, 0.0);
    auto* contour = new vdContour(-1, JobDefaultTolerance());
    // Each quarter starts where the previous one ended, going top, left, bottom, right. The
    // control points lie straight along the box's sides from the end points, so neighbouring
    // quarters meet without a kink.
    contour->AddBezier(top, left, top - rx, left + ry);
    contour->AddBezier(left, bottom, left - ry, bottom - rx);
    contour->AddBezier(bottom, right, bottom + rx, right - ry);
    contour->AddBezier(right, top, right + ry, top + rx);
    return new vcCadContour(contour);
}
