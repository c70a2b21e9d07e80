/*
 * Builds Voronoi diagrams of points, segments and arcs and checks them against values worked out
 * by hand and against geometric properties. A typical test adds sites to a kit, calls ComputeVD,
 * then reads the result through helpers that first run TakeSquareRoots and RunPointPointPass.
 * Coordinates and clearances inside a kit are in its own scaled units, so a test multiplies by
 * Scale to ask for a world distance, and divides or calls ToWorld to get back. Later tests drive
 * the restarts, the hooks, threads and the diagram cache, whose shared state a guard object
 * restores.
 */
#include "geometry/vdFakeVoronoiKit.h"
#include "externallibs/voronoi/vdVoronoiAbort.h"
#include "externallibs/voronoi/vdVoronoiKit.h"
#include "externallibs/voronoi/vdDiagramCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vdVoronoiKit_test {

namespace {

// A position in the caller's world units, as opposed to vdKitXY, which mostly carries diagram
// units here.
struct XY {
    double x, y;
};

// Adds a polygon as point and segment sites; closed polygons close onto their first point.
void AddPolyline(vdVoronoiKit& kit, const std::vector<XY>& pts, bool closed = true)
{
    // Reads pts[0] unconditionally, so the list must hold at least one point.
    int first = kit.AddPoint(pts[0].x, pts[0].y);
    int cur = first;
    // The index returned for a new point becomes the start of the next segment, which chains the
    // polyline without adding a shared vertex twice.
    for (size_t i = 1; i < pts.size(); ++i)
        cur = kit.AddPointSegment(pts[i].x, pts[i].y, cur);
    if (closed)
        kit.AddSegment(cur, first);
}

// Counterclockwise corners put the square's inside on the left of its sides. Reversing them puts
// it on the right, which is how a hole is given.
std::vector<XY> Square(double x0, double y0, double size, bool ccw = true)
{
    std::vector<XY> p{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (!ccw)
        std::reverse(p.begin(), p.end());
    return p;
}

// The largest clearance over the selected edges' nodes, in world units, and where it is.
double MaxClearance(vdVoronoiKit& kit, int side = vdSideLeft, XY* where = nullptr)
{
    // The two passes come before any clearance is read. Several tests call this and
    // ExpectSoundDiagram on one kit, so running the passes again must leave the clearances as they
    // are.
    kit.TakeSquareRoots();
    kit.RunPointPointPass();
    kit.SelectInnerEdges(side);
    // With no edge selected, or only nodes of zero clearance, the result stays 0 and *where is
    // left untouched.
    double best = 0.0;
    for (int e : kit.InnerEdges())
        for (int n : {kit.Edge(e).n1, kit.Edge(e).n2})
            if (kit.Node(n).clearance > best) {
                // Nodes are shared by edges and so turn up more than once. The strict comparison
                // keeps the first of equal maxima.
                best = kit.Node(n).clearance;
                if (where) {
                    const vdKitXY w = kit.ToWorld({kit.Node(n).x, kit.Node(n).y});
                    *where = {w.x, w.y};
                }
            }
    // A length needs only the scale taken out, while the position above needs ToWorld because it
    // is shifted as well.
    return best / kit.Scale();
}

// The distance from p to the site in diagram units, so it compares directly with a node's
// clearance. The kit must have a diagram.
double SiteDistance(const vdVoronoiKit& kit, vdKitXY p, const vdKitSite& s)
{
    return std::sqrt(kit.Diagram()->SquaredDistanceToSite(p.x, p.y, s));
}

// The properties every diagram must have: each edge is equally far from its two sites at
// every clearance between its nodes, the neighbours around a node are inverse to each other,
// and the clearance of an edge never dips below its lower end.
void ExpectSoundDiagram(vdVoronoiKit& kit)
{
    kit.TakeSquareRoots();
    kit.RunPointPointPass();
    // A failing ASSERT leaves this helper only, and the calling test carries on after it.
    ASSERT_GT(kit.EdgeCount(), 0);
    for (int e = 0; e < kit.EdgeCount(); ++e) {
        const vdKitEdge& edge = kit.Edge(e);
        ASSERT_TRUE(edge.left.Exists() && edge.right.Exists()) << "edge " << e;
        const double r1 = kit.Node(edge.n1).clearance, r2 = kit.Node(edge.n2).clearance;
        // A radius interpolated towards such a node would be too large for the tolerance below to
        // mean anything.
        if (r1 > 1e9 || r2 > 1e9)
            continue; // runs off towards infinity
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            // Steps along the edge by clearance, not by position: with ends at 2 and 6, f = 0.25
            // asks for the point of clearance 3. This works for straight and curved edges alike.
            const double r = r1 + f * (r2 - r1);
            vdKitXY p;
            ASSERT_TRUE(kit.EdgePointAt(e, r, p)) << "edge " << e;
            // Relative for large radii and absolute near zero: at r = 999 it is 1e-3, at r = 0 it
            // is 1e-6.
            const double tol = 1e-6 * (1.0 + r);
            EXPECT_NEAR(SiteDistance(kit, p, edge.left), r, tol) << "edge " << e << " at " << f;
            EXPECT_NEAR(SiteDistance(kit, p, edge.right), r, tol) << "edge " << e << " at " << f;
        }
        // The neighbour may meet the shared node at either of its ends, so the test finds out
        // which end it is before choosing between cw1 and cw2. Going one step counterclockwise and
        // one back must return to e.
        EXPECT_EQ(kit.Edge(edge.ccw1).n1 == edge.n1 ? kit.Edge(edge.ccw1).cw1 : kit.Edge(edge.ccw1).cw2, e);
        EXPECT_EQ(kit.Edge(edge.ccw2).n1 == edge.n2 ? kit.Edge(edge.ccw2).cw1 : kit.Edge(edge.ccw2).cw2, e);
    }
}

class QuietKit : public vdVoronoiKit {
public:
    QuietKit() { SetQuiet(true); }
};

TEST(VoronoiKit, SquareHasItsLargestClearanceAtTheCentre)
{
    QuietKit kit;
    AddPolyline(kit, Square(0, 0, 10));
    kit.ComputeVD();
    XY at{};
    EXPECT_NEAR(MaxClearance(kit, vdSideLeft, &at), 5.0, 1e-9);
    EXPECT_NEAR(at.x, 5.0, 1e-9);
    EXPECT_NEAR(at.y, 5.0, 1e-9);
    // The count stays at zero when the first attempt is accepted.
    EXPECT_EQ(kit.RestartCount(), 0);
    ExpectSoundDiagram(kit);
}

TEST(VoronoiKit, CircleOfArcsGoesInAsTaggedChords)
{
    struct Case {
        bool ccw;
        int side;
    };
    // Both directions describe the same circle. Its inside is on the left when run
    // counterclockwise and on the right when run clockwise.
    for (const Case c : {Case{true, vdSideLeft}, Case{false, vdSideRight}}) {
        QuietKit kit;
        const XY q[4] = {{5, 0}, {0, 5}, {-5, 0}, {0, -5}};
        const int first = kit.AddPoint(q[0].x, q[0].y);
        int cur = first;
        for (int i = 1; i < 4; ++i)
            cur = kit.AddPointArc(c.ccw ? q[i].x : q[4 - i].x, c.ccw ? q[i].y : q[4 - i].y, cur, 0, 0, c.ccw);
        kit.AddArc(cur, first, 0, 0, c.ccw);
        kit.ComputeVD();
        EXPECT_EQ(kit.ArcCount(), 4);
        // The chords cut a little inside the circle, so the clearance at the centre falls slightly
        // short of the radius 5. That is why the tolerance is far wider than for the square.
        EXPECT_NEAR(MaxClearance(kit, c.side), 5.0, 0.01) << "ccw " << c.ccw;
        // The figure has no straight sides, so a segment without an arc would be a chord that lost
        // its tag.
        for (int s = 0; s < kit.SegmentCount(); ++s)
            EXPECT_GE(kit.ArcOf({vdSiteSegment, s}), 0);
        int taggedPoints = 0;
        for (int p = 0; p < kit.PointCount(); ++p)
            taggedPoints += kit.ArcOf({vdSitePoint, p}) >= 0;
        EXPECT_EQ(taggedPoints, kit.PointCount() - 4 - 4); // all but the arc ends and the far corners
        // The chords run the caller's way round, so the circle's inside is on the chosen side.
        const vdKitSegmentSite& s0 = kit.Segment(0);
        // The cross product is taken about the diagram's own origin. Its sign tells the direction
        // of the chord because that origin lies on the inner side of it.
        const double cross = kit.Point(s0.start).x * kit.Point(s0.end).y - kit.Point(s0.start).y * kit.Point(s0.end).x;
        EXPECT_EQ(cross > 0, c.ccw);
    }
}

TEST(VoronoiKit, NeighboursTurnAroundTheNodeBothWays)
{
    QuietKit kit;
    AddPolyline(kit, Square(0, 0, 10));
    AddPolyline(kit, Square(3, 3, 4, false)); // reflex corners give parabolas and normals
    kit.ComputeVD();
    kit.TakeSquareRoots();
    kit.RunPointPointPass();
    // The direction in which an edge leaves a node, taken just off the node along the edge.
    auto leaving = [&](int e, int n) {
        const vdKitEdge& edge = kit.Edge(e);
        // The edge may have n at either end, so the far node is picked by comparison.
        const int o = edge.n1 == n ? edge.n2 : edge.n1;
        const double r = kit.Node(n).clearance, ro = kit.Node(o).clearance;
        // The far node stands in when both ends have the same clearance, as a clearance then does
        // not single out a point along the edge.
        vdKitXY p{kit.Node(o).x, kit.Node(o).y};
        if (ro != r)
            kit.EdgePointAt(e, r + 1e-3 * (ro - r), p);
        // Taking the point a thousandth of the way up or down in clearance gives the direction at
        // the node, before a parabola has bent away from it.
        return std::atan2(p.y - kit.Node(n).y, p.x - kit.Node(n).x);
    };
    int checked = 0;
    for (int n = 0; n < kit.NodeCount(); ++n) {
        // Collects the edges by scanning the whole diagram, so the expected order does not depend
        // on the links being tested.
        std::vector<int> around;
        for (int e = 0; e < kit.EdgeCount(); ++e)
            if (kit.Edge(e).n1 == n || kit.Edge(e).n2 == n)
                around.push_back(e);
        // With only two edges the other one is the neighbour both ways, which could not tell
        // counterclockwise from clockwise.
        if (around.size() < 3 || kit.Node(n).clearance > 1e9)
            continue;
        for (int e : around) {
            const vdKitEdge& edge = kit.Edge(e);
            const int ccw = edge.n1 == n ? edge.ccw1 : edge.ccw2;
            const int cw = edge.n1 == n ? edge.cw1 : edge.cw2;
            auto turn = [&](int o) {
                double t = leaving(o, n) - leaving(e, n);
                // Brings the angle into the range above 0 up to a full turn. From 135 to -135
                // degrees the difference is -270, which becomes 90 counterclockwise. An equal
                // direction counts as a full turn, not as none.
                while (t <= 0)
                    t += 2 * M_PI;
                return t;
            };
            int smallest = -1, largest = -1;
            for (int o : around)
                if (o != e) {
                    // The smallest counterclockwise turn leads to the next edge counterclockwise,
                    // the largest to the next one clockwise.
                    if (smallest < 0 || turn(o) < turn(smallest))
                        smallest = o;
                    if (largest < 0 || turn(o) > turn(largest))
                        largest = o;
                }
            EXPECT_EQ(ccw, smallest) << "node " << n << " edge " << e;
            EXPECT_EQ(cw, largest) << "node " << n << " edge " << e;
            ++checked;
        }
    }
    // Guards against a pass in which the skips above left nothing to compare.
    EXPECT_GT(checked, 20);
}

TEST(VoronoiKit, OpenPolylineIsOffsetAllRound)
{
    QuietKit kit;
    AddPolyline(kit, {{0, 0}, {10, 0}, {10, 10}}, false);
    kit.ComputeVD();
    // One world unit, expressed in the diagram's units.
    const double d = kit.Scale();
    for (bool left : {true, false}) {
        // An open line encloses nothing, so either choice of side gives the same kind of result: a
        // single loop running round both flanks and the ends.
        ASSERT_EQ(kit.ComputeOffset(d, left), 1) << left;
        bool below = false, inside = false;
        for (const vdKitOffsetElement& el : kit.Offsets()[0]) {
            EXPECT_NEAR(SiteDistance(kit, el.point, el.site), d, 1e-6 * d);
            const vdKitXY w = kit.ToWorld(el.point);
            // At distance 1 the loop runs at y = -1 under the first segment and at y = 1, x = 9 in
            // the corner between the two. The thresholds lie halfway between the line and the
            // loop.
            below = below || w.y < -0.5;
            inside = inside || (w.y > 0.5 && w.x < 9.5);
        }
        EXPECT_TRUE(below && inside) << "both sides of the polyline, left " << left;
    }
    kit.SelectInnerEdges(vdSideBoth);
    EXPECT_GT(kit.InnerEdges().size(), 0u);
}

TEST(VoronoiKit, PiecesRunBothWaysCountTheirTurns)
{
    // A square whose top runs out past its corner and straight back: the spike is one segment run
    // both ways, whose two sides face the outside. The square traced twice encloses its inside
    // twice; traced once each way it encloses nothing.
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> loops;
        int turns;        // of the square's sides
        double inner;     // largest clearance on the left
    };
    // The side from (11, 10) to (0, 10) runs back over the stretch from x = 10 to 11 and through
    // the corner (10, 10), so it must be split there and its spike part merged with the outgoing
    // one.
    const std::vector<XY> spiked{{0, 0}, {10, 0}, {10, 10}, {11, 10}, {0, 10}};
    const Case cases[] = {
        {"spike", {spiked}, 1, 5.0},
        {"twice", {Square(0, 0, 10), Square(0, 0, 10)}, 2, 5.0},
        {"each way", {Square(0, 0, 10), Square(0, 0, 10, false)}, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietKit kit;
        for (const auto& loop : c.loops)
            AddPolyline(kit, loop);
        kit.ComputeVD();
        int spikes = 0;
        for (int i = 0; i < kit.SegmentCount(); ++i) {
            const vdKitSegmentSite& s = kit.Segment(i);
            const vdKitXY a = kit.ToWorld({kit.Point(s.start).x, kit.Point(s.start).y});
            const vdKitXY b = kit.ToWorld({kit.Point(s.end).x, kit.Point(s.end).y});
            // Only a piece of the spike has an end beyond x = 10.
            if (a.x > 10 || b.x > 10) {
                ++spikes;
                // One run out and one run back cancel: 1 - 1 = 0.
                EXPECT_EQ(s.turns, 0);
            } else {
                // The runs add up with their sign: two counterclockwise squares give 2, one each
                // way gives 0, and the spiked outline gives 1 on its real sides.
                EXPECT_EQ(s.turns, c.turns);
            }
        }
        // Coincident runs must have become one segment. The doubled squares therefore still have 4
        // segments, not 8.
        EXPECT_EQ(kit.SegmentCount(), 4 + spikes);
        // Where the runs cancel, the left side selects no edge with a clearance, and the helper
        // returns 0.
        EXPECT_NEAR(MaxClearance(kit, vdSideLeft), c.inner, 1e-9);
        ExpectSoundDiagram(kit);
    }

    // The segments' own sides (for offsets on a side) leave the spike to its surroundings.
    QuietKit kit;
    AddPolyline(kit, spiked);
    kit.ComputeVD();
    const double d = 0.5 * kit.Scale();
    ASSERT_EQ(kit.ComputeOffset(d, true), 1);
    for (const vdKitOffsetElement& el : kit.Offsets()[0]) {
        const vdKitXY w = kit.ToWorld(el.point);
        // The larger of the two coordinate distances from the centre is constant along a square.
        // At half a unit inside it is 5 - 0.5 = 4.5, also beside the corner where the spike
        // starts.
        EXPECT_NEAR(std::max(std::abs(w.x - 5), std::abs(w.y - 5)), 4.5, 1e-9);
    }
    ASSERT_EQ(kit.ComputeOffset(d, false), 1);
    int roundTip = 0;
    for (const vdKitOffsetElement& el : kit.Offsets()[0]) {
        EXPECT_NEAR(SiteDistance(kit, el.point, el.site), d, 1e-6 * d);
        if (el.site.kind == vdSitePoint) {
            const vdKitXY p = kit.ToWorld({kit.Point(el.site.index).x, kit.Point(el.site.index).y});
            // Counts the loop elements that belong to the tip (11, 10). One means the outer offset
            // goes round the tip once instead of passing it by or visiting it from both sides.
            roundTip += std::abs(p.x - 11) < 1e-9 && std::abs(p.y - 10) < 1e-9;
        }
    }
    EXPECT_EQ(roundTip, 1);
}

TEST(VoronoiKit, WithoutRescalingTheDiagramIsInTheCallersUnits)
{
    QuietKit kit;
    kit.SetRescaling(false);
    AddPolyline(kit, Square(100, 100, 10));
    kit.ComputeVD();
    EXPECT_EQ(kit.Scale(), 1.0);
    // With scale 1 and no shift, the diagram's numbers are world units, so tests for the exact
    // values are meant here.
    EXPECT_EQ(kit.ShiftX(), 0.0);
    XY at{};
    EXPECT_NEAR(MaxClearance(kit, vdSideLeft, &at), 5.0, 1e-9);
    EXPECT_NEAR(at.x, 105.0, 1e-9);
    ExpectSoundDiagram(kit);
    for (int s = 0; s < kit.SegmentCount(); ++s) {
        // The edge found for a segment must have that segment on one of its sides, whichever way
        // round the edge is stored.
        const int e = kit.FirstEdgeOf({vdSiteSegment, s});
        ASSERT_GE(e, 0);
        EXPECT_TRUE(kit.Edge(e).left.index == s || kit.Edge(e).right.index == s);
    }
}

TEST(VoronoiKit, CleanUpLeavesAValidArrangement)
{
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> lines; // open polylines
        std::vector<XY> points;
        int segments; // after clean-up
        int pointSites;
    };
    // Splits explain the counts. Two crossing diagonals meet in one new point, so 2 segments
    // become 4 and 4 points become 5. Segments over 0 to 10 and 5 to 15 become 0-5, 5-10 and
    // 10-15, with the shared middle kept once: 3 segments and 4 points.
    const std::vector<Case> cases = {
        {"duplicate both ways", {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}}, {}, 1, 2},
        {"zero length", {{{0, 0}, {0, 0}, {10, 0}, {10, 0}}}, {}, 1, 2},
        {"crossing", {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}}, {}, 4, 5},
        {"touching", {{{0, 0}, {10, 0}}, {{5, 0}, {5, 5}}}, {}, 3, 4},
        {"point on a segment", {{{0, 0}, {10, 0}}}, {{5, 0}}, 2, 3},
        {"overlapping", {{{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}}, {}, 3, 4},
        {"single point repeated", {}, {{1, 1}, {1, 1}}, 0, 1},
    };
    for (const Case& c : cases) {
        QuietKit kit;
        // Open lines are needed, since closing a two-point line would add its segment a second
        // time, backwards.
        for (const auto& line : c.lines)
            AddPolyline(kit, line, false);
        for (const XY& p : c.points)
            kit.AddPoint(p.x, p.y);
        kit.ComputeVD();
        EXPECT_EQ(kit.SegmentCount(), c.segments) << c.name;
        // The diagram holds four point sites more than the cleaned input, even when that input is
        // a single point.
        EXPECT_EQ(kit.PointCount(), c.pointSites + 4) << c.name;
        ExpectSoundDiagram(kit);
    }
    QuietKit kit;
    AddPolyline(kit, {{0, 0}, {10, 10}}, false);
    AddPolyline(kit, {{0, 10}, {10, 0}}, false);
    kit.ComputeVD();
    bool centre = false;
    for (int p = 0; p < kit.PointCount(); ++p) {
        const vdKitXY w = kit.ToWorld({kit.Point(p).x, kit.Point(p).y});
        // A negative inputIndex marks a point that no caller added, which tells the crossing from
        // an input point at the same place.
        centre = centre || (std::abs(w.x - 5) < 1e-6 && std::abs(w.y - 5) < 1e-6 && kit.Point(p).inputIndex < 0);
    }
    EXPECT_TRUE(centre) << "the crossing becomes a point site of its own";
}

