#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdPolygonClip.h"
#include "geometry/vdSpanEndTable.h"

namespace vdPolygonClip_test {

namespace {
constexpr double kTol = 0.01;
constexpr double kPi = std::numbers::pi;
using GroupPtr = std::unique_ptr<vdContourGroup>;

vdContour* Rect(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(1, kTol);
    c->MoveTo(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return c;
}

GroupPtr Group(std::initializer_list<vdContour*> contours)
{
    GroupPtr g = std::make_unique<vdContourGroup>(true);
    for (vdContour* c : contours)
        g->AddContour(c);
    return g;
}

// The area a contour encloses, from its spans themselves: chords plus the circle segments of the arcs.
double ExactSignedArea(const vdContour& c)
{
    double a = 0.0;
    for (const vdSpan* s : c.GetSpans()) {
        a += s->GetStartXY().Cross(s->GetEndXY()) / 2.0;
        if (const auto* arc = dynamic_cast<const vdArcSpan*>(s)) {
            const double theta = 4.0 * std::atan(std::fabs(arc->GetBulge()));
            gePoint3 centre;
            const double r = arc->GetCentre(centre);
            a += std::copysign(r * r / 2.0 * (theta - std::sin(theta)), arc->GetBulge());
        }
    }
    return a;
}

double NetArea(const vdContourGroup& g)
{
    double a = 0.0;
    for (const vdContour* c : g.GetContours())
        a += ExactSignedArea(*c);
    return a;
}

void ExpectConnected(const vdContour& c)
{
    const vdSpan* prev = c.GetLastSpan();
    for (const vdSpan* s : c.GetSpans()) {
        EXPECT_LT((s->GetStartXY() - prev->GetEndXY()).Length(), 1e-9);
        prev = s;
    }
}
}  // namespace

TEST(vdPolygonClip, CircleCutByARectangleGetsItsArcsBack)
{
    // A circle of four arcs, either way round, cut by a rectangle whose left edge runs through it at
    // x = -5. The result runs counter-clockwise whatever the input did.
    const double h = std::sqrt(75.0);
    for (double radius : {10.0, -10.0}) {
        GroupPtr circle = Group({vdContour::CreateCircle(0, 0, radius, kTol, 0)});
        GroupPtr rect = Group({Rect(-5, -20, 20, 20)});
        GroupPtr result(vdClipContourGroups(gpcIntersection, circle.get(), rect.get(), kTol, true));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->GetCount(), 1);
        const vdContour& c = *result->GetFirstContour();
        ExpectConnected(c);
        int arcs = 0, lines = 0;
        for (const vdSpan* s : c.GetSpans()) {
            if (const auto* arc = dynamic_cast<const vdArcSpan*>(s)) {
                ++arcs;
                EXPECT_GT(arc->GetBulge(), 0.0) << radius;
                gePoint3 centre;
                EXPECT_NEAR(arc->GetCentre(centre), 10.0, 1e-9) << radius;
                EXPECT_NEAR(centre.x, 0.0, 1e-9);
                EXPECT_NEAR(centre.y, 0.0, 1e-9);
            } else {
                ++lines;
                // What is not arc is the rectangle's edge, from cut to cut.
                EXPECT_EQ(s->GetStartXY().x, -5.0);
                EXPECT_EQ(s->GetEndXY().x, -5.0);
                EXPECT_NEAR(std::fabs(s->GetStartXY().y), h, 1e-9);
                EXPECT_NEAR(std::fabs(s->GetEndXY().y), h, 1e-9);
            }
        }
        // Two whole quarters, and the two quarters the edge cut into parts.
        EXPECT_EQ(arcs, 4) << radius;
        EXPECT_EQ(lines, 1) << radius;
        // The circle less the segment left of the chord at distance 5.
        EXPECT_NEAR(ExactSignedArea(c), 100.0 * kPi - (100.0 * kPi / 3.0 - 5.0 * h), 1e-9) << radius;
    }
}

TEST(vdPolygonClip, BooleanOperationsOnShapesWithRoundHolesGiveExactAreas)
{
    // A: square with a round hole of radius 2 that B's left edge cuts off-centre; B: the square moved
    // right by 5 with a round hole of its own outside A.
    GroupPtr a = Group({Rect(0, 0, 10, 10), vdContour::CreateCircle(5.5, 5, 2, kTol, 0)});
    GroupPtr b = Group({Rect(5, 0, 15, 10), vdContour::CreateCircle(12.5, 5, 2, kTol, 0)});
    const double hole = 4.0 * kPi;
    // The part of A's hole left of x = 5: the segment beyond the chord at distance 0.5.
    const double seg = 4.0 * std::acos(0.25) - 0.5 * std::sqrt(3.75);
    // |A| = |B| = 100 - 4 pi, |A n B| = 50 - (4 pi - seg).
    const struct {
        gpcOp op;
        double area;
    } cases[] = {{gpcIntersection, 50 - hole + seg},
                 {gpcUnion, 150 - hole - seg},
                 {gpcDifference, 50 - seg},
                 {gpcXor, 100 - 2 * seg}};
    for (const auto& c : cases) {
        GroupPtr result(vdClipContourGroups(c.op, a.get(), b.get(), kTol, true));
        ASSERT_TRUE(result) << c.op;
        EXPECT_NEAR(NetArea(*result), c.area, 1e-9) << c.op;
        for (const vdContour* k : result->GetContours())
            ExpectConnected(*k);
    }
    // Without restoring, the areas are those of the flattened circles.
    GroupPtr flat(vdClipContourGroups(gpcUnion, a.get(), b.get(), kTol, false));
    ASSERT_TRUE(flat);
    EXPECT_GT(NetArea(*flat), 150 - hole - seg + 1e-4);
}

// Where two curves cross, the clipper's vertex lies between two chords, off both curves: the restored
// arcs meet where their circles do, each on its own circle.
TEST(vdPolygonClip, ArcsThatMeetArcsMeetWhereTheirCirclesCross)
{
    GroupPtr a = Group({vdContour::CreateCircle(0, 0, 10, kTol, 0)});
    GroupPtr b = Group({vdContour::CreateCircle(10, 0, 10, kTol, 0)});
    const double lens = 200.0 * std::acos(0.5) - 5.0 * std::sqrt(300.0);
    const struct {
        gpcOp op;
        double area;
    } cases[] = {{gpcUnion, 200.0 * kPi - lens}, {gpcIntersection, lens}, {gpcDifference, 100.0 * kPi - lens}};
    for (const auto& c : cases) {
        GroupPtr result(vdClipContourGroups(c.op, a.get(), b.get(), kTol, true));
        ASSERT_TRUE(result) << c.op;
        EXPECT_NEAR(std::fabs(NetArea(*result)), c.area, 1e-9) << c.op;
        for (const vdContour* k : result->GetContours()) {
            ExpectConnected(*k);
            for (const vdSpan* s : k->GetSpans()) {
                const auto* arc = dynamic_cast<const vdArcSpan*>(s);
                ASSERT_TRUE(arc && s->IsArc()) << c.op;
                gePoint3 centre;
                EXPECT_NEAR(std::fabs(arc->GetCentre(centre)), 10.0, 1e-9) << c.op;
                EXPECT_NEAR(centre.y, 0.0, 1e-9);
                EXPECT_TRUE(std::fabs(centre.x) < 1e-9 || std::fabs(centre.x - 10.0) < 1e-9) << centre.x;
            }
        }
    }
}

TEST(vdPolygonClip, ConversionsBetweenGroupsAndPolygons)
{
    // Open contours take no part.
    auto* open = new vdContour(1, kTol);
    open->MoveTo(0, 0);
    open->LineTo(5, 5);
    GroupPtr openOnly = Group({open});
    std::unique_ptr<gpcPolygon> none(vdContourGroupToPolygon(openOnly.get(), kTol));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsEmpty());
    GroupPtr empty = Group({});
    EXPECT_EQ(vdContourGroupToPolygon(empty.get(), kTol), nullptr);
    EXPECT_EQ(vdPolygonToContourGroup(none.get(), kTol), nullptr);

