#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdOffsetCreator.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiBridge.h"
#include "geometry/vdArcSpan.h"
#include "geometry/tests/vdOffsetTestShapes.h"

namespace vdOffsetCreator_test {

namespace {
using GroupPtr = std::unique_ptr<vdContourGroup>;

vdContour* Square(double side)
{
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(0, 0);
    c->LineTo(side, 0);
    c->LineTo(side, side);
    c->LineTo(0, side);
    c->LineTo(0, 0);
    return c;
}

// A bridge over the inside of one contour.
struct Area {
    vdContourGroup group{true};
    vdVoronoiBridge bridge;
    explicit Area(vdContour* c)
    {
        group.AddContour(c);
        EXPECT_TRUE(bridge.Build(&group, true, true, true, true, true, false, nullptr));
    }
};

double LengthAtZ(const vdContourGroup& g, double z)
{
    double length = 0.0;
    for (const vdContour* c : g.GetContours())
        for (const vdSpan* s : c->GetSpans())
            if (std::fabs(s->GetStart().z - z) < 1e-9 && std::fabs(s->GetEnd().z - z) < 1e-9)
                length += (s->GetEnd().XY() - s->GetStart().XY()).Length();
    return length;
}
}  // namespace

TEST(vdOffsetCreator, KeepDepthRingsRunIntoTheCornersAtTheirClearance)
{
    Area area(Square(10));
    vdOffsetCreator creator(true, 0.001);
    GroupPtr r(creator.CreateOffsetsAtDistance(2.0, true, &area.bridge, nullptr));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 1);
    const vdContour& ring = *r->GetFirstContour();
    EXPECT_TRUE(ring.IsClosed());
    // The ring itself lies at minus its distance...
    EXPECT_NEAR(LengthAtZ(*r, -2.0), 24.0, 1e-6);
    // ...and every corner piece climbs from the ring to the corner of the square along the diagonal,
    // its depth the distance from the sides.
    int climbs = 0;
    for (const vdSpan* s : ring.GetSpans()) {
        const gePoint3 a = s->GetStart(), b = s->GetEnd();
        if (a.z == b.z)
            continue;
        ++climbs;
        for (const gePoint3& p : {a, b}) {
            const double toSide = std::min({p.x, p.y, 10.0 - p.x, 10.0 - p.y});
            EXPECT_NEAR(p.z, -toSide, 1e-6);
        }
    }
    EXPECT_GE(climbs, 8);
    double lowest = 0, highest = 0;
    ASSERT_TRUE(ring.GetZRange(lowest, highest));
    EXPECT_NEAR(lowest, -2.0, 1e-9);
}

TEST(vdOffsetCreator, NarrowAreaLeavesItsDeepestPoint)
{
    // The circle is only 1 deep: a carving 5 deep leaves a single point at its centre, 1 down.
    Area area(vdContour::CreateCircle(4, 3, 1, 0.001, 0));
    vdOffsetCreator creator(true, 0.001);
    GroupPtr r(creator.CreateOffsetsAtDistance(5.0, true, &area.bridge, nullptr));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 1);
    const vdContour& point = *r->GetFirstContour();
    ASSERT_TRUE(point.IsPoint());
    EXPECT_NEAR(point.GetStartPoint().x, 4.0, 0.01);
    EXPECT_NEAR(point.GetStartPoint().y, 3.0, 0.01);
    EXPECT_NEAR(point.GetStartPoint().z, -1.0, 0.01);

    // Without keeping the depth nothing is left.
    EXPECT_FALSE(GroupPtr(creator.CreateOffsetsAtDistance(5.0, false, &area.bridge, nullptr)));
}

TEST(vdOffsetCreator, SeriesTakesTheDepthAndStopsAtTheCount)
{
    Area area(Square(10));
    vdOffsetCreator creator(true, 0.001);
    GroupPtr r(creator.CreateOffsets(1.0, 1.5, 3.0, 2, 0.0, false, false, &area.bridge));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 2);
    EXPECT_NEAR(LengthAtZ(*r, -3.0), 4 * 8.0 + 4 * 5.0, 1e-6);
    // A series needs a step.
    EXPECT_FALSE(GroupPtr(creator.CreateOffsets(1.0, 0.0, 3.0, 2, 0.0, false, false, &area.bridge)));
}

TEST(vdOffsetCreator, BandPiecesLieBetweenTheBandClearances)
{
    Area area(Square(10));
    vdOffsetCreator creator(true, 0.001);
    GroupPtr r(creator.CreateBandOffsets(1.0, 2.0, 5.0, 0.5, &area.bridge));
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->IsEmpty());
    int spokesIn = 0, spokesOut = 0;
    double along = 0.0;
    for (const vdContour* c : r->GetContours())
        for (const vdSpan* s : c->GetSpans()) {
            EXPECT_NEAR(s->GetStart().z, -0.5, 1e-9);
            EXPECT_NEAR(s->GetEnd().z, -0.5, 1e-9);
            if (s->GetKind() == vdKindOffsetPiece)
                ++spokesIn;
            else if (s->GetKind() == vdKindConnector)
                ++spokesOut;
            else
                along += (s->GetEnd().XY() - s->GetStart().XY()).Length();
        }
    // One piece per side: in from the diagonal where the clearance is 2, along the side 1 away from
    // it, and back out to the other diagonal.
    EXPECT_EQ(spokesIn, 4);
    EXPECT_EQ(spokesOut, 4);
    EXPECT_NEAR(along, 4 * 6.0, 1e-6);
}

TEST(vdOffsetCreator, FailedBridgeGivesNothing)
{
    vdVoronoiBridge bridge;
    vdContourGroup empty(true);
    EXPECT_FALSE(bridge.Build(&empty, true, true, true, true, true, false, nullptr));
    vdOffsetCreator creator(true, 0.001);
    EXPECT_FALSE(GroupPtr(creator.CreateOffsetsAtDistance(1.0, false, &bridge, nullptr)));
    EXPECT_TRUE(creator.IsFailed());
    EXPECT_FALSE(GroupPtr(creator.CreateBandOffsets(1.0, 0.0, 2.0, 0.0, &bridge)));
}

