/*
 * Builds axis-parallel rectangles and ellipses from a size and a bottom-left corner, converts
 * between that corner and the box's anchor points, and tells from a contour's spans whether it is
 * such a shape. The recognisers look for the span counts and kinds the builders produce, then
 * compare lengths and positions. They use geometry only, so a shape drawn by other means passes
 * when it fits. Builders and recognisers share the bulge and kappa constants, which must stay in
 * step.
 */
#include "drawing/RectangleEllipseShapes.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "drawing/vcCadContour.h"
#include "drawing/vcCadPolyline.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"

namespace {

bool CanBuild(double width, double height, const gePoint2& corner)
{
    // A NaN size fails its comparison and is refused like a zero or negative one.
    return width > 0.0 && height > 0.0 && !corner.IsUnset();
}

double Square(double v)
{
    return v * v;
}

// The spans of a closed, non-empty contour, or nothing.
std::vector<const vdSpan*> ClosedSpans(const vdContour& contour)
{
    // An open contour yields no spans, which the callers then reject by their count. The pointers
    // are borrowed, so the contour must outlive the vector.
    if (contour.IsEmpty() || !contour.IsClosed())
        return {};
    return {contour.GetSpans().begin(), contour.GetSpans().end()};
}

}  // namespace

vcCadPolyline* CreateRectangleObject(double width, double height, const gePoint2& corner, double cornerRadius)
{
    if (!CanBuild(width, height, corner))
        return nullptr;
    const double x0 = corner.x, y0 = corner.y;
    const double x1 = x0 + width, y1 = y0 + height;
    double r = cornerRadius;
    // Width and height are tested separately, both falling back to square corners. On a 10 x 4
    // rectangle a radius of 6 is zeroed here, 3 passes here but exceeds the height limit of 2
    // below, and 2 still takes the rounded branch.
    if (std::fabs(r) > width / 2.0)
        r = 0.0;
    auto shape = std::make_unique<vcCadPolyline>();
    bool ok = true;
    if (r != 0.0 && std::fabs(r) <= height / 2.0) {
        const double v = std::fabs(r);
        // The end points are the same for rounded and inward corners; only the bulge's sign makes
        // the arc curve the other way.
        const double b = r > 0.0 ? reQuarterBulge : -reQuarterBulge;
        // Starts on the left side, just above the bottom-left corner, and runs counter-clockwise.
        // A 10 x 4 rectangle at (0, 0) with radius 1 goes (0, 1), arc to (1, 0), line to (9, 0),
        // arc to (10, 1) and so on. Repeating the first point closes the outline, and the chain
        // stops at the first point refused.
        ok = shape->AppendPoint({x0, y0 + v}) && shape->AppendArcPoint({x0 + v, y0}, b) &&
             shape->AppendPoint({x1 - v, y0}) && shape->AppendArcPoint({x1, y0 + v}, b) &&
             shape->AppendPoint({x1, y1 - v}) && shape->AppendArcPoint({x1 - v, y1}, b) &&
             shape->AppendPoint({x0 + v, y1}) && shape->AppendArcPoint({x0, y1 - v}, b) &&
             shape->AppendPoint({x0, y0 + v});
    } else {
        ok = shape->AppendPoint({x0, y0}) && shape->AppendPoint({x1, y0}) && shape->AppendPoint({x1, y1}) &&
             shape->AppendPoint({x0, y1}) && shape->AppendPoint({x0, y0});
    }
    if (!ok)
        return nullptr;
    return shape.release();
}

vcCadContour* CreateEllipseObject(double width, double height, const gePoint2& corner)
{
    if (!CanBuild(width, height, corner))
        return nullptr;
    const gePoint2 c = corner + gePoint2(width / 2.0, height / 2.0);
    // A width of 10 gives handles 2.761 long, which is 0.5523 of the half width 5.
    const gePoint2 rx(reEllipseKappa * width, 0.0);
    const gePoint2 ry(0.0, reEllipseKappa * height);
    const gePoint2 top = c + gePoint2(0.0, height / 2.0);
    const gePoint2 left = c - gePoint2(width / 2.0, 0.0);
    const gePoint2 bottom = c - gePoint2(0.0, height / 2.0);
    const gePoint2 right = c + gePoint2(width / 2.0, 0.0);
    auto contour = std::make_unique<vdContour>(-1, vcCadPolyline::JobTolerance());
    // Handles lie horizontally at top and bottom and vertically at left and right, so neighbouring
    // curves share a tangent at each node.
    const bool ok = contour->AddBezier(top, left, top - rx, left + ry) &&
                    contour->AddBezier(left, bottom, left - ry, bottom - rx) &&
                    contour->AddBezier(bottom, right, bottom + rx, right - ry) &&
                    contour->AddBezier(right, top, right + ry, top + rx);
    if (!ok)
        return nullptr;
    return new vcCadContour(contour.release());
}

// The inverse of AnchorOfBox for indices 0 to 4: with anchor 1 at (10, 4) and a 10 x 4 box, the
// corner is (0, 0).
gePoint2 CornerFromAnchor(int anchorIndex, const gePoint2& anchor, double width, double height)
{
    switch (anchorIndex) {
    case 0:
        return {anchor.x, anchor.y - height};
    case 1:
        return {anchor.x - width, anchor.y - height};
    case 2:
        return {anchor.x - width, anchor.y};
    case 3:
        return anchor;
    case 4:
        return {anchor.x - width / 2.0, anchor.y - height / 2.0};
    default:
        return {0.0, 0.0};
    }
}

