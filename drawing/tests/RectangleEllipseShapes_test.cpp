/*
 * Tests the builders of rectangle and ellipse outlines, the anchor arithmetic for placing a box,
 * and the functions that recognise a built shape again. The builder tests read the finished
 * contour span by span: its kinds, start points, closure, tolerance and area. The recogniser tests
 * feed built shapes back in, then turned or uneven ones that must be refused. The unit of the
 * job-wide material block decides the tolerance a built contour gets, so the fixture sets it
 * before a test body runs.
 */
#include "drawing/RectangleEllipseShapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadPolyline.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"

namespace {

// GoogleTest constructs a new fixture for each test, so a test starts metric even if an earlier
// one left the job in inches. The aliases below give this one class three suite names.
class MetricJob : public ::testing::Test {
protected:
    MetricJob() { GetJobMaterialBlock().SetMetric(true); }
};

std::vector<gePoint2> Starts(const vdContour& c)
{
    // Only start points are taken, so a closed contour gives each node once and the return to the
    // first node is not repeated.
    std::vector<gePoint2> out;
    for (const vdSpan* s : c.GetSpans())
        out.push_back(s->GetStartXY());
    return out;
}

void ExpectNear(const gePoint2& a, const gePoint2& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

}  // namespace

using RectangleBuilder = MetricJob;
using EllipseBuilder = MetricJob;
using ShapeTests = MetricJob;

TEST_F(RectangleBuilder, OversizedRadiusGivesFourCounterClockwiseLines)
{
    // 6 is above half of 10 in the first case; in the second it is within half the width but above
    // half the height.
    struct Case { double w, h, r; };
    // The last case has no radius at all and must give the same plain outline as the two radii
    // that do not fit.
    for (const Case c : {Case{10, 10, 6}, Case{20, 10, 6}, Case{10, 10, 0}}) {
        std::unique_ptr<vcCadPolyline> shape(CreateRectangleObject(c.w, c.h, {0, 0}, c.r));
        ASSERT_TRUE(shape);
        const vdContour& contour = *shape->GetContour();
        ASSERT_EQ(contour.GetSpanCount(), 4);
        for (const vdSpan* s : contour.GetSpans())
            EXPECT_EQ(s->GetKind(), vdKindLine);
        const auto p = Starts(contour);
        // The nodes run from the lower left corner along the bottom edge first, which is
        // counter-clockwise with y upwards.
        EXPECT_EQ(p[0], gePoint2(0, 0));
        EXPECT_EQ(p[1], gePoint2(c.w, 0));
        EXPECT_EQ(p[2], gePoint2(c.w, c.h));
        EXPECT_EQ(p[3], gePoint2(0, c.h));
        EXPECT_TRUE(contour.IsClosed());
        EXPECT_EQ(contour.GetId(), -1);
        EXPECT_DOUBLE_EQ(contour.GetTolerance(), 0.001);
        EXPECT_NEAR(contour.GetArea(), c.w * c.h, 1e-9);
    }
}

TEST_F(RectangleBuilder, RoundedAndInvertedCornersAreQuarterArcs)
{
    struct Case { double r, bulge, area; };
    // A quarter arc has the bulge tan(90° / 4) = 0.41421356, and its sign gives the turning
    // direction. Rounding by 3 cuts (4 - π) * 9 = 7.72567 from the area of 100, leaving 92.27433.
    // Inverted corners cut four quarter discs, 9π = 28.27433, leaving 71.72567.
    for (const Case c : {Case{3, 0.41421356237309515, 92.27433}, Case{-3, -0.41421356237309515, 71.72567}}) {
        std::unique_ptr<vcCadPolyline> shape(CreateRectangleObject(10, 10, {0, 0}, c.r));
        ASSERT_TRUE(shape);
        const vdContour& contour = *shape->GetContour();
        ASSERT_EQ(contour.GetSpanCount(), 8);
        EXPECT_TRUE(contour.IsClosed());
        const auto* first = dynamic_cast<const vdArcSpan*>(contour.GetFirstSpan());
        ASSERT_TRUE(first);
        // The outline opens with the arc at the lower left corner, from the left edge down to the
        // bottom edge, 3 from the corner on each.
        EXPECT_EQ(first->GetStartXY(), gePoint2(0, 3));
        EXPECT_EQ(first->GetEndXY(), gePoint2(3, 0));
        EXPECT_EQ(first->GetBulge(), c.bulge);
        int arcs = 0;
        for (const vdSpan* s : contour.GetSpans())
            arcs += s->IsArc();
        EXPECT_EQ(arcs, 4);
        // Measured on a copy flattened finely enough to show the arcs' true area.
        std::unique_ptr<vdContour> fine(contour.Clone());
        fine->SetTolerance(1e-9);
        // The cache is dropped after the tolerance changes, so the area is not measured on points
        // flattened at the coarser setting.
        fine->ClearCache();
        EXPECT_NEAR(fine->GetArea(), c.area, 1e-5);
    }
}

TEST_F(RectangleBuilder, NothingForEmptySizeOrUnsetCorner)
{
    // Zero and negative sizes are both refused, and a default-constructed gePoint2 counts as a
    // corner that was never set.
    EXPECT_EQ(CreateRectangleObject(0, 10, {0, 0}, 0), nullptr);
    EXPECT_EQ(CreateRectangleObject(10, -1, {0, 0}, 0), nullptr);
    EXPECT_EQ(CreateRectangleObject(10, 10, gePoint2(), 0), nullptr);
    EXPECT_EQ(CreateEllipseObject(0, 10, {0, 0}), nullptr);
    EXPECT_EQ(CreateEllipseObject(10, 10, gePoint2()), nullptr);
}

TEST_F(RectangleBuilder, InchJobsGetTheInchTolerance)
{
    GetJobMaterialBlock().SetMetric(false);
    std::unique_ptr<vcCadPolyline> rect(CreateRectangleObject(1, 1, {0, 0}, 0));
    std::unique_ptr<vcCadContour> ellipse(CreateEllipseObject(1, 1, {0, 0}));
    // 0.00004 inch is close to the metric 0.001, as 0.00004 * 25.4 = 0.001016.
    EXPECT_DOUBLE_EQ(rect->GetContour()->GetTolerance(), 0.00004);
    EXPECT_DOUBLE_EQ(ellipse->GetContour()->GetTolerance(), 0.00004);
    // The material block outlives this test, so the unit is put back for code that does not use
    // the fixture.
    GetJobMaterialBlock().SetMetric(true);
}

TEST_F(EllipseBuilder, FourBeziersFromTheTop)
{
    std::unique_ptr<vcCadContour> shape(CreateEllipseObject(20, 10, {0, 0}));
    ASSERT_TRUE(shape);
    const vdContour& contour = *shape->GetContour();
    ASSERT_EQ(contour.GetSpanCount(), 4);
    EXPECT_EQ(contour.GetId(), -1);
    EXPECT_TRUE(contour.IsClosed());
    const vdSpan* first = contour.GetFirstSpan();
    EXPECT_EQ(first->GetKind(), vdKindBezier);
    ExpectNear(first->GetStartXY(), {10, 10});
    // The centre is (10, 5) and the radii are 10 and 5. Each handle is 0.5522847 of its radius
    // long: 10 - 5.522847 = 4.477153 in x, and 5 + 2.761424 = 7.761424 in y.
    ExpectNear(first->GetControlPoint(0), {4.477152501692, 10}, 1e-12);
    ExpectNear(first->GetControlPoint(1), {0, 7.761423749154}, 1e-12);
    ExpectNear(first->GetEndXY(), {0, 5});
    const auto p = Starts(contour);
    // From the top the quarters go left, down and right, so the ellipse is counter-clockwise too.
    ExpectNear(p[2], {10, 0});
    ExpectNear(p[3], {20, 5});
    // The Bézier quarter is within 0.03 % of the true ellipse's area.
    EXPECT_NEAR(contour.GetArea(), 3.14159265358979 * 10 * 5, 0.05);
}

TEST(ShapeAnchors, CornerFromAnchorAndBack)
{
    // A 10 x 5 shape with its anchor at (100, 50).
    struct Case { int index; gePoint2 corner; };
    // Index 0 is the top left anchor, 1 the top right, 2 the bottom right, 3 the bottom left and 4
    // the centre. For the centre, the corner is (100 - 10 / 2, 50 - 5 / 2) = (95, 47.5).
    const Case cases[] = {{0, {100, 45}}, {1, {90, 45}}, {2, {90, 50}}, {3, {100, 50}}, {4, {95, 47.5}}};
    for (const Case& c : cases) {
        const gePoint2 corner = CornerFromAnchor(c.index, {100, 50}, 10, 5);
        EXPECT_EQ(corner, c.corner) << c.index;
        const geBox2 box(corner, corner + gePoint2(10, 5));
        EXPECT_EQ(AnchorOfBox(box, c.index), gePoint2(100, 50)) << c.index;
    }
    // An index out of range gives the origin here, whereas AnchorOfBox answers with an unset
    // point, as it also does for an unset box.
    EXPECT_EQ(CornerFromAnchor(7, {100, 50}, 10, 5), gePoint2(0, 0));
    EXPECT_TRUE(AnchorOfBox(geBox2({0, 0}, {1, 1}), 5).IsUnset());
    EXPECT_TRUE(AnchorOfBox(geBox2(), 3).IsUnset());
}

TEST_F(ShapeTests, BuiltShapesAreRecognisedRotatedOnesAreNot)
{
    std::unique_ptr<vcCadPolyline> plain(CreateRectangleObject(20, 10, {3, 4}, 0));
    std::unique_ptr<vcCadPolyline> rounded(CreateRectangleObject(20, 10, {3, 4}, 2));
    std::unique_ptr<vcCadPolyline> inverted(CreateRectangleObject(20, 10, {3, 4}, -2));
    std::unique_ptr<vcCadContour> ellipse(CreateEllipseObject(20, 10, {3, 4}));

    EXPECT_TRUE(IsRectangleContour(*plain->GetContour()));
    EXPECT_FALSE(IsRectangleContour(*ellipse->GetContour()));
    double r = 0;
    // The radius comes back signed, so a caller can tell rounded corners from inverted ones.
    EXPECT_TRUE(IsRoundedRectangleContour(*rounded->GetContour(), &r));
    EXPECT_NEAR(r, 2, 1e-9);
    EXPECT_TRUE(IsRoundedRectangleContour(*inverted->GetContour(), &r));
    EXPECT_NEAR(r, -2, 1e-9);
    EXPECT_FALSE(IsRoundedRectangleContour(*plain->GetContour(), &r));
    EXPECT_TRUE(IsEllipseContour(*ellipse->GetContour()));
    EXPECT_FALSE(IsEllipseContour(*plain->GetContour()));

    // (13, 9) is the centre of the 20 x 10 box at (3, 4), so the turn changes neither size nor
    // centre and only the direction of the sides can cause the refusal.
    const geMatrix3 turn = geMatrix3::Rotation({13, 9}, 30);
    for (auto* shape : {static_cast<vcCadContour*>(plain.get()), static_cast<vcCadContour*>(rounded.get()),
                        ellipse.get()})
        shape->Transform(turn);
    EXPECT_FALSE(IsRectangleContour(*plain->GetContour()));
    EXPECT_FALSE(IsRoundedRectangleContour(*rounded->GetContour(), &r));
    EXPECT_FALSE(IsEllipseContour(*ellipse->GetContour()));
}

TEST_F(ShapeTests, OpenOrUnevenShapesAreNotRectangles)
{
    // An open outline of four lines.
    vdContour open(0.001);
    // The last line stops at (0, 1), one short of the start, so the span count of four fits a
    // rectangle and only the gap rules it out.
    open.AddLine(gePoint2(0, 0), gePoint2(10, 0));
    open.LineTo(gePoint2(10, 5));
    open.LineTo(gePoint2(0, 5));
    open.LineTo(gePoint2(0, 1));
    EXPECT_FALSE(IsRectangleContour(open));
    // A closed trapezium: its diagonals are equal in length only for the symmetric case.
    vdContour trapezium(0.001);
    // The diagonals are √106 = 10.30 and √125 = 11.18 long, although the two corners on the left
    // are right angles.
    trapezium.AddLine(gePoint2(0, 0), gePoint2(10, 0));
    trapezium.LineTo(gePoint2(9, 5));
    trapezium.LineTo(gePoint2(0, 5));
    trapezium.LineTo(gePoint2(0, 0));
    EXPECT_FALSE(IsRectangleContour(trapezium));
}