TEST(vdOffsetCreator, CancelStopsTheWalkWithoutAResult)
{
    Area area(Square(10));
    vdOffsetCreator creator(true, 0.001);
    // The user's cancel as the progress hook reports it at the next finished ring.
    vdProgressHook& hook = vdProgressHook::Global();
    const vdProgressHook saved = hook;
    hook.m_callback = [](void*, int) { return 0; };
    hook.m_countdown = 0;
    GroupPtr r(creator.CreateOffsetsAtDistance(1.0, false, &area.bridge, nullptr));
    hook = saved;
    EXPECT_FALSE(r);
    EXPECT_TRUE(creator.IsFailed());
    // The bridge stays usable.
    EXPECT_TRUE(GroupPtr(creator.CreateOffsetsAtDistance(1.0, false, &area.bridge, nullptr)));
}

TEST(vdOffsetCreator, RingsRoundACircularHoleCloseOnTheExactCircleAtAFineTolerance)
{
    vdContourGroup group(true);
    group.AddContour(Square(100));
    group.AddContour(vdContour::CreateCircle(50, 50, 10, 0.001, 0));
    vdVoronoiBridge bridge;
    ASSERT_TRUE(bridge.Build(&group, true, true, true, true, true, false, nullptr));
    // Finer than the chords the circle goes into the diagram as.
    vdOffsetCreator creator(true, 0.001);
    struct Case {
        double distance;
        int rings;
    };
    // Up to 20 the hole's ring stands alone inside the square's; at 22 they leave four corner pieces.
    for (const Case& k : {Case{3.0, 2}, Case{10.0, 2}, Case{22.0, 4}}) {
        SCOPED_TRACE(k.distance);
        GroupPtr r(creator.CreateOffsetsAtDistance(k.distance, false, &bridge, nullptr));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->GetCount(), k.rings);
        for (const vdContour* c : r->GetContours())
            EXPECT_TRUE(c->IsClosed());
    }
    // Where the quarters of the circle meet the ring keeps to the offset circle.
    GroupPtr r(creator.CreateOffsetsAtDistance(3.0, false, &bridge, nullptr));
    ASSERT_TRUE(r);
    const vdContour* hole = r->GetFirstContour()->GetExtents().GetWidth() < 50 ? r->GetFirstContour() : r->GetLastContour();
    std::vector<gePoint2> pts;
    const int n = hole->GetPoints(pts, 0.0001);
    ASSERT_GT(n, 8);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR((pts[static_cast<size_t>(i)] - gePoint2(50, 50)).Length(), 13.0, 1e-6) << i;
}

