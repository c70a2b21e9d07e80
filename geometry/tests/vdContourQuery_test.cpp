/*
 * Checks the questions a vdContour answers about its shape (area, extents, nearest point,
 * containment, corners) and the functions that build a new contour from it or from a circle. The
 * shapes are small enough to work out by hand; values that come out exactly are compared exactly,
 * and those that pass through arcs or rounding get a tolerance. Contours returned by the Create
 * functions belong to the caller, so they go straight into a ContourPtr. Several checks preset
 * their output variables to 9 to tell an untouched value from a written one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"

namespace vdContourQuery_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;

// The list needs at least one point, as the first is taken without a test. Nothing is closed
// automatically: a closed shape has to repeat its first point at the end.
ContourPtr Poly(std::initializer_list<gePoint2> pts, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(1, tol);
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(*it);
    return c;
}

// Counter-clockwise, with the spans in the order bottom, right, top, left; the checks on span
// indices below depend on this.
ContourPtr UnitSquare() { return Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}); }
}  // namespace

TEST(vdContourQuery, AreaAndCentroid)
{
    ContourPtr sq = UnitSquare();
    EXPECT_EQ(sq->GetSignedArea(), 1.0);
    EXPECT_TRUE(sq->IsCounterClockwise());
    EXPECT_EQ(sq->GetCentroid(), gePoint2(0.5, 0.5));
    // Turning the path round changes the sign of its area, but not its size or the centroid.
    sq->Reverse();
    EXPECT_EQ(sq->GetSignedArea(), -1.0);
    EXPECT_TRUE(sq->IsClockwise());
    EXPECT_EQ(sq->ComputeCentroid(), gePoint2(0.5, 0.5));
    EXPECT_EQ(sq->GetArea(), 1.0);

    // An open path is closed by the chord back to its start.
    ContourPtr l = Poly({{0, 0}, {2, 0}, {2, 2}});
    // The closing chord makes a triangle of area 2 * 2 / 2 = 2, whose centroid is the mean of its
    // corners: (0 + 2 + 2) / 3 and (0 + 0 + 2) / 3.
    EXPECT_EQ(l->GetSignedArea(), 2.0);
    EXPECT_NEAR(l->GetCentroid().x, 4.0 / 3, 1e-15);
    EXPECT_NEAR(l->GetCentroid().y, 2.0 / 3, 1e-15);

    // An empty contour counts as counter-clockwise and has no centroid.
    vdContour empty(0.001);
    EXPECT_EQ(empty.GetSignedArea(), 0.0);
    EXPECT_TRUE(empty.IsCounterClockwise());
    EXPECT_TRUE(empty.GetCentroid().IsUnset());

    // Editing clears the cache: without its first two sides the path closes to half the square.
    ContourPtr cut = UnitSquare();
    // Fills the cache; without this call there would be no stored value for the deletions to
    // clear.
    EXPECT_EQ(cut->GetSignedArea(), 1.0);
    cut->DeleteFirstSpan();
    cut->DeleteFirstSpan();
    // What is left runs (1,1), (0,1), (0,0), and the chord back makes a triangle of half the unit
    // area.
    EXPECT_EQ(cut->GetSignedArea(), 0.5);
}

TEST(vdContourQuery, PointsExtentsAndLength)
{
    ContourPtr sq = UnitSquare();
    // Larger than needed and filled with a marker, so that entries which GetPoints leaves alone
    // can be recognised.
    std::vector<gePoint2> pts(10, gePoint2(9, 9));
    // Four corners and the start again, because the path is closed.
    ASSERT_EQ(sq->GetPoints(pts, 0.001), 5);
    EXPECT_EQ(pts[0], pts[4]);
    EXPECT_EQ(pts[2], gePoint2(1, 1));
    EXPECT_EQ(pts.size(), 10u);  // not shrunk
    EXPECT_EQ(pts[5], gePoint2(9, 9));
    EXPECT_EQ(sq->GetLength(), 4.0);

    const ContourPtr circle(vdContour::CreateCircle(3, 4, 2, 0.001, 0));
    const geBox2& box = circle->GetExtents();
    EXPECT_NEAR(box.minX, 1, 1e-12);
    EXPECT_NEAR(box.maxY, 6, 1e-12);
    EXPECT_NEAR(circle->GetLength(), 4 * std::numbers::pi, 1e-2);
    EXPECT_TRUE(circle->HasArc());
    EXPECT_FALSE(circle->HasBezier());

    vdContour point(0.001);
    point.MoveTo(gePoint3(2, 3, 0));
    EXPECT_EQ(point.GetExtents(), geBox2({2, 3}, {2, 3}));
    // A contour with just a start has extents of zero size, but no span to take points from.
    EXPECT_EQ(point.GetPoints(pts, 0.001), 0);
}

TEST(vdContourQuery, ClosestPoint)
{
    ContourPtr sq = UnitSquare();
    int index = 9;
    double t = 9;
    // The nearest place is halfway up the right side, which is span 1 at parameter 0.5.
    EXPECT_EQ(sq->GetClosestPoint({2, 0.5}, &index, &t, 0), gePoint2(1, 0.5));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(t, 0.5);

    vdContour empty(0.001);
    index = 9;
    t = 9;
    EXPECT_TRUE(empty.GetClosestPoint({0, 0}, &index, &t, 0).IsUnset());
    // With no spans to search the outputs keep their old values, whereas the search that finds
    // nothing in range below sets them to -1 and 0. The returned point tells failure in both
    // cases.
    EXPECT_EQ(index, 9);
    EXPECT_EQ(t, 9.0);
    EXPECT_TRUE(sq->GetClosestPoint(gePoint2(), &index, &t, 0).IsUnset());

    // Farther than about 1e7 from every span: nothing.
    EXPECT_TRUE(sq->GetClosestPoint({2e7, 0}, &index, &t, 0).IsUnset());
    EXPECT_EQ(index, -1);
    EXPECT_EQ(t, 0.0);
}

TEST(vdContourQuery, ContainsPoint)
{
    ContourPtr sq = UnitSquare();
    EXPECT_TRUE(sq->ContainsPoint({0.5, 0.5}, 0));
    EXPECT_FALSE(sq->ContainsPoint({1.5, 0.5}, 0));
    EXPECT_FALSE(sq->ContainsPoint({0.0, 0.5}, 0));  // on the edge: not strictly inside the extents
    const ContourPtr circle(vdContour::CreateCircle(0, 0, 1, 0.001, 0));
    EXPECT_TRUE(circle->ContainsPoint({0, 0}, 0));
    // 0.81 + 0.81 = 1.62 is more than the squared radius of 1, so the extents alone would give the
    // wrong answer.
    EXPECT_FALSE(circle->ContainsPoint({0.9, 0.9}, 0));  // inside the extents, outside the circle

    // A U shape: the notch is outside.
    ContourPtr u = Poly({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}});
    // The notch lies between x = 1 and x = 2 above y = 1, well within the extents, so the outline
    // itself has to be tested.
    EXPECT_FALSE(u->ContainsPoint({1.5, 2}, 0));
    EXPECT_TRUE(u->ContainsPoint({0.5, 2}, 0));
}

TEST(vdContourQuery, ZRangeLowestPointAndLeadIns)
{
    vdContour c(0.001);
    c.MoveTo(gePoint3(0, 0, 2));
    c.LineTo(gePoint3(1, 0, -1), vdKindLeadInLine);
    c.ArcTo(gePoint3(2, 0, 5), 0.5, vdKindLeadInArc);
    c.LineTo(gePoint3(2, -1, 0), vdKindLine);
    c.LineTo(gePoint3(5, -1, 0), vdKindLine);
    double lo = 0, hi = 0;
    ASSERT_TRUE(c.GetZRange(lo, hi));
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 5.0);
    // The lead-in is the first two spans. The first counts as 1.0, its length seen from above;
    // with its drop of 3 it would be the root of 10.
    EXPECT_NEAR(c.GetLeadInLength(0.0001), 1.0 + c.GetSpan(1)->GetLength(0.0001), 1e-12);
    // Open: only the two ends compete.
    EXPECT_EQ(c.GetLowestPoint(), gePoint3(5, -1, 0));

    ContourPtr sq = Poly({{1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}});
    // Moves the start to (1, 2), so the lowest point is no longer an end and has to be found among
    // the inner points. All heights are 0, which leaves y to decide.
    sq->SetStartSpan(sq->GetSpan(2));
    EXPECT_EQ(sq->GetLowestPoint(), gePoint3(1, 0, 0));
    EXPECT_TRUE(vdContour(0.001).GetLowestPoint().IsUnset());
}

TEST(vdContourQuery, Corners)
{
    ContourPtr sq = UnitSquare();
    // A search from null may return the head itself, while one from a given position, as below,
    // goes on past it.
    EXPECT_EQ(sq->FindCorner(nullptr, 30, 0), sq->GetHeadPosition());
    vdSpanPos from = sq->GetHeadPosition();
    vdSpanPos next = sq->FindCorner(&from, 30, 0);
    ASSERT_NE(next, sq->EndPosition());
    EXPECT_EQ(*next, sq->GetSpan(1));
    EXPECT_FALSE(sq->HasCorner(0, 0));
    // The square turns by 90 degrees at each corner, which is short of 95. A limit of 0 finds
    // nothing either, although each corner turns by more.
    EXPECT_FALSE(sq->HasCorner(95, 0));
    EXPECT_FALSE(sq->HasCorner(30, 1.5));  // sides shorter than the minimum length

    const ContourPtr circle(vdContour::CreateCircle(0, 0, 1, 0.001, 0));
    // The quarter arcs meet smoothly, so their joints are not corners.
    EXPECT_FALSE(circle->HasCorner(30, 0));
    ContourPtr open = Poly({{0, 0}, {1, 0}, {2, 0}});
    // The joint at (1,0) is straight, and the ends of an open path do not count.
    EXPECT_FALSE(open->HasCorner(1, 0));
}

TEST(vdContourQuery, CreateMerged)
{
    vdContour straight(0.001);
    straight.MoveTo(0, 0);
    for (int i = 1; i <= 100; ++i)
        straight.LineTo(i * 0.1, 0);
    const ContourPtr one(straight.CreateMerged(0.01));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->GetSpanCount(), 1);
    EXPECT_NEAR(one->GetEndPoint().x, 10, 1e-12);

    vdContour bent(0.001);
    bent.MoveTo(0, 0);
    for (int i = 1; i <= 50; ++i)
        bent.LineTo(i * 0.1, 0);
    for (int i = 1; i <= 50; ++i)
        bent.LineTo(5 + i * 0.1, i * 0.1);
    const ContourPtr two(bent.CreateMerged(0.01));
    ASSERT_TRUE(two);
    // The path turns by 45 degrees at (5,0), so each straight half becomes one line.
    EXPECT_EQ(two->GetSpanCount(), 2);

    // Arcs are kept; the lines either side merge.
    vdContour mixed(0.001);
    mixed.MoveTo(0, 0);
    mixed.LineTo(1, 0);
    mixed.LineTo(2, 0);
    mixed.ArcTo(gePoint2(3, 0), 0.5);
    mixed.LineTo(4, 0);
    mixed.LineTo(5, 0);
    const ContourPtr kept(mixed.CreateMerged(0.01));
    // One line from 0 to 2, the arc, and one line from 3 to 5.
    ASSERT_EQ(kept->GetSpanCount(), 3);
    EXPECT_TRUE(kept->GetSpan(1)->IsArc());
    EXPECT_EQ(mixed.CreateMerged(0), nullptr);
}

TEST(vdContourQuery, CreateLinearisedAndLeadingPart)
{
    ContourPtr line = Poly({{0, 0}, {3.5, 0}});
    // With a greatest length of 1, a line of 3.5 needs four parts, and they are made equal: 3.5 /
    // 4 = 0.875.
    const ContourPtr lin(line->CreateLinearised(0, 1));
    ASSERT_TRUE(lin);
    ASSERT_EQ(lin->GetSpanCount(), 4);
    EXPECT_NEAR(lin->GetSpan(0)->GetEnd().x, 0.875, 1e-12);
    // The new contour does not take over the id 1 of its source.
    EXPECT_EQ(lin->GetId(), -1);

    const ContourPtr circle(vdContour::CreateCircle(0, 0, 1, 0.01, 0));
    const ContourPtr flat(circle->CreateLinearised(0.01, 0));
    EXPECT_GT(flat->GetSpanCount(), 8);
    EXPECT_TRUE(flat->IsClosed());

    ContourPtr sq = UnitSquare();
    const ContourPtr tiny(sq->CreateLeadingPart(0.0005, 0, false));
    ASSERT_TRUE(tiny);
    // 0.0005 is below the square's tolerance of 0.001; the result is an empty contour, not null.
    EXPECT_TRUE(tiny->IsEmpty());

    const ContourPtr part(sq->CreateLeadingPart(1.5, 0, false));
    ASSERT_TRUE(part);
    // The whole bottom side and half of the right one.
    EXPECT_EQ(part->GetSpanCount(), 2);
    EXPECT_NEAR(part->GetLength(), 1.5, 1e-12);

    const ContourPtr wrapped(sq->CreateLeadingPart(5.5, 0, true));
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(wrapped->GetLength(), 5.5, 1e-12);
    // One full round takes 4 and the remaining 1.5 ends halfway up the right side. Without
    // wrapping, the copy below stops after the 4.
    EXPECT_EQ(wrapped->GetEndPoint(), gePoint3(1, 0.5, 0));
    const ContourPtr notWrapped(sq->CreateLeadingPart(5.5, 0, false));
    EXPECT_NEAR(notWrapped->GetLength(), 4, 1e-12);

    // Curves are copied as lines.
    const ContourPtr arcPart(circle->CreateLeadingPart(1.0, 0.001, false));
    ASSERT_TRUE(arcPart);
    EXPECT_FALSE(arcPart->HasArc());
    // An arc is cut at the fraction of its length taken as its parameter, which runs a little faster
    // than the arc length near the ends.
    EXPECT_NEAR(arcPart->GetLength(), 1.0, 2e-2);
}

TEST(vdContourQuery, CircleIsFourQuarterArcsEndToEndOrNoneForPointsThatCannotJoin)
{
    // Either way round: four arcs of a quarter circle from the top, each starting where the one
    // before ends.
    for (const double radius : {2.0, -2.0}) {
        const ContourPtr circle(vdContour::CreateCircle(3, 4, radius, 0.001, 1.5));
        ASSERT_TRUE(circle);
        ASSERT_EQ(circle->GetSpanCount(), 4);
        const double side = radius > 0 ? 1 : 5;  // left first counter-clockwise, right first clockwise
        // 6 - side mirrors the first end about the centre line x = 3, so one table serves both
        // directions: x runs 1, 3, 5, 3 or 5, 3, 1, 3.
        const gePoint3 ends[4] = {{side, 4, 1.5}, {3, 2, 1.5}, {6 - side, 4, 1.5}, {3, 6, 1.5}};
        gePoint3 start(3, 6, 1.5);
        int i = 0;
        for (const vdSpan* span : circle->GetSpans()) {
            const auto* arc = dynamic_cast<const vdArcSpan*>(span);
            ASSERT_TRUE(arc);
            EXPECT_EQ(arc->GetStart(), start);
            EXPECT_EQ(arc->GetEnd(), ends[i]);
            // The bulge is the tangent of a quarter of the arc's angle, here of 22.5 degrees,
            // which is the root of 2 less 1. Its sign follows that of the radius.
            EXPECT_DOUBLE_EQ(arc->GetBulge(), radius > 0 ? 0.41421356237309515 : -0.41421356237309515);
            start = ends[i++];
        }
        EXPECT_TRUE(circle->IsClosed());
    }
    // No circle where a point is not finite or too large to join, nor for a radius out of range.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Finite in itself, but adding it to itself overflows.
    const double huge = std::numeric_limits<double>::max() / 1.5;
    // Each row holds centre x, centre y, radius and height; the last two rows have a radius that
    // is too small and one that is too large.
    const double refused[][4] = {{nan, 0, 1, 0}, {0, inf, 1, 0}, {0, 0, 1, nan}, {huge, 0, 1, 0},
                                 {0, 0, 1e-12, 0}, {0, 0, 1e9, 0}};
    for (const auto& c : refused)
        EXPECT_EQ(ContourPtr(vdContour::CreateCircle(c[0], c[1], c[2], 0.001, c[3])), nullptr)
            << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
}

}  // namespace vdContourQuery_test