TEST(VoronoiKit, TangleOfCrossingSegmentsGivesASoundDiagram)
{
    // Fixed pseudo-random segments: hundreds of crossings, some pieces shorter than the grid.
    QuietKit kit;
    // The generator relies on unsigned arithmetic wrapping round, which the language defines, and
    // yields hundredths from 0 to 99.99.
    unsigned state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return double((state >> 8) % 10000) / 100.0;
    };
    for (int i = 0; i < 60; ++i) {
        const int a = kit.AddPoint(next(), next());
        kit.AddPointSegment(next(), next(), a);
    }
    for (int i = 0; i < 10; ++i) {
        // A chain along the x axis whose links almost meet: for i = 3 the segment ends at (4,
        // 3e-12), while the next one starts at (4, 0).
        const int a = kit.AddPoint(i, 0);
        kit.AddPointSegment(i + 1, 1e-12 * i, a);
    }
    kit.ComputeVD();
    // Only 70 segments went in. A plain crossing adds two pieces, so more than 300 needs well over
    // a hundred splits.
    EXPECT_GT(kit.SegmentCount(), 300);
    ExpectSoundDiagram(kit);
}

TEST(VoronoiKit, InnerEdgesFollowTheWindingOfSelfCrossingLoops)
{
    // Closed loops that cross themselves and each other many times, one with a kink folded by
    // the grid: every edge knows the winding number of the face it lies in, as counted directly.
    unsigned state = 777;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return double((state >> 8) % 10000) / 100.0;
    };
    std::vector<std::vector<XY>> loops(3);
    // Braces are evaluated left to right, so x takes the first number and y the second.
    for (int i = 0; i < 25; ++i)
        loops[0].push_back({next(), next()});
    for (int i = 0; i < 12; ++i)
        loops[1].push_back({next(), next()});
    loops[2] = Square(20, 20, 50, false);
    // The reversed square starts at (20, 70), and the kink goes in right after that. The outline
    // runs down beside the left side to (20, 20), jumps diagonally to (70, 70), continues to (70,
    // 20) and (20, 20) and climbs the left side again. The two runs there nearly cancel and leave
    // a clockwise triangle.
    loops[2].insert(loops[2].begin() + 1, {20 + 1e-9, 20 + 3e-10}); // folds back onto the side
    QuietKit kit;
    for (const auto& loop : loops)
        AddPolyline(kit, loop);
    kit.ComputeVD();
    ExpectSoundDiagram(kit);
    // Counts the outline's crossings of a ray from p in the x direction, using the raw loops and
    // nothing from the kit. For the centre of a counterclockwise square only the right side
    // counts, as it goes up with p on its left, so the result is 1.
    auto winding = [&](XY p) {
        int w = 0;
        for (const auto& loop : loops)
            for (size_t i = 0; i < loop.size(); ++i) {
                const XY a = loop[i], b = loop[(i + 1) % loop.size()];
                const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
                // One end is included and the other is not, so a vertex exactly at p's height is
                // counted once and a horizontal side not at all.
                if (a.y <= p.y && b.y > p.y && cross > 0)
                    ++w;
                else if (a.y > p.y && b.y <= p.y && cross < 0)
                    --w;
            }
        return w;
    };
    kit.SelectInnerEdges(vdSideLeft);
    // Flags by edge number, so the loop below can also check the edges that were not selected.
    std::vector<char> inner(kit.EdgeCount(), 0);
    for (int e : kit.InnerEdges())
        inner[e] = 1;
    int checked = 0, positive = 0;
    for (int e = 0; e < kit.EdgeCount(); ++e) {
        const vdKitEdge& edge = kit.Edge(e);
        const double r1 = kit.Node(edge.n1).clearance, r2 = kit.Node(edge.n2).clearance;
        // One point in the middle of the clearance range stands for the whole edge.
        const double r = (r1 + r2) / 2;
        vdKitXY p;
        // The second bound is a thousandth of a world unit. That near to a side, a slight
        // displacement of the input could put the point in another face than the raw loops do.
        if (r > 1e9 || r < 1e-3 * kit.Scale() || !kit.EdgePointAt(e, r, p))
            continue; // off to infinity, or too close to the input to tell the face apart
        const vdKitXY w = kit.ToWorld(p);
        const int expected = winding({w.x, w.y});
        ASSERT_EQ(kit.Diagram()->EdgeWinding(e), expected) << "edge " << e << " at " << w.x << ", " << w.y;
        // On the left side an edge is inner when its winding number is positive. Zero and negative
        // faces are both outside.
        EXPECT_EQ(inner[e] != 0, expected > 0) << "edge " << e;
        ++checked;
        positive += expected > 0;
    }
    EXPECT_GT(checked, 200);
    EXPECT_GT(positive, 50);
}