namespace {
// The least and greatest distance from the input of the points of a ring, sampled along its spans.
std::pair<double, double> DistanceRange(const vdContour& ring, const vdContourGroup& input)
{
    double lo = 1e9, hi = 0.0;
    for (const vdSpan* s : ring.GetSpans())
        for (int k = 0; k <= 20; ++k) {
            const gePoint2 p = s->PointAt(k / 20.0);
            double d = 1e9;
            for (const vdContour* c : input.GetContours()) {
                const gePoint2 q = c->GetClosestPoint(p, nullptr, nullptr, 1e-9);
                d = std::min(d, (q - p).Length());
            }
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    return {lo, hi};
}
}  // namespace

// The bridge hands arcs over as chords; where an offset arc meets a line, another arc or a ring of
// another tour, the pieces still meet on their exact curves, so every ring closes and lies at its
// distance. Before, the sign's outline gave rings open at the joint of its two arcs (and none at
// all without the island), and the series stopped with most of the area inside left out.
TEST(vdOffsetCreator, RingsMeetOnTheirExactCurvesWhereArcsJoin)
{
    for (bool island : {true, false}) {
        SCOPED_TRACE(island ? "with island" : "outline alone");
        vdContourGroup group(true);
        group.AddContour(offset_shapes::SignOutline());
        if (island)
            group.AddContour(offset_shapes::SignIsland());
        vdVoronoiBridge bridge;
        ASSERT_TRUE(bridge.Build(&group, true, true, true, true, true, false, nullptr));
        vdOffsetCreator creator(true, 0.001);
        GroupPtr rings(creator.CreateOffsets(3.0, 2.4, 0.0, 0, 3.0, false, true, &bridge));
        ASSERT_TRUE(rings);
        EXPECT_FALSE(creator.StoppedShort());
        // The last ring lies within a step of the middle. Every ring lies at its distance, within
        // the 0.001 below which an arc's piece may become a line.
        double farthest = 0.0;
        for (const vdContour* ring : rings->GetContours()) {
            EXPECT_TRUE(ring->IsClosed());
            const auto [lo, hi] = DistanceRange(*ring, group);
            const double k = std::round((lo - 3.0) / 2.4);
            EXPECT_NEAR(lo, 3.0 + 2.4 * k, 0.001);
            EXPECT_NEAR(hi, 3.0 + 2.4 * k, 0.001);
            farthest = std::max(farthest, lo);
        }
        EXPECT_GT(farthest + 2.4, bridge.GetMaxClearance());
    }
}

// An offset of an arc stays an arc however flat: a chord in its place would cut into the part by
// the arc's sagitta. The outward offset of a 10 x 6 rectangle whose long side bulges out by 0.0495
// (a bulge of 0.0099), made at the coarse nesting tolerance the group offsets use, used to come
// back as a straight line.
TEST(vdOffsetCreator, FlatArcsStayArcsAtACoarseTolerance)
{
    for (double sagitta : {0.002, 0.0495, -0.0495, 0.0505, -0.088}) {
        SCOPED_TRACE(sagitta);
        vdContourGroup group(true);
        auto* frame = new vdContour(-2, 0.001);
        frame->MoveTo(-40, -40);
        frame->LineTo(50, -40);
        frame->LineTo(50, 46);
        frame->LineTo(-40, 46);
        frame->LineTo(-40, -40);
        group.AddContour(frame);
        vdContour* shape = offset_shapes::SaggedRectangle(sagitta);
        gePoint3 centre;
        const double radius = static_cast<const vdArcSpan*>(shape->GetFirstSpan())->GetCentre(centre);
        group.AddContour(shape);
        vdVoronoiBridge bridge;
        ASSERT_TRUE(bridge.Build(&group, true, true, true, true, true, false, nullptr));
        vdOffsetCreator creator(true, 0.05);
        GroupPtr rings(creator.CreateOffsetsAtDistance(3.0, false, &bridge, nullptr));
        ASSERT_TRUE(rings);
        ASSERT_TRUE(rings->RemoveLargestContour());
        ASSERT_EQ(rings->GetCount(), 1);
        // The arc of the side's offset: about the side's centre, 3 further out or in.
        const vdArcSpan* side = nullptr;
        for (const vdSpan* s : rings->GetFirstContour()->GetSpans())
            if (s->GetStart().y < -2.5 && s->GetEnd().y < -2.5)
                side = dynamic_cast<const vdArcSpan*>(s);
        ASSERT_TRUE(side) << "the bulged side's offset is no arc";
        gePoint3 offsetCentre;
        const double offsetRadius = side->GetCentre(offsetCentre);
        EXPECT_NEAR(offsetRadius, radius + (sagitta > 0 ? 3.0 : -3.0), 1e-6);
        EXPECT_TRUE(offsetCentre.XY().IsNear(centre.XY(), 1e-6));
        vdContourGroup input(false);
        input.AddContour(shape);
        const auto [lo, hi] = DistanceRange(*rings->GetFirstContour(), input);
        EXPECT_NEAR(lo, 3.0, 1e-6);
        EXPECT_NEAR(hi, 3.0, 1e-6);
    }
}

// The pieces' ends meet the nearest start found through the grid exactly as through a scan of
// every start: chains of lines and arcs whose ends miss the next start by up to twice the gap,
// starts tied at the same distance from an end, small loops meeting their own start, a crowd of
// starts in a few cells, and a start moved by an earlier meeting.
TEST(vdOffsetCreator, PieceEndsMeetTheSameStartsThroughTheGridAsThroughAScan)
{
    constexpr double kGap = 0.0025, kReach = 0.01;
    constexpr double kTie = 0.00048828125;  // 2^-11: the tied distances come out equal
    std::mt19937 random(107);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586), miss(0.0, 2.0 * kGap), unit(0.0, 1.0);
    std::vector<std::unique_ptr<vdContour>> pieces;
    auto add = [&](gePoint2 a, gePoint2 b, double bulge) {
        auto c = std::make_unique<vdContour>(static_cast<int>(pieces.size()), 0.001);
        if (bulge != 0.0)
            c->AddArc(a, b, bulge);
        else
            c->AddLine(a, b);
        pieces.push_back(std::move(c));
    };
    for (int chain = 0; chain < 12; ++chain) {
        gePoint2 at(40.0 * chain, 0.0);
        for (int k = 0; k < 60; ++k) {
            const double a = angle(random), m = miss(random), t = angle(random);
            const gePoint2 next(at.x + std::cos(a), at.y + std::sin(a));
            const gePoint2 start = k == 0 ? at : gePoint2(at.x + m * std::cos(t), at.y + m * std::sin(t));
            add(start, next, unit(random) < 0.3 ? 0.2 : 0.0);
            at = next;
        }
    }
    // Two starts tied at the same distance from the end of a piece, and one start exactly on it.
    for (int k = 0; k < 20; ++k) {
        const gePoint2 end(1000.0 + 4.0 * k, 50.0);
        add(gePoint2(end.x - 1.0, end.y - 0.5), end, 0.0);
        add(gePoint2(end.x + kTie, end.y), gePoint2(end.x + 1.0, end.y + 0.7), 0.0);
        add(gePoint2(end.x - kTie, end.y), gePoint2(end.x - 0.6, end.y + 1.0), 0.1);
        add(k % 2 ? end : gePoint2(end.x, end.y + 3 * kTie), gePoint2(end.x + 0.3, end.y - 1.0), 0.0);
    }
    // Small loops that miss their own start.
    for (int k = 0; k < 20; ++k) {
        const gePoint2 o(2000.0 + 3.0 * k, 0.0);
        auto c = std::make_unique<vdContour>(static_cast<int>(pieces.size()), 0.001);
        c->AddLine(o, gePoint2(o.x + 1.0, o.y));
        c->LineTo(o.x + 0.5, o.y + 1.0);
        c->LineTo(o.x + miss(random) * 0.5, o.y + miss(random) * 0.5);
        pieces.push_back(std::move(c));
    }
    // A crowd: many starts and ends within a few cells of each other.
    for (int k = 0; k < 300; ++k) {
        const double a = angle(random);
        const gePoint2 s(3000.0 + 4.0 * kGap * unit(random), 4.0 * kGap * unit(random));
        add(s, gePoint2(s.x + std::cos(a) * 0.01, s.y + std::sin(a) * 0.01), 0.0);
    }