gePoint2 AnchorOfBox(const geBox2& box, int anchorIndex)
{
    // An empty box gets the same answer as an unknown index.
    if (box.IsEmpty())
        return {};
    switch (anchorIndex) {
    case 0:
        return {box.minX, box.maxY};
    case 1:
        return {box.maxX, box.maxY};
    case 2:
        return {box.maxX, box.minY};
    case 3:
        return {box.minX, box.minY};
    case 4:
        return box.GetCentre();
    default:
        return {};
    }
}

bool IsRectangleContour(const vdContour& contour)
{
    const auto spans = ClosedSpans(contour);
    if (spans.size() != 4)
        return false;
    std::array<gePoint2, 4> p;
    for (size_t i = 0; i < 4; ++i) {
        if (!spans[i]->IsLine())
            return false;
        p[i] = spans[i]->GetStartXY();
    }
    const double t = contour.GetTolerance();
    const double d02 = (p[2] - p[0]).LengthSquared();
    const double d13 = (p[3] - p[1]).LengthSquared();
    if (std::fabs(d02 - d13) > Square(2.0 * t))
        return false;
    // An upright rectangle whose outline begins with a vertical edge has a horizontal last edge,
    // so testing p[0] against both neighbours covers either start.
    return std::fabs(p[0].y - p[1].y) <= t || std::fabs(p[0].y - p[3].y) <= t;
}

bool IsRoundedRectangleContour(const vdContour& contour, double* radius)
{
    const auto spans = ClosedSpans(contour);
    if (spans.size() != 8)
        return false;
    const double t = contour.GetTolerance();
    // Split by kind, so the outline may begin with a line or an arc. Each list keeps the contour's
    // order, which puts opposite sides at indices 0 and 2, and at 1 and 3.
    std::vector<const vdArcSpan*> arcs;
    std::vector<const vdSpan*> lines;
    for (const vdSpan* span : spans) {
        if (span->IsArc()) {
            const auto* arc = dynamic_cast<const vdArcSpan*>(span);
            if (!arc)
                return false;
            arcs.push_back(arc);
        } else if (span->IsLine()) {
            lines.push_back(span);
        } else {
            return false;
        }
    }
    if (arcs.size() != 4 || lines.size() != 4)
        return false;
    const double chord = (arcs[0]->GetEndXY() - arcs[0]->GetStartXY()).Length();
    // Equal chords with equal bulges mean equal radii. The bulges are compared with their signs,
    // so a mix of rounded and inward corners fails.
    for (const vdArcSpan* arc : arcs) {
        if (std::fabs((arc->GetEndXY() - arc->GetStartXY()).Length() - chord) > t)
            return false;
        if (std::fabs(arc->GetBulge() - arcs[0]->GetBulge()) > 0.00001)
            return false;
    }
    auto length = [](const vdSpan* s) { return (s->GetEndXY() - s->GetStartXY()).Length(); };
    if (std::fabs(length(lines[0]) - length(lines[2])) > t || std::fabs(length(lines[1]) - length(lines[3])) > t)
        return false;
    for (const vdSpan* line : lines) {
        const gePoint2 s = line->GetStartXY(), e = line->GetEndXY();
        // A line fails only when it leans in both directions: a side from (0, 1) to (0, 3) has
        // equal x and passes.
        if (std::fabs(s.x - e.x) > t && std::fabs(s.y - e.y) > t)
            return false;
    }
    // Written only after all the tests have passed, so a false answer leaves the caller's value
    // alone. Null asks for the test without the radius.
    if (radius) {
        gePoint3 centre;
        const double r = arcs[0]->GetCentre(centre);
        *radius = arcs[0]->GetBulge() < 0.0 ? -r : r;
    }
    return true;
}

bool IsEllipseContour(const vdContour& contour)
{
    const auto spans = ClosedSpans(contour);
    if (spans.size() != 4)
        return false;
    std::array<gePoint2, 4> p, c1, c2;
    for (size_t i = 0; i < 4; ++i) {
        if (spans[i]->GetKind() != vdKindBezier || spans[i]->GetControlPointCount() != 2)
            return false;
        p[i] = spans[i]->GetStartXY();
        c1[i] = spans[i]->GetControlPoint(0);
        c2[i] = spans[i]->GetControlPoint(1);
    }
    const double t = contour.GetTolerance();
    const double t2 = t * t;
    if (std::fabs((p[1] - p[0]).LengthSquared() - (p[3] - p[2]).LengthSquared()) > t2)
        return false;
    if (std::fabs((p[2] - p[1]).LengthSquared() - (p[0] - p[3]).LengthSquared()) > t2)
        return false;
    // Opposite nodes, such as top and bottom, must share an x or a y; an ellipse tilted beyond the
    // tolerance fails here.
    auto shareAxis = [t](const gePoint2& a, const gePoint2& b) {
        return std::fabs(a.x - b.x) <= t || std::fabs(a.y - b.y) <= t;
    };
    if (!shareAxis(p[0], p[2]) || !shareAxis(p[1], p[3]))
        return false;
    const double a = (p[2] - p[0]).Length();
    const double b = (p[3] - p[1]).Length();
    for (size_t i = 0; i < 4; ++i) {
        // The incoming handle belongs to the previous curve, and (i + 3) % 4 steps back one,
        // taking 0 to 3. Where the curves join smoothly with equal handles, the two vectors cancel
        // out.
        const gePoint2 in = c2[(i + 3) % 4] - p[i];
        const gePoint2 out = c1[i] - p[i];
        if ((in + out).LengthSquared() > t2)
            return false;
        // A handle runs along the axis that its node does not lie on. At the top of a 10 x 4
        // ellipse (i = 0), a is 4 and b is 10, so the handle must be 2.761 long.
        const double cross = (i % 2 == 0) ? b : a;
        if (std::fabs(out.Length() - reEllipseKappa * cross) > t)
            return false;
    }
    return true;
}