    // A polygon comes back as closed line contours at z 0, holes as plain contours.
    gpcPolygon p;
    ASSERT_TRUE(gpcAddContour(p, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, false));
    ASSERT_TRUE(gpcAddContour(p, {{1, 1}, {1, 2}, {2, 2}}, true));
    GroupPtr g(vdPolygonToContourGroup(&p, kTol));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GetCount(), 2);
    const vdContour* square = g->GetFirstContour();
    EXPECT_TRUE(square->IsClosed());
    EXPECT_EQ(square->GetSpanCount(), 4);
    EXPECT_EQ(square->GetId(), -1);
    EXPECT_EQ(square->GetTolerance(), kTol);
    EXPECT_NEAR(NetArea(*g), 16.0 - 0.5, 1e-12);
}

TEST(vdPolygonClip, RestoringKeepsTheResultsDirection)
{
    // The table finds a curve from either end; a reversed copy of the flattened circle gets its arcs
    // back running the copy's way, and a contour of plain lines stays as it is.
    GroupPtr circle = Group({vdContour::CreateCircle(0, 0, 3, kTol, 0)});
    const vdSpanEndTable table(circle.release(), true);
    EXPECT_EQ(table.GetEntryCount(), 8);
    const std::unique_ptr<vdContour> round(vdContour::CreateCircle(0, 0, 3, kTol, 0));
    std::unique_ptr<vdContour> flat(round->CreateLinearised(kTol, 0.0));
    ASSERT_TRUE(flat);
    ASSERT_TRUE(flat->Reverse());
    std::unique_ptr<vdContour> back(table.RestoreCurves(flat.get(), kTol));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetSpanCount(), 4);
    for (const vdSpan* s : back->GetSpans()) {
        const auto* arc = dynamic_cast<const vdArcSpan*>(s);
        ASSERT_TRUE(arc);
        EXPECT_LT(arc->GetBulge(), 0.0);
    }
    EXPECT_NEAR(ExactSignedArea(*back), -9.0 * kPi, 1e-9);

    std::unique_ptr<vdContour> square(Rect(0, 0, 1, 1));
    std::unique_ptr<vdContour> same(table.RestoreCurves(square.get(), kTol));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->GetSpanCount(), 4);
    EXPECT_EQ(table.RestoreCurves(square.get(), 0.0), nullptr);

    // Bezier spans come back the same way.
    auto* hump = new vdContour(1, kTol);
    hump->MoveTo(0, 0);
    hump->BezierTo(gePoint2(4, 0), gePoint2(1, 2), gePoint2(3, 2));
    hump->LineTo(0, 0);
    GroupPtr humps = Group({hump});
    const vdSpanEndTable bezierTable(humps.get(), false);
    std::unique_ptr<vdContour> flatHump(hump->CreateLinearised(kTol, 0.0));
    ASSERT_GT(flatHump->GetSpanCount(), 3);
    std::unique_ptr<vdContour> bezier(bezierTable.RestoreCurves(flatHump.get(), kTol));
    ASSERT_TRUE(bezier);
    ASSERT_EQ(bezier->GetSpanCount(), 2);
    EXPECT_TRUE(bezier->GetFirstSpan()->IsBezier());
    EXPECT_EQ(bezier->GetFirstSpan()->GetControlPoint(1), gePoint2(3, 2));
}