TEST(VoronoiKit, EveryEdgeKindIsEvaluatedOnTheEdge)
{
    // Reflex corner (parabolas and normals), an isolated point inside (point-point edges) and an arc.
    QuietKit kit;
    const int a = kit.AddPoint(0, 0);
    int cur = kit.AddPointSegment(10, 0, a);
    cur = kit.AddPointSegment(10, 4, cur);
    cur = kit.AddPointSegment(4, 4, cur);
    // About the centre (2, 4) this goes from angle 0 to 90 degrees with radius 2, a
    // counterclockwise quarter turn.
    cur = kit.AddPointArc(2, 6, cur, 2, 4, true);
    cur = kit.AddPointSegment(0, 10, cur);
    kit.AddSegment(cur, a);
    // The indices of the two lone points are dropped, so they stay unconnected to the outline.
    kit.AddPoint(2, 2);
    kit.AddPoint(7, 2);
    kit.ComputeVD();
    ExpectSoundDiagram(kit);
    EXPECT_GT(MaxClearance(kit), 0.5);
}

TEST(VoronoiKit, InnerEdgesStayBetweenOuterContourAndHole)
{
    QuietKit kit;
    AddPolyline(kit, Square(0, 0, 10));
    AddPolyline(kit, Square(3, 3, 4, false));
    kit.ComputeVD();
    const double best = MaxClearance(kit, vdSideLeft);
    // The widest spot is in a corner, not in the straight channel, where it is 3 / 2 = 1.5. A
    // circle centred at (r, r) touches both outer sides and reaches the hole's corner (3, 3) when
    // sqrt(2) * (3 - r) = r, which gives r = 1.757.
    EXPECT_NEAR(best, 3 * std::sqrt(2.0) / (1 + std::sqrt(2.0)), 1e-6);
    ASSERT_FALSE(kit.InnerEdges().empty());
    for (int e : kit.InnerEdges())
        for (int n : {kit.Edge(e).n1, kit.Edge(e).n2}) {
            const vdKitXY w = kit.ToWorld({kit.Node(n).x, kit.Node(n).y});
            EXPECT_TRUE(w.x >= -1e-9 && w.x <= 10 + 1e-9 && w.y >= -1e-9 && w.y <= 10 + 1e-9);
            // Nodes on the hole's border are allowed, so the bounds are pulled in by the
            // tolerance.
            EXPECT_FALSE(w.x > 3 + 1e-9 && w.x < 7 - 1e-9 && w.y > 3 + 1e-9 && w.y < 7 - 1e-9);
        }
}

