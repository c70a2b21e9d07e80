/*
 * Makes circle contours and recognises them again from geometry alone, without any stored mark.
 * The test looks at each span's bulge first and then at the distances between the four start
 * points.
 */
#include "drawing/CircleShapes.h"

#include <array>
#include <cmath>

#include "util/utAppServices.h"
#include "drawing/vcCadContour.h"
#include "drawing/RectangleEllipseShapes.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"

vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre)
{
    // Written as a negated comparison so that a NaN diameter is refused too.
    if (!(diameter > 0.0) || centre.IsUnset())
        return nullptr;
    const double tolerance = GetAppServices().IsJobMetric() ? 0.001 : 0.00004;
    vdContour* circle = vdContour::CreateCircle(centre.x, centre.y, diameter / 2.0, tolerance, 0.0);
    return circle ? new vcCadContour(circle) : nullptr;
}

bool IsCircleContour(const vdContour& contour)
{
    if (contour.IsEmpty() || !contour.IsClosed() || contour.GetSpans().size() != 4)
        return false;
    std::array<gePoint2, 4> p;
    size_t i = 0;
    for (const vdSpan* span : contour.GetSpans()) {
        const auto* arc = dynamic_cast<const vdArcSpan*>(span);
        // The inner fabs drops the bulge's sign, which gives the arc's direction, so clockwise
        // circles pass as well.
        if (!arc || !span->IsArc() || std::fabs(std::fabs(arc->GetBulge()) - reQuarterBulge) > 0.001)
            return false;
        p[i++] = span->GetStartXY();
    }
    // No roots are taken: the squared lengths may differ by 0.000004 at a tolerance of 0.001.
    const double t2 = 4.0 * contour.GetTolerance() * contour.GetTolerance();
    return std::fabs((p[2] - p[0]).LengthSquared() - (p[3] - p[1]).LengthSquared()) <= t2 &&
           std::fabs((p[1] - p[0]).LengthSquared() - (p[2] - p[1]).LengthSquared()) <= t2;
}