TEST(vdPolygonClip, RunsAcrossTheStartAndRunsThatLeaveTheCurve)
{
    const std::unique_ptr<vdContour> round(vdContour::CreateCircle(0, 0, 3, kTol, 0));
    GroupPtr circle = Group({round->Clone()});
    const vdSpanEndTable table(circle.get(), false);

    // The flattened circle started in the middle of a quarter: that quarter's run crosses the start.
    std::unique_ptr<vdContour> flat(round->CreateLinearised(kTol, 0.0));
    const int chords = flat->GetSpanCount();
    ASSERT_GE(chords, 16);
    ASSERT_TRUE(flat->SetStartSpan(flat->GetSpan(chords / 8)));
    std::unique_ptr<vdContour> back(table.RestoreCurves(flat.get(), kTol));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetSpanCount(), 4);
    EXPECT_NEAR(ExactSignedArea(*back), 9.0 * kPi, 1e-9);
    ExpectConnected(*back);

    // A slice that follows part of the first quarter and then goes to the centre: the arc ends at
    // the last flattened point the slice kept, on the circle; the two radii stay lines.
    std::vector<gePoint2> pts;
    round->GetFirstSpan()->FlattenToPoints(pts, kTol, true);
    ASSERT_GE(pts.size(), 5u);
    auto slice = std::make_unique<vdContour>(1, kTol);
    slice->MoveTo(pts[0]);
    for (size_t i = 1; i <= 3; ++i)
        slice->LineTo(pts[i]);
    slice->LineTo(0, 0);
    slice->LineTo(pts[0]);
    std::unique_ptr<vdContour> pie(table.RestoreCurves(slice.get(), kTol));
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->GetSpanCount(), 3);
    const auto* arc = dynamic_cast<const vdArcSpan*>(pie->GetFirstSpan());
    ASSERT_TRUE(arc);
    gePoint3 centre;
    EXPECT_NEAR(arc->GetCentre(centre), 3.0, 1e-9);
    EXPECT_LT((arc->GetEndXY() - pts[3]).Length(), 1e-12);
    ExpectConnected(*pie);
}

}  // namespace vdPolygonClip_test