TEST(VoronoiKit, OffsetsFollowTheSitesOnTheChosenSide)
{
    QuietKit kit;
    AddPolyline(kit, Square(0, 0, 10));
    kit.ComputeVD();
    const double d = 1.0 * kit.Scale();

    ASSERT_EQ(kit.ComputeOffset(d, true), 1);
    // Read this loop to the end before the next ComputeOffset, which puts its own result in the
    // same place.
    const vdKitOffsetLoop& in = kit.Offsets()[0];
    int segments = 0;
    for (const vdKitOffsetElement& el : in) {
        segments += el.site.kind == vdSiteSegment;
        EXPECT_NEAR(SiteDistance(kit, el.point, el.site), d, 1e-6 * d);
        const vdKitXY w = kit.ToWorld(el.point);
        // One unit inside a square of half-width 5 leaves a half-width of 4.
        EXPECT_NEAR(std::max(std::abs(w.x - 5), std::abs(w.y - 5)), 4.0, 1e-9);
    }
    // Inside, the corners are convex and the offset sides meet directly, so each side contributes
    // one element.
    EXPECT_EQ(segments, 4);

    ASSERT_EQ(kit.ComputeOffset(d, false), 1);
    const vdKitOffsetLoop& out = kit.Offsets()[0];
    int points = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const vdKitOffsetElement& el = out[i];
        points += el.site.kind == vdSitePoint;
        EXPECT_NEAR(SiteDistance(kit, el.point, el.site), d, 1e-6 * d);
        // The element runs along its site to the next element's point.
        EXPECT_NEAR(SiteDistance(kit, out[(i + 1) % out.size()].point, el.site), d, 1e-6 * d);
    }
    EXPECT_EQ(points, 4);
    // Outside, the offset turns round each corner point, which gives 4 sides and 4 corners.
    EXPECT_EQ(out.size(), 8u);

    EXPECT_EQ(kit.ComputeOffset(6.0 * kit.Scale(), true), 0) << "beyond the largest clearance";

    QuietKit holed;
    AddPolyline(holed, Square(0, 0, 10));
    AddPolyline(holed, Square(3, 3, 4, false));
    holed.ComputeVD();
    // At 0.5 the offsets of the outline and the hole are still apart in the channel of width 3, so
    // each gives a loop of its own.
    EXPECT_EQ(holed.ComputeOffset(0.5 * holed.Scale(), true), 2);
}