    auto copy = [](const std::vector<std::unique_ptr<vdContour>>& from) {
        std::vector<std::unique_ptr<vdContour>> to;
        for (const auto& c : from)
            to.emplace_back(c->Clone());
        return to;
    };
    auto scanned = copy(pieces), indexed = copy(pieces);
    vdOffsetCreator::MeetPieceEnds(scanned, kGap, kReach, true);
    vdOffsetCreator::MeetPieceEnds(indexed, kGap, kReach);
    int moved = 0;
    ASSERT_EQ(scanned.size(), indexed.size());
    for (size_t i = 0; i < scanned.size(); ++i) {
        const auto& a = scanned[i]->GetSpans();
        const auto& b = indexed[i]->GetSpans();
        ASSERT_EQ(a.size(), b.size()) << i;
        auto sa = a.begin(), sb = b.begin(), so = pieces[i]->GetSpans().begin();
        for (; sa != a.end(); ++sa, ++sb, ++so) {
            EXPECT_EQ((*sa)->GetStart().x, (*sb)->GetStart().x) << i;
            EXPECT_EQ((*sa)->GetStart().y, (*sb)->GetStart().y) << i;
            EXPECT_EQ((*sa)->GetEnd().x, (*sb)->GetEnd().x) << i;
            EXPECT_EQ((*sa)->GetEnd().y, (*sb)->GetEnd().y) << i;
            if ((*sa)->IsArc()) {
                EXPECT_EQ(static_cast<const vdArcSpan*>(*sa)->GetBulge(), static_cast<const vdArcSpan*>(*sb)->GetBulge())
                    << i;
            }
            moved += (*sa)->GetEnd().x != (*so)->GetEnd().x || (*sa)->GetStart().x != (*so)->GetStart().x;
        }
    }
    // The table exercises the meeting, not only pieces left alone.
    EXPECT_GT(moved, 300);
}

}  // namespace vdOffsetCreator_test

namespace vdOffsetCreator_test {
namespace {
// A closed polyline as the scaling bench's drawing holds it: each corner with the bulge of the
// span that leaves it.
struct Corner {
    double x, y, bulge;
};

vdContour* Polyline(const std::vector<Corner>& corners)
{
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(corners[0].x, corners[0].y);
    for (size_t k = 0; k < corners.size(); ++k) {
        const Corner& to = corners[(k + 1) % corners.size()];
        if (corners[k].bulge != 0.0)
            c->ArcTo(gePoint2(to.x, to.y), corners[k].bulge);
        else
            c->LineTo(gePoint2(to.x, to.y));
    }
    return c;
}

// The polyline's offset at the distance (negative: inwards) as the profile makes it: one ring,
// closed, every point of it at the distance within bound.
void ExpectOneClosedRingAtItsDistance(const std::vector<Corner>& corners, double distance, double bound)
{
    vdContourGroup group(true);
    group.AddContour(Polyline(corners));
    bool unmatched = false;
    GroupPtr rings(group.CreateOffsetContours(distance, 0.0, 1, true, true, &unmatched, false, false, nullptr, nullptr));
    ASSERT_TRUE(rings);
    ASSERT_EQ(rings->GetCount(), 1);
    const vdContour& ring = *rings->GetFirstContour();
    EXPECT_TRUE(ring.IsClosed());
    EXPECT_LT((ring.GetLastSpan()->GetEndXY() - ring.GetFirstSpan()->GetStartXY()).Length(), 1e-6);
    const auto [lo, hi] = DistanceRange(ring, group);
    EXPECT_NEAR(lo, std::fabs(distance), bound);
    EXPECT_NEAR(hi, std::fabs(distance), bound);
}

// One of the bench's polylines with the distance to offset it by and how near its ring must keep.
struct Shape {
    const char* name;
    double distance;
    double bound;
    std::vector<Corner> corners;
};

void ExpectEachOneClosedRingAtItsDistance(const std::vector<Shape>& shapes)
{
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ExpectOneClosedRingAtItsDistance(shape.corners, shape.distance, shape.bound);
    }
}
}  // namespace

// One of the polylines of the scaling bench, as its drawing holds it: the concave arc from its
// first corner (bulge -0.1611) has a radius of 1.5126, so its offset by 1.5 runs on a circle of
// 0.0126. That circle used to take in the corner arcs about the arc's own ends, millimetres long,
// and the ring left the arc with a line 2.08 from the shape and never came back to its start.
TEST(vdOffsetCreator, AConcaveArcAllButUsedUpByTheDistanceKeepsTheRingClosedAtItsDistance)
{
    vdContourGroup group(true);
    group.AddContour(Polyline({
        {166.5679, 43.4783, -0.1611}, {166.1982, 44.3536, 0.0}, {165.7667, 45.1343, -0.0873},
        {164.9791, 45.5325, 0.0},     {164.2496, 46.0671, 0.0382}, {163.3277, 46.1175, 0.0},
        {162.6598, 45.4413, 0.1660},  {161.9952, 44.9869, 0.0},  {161.4562, 44.3288, -0.1961},
        {161.3770, 43.4783, 0.0},     {161.7239, 42.7251, 0.2101}, {161.7021, 41.7237, 0.0},
        {162.6820, 41.5538, -0.0214}, {163.3940, 41.2147, 0.0},  {164.2555, 40.8557, 0.0986},
        {164.9821, 41.4189, 0.0},     {165.6600, 41.9117, 0.0019}, {166.0599, 42.6532, 0.0},
    }));
    bool unmatched = false;
    GroupPtr rings(group.CreateOffsetContours(1.5, 0.0, 1, true, true, &unmatched, false, false, nullptr, nullptr));
    ASSERT_TRUE(rings);
    ASSERT_EQ(rings->GetCount(), 1);
    const vdContour& ring = *rings->GetFirstContour();
    EXPECT_TRUE(ring.IsClosed());
    const vdSpan* first = ring.GetFirstSpan();
    const vdSpan* last = ring.GetLastSpan();
    EXPECT_LT((last->GetEndXY() - first->GetStartXY()).Length(), 1e-6);
    // Where the chords' junctions leave it, the ring strays from its distance by under 0.002
    // elsewhere; the broken walk went 0.58 out.
    const auto [lo, hi] = DistanceRange(ring, group);
    EXPECT_NEAR(lo, 1.5, 0.002);
    EXPECT_NEAR(hi, 1.5, 0.002);
}

