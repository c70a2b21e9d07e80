// Pins everything the Voronoi bridge and its toolkit hand out (sites, nodes, edges with their
// neighbours, sides, windings, inner edges, corner marks, walks, offsets) bit for bit on a table
// of shapes, so a change made for speed cannot change a single result unnoticed. Each case
// folds the whole output into one 64-bit digest; on a mismatch the message gives the new one.
// A change that is meant to alter the output updates the digests together with its reason.
#include "geometry/vdVoronoiBridge.h"

#include "geometry/gePoint2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdVisitor.h"
#include "geometry/tests/vdBridgeTestShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace vdVoronoiBridgeOutput_test {

namespace {

using bridge_shapes::Polygon;
using bridge_shapes::Square;
using bridge_shapes::XY;

// FNV-1a over the exact bits of everything fed in.
class Digest {
public:
    // Each byte is mixed in by xor and then multiplied, with the product wrapping at 64 bits. The
    // result therefore depends on the order of the bytes as well as their values, and moving a
    // call below changes the digests.
    void Bytes(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            m_h ^= p[i];
            m_h *= 0x100000001b3ull;
        }
    }
    // Integers, flags and enums are all widened to long long first, so a field that merely changes
    // its integer type leaves the digest alone.
    void Int(long long v) { Bytes(&v, sizeof v); }
    // Takes the bit pattern, not the value: a difference in the last bit shows, and so does 0.0
    // turning into -0.0.
    void Real(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    // Feeds the members one by one. Hashing a whole struct could take in padding bytes, whose
    // content is not defined.
    void Words(const vdSiteWords& w)
    {
        Int(w.w0);
        Int(w.w1);
        Int(w.w2);
    }
    void Site(const vdKitSite& s)
    {
        Int(s.kind);
        Int(s.index);
    }
    uint64_t Value() const { return m_h; }

private:
    uint64_t m_h = 0xcbf29ce484222325ull;
};

// The diagram as the toolkit offers it to its readers.
void AddDiagram(Digest& d, const vdVoronoiKit& kit)
{
    d.Real(kit.Scale());
    d.Real(kit.ShiftX());
    d.Real(kit.ShiftY());
    // Counts go in ahead of their elements, so that items can't move from one list to the next
    // without changing the digest.
    d.Int(kit.PointCount());
    for (int i = 0; i < kit.PointCount(); ++i) {
        const vdKitPointSite& p = kit.Point(i);
        d.Real(p.x);
        d.Real(p.y);
        d.Words(p.words);
        d.Int(p.arc);
        d.Int(p.inputIndex);
        d.Int(p.corner);
        // The first edge of a site is where a reader starts walking round it, so a different
        // choice counts as changed output even if the edges are equal.
        d.Int(kit.FirstEdgeOf({vdSitePoint, i}));
    }
    d.Int(kit.SegmentCount());
    for (int i = 0; i < kit.SegmentCount(); ++i) {
        const vdKitSegmentSite& s = kit.Segment(i);
        d.Int(s.start);
        d.Int(s.end);
        d.Real(s.a);
        d.Real(s.b);
        d.Real(s.c);
        d.Words(s.words);
        d.Int(s.arc);
        d.Int(s.inputIndex);
        d.Int(s.turns);
        d.Int(kit.FirstEdgeOf({vdSiteSegment, i}));
    }
    d.Int(kit.ArcCount());
    d.Int(kit.NodeCount());
    for (int i = 0; i < kit.NodeCount(); ++i) {
        const vdKitNode& n = kit.Node(i);
        d.Real(n.x);
        d.Real(n.y);
        d.Real(n.clearance);
        d.Int(n.edge);
        d.Int(n.inputPoint);
        d.Int(kit.Diagram()->IsFarNode(i));
    }
    d.Int(kit.EdgeCount());
    for (int i = 0; i < kit.EdgeCount(); ++i) {
        const vdKitEdge& e = kit.Edge(i);
        d.Int(e.n1);
        d.Int(e.n2);
        d.Site(e.left);
        d.Site(e.right);
        d.Int(e.ccw1);
        d.Int(e.cw1);
        d.Int(e.ccw2);
        d.Int(e.cw2);
        // Deleted edges are folded in along with their flag rather than skipped, since edge
        // numbers are handed out and must keep their meaning.
        d.Int(e.deleted);
        d.Int(kit.EdgeSide(i));
        d.Int(kit.Diagram()->EdgeWinding(i));
    }
}

// Every call a walk makes, in order.
struct Recorder : vdVisitor {
    // Only a reference: the digest must outlive the recorder. This lets several walks feed the
    // same digest.
    Digest& d;
    explicit Recorder(Digest& digest) : d(digest) {}
    bool BeginVisit(bool marked, vdVoronoiBridge&) override
    {
        // Gives 1000 or 1001, so the corner flag handed to the visitor is pinned too. The other
        // callbacks put in fixed marks that show where a curve begins and ends.
        d.Int(1000 + marked);
        return true;
    }
    bool BeginCurve(vdVoronoiBridge&) override
    {
        d.Int(2000);
        return true;
    }
    bool VisitElement(int edge, bool reversed, bool second, vdVoronoiBridge&) override
    {
        d.Int(edge);
        d.Int(reversed);
        d.Int(second);
        return true;
    }
    bool EndCurve(vdVoronoiBridge&) override
    {
        d.Int(3000);
        return true;
    }
};

// The distance is in toolkit units, not world units. ComputeOffset has to run first, as it
// produces the loops read below, and its own result is folded in as well.
void AddOffsets(Digest& d, vdVoronoiKit& kit, double distance, bool left)
{
    d.Int(kit.ComputeOffset(distance, left));
    for (const vdKitOffsetLoop& loop : kit.Offsets()) {
        // The loop's length separates it from the next one, so the same elements divided
        // differently into loops give another digest.
        d.Int(static_cast<long long>(loop.size()));
        for (const vdKitOffsetElement& el : loop) {
            d.Site(el.site);
            d.Real(el.point.x);
            d.Real(el.point.y);
            d.Int(el.edge);
        }
    }
}

// A star-shaped polygon with radii from a fixed pseudo-random sequence.
std::vector<XY> RandomStar(double cx, double cy, double r, int n, uint32_t seed)
{
    std::vector<XY> p;
    uint32_t s = seed;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform,
        // which a library generator with a distribution would not promise.
        s = s * 1664525u + 1013904223u;
        // The angle only grows, so the points go round the centre counter-clockwise and the
        // outline can't cross itself.
        const double a = 2 * std::numbers::pi * i / n;
        // The upper 24 bits divided by 2^24 give a value in [0, 1), so the radius lies between 0.6
        // r and r. Seed 7 first gives s = 1025555898, then 4006077 / 16777216 = 0.2388, and with r
        // = 100 a radius of about 69.55.
        const double rr = r * (0.6 + 0.4 * (s >> 8) / double(1u << 24));
        p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return p;
}

// A rounded slot: two half circles joined by straight sides, and a full circle inside it.
void AddRoundShapes(vdContourGroup& g)
{
    auto* slot = new vdContour(0, 0.001);
    slot->MoveTo(0, 0);
    slot->LineTo(60, 0);
    slot->ArcTo(gePoint2(60, 30), 1.0);
    slot->LineTo(0, 30);
    slot->ArcTo(gePoint2(0, 0), 1.0);
    g.AddContour(slot);
    auto* hole = new vdContour(0, 0.001);
    hole->MoveTo(35, 15);
    hole->ArcTo(gePoint2(25, 15), 1.0);
    hole->ArcTo(gePoint2(35, 15), 0.4142135623730950);
    g.AddContour(hole);
    auto* bump = new vdContour(0, 0.001);
    bump->MoveTo(-20, 0);
    // The negative value bends this arc the opposite way from those above, so both turning
    // directions are covered.
    bump->ArcTo(gePoint2(-20, 20), -0.3);
    bump->LineTo(-30, 20);
    bump->LineTo(-30, 0);
    bump->LineTo(-20, 0);
    g.AddContour(bump);
}

// The table below fills this by position, so a new or moved field must be matched in each row. The
// shapes are a function because each run needs a fresh group to fill.
struct Case {
    const char* name;
    std::function<void(vdContourGroup&)> shapes;
    bool keepArcs, markCorners, insideOnly, bothSides;
    uint64_t digest;
};

// Builds the group and the bridge anew on each call, so a repeated call starts from the same
// state. The order in which results are folded in is part of the digest.
uint64_t BridgeDigest(const Case& c)
{
    vdContourGroup group(true);
    c.shapes(group);
    vdVoronoiBridge bridge;
    Digest d;
    d.Int(bridge.Build(&group, true, true, c.keepArcs, c.markCorners, c.insideOnly, c.bothSides, nullptr));
    EXPECT_FALSE(bridge.IsFailed()) << c.name;
    // A failed build has no diagram worth reading. The digest returned holds just the build
    // result, and the caller's comparison then reports the case.
    if (bridge.IsFailed())
        return d.Value();
    EXPECT_GT(bridge.Kit().EdgeCount(), 0) << c.name;
    // Guards the table itself: a case that keeps arcs must really have some, and a flattened one
    // must have none left.
    EXPECT_EQ(bridge.Kit().ArcCount() > 0, c.keepArcs) << c.name;
    d.Real(bridge.GetMaxClearance());
    // Covers the walk that skips corner edges as well as the one that visits them.
    for (const bool visitAll : {false, true}) {
        Recorder r(d);
        d.Int(bridge.VisitOffsets(&r, visitAll));
    }
    vdVoronoiKit& kit = bridge.Kit();
    AddDiagram(d, kit);
    d.Int(static_cast<long long>(kit.InnerEdges().size()));
    for (int e : kit.InnerEdges())
        d.Int(e);
    // Runs over all edges, not just the inner ones, so the answers for edges outside the area are
    // pinned too.
    for (int e = 0; e < kit.EdgeCount(); ++e) {
        d.Int(bridge.IsInner(e));
        d.Int(bridge.IsCorner(e));
    }
    // The largest clearance is a world distance, so it is scaled to toolkit units. Taking
    // fractions of it keeps the offsets in proportion to each shape, whatever its size.
    const double clearance = bridge.GetMaxClearance() * bridge.Scale();
    for (const double f : {0.05, 0.3, 0.7})
        for (const bool left : {true, false})
            AddOffsets(d, kit, f * clearance, left);
    return d.Value();
}

TEST(VoronoiBridgeOutput, EverythingTheBridgeHandsOutStaysTheSame)
{
    const std::vector<Case> cases{
        {"square with a hole",
         [](vdContourGroup& g) {
             g.AddContour(Polygon(Square(0, 0, 100)));
             g.AddContour(Polygon(Square(30, 30, 40))); // the wrong way round: nesting turns it
         },
         false, true, true, false, 0x7d6639797f19038cu},
        {"square with a hole, both sides",
         [](vdContourGroup& g) {
             g.AddContour(Polygon(Square(0, 0, 100)));
             g.AddContour(Polygon(Square(30, 30, 40)));
         },
         false, true, false, false, 0x7281a0d4fdf194au},
        {"touching contours",
         [](vdContourGroup& g) {
             g.AddContour(Polygon(Square(0, 0, 10)));
             g.AddContour(Polygon(Square(10, 0, 10)));            // shares an edge
             g.AddContour(Polygon({{20, 10}, {30, 10}, {25, 18}})); // touches a corner
             g.AddContour(Polygon({{2, 2}, {8, 2}, {5, 10}}));      // touches the outline
         },
         false, true, true, false, 0x811e176cadc56ec1u},
        {"arcs kept whole",
         AddRoundShapes, true, true, true, false, 0xb928ce33bc1cf0c7u},
        {"arcs flattened",
         AddRoundShapes, false, true, true, false, 0x1722cf7786bf0266u},
        {"many-segment random polygon",
         [](vdContourGroup& g) {
             // The two inner stars stay clear of the outline, whose radii are at least 60. The one
             // at (-20, 10) reaches at most 22.4 + 25 = 47.4 from the origin, the one at (30, -20)
             // at most 36.1 + 15 = 51.1. Their centres are 58.3 apart, more than 25 + 15, so they
             // don't touch each other either.
             g.AddContour(Polygon(RandomStar(0, 0, 100, 3000, 7)));
             g.AddContour(Polygon(RandomStar(-20, 10, 25, 500, 11)));
             g.AddContour(Polygon(RandomStar(30, -20, 15, 300, 13)));
         },
         false, true, true, false, 0xc19ee644b6de3b20u},
        {"open zigzag on both sides",
         [](vdContourGroup& g) {
             g.AddContour(Polygon({{0, 0}, {10, 5}, {20, 0}, {30, 5}, {40, 0}}, false));
             g.AddContour(Polygon({{0, 20}, {40, 20}}, false));
         },
         false, true, false, true, 0x65d68441c86f2264u},
        {"no corner marks",
         [](vdContourGroup& g) { g.AddContour(Polygon(RandomStar(5, 5, 50, 400, 3))); },
         false, false, true, false, 0x30db5af65e19528cu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BridgeDigest(c), c.digest) << c.name << ": 0x" << std::hex << BridgeDigest(c);
}

// The toolkit read before its minimum pass (as the curve fitting could) and after it.
TEST(VoronoiBridgeOutput, TheToolkitReadBeforeAndAfterItsMinimumPassStaysTheSame)
{
    vdVoronoiKit kit;
    kit.SetQuiet(true);
    // Enters a closed polygon directly: each new point is joined to the one before by its index,
    // and the last segment leads back to the first index without a second point there. Needs at
    // least one point.
    const auto ring = [&](const std::vector<XY>& pts) {
        const int first = kit.AddPoint(pts[0].x, pts[0].y);
        int at = first;
        for (size_t i = 1; i < pts.size(); ++i)
            at = kit.AddPointSegment(pts[i].x, pts[i].y, at);
        kit.AddSegment(at, first);
    };
    ring(RandomStar(0, 0, 50, 800, 5));
    std::vector<XY> hole = Square(-10, -10, 20);
    // No contour group is involved that would turn the hole round, so it is reversed by hand.
    std::reverse(hole.begin(), hole.end());
    ring(hole);
    kit.AddPoint(30, 0, {1, 2, 3});
    // The inner AddPoint supplies the index of the arc's start. Start (-20, 25) and end (-20, 20)
    // both lie 2.5 from (-20, 22.5), which makes it a half circle.
    kit.AddPointArc(-20, 20, kit.AddPoint(-20, 25), -20, 22.5, true);
    kit.ComputeVD();
    // This digest must be complete before TakeSquareRoots and the pass below run on the same
    // toolkit. Keeping two digests shows which of the stages changed.
    Digest before;
    AddDiagram(before, kit);
    kit.SelectInnerEdges(vdSideLeft);
    for (int e : kit.InnerEdges())
        before.Int(e);
    kit.TakeSquareRoots();
    kit.RunPointPointPass();
    Digest after;
    AddDiagram(after, kit);
    // The selection is made anew for each side, replacing the left one taken before the pass.
    for (const int side : {vdSideLeft, vdSideRight, vdSideBoth}) {
        kit.SelectInnerEdges(side);
        for (int e : kit.InnerEdges())
            after.Int(e);
    }
    // The toolkit computes in its own units, so the distances 2.0 and 1.0 are multiplied by its
    // scale.
    AddOffsets(after, kit, 2.0 * kit.Scale(), true);
    AddOffsets(after, kit, 1.0 * kit.Scale(), false);
    EXPECT_EQ(before.Value(), 0xf78eb84976f7e86u) << "before: 0x" << std::hex << before.Value();
    EXPECT_EQ(after.Value(), 0xa1450cf36be934e3u) << "after: 0x" << std::hex << after.Value();
}

} // namespace

}  // namespace vdVoronoiBridgeOutput_test