TEST(VoronoiKit, BulgeOfAnArcAboutACentre)
{
    struct Case {
        vdKitXY a, b;
        bool ccw;
        double bulge;
    };
    // A bulge is the tangent of a quarter of the arc's sweep, negative for clockwise. 90 degrees
    // gives tan(22.5) = 0.414. Going clockwise between the same points sweeps 270 degrees and
    // gives -tan(67.5) = -2.414, which is -1 / 0.414.
    const double quarter = std::tan(M_PI / 8);
    for (const Case& c : {Case{{1, 0}, {0, 1}, true, quarter}, Case{{1, 0}, {0, 1}, false, -1 / quarter},
                          Case{{1, 0}, {-1, 0}, true, 1.0}, Case{{1, 0}, {-1, 0}, false, -1.0},
                          Case{{0, 1}, {1, 0}, false, -quarter}, Case{{1, 0}, {1, 0}, true, 0.0}})
        EXPECT_NEAR(vdVoronoiKit::ArcBulge(c.a, c.b, {0, 0}, c.ccw), c.bulge, 1e-12);
}

// A kit whose first attempts fail their checks, as a bad snapping would.
class RefusingKit : public QuietKit {
public:
    // How many attempts to turn down. Attempts count from 0, so a value of 1 rejects attempt 0 and
    // accepts attempt 1.
    int refuse = 1;

protected:
    bool AcceptAttempt(int attempt) override { return attempt >= refuse; }
};