// Two more of the bench's polylines, each with a concave arc that leaves a small circle of 0.10 to
// 0.16 for its offset. The diagram's points where the arc's chords meet the pieces beside it lie
// tens of degrees round such a circle from the true junctions: the ring inside the arc started on
// the wrong side of it or turned the wrong way, and the cut did not come back to its start.
TEST(vdOffsetCreator, ASmallCircleInsideAConcaveArcKeepsTheRingClosedAtItsDistance)
{
    struct Case {
        const char* name;
        double bound;
        std::vector<Corner> corners;
    };
    const Case cases[] = {
        // The arc with bulge -0.1518 (radius 1.66) is cut off whole by its neighbours' offsets.
        {"arc cut off whole", 0.001,
         {{390.2153, 286.9565, 0.1239}, {390.2005, 287.7356, 0.0},     {390.1118, 288.6539, -0.1518},
          {389.1386, 288.8048, 0.0},    {388.5483, 289.3942, -0.2153}, {387.7164, 289.5463, 0.0},
          {386.9717, 289.1436, 0.0332}, {386.1748, 288.8643, 0.0},     {385.6857, 288.1716, 0.1067},
          {385.5568, 287.3527, 0.0},    {385.2237, 286.5048, -0.0404}, {385.5079, 285.6452, 0.0},
          {386.4409, 285.3378, 0.1006}, {387.0317, 284.9063, 0.0},     {387.7279, 284.5046, 0.0355},
          {388.6078, 284.2840, 0.0},    {389.3264, 284.8208, -0.2182}, {389.8181, 285.4878, 0.0},
          {390.0777, 286.2196, 0.2379}}},
        // The arc with bulge -0.1663 (radius 1.6048) keeps 38 degrees of its circle of 0.1048. The
        // one with bulge -0.1876 (radius 1.43) the distance uses up: its chords go on as chords,
        // within the chord tolerance of the distance.
        {"arc the ring starts in", 0.01,
         {{235.4023, 1973.9130, 0.0764}, {235.0544, 1974.8640, 0.0},     {234.4568, 1975.6112, 0.0918},
          {233.7704, 1976.3557, 0.0},    {232.7586, 1976.3949, 0.2096},  {231.8998, 1975.9865, 0.0},
          {230.8430, 1975.8287, -0.1876}, {230.4481, 1974.8701, 0.0},    {230.4711, 1973.9130, -0.1663},
          {230.2894, 1972.8902, 0.0},    {231.0624, 1972.2168, -0.1733}, {231.8487, 1971.7163, 0.0},
          {232.7586, 1971.6336, 0.0378}, {233.6509, 1971.7588, 0.0},     {234.3498, 1972.3219, -0.0323},
          {234.9176, 1973.0188, 0.0}}},
        // The arc with bulge -0.0641 (radius 3.41) starts where the offset of the convex arc before
        // it crosses its circle just past the arc's angles: the ring there holds nothing of it.
        {"arc its neighbour cuts off",
         0.001,
         {{2700.4795, 1417.3913, 0.1998}, {2700.8459, 1418.2736, 0.0},     {2700.2554, 1418.9321, 0.11},
          {2699.6203, 1419.4491, 0.0},    {2698.8389, 1419.6149, -0.0662}, {2698.0601, 1419.9950, 0.0},
          {2697.3896, 1419.4117, 0.0046}, {2696.5240, 1419.2943, 0.0},     {2696.1439, 1418.5451, 0.1619},
          {2695.6964, 1417.8217, 0.0},    {2695.5162, 1416.9308, -0.0090}, {2696.1970, 1416.2663, 0.0},
          {2696.4936, 1415.4553, -0.1434}, {2697.2596, 1415.0746, 0.0},    {2698.0674, 1414.8760, 0.0180},
          {2698.8184, 1415.2489, 0.0},    {2699.7735, 1415.0990, -0.1010}, {2700.2894, 1415.8241, 0.0},
          {2700.7184, 1416.5528, -0.0641}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectOneClosedRingAtItsDistance(k.corners, 1.5, k.bound);
    }
}
}  // namespace vdOffsetCreator_test

namespace vdOffsetCreator_test {
// Where the piece beside a concave arc (seen from the ring) meets the arc's small offset circle
// outside the arc's own angles, the circle there lies nearer the shape than the distance: the ring
// goes round the corner at the arc's end instead. Two of the bench's polylines, one offset
// outwards and one inwards, that such junctions took up to 0.013 and 0.098 off their distance.
TEST(vdOffsetCreator, APieceMeetingASmallCircleBeyondItsArcGoesRoundTheArcsCorner)
{
    struct Case {
        const char* name;
        double distance;
        std::vector<Corner> corners;
    };
    const Case cases[] = {
        {"outwards", 1.5,
         {{476.7345, 1800.0000, -0.1495}, {476.6217, 1801.1058, 0.0},     {475.8017, 1801.8478, 0.2340},
          {474.8810, 1802.2868, 0.0},     {473.8911, 1802.3483, -0.1061}, {472.9273, 1802.0969, 0.0},
          {472.0494, 1801.5174, -0.0386}, {471.9583, 1800.4633, 0.0},     {471.4173, 1799.4217, -0.0658},
          {471.9528, 1798.4124, 0.0},     {472.8307, 1797.7358, -0.0500}, {473.8595, 1797.3507, 0.0},
          {474.9717, 1797.4341, -0.1145}, {475.7910, 1798.1641, 0.0},     {476.5559, 1798.9235, 0.1636}}},
        {"inwards", -0.8,
         {{2356.1549, 43.4783, 0.2465}, {2355.5529, 44.2008, 0.0},    {2355.4200, 45.0129, 0.1780},
          {2354.9262, 45.7404, 0.0},    {2354.1078, 46.0826, 0.0939}, {2353.2285, 46.1309, 0.0},
          {2352.4166, 45.8303, -0.2355}, {2351.8417, 45.2235, 0.0},   {2351.4279, 44.5716, -0.1922},
          {2351.1718, 43.8581, 0.0},    {2351.1736, 43.0987, -0.1632}, {2351.3009, 42.3161, 0.0},
          {2351.7883, 41.6750, 0.1614}, {2352.3456, 40.9643, 0.0},    {2353.2612, 41.2200, -0.2116},
          {2354.0490, 41.1062, 0.0},    {2354.9545, 41.1727, 0.1097}, {2355.3410, 42.0051, 0.0},
          {2355.5874, 42.7439, -0.0142}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectOneClosedRingAtItsDistance(k.corners, k.distance, 0.002);
    }
}
}  // namespace vdOffsetCreator_test

namespace vdOffsetCreator_test {
// Two of the bench's polylines offset inwards by 0.8, each with a short convex arc (radius 0.94 and
// 0.96) whose offset is a circle of 0.14 to 0.16 that the offsets of the pieces either side cut off
// whole. The ring's tour ended in that circle and closed onto its own first piece, the offset of
// the line after the arc: the ring kept the circle's end and ran back along it to where the diagram
// has the junction, 0.079 and 0.062 inside the distance. The piece before the circle (a corner arc
// about the arc's start, or the offset of the line before it when the ring entered the circle round
// that corner) now meets the ring's first piece directly.
TEST(vdOffsetCreator, ARingEndingInACircleItsNeighboursCutOffMeetsItsOwnStart)
{
    ExpectEachOneClosedRingAtItsDistance({
        {"corner arc meets the first line", -0.8, 0.001,
         {{1028.2437, 1730.4348, 0.1447}, {1028.2418, 1731.2080, 0.0},     {1027.6560, 1731.7382, 0.1388},
          {1027.2534, 1732.3497, 0.0},    {1026.6933, 1732.9930, 0.1926},  {1025.8621, 1733.1330, 0.0},
          {1025.0503, 1732.9332, 0.1127}, {1024.5126, 1732.2922, 0.0},     {1023.9969, 1731.7899, 0.2295},
          {1023.3556, 1731.2492, 0.0},    {1023.6284, 1730.4348, -0.2288}, {1023.6342, 1729.7109, 0.0},
          {1023.9944, 1729.0779, 0.1168}, {1024.2865, 1728.2662, 0.0},     {1025.0934, 1728.0691, -0.2185},
          {1025.8621, 1727.6919, 0.0},    {1026.6779, 1727.9240, 0.0036},  {1027.3889, 1728.3333, 0.0},
          {1028.0656, 1728.8338, -0.0925}, {1028.2417, 1729.6616, 0.0}}},
        {"line before the corner meets the first line", -0.8, 0.001,
         {{425.0482, 1504.3478, -0.0146}, {424.7238, 1505.0984, 0.0},    {424.1973, 1505.6436, -0.1021},
          {424.0157, 1506.5526, 0.0},     {423.1026, 1506.4678, -0.0765}, {422.4138, 1506.8866, 0.0},
          {421.6920, 1506.5693, 0.2292},  {421.0708, 1506.1963, 0.0},    {420.3472, 1505.8493, 0.2416},
          {419.7892, 1505.2006, 0.0},     {420.1921, 1504.3478, -0.0572}, {420.2122, 1503.6325, 0.0},
          {420.3603, 1502.8559, 0.2332},  {420.7986, 1502.1247, 0.0},    {421.7317, 1502.2486, 0.0973},
          {422.4138, 1501.8163, 0.0},     {423.2280, 1501.8419, 0.244},  {423.7156, 1502.5560, 0.0},
          {424.3820, 1502.9179, 0.1559},  {425.0077, 1503.5050, 0.0}}},
    });
}

// A line's offset crosses the small circle inside a concave arc twice. Where the diagram's end of
// the ring inside the arc lay nearer the crossing past the arc's end, the ring took that one and
// ran on past the arc's angles, where the circle lies nearer the shape than the distance (0.006
// and 0.005 in these two of the bench's polylines offset outwards); it now leaves the circle where
// the line crosses it within the arc's angles, beyond the arc's end point along the line.
TEST(vdOffsetCreator, ARingInsideAConcaveArcLeavesItWhereTheNextLineCrossesWithinItsAngles)
{
    ExpectEachOneClosedRingAtItsDistance({
        {"by 1.0", 1.0, 0.001,
         {{1631.7177, 1173.9130, -0.1462}, {1631.9454, 1174.7692, 0.0},     {1631.2421, 1175.3165, 0.1834},
          {1630.7757, 1175.9299, 0.0},     {1630.1625, 1176.5358, 0.0996},  {1629.3103, 1176.5883, 0.0},
          {1628.6021, 1176.0927, 0.1293},  {1627.9070, 1175.8445, 0.0},     {1627.3030, 1175.3715, 0.0405},
          {1626.8735, 1174.7048, 0.0},     {1627.0220, 1173.9130, -0.0608}, {1627.0276, 1173.1713, 0.0},
          {1627.2563, 1172.4207, 0.1683},  {1627.8984, 1171.9696, 0.0},     {1628.5185, 1171.4760, -0.2015},
          {1629.3103, 1171.1774, 0.0},     {1629.9966, 1171.8010, -0.1816}, {1630.7025, 1171.9968, 0.0},
          {1631.3655, 1172.4199, -0.006},  {1631.8949, 1173.0733, 0.0}}},
        {"by 2.0", 2.0, 0.001,
         {{424.9277, 1695.6522, 0.1122},  {425.0211, 1696.5473, 0.0},    {424.5322, 1697.3010, 0.2253},
          {423.8437, 1697.8409, 0.0},     {423.0745, 1698.2613, -0.0978}, {422.1989, 1698.2458, 0.0},
          {421.3798, 1698.0095, -0.1461}, {420.6422, 1697.5766, 0.0},    {420.1593, 1696.8722, -0.2048},
          {420.2431, 1696.0144, 0.0},     {419.9539, 1695.2417, -0.1416}, {420.2214, 1694.4657, 0.0},
          {420.9095, 1694.0181, -0.0879}, {421.4448, 1693.4432, 0.0},    {422.2179, 1693.2887, 0.2095},
          {423.0773, 1693.0319, 0.0},     {423.8371, 1693.4736, 0.2178}, {424.5112, 1694.0197, 0.0},
          {424.5145, 1694.9310, -0.0475}}},
    });
}
}  // namespace vdOffsetCreator_test

namespace vdOffsetCreator_test {
// Two more of the bench's polylines offset inwards by 0.8 whose tour begins inside the small circle
// (0.065 and 0.26) of a short convex arc, at a point of the diagram past the arc's end. The ring
// kept a sliver of the circle at the arc's end and a stub round the circle back to that point, 0.054
// and 0.016 inside the distance; the run holds nothing of its arc, so the piece after it now begins
// the ring and the ring's last piece meets it directly.
TEST(vdOffsetCreator, ARingBeginningPastTheEndOfASmallCircleBeginsWithThePieceAfterIt)
{
    ExpectEachOneClosedRingAtItsDistance({
        {"circle of 0.065", -0.8, 0.001,
         {{114.4604, 1713.0435, -0.156}, {114.6265, 1713.8745, 0.0},    {114.2862, 1714.6544, -0.1337},
          {113.7058, 1715.2964, 0.0},    {112.7742, 1715.2138, 0.1478}, {112.0690, 1715.6088, 0.0},
          {111.2308, 1715.6230, -0.1701}, {110.4814, 1715.2286, 0.0},   {110.2340, 1714.3767, 0.071},
          {109.9700, 1713.7255, 0.0},    {109.5819, 1713.0435, 0.2371}, {109.9265, 1712.3473, 0.0},
          {110.1241, 1711.6304, -0.0371}, {110.6846, 1711.1381, 0.0},   {111.3438, 1710.8117, 0.2302},
          {112.0690, 1710.6358, 0.0},    {112.8005, 1710.7921, 0.0803}, {113.6439, 1710.8758, 0.0},
          {114.0698, 1711.5898, -0.0632}, {114.6300, 1712.2114, 0.0}}},
        {"circle of 0.26", -0.8, 0.001,
         {{1373.2864, 860.8696, 0.0159}, {1372.9071, 861.6308, 0.0},    {1372.4420, 862.2334, 0.1716},
          {1372.1910, 863.1675, 0.0},    {1371.3667, 863.5433, -0.0189}, {1370.4882, 863.3002, 0.0},
          {1369.8033, 862.8903, -0.1617}, {1369.1275, 862.5665, 0.0},   {1368.5186, 862.0445, -0.093},
          {1368.4862, 861.2373, 0.0},    {1367.9724, 860.4161, 0.2243}, {1368.5185, 859.6946, 0.0},
          {1369.1491, 859.1961, 0.0841}, {1369.5700, 858.3171, 0.0},    {1370.4721, 858.2443, 0.1247},
          {1371.2629, 858.6057, 0.0},    {1372.0812, 858.7397, -0.212}, {1372.7579, 859.2598, 0.0},
          {1372.8973, 860.1117, -0.0232}}},
    });
}
}  // namespace vdOffsetCreator_test

namespace vdOffsetCreator_test {
// Offset outwards, a concave arc whose radius the distance exceeds (bulge -0.1908, radius 1.04 at
// 1.5; bulge -0.1764, radius 1.41 at 2.0) goes on as the offsets of its chords. Where the offset of
// the convex arc beside it crossed the curve of such a short chord offset past that piece's end, the
// ring turned the piece round and ran 0.026 and 0.012 inside its distance. The short piece lies
// wholly within the distance of the arc's offset: the ring now goes from that to the piece after it.
TEST(vdOffsetCreator, AShortChordOffsetAConvexArcsOffsetCrossesPastItsEndIsLeftOut)
{
    ExpectEachOneClosedRingAtItsDistance({
        // The chords of the used-up arc stray 0.002 outwards, by design.
        {"by 1.5", 1.5, 0.0025,
         {{786.7416, 1260.8696, 0.2244}, {786.7254, 1261.6395, 0.0},    {786.3778, 1262.3445, 0.0437},
          {785.8739, 1262.9988, 0.0},    {785.0932, 1263.2801, -0.2272}, {784.2840, 1263.2686, 0.0},
          {783.3738, 1263.3976, -0.223}, {782.9530, 1262.5313, 0.0},    {782.0463, 1262.1881, -0.04},
          {782.0135, 1261.2816, 0.0},    {781.9811, 1260.4521, 0.1976}, {782.2407, 1259.6562, 0.0},
          {782.8289, 1259.0730, -0.0208}, {783.3912, 1258.3810, 0.0},   {784.2786, 1258.4054, 0.0732},
          {785.1214, 1258.3478, 0.0},    {785.7195, 1258.9767, -0.1127}, {786.6790, 1259.1601, 0.0},
          {786.6980, 1260.1091, -0.1908}}},
        {"by 2.0", 2.0, 0.001,
         {{2286.9083, 565.2174, 0.207},   {2286.7517, 566.0964, 0.0},    {2286.2669, 566.8439, -0.2177},
          {2285.7209, 567.7039, 0.0},     {2284.6897, 567.4510, 0.1537}, {2283.8220, 567.5398, 0.0},
          {2283.0623, 567.0984, 0.0485},  {2282.6103, 566.3767, 0.0},    {2281.9917, 565.6830, -0.0621},
          {2282.2720, 564.8041, 0.0},     {2282.2922, 563.8610, 0.0013}, {2282.8194, 563.0148, 0.0},
          {2283.8446, 562.9744, 0.1779},  {2284.7013, 562.8593, 0.0},    {2285.6500, 562.8733, 0.0866},
          {2286.1714, 563.6780, 0.0},     {2286.9732, 564.2526, -0.1764}}},
    });
}
}  // namespace vdOffsetCreator_test

namespace vdOffsetCreator_test {
// Offset outwards by 1.5, a concave arc whose radius the distance exceeds goes on as the offsets of
// its chords. Where the offset of the convex arc after it crossed the curve of the last such short
// piece behind that piece's start, the ring turned the piece round and ran 0.024 and 0.021 inside
// its distance in these two of the bench's polylines. The piece lies wholly within the distance of
// the convex arc: the ring now goes from the piece before it straight onto the arc's offset where
// those meet, and otherwise keeps the piece the way it runs.
TEST(vdOffsetCreator, AShortChordOffsetAConvexArcsOffsetCrossesBehindItsStartIsNotTurnedRound)
{
    ExpectEachOneClosedRingAtItsDistance({
        {"15 corners", 1.5, 0.001,
         {{1321.1889, 1347.8261, -0.219}, {1321.1312, 1348.7903, 0.0},    {1320.5042, 1349.5349, -0.0317},
          {1319.6642, 1349.9764, 0.0},    {1318.7222, 1350.1410, 0.0522}, {1317.6300, 1350.1393, 0.0},
          {1316.8066, 1349.3946, -0.2492}, {1316.4615, 1348.3583, 0.0},   {1316.8029, 1347.3664, -0.1916},
          {1316.7567, 1346.2213, 0.0},    {1317.7819, 1345.7760, -0.0778}, {1318.7336, 1345.6200, 0.0},
          {1319.6731, 1345.6484, -0.1279}, {1320.6633, 1345.9405, 0.0},   {1321.4104, 1346.7376, 0.1274}}},
        // 0.0017 inside is left where the offsets of those chords meet the pieces beside them.
        {"19 corners", 1.5, 0.002,
         {{2648.8314, 286.9565, 0.0867}, {2648.8637, 287.7502, 0.0},    {2648.5413, 288.5051, -0.1998},
          {2647.7736, 288.8268, 0.0},    {2647.1201, 289.2010, 0.1116}, {2646.3480, 289.4151, 0.0},
          {2645.5568, 289.2248, 0.0251}, {2644.8280, 288.8290, 0.0},    {2644.3654, 288.1397, -0.181},
          {2644.3219, 287.3286, 0.0},    {2644.3397, 286.5874, 0.1676}, {2644.3533, 285.7668, 0.0},
          {2644.6983, 284.9432, -0.058}, {2645.5287, 284.6243, 0.0},    {2646.3501, 284.5237, -0.2157},
          {2647.1837, 284.4608, 0.0},    {2648.0228, 284.7048, -0.2366}, {2648.4416, 285.4856, 0.0},
          {2648.9346, 286.1385, -0.2117}}},
    });
}
}  // namespace vdOffsetCreator_test

namespace vdOffsetCreator_test {
// Where the offset of a convex arc meets the small circle inside the concave arc after it well ahead
// of that arc's angles, the ring goes back along the convex arc's offset to where it touches the
// circle of their common corner, round that corner and into the concave arc at its start. That
// point can lie further from the diagram's junction than junctions are looked for, and the ring
// then kept the junction the circles' crossing gave it, 0.029 farther than its distance in these
// two of the bench's polylines offset outwards.
TEST(vdOffsetCreator, AnArcsOffsetMetAheadOfTheNextArcsSmallCircleGoesBackToTheirCorner)
{
    ExpectEachOneClosedRingAtItsDistance({
        // 0.0025 outwards is left at a junction further on.
        {"by 1.5", 1.5, 0.003,
         {{2752.4670, 1365.2174, 0.0498}, {2752.3489, 1366.1273, 0.0},    {2751.7392, 1366.8029, 0.1958},
          {2751.1223, 1367.4712, 0.0},    {2750.2337, 1367.7398, -0.1004}, {2749.3016, 1367.6718, 0.0},
          {2748.6324, 1367.0284, -0.2003}, {2747.9580, 1366.4818, 0.0},   {2747.2860, 1365.7247, 0.1264},
          {2747.7539, 1364.7975, 0.0},    {2747.7629, 1363.8322, -0.1013}, {2748.4314, 1363.1402, 0.0},
          {2749.2344, 1362.5265, -0.022}, {2750.2545, 1362.4709, 0.0},    {2751.1443, 1362.9194, -0.1288},
          {2751.9605, 1363.4302, 0.0},    {2752.5353, 1364.2352, -0.1574}}},
        {"by 1.0", 1.0, 0.001,
         {{993.6927, 1156.5217, 0.2384}, {993.4663, 1157.2382, 0.0},    {993.2973, 1158.0146, -0.1354},
          {992.6623, 1158.4856, 0.0},    {992.0411, 1159.1352, 0.0424}, {991.1806, 1158.9200, 0.0},
          {990.3213, 1158.9338, 0.2046}, {989.8013, 1158.2359, 0.0},    {989.1723, 1157.7161, 0.1522},
          {988.6687, 1156.9741, 0.0},    {989.0725, 1156.1368, 0.1432}, {989.3092, 1155.4015, 0.0},
          {989.7509, 1154.7528, 0.0763}, {990.4202, 1154.3351, 0.0},    {991.1933, 1154.2769, -0.2349},
          {992.0369, 1153.9250, 0.0},    {992.8846, 1154.2177, -0.1327}, {993.1560, 1155.1389, 0.0},
          {993.5475, 1155.7774, -0.1873}}},
    });
}
}  // namespace vdOffsetCreator_test