TEST(VoronoiKit, FailedAttemptRestartsWithAnotherSnapping)
{
    QuietKit plain;
    AddPolyline(plain, Square(0, 0, 10));
    plain.ComputeVD();

    RefusingKit kit;
    AddPolyline(kit, Square(0, 0, 10));
    std::vector<int> seen;
    // The hook runs once per restart and already sees the raised count, so a single restart is
    // recorded as 1.
    kit.SetTimeLimitHook([&](vdVoronoiKit& k) { seen.push_back(k.RestartCount()); });
    kit.ComputeVD();
    EXPECT_EQ(kit.RestartCount(), 1);
    EXPECT_EQ(seen, std::vector<int>{1});
    // A restart with the same shift and scale would only repeat the failed attempt.
    EXPECT_TRUE(kit.ShiftX() != plain.ShiftX() || kit.Scale() != plain.Scale());
    // The tolerance is two diagram units converted to world units, as another snapping may move
    // the corners slightly.
    EXPECT_NEAR(MaxClearance(kit), 5.0, 2.0 / kit.Scale());
    ExpectSoundDiagram(kit);
}

TEST(VoronoiKit, GivesUpAfterFiveHundredRestarts)
{
    RefusingKit kit;
    // Far above the limit on restarts, so no attempt is accepted.
    kit.refuse = 1 << 30;
    AddPolyline(kit, Square(0, 0, 1));
    int limitCalls = 0, exitCode = 0;
    kit.SetTimeLimitHook([&](vdVoronoiKit&) { ++limitCalls; });
    kit.SetExitHook([&](int code) { exitCode = code; });
    EXPECT_THROW(kit.ComputeVD(), vdVoronoiAbort);
    EXPECT_EQ(limitCalls, 500);
    EXPECT_EQ(exitCode, 1963);
    EXPECT_FALSE(kit.HasDiagram());
}

// Counts the progress calls and gives a fixed answer: 1 goes on, 0 stops the computation. The hook
// holds a bare pointer to it as context, so it must outlive the computation.
struct HookLog {
    int calls = 0;
    int answer = 1;
    static int Callback(void* ctx, int value)
    {
        auto* log = static_cast<HookLog*>(ctx);
        EXPECT_EQ(value, -1);
        ++log->calls;
        return log->answer;
    }
};

// Vertices alternate between radius 100 and 50, counterclockwise. An even n keeps the alternation
// across the closing side, while an odd one would join two outer vertices there.
std::vector<XY> Star(int n)
{
    std::vector<XY> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = (i % 2) ? 50.0 : 100.0;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

TEST(VoronoiKit, ProgressHookIsCalledAndCanCancel)
{
    HookLog log;
    vdProgressHook hook;
    hook.m_callback = &HookLog::Callback;
    hook.m_context = &log;

    QuietKit kit;
    kit.SetProgressHook(&hook);
    AddPolyline(kit, Star(3000));
    kit.ComputeVD();
    // The hook calls back every 301 steps, beginning with the first. One step for each of the 3000
    // points is enough for this bound of 9.
    EXPECT_GE(log.calls, 3000 / 301);
    EXPECT_TRUE(kit.HasDiagram());

    log = HookLog{0, 0};
    // A countdown of 0 makes the very next step call back, so the cancellation comes at the first
    // opportunity.
    hook.m_countdown = 0;
    int exitCode = 0;
    kit.SetExitHook([&](int code) { exitCode = code; });
    kit.ResetRestartCount();
    EXPECT_THROW(kit.ComputeVD(), vdVoronoiAbort);
    EXPECT_EQ(log.calls, 1) << "no call after the answer to stop";
    EXPECT_EQ(exitCode, 1963);
    // A cancelled run leaves this fixed value in the count instead of the number of restarts made.
    EXPECT_EQ(kit.RestartCount(), vdVoronoiKit::kCancelRestarts);
    // The diagram from the first, successful run must be gone too.
    EXPECT_FALSE(kit.HasDiagram());
}

namespace {
// Global because the beat is a plain function without a context, and atomic because the test runs
// passes on a second thread.
std::atomic<int> g_beats{0};
void CountBeat() { ++g_beats; }
}  // namespace

// The passes after the computation walk every edge of a big diagram for seconds: they beat now
// and then on the thread that computed it (which shows the bar), never on another one.
TEST(VoronoiKit, PassesOverEveryEdgeBeatOnTheComputingThreadOnly)
{
    QuietKit kit;
    kit.SetBeat(&CountBeat);
    AddPolyline(kit, Star(20000));
    kit.ComputeVD();
    // The beat counts expected below are meant for a diagram of at least this size.
    ASSERT_GT(kit.EdgeCount(), 3 * 4096);
    // Drops the beats of the computation itself, so that only those of the passes are counted.
    g_beats = 0;
    std::thread elsewhere([&] { kit.TakeSquareRoots(), kit.RunPointPointPass(), kit.SelectInnerEdges(vdSideLeft); });
    // Joining before the main thread reads the kit and the counter keeps the two threads from
    // using the kit at the same time.
    elsewhere.join();
    EXPECT_EQ(g_beats.load(), 0);
    EXPECT_FALSE(kit.InnerEdges().empty());

    // The first kit has already had its passes, so the beats on the computing thread are measured
    // on a new one.
    QuietKit again;
    again.SetBeat(&CountBeat);
    AddPolyline(again, Star(20000));
    again.ComputeVD();
    g_beats = 0;
    again.TakeSquareRoots();
    again.RunPointPointPass();
    // Saved to tell the beats of the first two passes from those of SelectInnerEdges.
    const int afterMinimumPass = g_beats.load();
    again.SelectInnerEdges(vdSideLeft);
    EXPECT_GE(afterMinimumPass, 3);
    EXPECT_GE(g_beats.load() - afterMinimumPass, 3 * 3) << "the sides and the inner edges";
}

// A progress hook that lets other work in (a window repainting while a bar is up) may compute
// another diagram on the same thread while the first is still being built: both come out whole,
// and so does a diagram computed on that thread afterwards.
TEST(VoronoiKit, ADiagramComputedFromInsideTheProgressHookOfAnother)
{
    struct Nested {
        int calls = 0;
        double clearance = 0.0;
        static int Callback(void* context, int)
        {
            auto& self = *static_cast<Nested*>(context);
            // Only the first call computes the inner diagram. The inner kit has no hook of its
            // own, so the nesting stops at one level.
            if (self.calls++ == 0) {
                QuietKit inner;
                AddPolyline(inner, Square(0, 0, 10));
                inner.ComputeVD();
                self.clearance = MaxClearance(inner);
            }
            return 1;
        }
    } nested;
    vdProgressHook hook;
    hook.m_callback = &Nested::Callback;
    hook.m_context = &nested;
    QuietKit outer;
    outer.SetProgressHook(&hook);
    AddPolyline(outer, Star(3000));
    outer.ComputeVD();
    // A second call shows that the outer computation went on after the nested one had finished.
    EXPECT_GE(nested.calls, 2);
    EXPECT_NEAR(nested.clearance, 5.0, 1e-9);
    ASSERT_TRUE(outer.HasDiagram());
    ExpectSoundDiagram(outer);
    QuietKit after;
    AddPolyline(after, Square(100, 100, 40));
    after.ComputeVD();
    EXPECT_NEAR(MaxClearance(after), 20.0, 1e-9);
}

TEST(VoronoiKit, TwoDiagramsLiveAtOnce)
{
    QuietKit small, large;
    AddPolyline(small, Square(0, 0, 10));
    AddPolyline(large, Square(100, 100, 40));
    small.ComputeVD();
    large.ComputeVD();
    EXPECT_NEAR(MaxClearance(small), 5.0, 1e-9);
    EXPECT_NEAR(MaxClearance(large), 20.0, 1e-9);
    // Freeing one kit must leave the other's diagram usable, which the last check confirms by
    // reading it again.
    small.FreeAll();
    EXPECT_FALSE(small.HasDiagram());
    EXPECT_NEAR(MaxClearance(large), 20.0, 1e-9);
}

TEST(VoronoiKit, NoSitesGiveAnEmptyDiagram)
{
    QuietKit kit;
    kit.ComputeVD();
    EXPECT_TRUE(kit.HasDiagram());
    EXPECT_EQ(kit.EdgeCount(), 0);
    // Exact zero also requires a non-zero scale for the empty diagram, since 0 / 0 would give a
    // NaN and fail the comparison.
    EXPECT_EQ(MaxClearance(kit), 0.0);
    // Indices of points that do not exist are refused with -1.
    EXPECT_EQ(kit.AddSegment(0, 1), -1);
    EXPECT_EQ(kit.AddPointSegment(1, 1, 7), -1);
}

// Everything a walk reads of a diagram, to the bit: nodes, edges and the sites with their words.
std::string Snapshot(vdVoronoiKit& kit)
{
    kit.TakeSquareRoots();
    kit.RunPointPointPass();
    kit.SelectInnerEdges(vdSideLeft);
    std::string out;
    char line[256];
    // Hexadecimal floating-point output loses no digits, so equal strings mean equal finite
    // values.
    std::snprintf(line, sizeof line, "scale %a shift %a %a\n", kit.Scale(), kit.ShiftX(), kit.ShiftY());
    out += line;
    for (int i = 0; i < kit.NodeCount(); ++i) {
        const vdKitNode& n = kit.Node(i);
        std::snprintf(line, sizeof line, "n %a %a %a %d %d\n", n.x, n.y, n.clearance, n.edge, n.inputPoint);
        out += line;
    }
    for (int i = 0; i < kit.EdgeCount(); ++i) {
        const vdKitEdge& e = kit.Edge(i);
        std::snprintf(line, sizeof line, "e %d %d %d:%d %d:%d %d %d %d %d %d side %d\n", e.n1, e.n2, e.left.kind,
                      e.left.index, e.right.kind, e.right.index, e.ccw1, e.cw1, e.ccw2, e.cw2, e.deleted,
                      kit.EdgeSide(i));
        out += line;
    }
    for (int e : kit.InnerEdges())
        out += "i " + std::to_string(e) + "\n";
    for (int i = 0; i < kit.PointCount(); ++i) {
        const vdKitPointSite& p = kit.Point(i);
        std::snprintf(line, sizeof line, "p %a %a %d %d %d %d %d %d\n", p.x, p.y, p.words.w0, p.words.w1, p.words.w2,
                      p.arc, p.inputIndex, p.corner);
        out += line;
    }
    for (int i = 0; i < kit.SegmentCount(); ++i) {
        const vdKitSegmentSite& s = kit.Segment(i);
        std::snprintf(line, sizeof line, "s %d %d %a %a %a %d %d %d\n", s.start, s.end, s.a, s.b, s.c, s.words.w1,
                      s.arc, s.turns);
        out += line;
    }
    return out;
}

// Restores the diagram cache's limit and forgets what the test kept.
struct CacheLimit {
    // The old limit is saved in the initialiser, before the body changes it. Clearing first lets
    // the test start without diagrams from earlier ones.
    explicit CacheLimit(size_t bytes) : before(vdDiagramCache::Shared().Limit())
    {
        vdDiagramCache::Shared().Clear();
        vdDiagramCache::Shared().SetLimit(bytes);
    }
    // Runs on every way out of the scope, so the shared cache is restored even when an ASSERT ends
    // the test early.
    ~CacheLimit()
    {
        vdDiagramCache::Shared().Clear();
        vdDiagramCache::Shared().SetLimit(before);
    }
    size_t before;
};

// A diagram kept for the same grid sites is the one the builder makes, wherever the shape lies
// and whatever words its sites carry; the same points joined otherwise, or with a lone point
// more, get a diagram of their own.
TEST(VoronoiKit, ADiagramKeptForTheSameGridSitesIsTheOneTheBuilderMakes)
{
    struct Input {
        const char* name;
        std::function<void(vdVoronoiKit&)> add;
    };
    auto ring = [](double x, double y, int word) {
        // The returned function outlives this call, so it must copy x, y and word rather than
        // refer to them.
        return [=](vdVoronoiKit& kit) {
            const int first = kit.AddPoint(x + 5, y, {word, 1, -1});
            int cur = kit.AddPointArc(x, y + 5, first, x, y, true, {word, 2, -1});
            cur = kit.AddPointSegment(x - 5, y + 1, cur, {word, 3, -1});
            cur = kit.AddPointArc(x, y - 5, cur, x, y, true, {word, 4, -1});
            kit.AddSegment(cur, first, {word, 5, -1});
        };
    };
    auto quad = [](bool otherJoins, bool lonePoint) {
        return [=](vdVoronoiKit& kit) {
            const int a = kit.AddPoint(0, 0), b = kit.AddPoint(10, 0), c = kit.AddPoint(10, 7), d = kit.AddPoint(0, 7);
            // The four corner points are the same either way. Without otherJoins the horizontal
            // sides a-b and c-d go in, with it the vertical ones b-c and d-a.
            kit.AddSegment(otherJoins ? b : a, otherJoins ? c : b);
            kit.AddSegment(otherJoins ? d : c, otherJoins ? a : d);
            if (lonePoint)
                kit.AddPoint(5, 3.5);
        };
    };
    // Each input after the first of its group either equals an earlier one on the grid (the
    // cache answers it) or must not take an earlier one's diagram.
    const std::vector<Input> inputs{
        {"ring", ring(0, 0, 7)},
        {"ring elsewhere", ring(1000.25, -333.3, 7)},
        {"ring far away, other words", ring(123456.5, 98765.25, 9)},
        {"two sides", quad(false, false)},
        {"the other two sides", quad(true, false)},
        {"two sides and a lone point", quad(false, true)},
        {"star", [](vdVoronoiKit& kit) { AddPolyline(kit, Star(40)); }},
    };
    std::vector<std::string> built;
    {
        // The references are made with a limit of 0. The scope ends before the next guard is
        // created, so that one saves the original limit and not 0.
        const CacheLimit none(0);
        for (const Input& input : inputs) {
            QuietKit kit;
            input.add(kit);
            kit.ComputeVD();
            built.push_back(Snapshot(kit));
        }
    }
    const CacheLimit some(vdDiagramCache::kDefaultLimit);
    std::vector<long> hits;
    for (int round = 0; round < 3; ++round) {
        const long before = vdDiagramCache::Shared().Hits();
        for (size_t i = 0; i < inputs.size(); ++i) {
            QuietKit kit;
            inputs[i].add(kit);
            kit.ComputeVD();
            // The snapshot includes the scale, the shift and the sites' words, so a diagram taken
            // from the cache must carry those of the present input and not those of the input it
            // was kept for.
            EXPECT_EQ(Snapshot(kit), built[i]) << inputs[i].name << ", round " << round;
        }
        // Hits is a running total, so the difference gives the hits of this round alone.
        hits.push_back(vdDiagramCache::Shared().Hits() - before);
    }
    // A diagram is kept when its sites come the second time: the third ring takes the one kept
    // for the second, the next round every ring, the last round every input.
    EXPECT_EQ(hits, (std::vector<long>{1, 3, static_cast<long>(inputs.size())}));
    // Equal snapshots here would mean that the inputs cannot show a mix-up between same points
    // joined differently.
    EXPECT_NE(built[3], built[4]);
    EXPECT_NE(built[3], built[5]);
}

TEST(FakeVoronoiKit, FollowsItsScript)
{
    struct Case {
        const char* name;
        vdFakeVoronoiKit::Script script;
        int throwLimitAt;   // the time-limit hook raises at this restart (0: never)
        int hookAnswer;     // progress answer
        bool throws;
        int restarts;       // count afterwards
        int exitCalls;
    };
    using O = vdFakeVoronoiKit::Outcome;
    // The first script value is the number of restarts to play. When the time-limit hook throws,
    // the count stays where it was, at 6 of 9, and the exit hook is not called. An abort, a
    // cancellation and passing the limit, here with 501 restarts, each call it once.
    const Case cases[] = {
        {"restarts then succeeds", {3, O::succeed, 0}, 0, 1, false, 3, 0},
        {"restarts then aborts", {2, O::abort, 0}, 0, 1, true, 2, 1},
        {"time limit at the sixth restart", {9, O::succeed, 0}, 6, 1, true, 6, 0},
        {"cancel through the progress hook", {4, O::succeed, 1}, 0, 0, true, vdVoronoiKit::kCancelRestarts, 1},
        {"past the restart limit", {501, O::succeed, 0}, 0, 1, true, 501, 1},
    };
    for (const Case& c : cases) {
        HookLog log;
        log.answer = c.hookAnswer;
        vdProgressHook hook;
        hook.m_callback = &HookLog::Callback;
        hook.m_context = &log;

        vdFakeVoronoiKit kit;
        kit.SetQuiet(true);
        kit.SetProgressHook(&hook);
        kit.SetScript(c.script);
        AddPolyline(kit, Square(0, 0, 10));
        int limitCalls = 0, exitCalls = 0;
        kit.SetTimeLimitHook([&](vdVoronoiKit& k) {
            ++limitCalls;
            if (c.throwLimitAt && k.RestartCount() >= c.throwLimitAt)
                throw vdVoronoiAbort("time limit");
        });
        kit.SetExitHook([&](int code) {
            EXPECT_EQ(code, 1963);
            ++exitCalls;
        });
        if (c.throws) {
            EXPECT_THROW(kit.ComputeVD(), vdVoronoiAbort) << c.name;
        } else {
            EXPECT_NO_THROW(kit.ComputeVD()) << c.name;
        }
        EXPECT_EQ(kit.RestartCount(), c.restarts) << c.name;
        EXPECT_EQ(exitCalls, c.exitCalls) << c.name;
        EXPECT_EQ(kit.HasDiagram(), !c.throws) << c.name;
        if (!c.throws) {
            // Read only after success, because a run that throws leaves no diagram.
            EXPECT_NEAR(MaxClearance(kit), 5.0, 1e-9) << c.name;
        }
    }
}

TEST(ProgressHook, CallsBackOnceEveryPeriodPlusOneSteps)
{
    HookLog log;
    vdProgressHook hook;
    hook.m_callback = &HookLog::Callback;
    hook.m_context = &log;
    std::vector<int> at;
    for (int step = 1; step <= 1000; ++step) {
        const int before = log.calls;
        EXPECT_TRUE(hook.Step());
        if (log.calls != before)
            at.push_back(step);
    }
    // The first step calls back at once, and the next calls follow at intervals of 301. A fifth
    // would come at step 1205, beyond the loop.
    EXPECT_EQ(at, (std::vector<int>{1, 302, 603, 904}));
    log.answer = 0;
    // After 1000 steps the next call would be 205 steps away and Step would still return true.
    // Setting the countdown to 0 makes the answer to stop take effect now.
    hook.m_countdown = 0;
    EXPECT_FALSE(hook.Step());
    EXPECT_TRUE(vdProgressHook().Step()) << "no callback, no stop";
}

} // namespace

}  // namespace vdVoronoiKit_test
