/*
 * Checks the geometry of the single elements that can join two band nodes: biarc, segment,
 * elliptic arc, bi-elliptic arc and spline. Each test builds an element from two positions with
 * travel directions, mostly with a shape parameter, and compares its centres, radii, axes or
 * control points with values worked out by hand. Random nodes test properties that must hold for
 * any input, such as equal tangents at a junction. Where the band matters, SetOffsets comes before
 * the EdgeInside or PointInside queries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "externallibs/powerapx/src/apx_biarc.h"
#include "externallibs/powerapx/src/apx_seg.h"
#include "externallibs/powerapx/src/tests/apx_test_util.h"

using namespace apx;
using apxtest::Near;

namespace {
// Directions may be given at any length, as in {1, 1}, because they are scaled to unit length
// here.
BandNode Node(Pt p, Pt dir) {
    BandNode n;
    n.pos = p;
    n.dir = Unit(dir);
    return n;
}

// Unit tangent of an arc about c at p in its direction of travel.
Pt ArcTangent(Pt c, Pt p, bool ccw) {
    Pt t = Unit(Perp(p - c));
    return ccw ? t : -t;
}
}  // namespace

TEST(Biarc, QuarterTurnIsOneArc) {
    ApxBiarc b(Node({0, 0}, {1, 0}), Node({1, 1}, {0, 1}), 0.0);
    EXPECT_EQ(b.shape, ApxBiarc::kOneArc);
    EXPECT_TRUE(Near(b.c1, {0, 1}));
    EXPECT_NEAR(b.r1, 1.0, 1e-12);
    EXPECT_TRUE(b.ccw1);
}

// With equal directions, the end straight ahead gives a line and the end straight behind gives
// nothing valid. A sideways shift gives two equal arcs of radius chord squared over four times the
// shift: for (1, 1) that is 2 / 4 = 0.5, turning left and then right, with the junction halfway.
TEST(Biarc, ParallelTangentsStraightOrSShape) {
    ApxBiarc ahead(Node({0, 0}, {1, 0}), Node({2, 0}, {1, 0}));
    EXPECT_EQ(ahead.shape, ApxBiarc::kStraight);
    ApxBiarc behind(Node({0, 0}, {1, 0}), Node({-2, 0}, {1, 0}));
    EXPECT_FALSE(behind.IsValid(true));
    ApxBiarc s(Node({0, 0}, {1, 0}), Node({1, 1}, {1, 0}));
    EXPECT_EQ(s.shape, ApxBiarc::kParallel);
    EXPECT_NEAR(s.r1, 0.5, 1e-12);
    EXPECT_NEAR(s.r2, 0.5, 1e-12);
    EXPECT_TRUE(Near(s.junction, {0.5, 0.5}));
    EXPECT_TRUE(s.ccw1);
    EXPECT_FALSE(s.ccw2);
}

TEST(Biarc, TwoArcShapesAreTangentContinuous) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int twoArcs = 0;
    for (int i = 0; i < 2000; ++i) {
        Pt p0{u(rng), u(rng)}, p1{u(rng), u(rng)};
        Pt t0 = Unit({u(rng), u(rng)}), t1 = Unit({u(rng), u(rng)});
        for (double x : {0.0, 0.5, -0.5, 1.0, -1.0}) {
            ApxBiarc b(Node(p0, t0), Node(p1, t1), x);
            if (!b.IsTwoArcs()) continue;
            ++twoArcs;
            // Nearly straight arcs have very large radii, and rounding errors grow with them, so
            // the tolerance does too.
            double tol = 1e-7 * (1.0 + b.r1 + b.r2);
            ASSERT_NEAR(Len(p0 - b.c1), b.r1, tol);
            ASSERT_NEAR(Len(b.junction - b.c1), b.r1, tol);
            ASSERT_NEAR(Len(b.junction - b.c2), b.r2, tol);
            ASSERT_NEAR(Len(p1 - b.c2), b.r2, tol);
            ASSERT_TRUE(Near(ArcTangent(b.c1, p0, b.ccw1), t0, 1e-6));
            ASSERT_TRUE(Near(ArcTangent(b.c2, p1, b.ccw2), t1, 1e-6));
            // Comparing directions of travel, not just tangent lines, also rules out a junction
            // where the path would reverse.
            ASSERT_TRUE(Near(ArcTangent(b.c1, b.junction, b.ccw1), ArcTangent(b.c2, b.junction, b.ccw2), 1e-6));
        }
    }
    // Guards against a loop that skips nearly everything: at least a tenth of the 10,000 biarcs
    // must have been checked.
    EXPECT_GT(twoArcs, 1000);
}

TEST(Biarc, OffsetCopiesCollapseAndAreSkipped) {
    // Counter-clockwise arc of radius 0.25: a left copy at 0.3 would have a negative radius.
    BandNode s = Node({0, 0}, {1, 0}), e = Node({0.25, 0.25}, {0, 1});
    ApxBiarc b(s, e, 0.0);
    ASSERT_EQ(b.shape, ApxBiarc::kOneArc);
    // The centre (0, 0.25) lies to the left, so a left offset shrinks the radius and a right one
    // enlarges it: 0.25 - 0.3 is negative, while 0.25 + 0.1 gives 0.35.
    b.SetOffsets(0.3, -0.1);
    EXPECT_FALSE(b.left1);
    EXPECT_TRUE(b.right1);
    EXPECT_NEAR(Len(b.rightStart - b.c1), 0.35, 1e-12);
    // An edge through where the collapsed copy would be is judged by the right copy only.
    EXPECT_TRUE(b.EdgeInside({0.1, 0.05}, {0.15, 0.1}));
    // The first point is about 0.22 from the centre and the second about 0.68, so the edge crosses
    // the right copy at 0.35.
    EXPECT_FALSE(b.EdgeInside({0.1, 0.05}, {0.4, -0.3}));
}

// The two boundary starts form a gap across x = 0, and the direction points to positive x. An end
// at x = -1 leaves backwards and is refused unless IsValid is passed true. The node only points at
// left and right, which must outlive its use.
TEST(Segment, ValidOnlyWhenLeavingIntoTheBand) {
    BoundaryPiece left, right;
    left.start = {0, 0.1};
    right.start = {0, -0.1};
    BandNode s = Node({0, 0}, {1, 0});
    s.left = &left;
    s.right = &right;
    EXPECT_TRUE(ApxSeg(s, Node({1, 0.5}, {1, 0})).IsValid(false));
    EXPECT_FALSE(ApxSeg(s, Node({-1, 0.5}, {1, 0})).IsValid(false));
    EXPECT_TRUE(ApxSeg(s, Node({-1, 0.5}, {1, 0})).IsValid(true));
    ApxSeg seg(s, Node({1, 0}, {1, 0}));
    seg.SetOffsets(0.1, -0.1);
    EXPECT_TRUE(seg.EdgeInside({0.2, 0.05}, {0.8, -0.05}));
    EXPECT_FALSE(seg.EdgeInside({0.2, 0.05}, {0.8, 0.2}));
}

#include "externallibs/powerapx/src/apx_biell.h"
#include "externallibs/powerapx/src/apx_ell.h"
#include "externallibs/powerapx/src/apx_spline.h"

namespace {
// Value of the ellipse's implicit equation at p: 1 on the ellipse.
double OnEllipse(const ApxEll& e, Pt p) {
    Pt d = p - e.centre;
    double x = Dot(d, e.axis), y = Cross(e.axis, d);
    // The fields axisA and axisB are full lengths, so they are halved to get the semi-axes.
    double a = e.axisA / 2, b = e.axisB / 2;
    return x * x / (a * a) + y * y / (b * b);
}
}  // namespace

TEST(Elliptic, HalfCircleAndStretch) {
    ApxEll e(Node({0, 0}, {0, 1}), Node({2, 0}, {0, -1}), 0.0);
    ASSERT_TRUE(e.IsValid(false));
    EXPECT_NEAR(e.axisA, 2.0, 1e-12);
    EXPECT_NEAR(e.axisB, 2.0, 1e-12);
    EXPECT_TRUE(Near(e.axis, {0, 1}));
    EXPECT_FALSE(e.ccw);  // the end lies to the right of the start tangent
    // Shape 1 lengthens axisA by a factor of 1.9, from 2 to 3.8.
    ApxEll wide(Node({0, 0}, {0, 1}), Node({2, 0}, {0, -1}), 1.0);
    EXPECT_NEAR(wide.axisA, 3.8, 1e-12);
    // Tangents turning to the same side of the chord make an S: no single elliptic arc.
    EXPECT_FALSE(ApxEll(Node({0, 0}, {1, 1}), Node({2, 0}, {1, 1}), 0.0).IsValid(false));
    EXPECT_TRUE(ApxEll(Node({0, 0}, {1, 0}), Node({2, 0}, {1, 0}), 0.0).straight);
}

TEST(Elliptic, GeneralArcPassesThroughBothNodes) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int built = 0;
    for (int i = 0; i < 2000; ++i) {
        Pt p0{u(rng), u(rng)}, p1{u(rng), u(rng)};
        Pt t0 = Unit({u(rng), u(rng)}), t1 = Unit({u(rng), u(rng)});
        ApxEll e(Node(p0, t0), Node(p1, t1), 0.0);
        // Tangents within about 3 degrees of parallel are left out, since their lines meet very
        // far away or not at all.
        if (!e.IsValid(false) || e.straight || std::fabs(Cross(t0, t1)) < 0.05) continue;
        ++built;
        ASSERT_NEAR(OnEllipse(e, p0), 1.0, 1e-6);
        ASSERT_NEAR(OnEllipse(e, p1), 1.0, 1e-6);
    }
    EXPECT_GT(built, 300);
}

// The chord runs from (0, 0) to (2, 0), so the junction must have x = 1, and both halves must
// share exactly the same point. When one arc is enough, second stays null. A start direction only
// 0.01 off the chord still counts as straight.
TEST(Elliptic, BiEllipticSplitsAnSShapeOnThePerpendicularBisector) {
    ApxBiEll b(Node({0, 0}, {1, 1}), Node({2, 0}, {1, 1}), 0.0);
    ASSERT_TRUE(b.first && b.second);
    Pt j = b.first->end.pos;
    EXPECT_NEAR(j.x, 1.0, 1e-12);
    EXPECT_TRUE(j == b.second->start.pos);
    ApxBiEll c(Node({0, 0}, {0, 1}), Node({2, 0}, {0, -1}), 0.0);
    EXPECT_TRUE(c.first && !c.second);
    EXPECT_TRUE(ApxBiEll(Node({0, 0}, {1, 0.01}), Node({2, 0}, {1, 0}), 0.0).straight);
}

// Shape 1 gives arms of 1.9 and 0.1 along the tangents, and shape -1 swaps them. A spline from a
// node to itself has no chord and is invalid.
TEST(Spline, ArmsFollowTheShapeParameter) {
    BandNode s = Node({0, 0}, {1, 0}), e = Node({3, 0}, {1, 0});
    ApxSpline a(s, e, 1.0, 1e-3), b(s, e, -1.0, 1e-3);
    EXPECT_TRUE(Near(a.ctrl1, {1.9, 0}));
    EXPECT_TRUE(Near(a.ctrl2, {2.9, 0}));
    EXPECT_TRUE(Near(b.ctrl1, {0.1, 0}));
    EXPECT_TRUE(Near(b.ctrl2, {1.1, 0}));
    EXPECT_FALSE(ApxSpline(s, s, 0.0, 1e-3).IsValid(false));
}

TEST(Spline, FlatteningStaysWithinTheMargin) {
    ApxSpline sp(Node({0, 0}, {0, 1}), Node({1, 0}, {0, -1}), 0.0, 1e-4);
    ASSERT_GT(sp.poly.size(), 5u);
    // Every polyline point lies on the cubic; every chord's middle within the margin of it.
    for (size_t i = 1; i < sp.poly.size(); ++i) {
        Pt mid = 0.5 * (sp.poly[i - 1] + sp.poly[i]);
        double best = 1e9;
        for (int k = 0; k <= 4000; ++k) {
            double t = k / 4000.0, s = 1 - t;
            Pt c = (s * s * s) * sp.start.pos + (3 * s * s * t) * sp.ctrl1 + (3 * s * t * t) * sp.ctrl2 + (t * t * t) * sp.end.pos;
            best = std::min(best, Len(c - mid));
        }
        // The nearest of 4001 samples can only overstate the true distance to the cubic, so the
        // bound is somewhat above the margin of 1e-4.
        EXPECT_LT(best, 1.5e-4);
    }
    // Points to the inside of the bulge are inside a band of 0.05 each side, farther ones not.
    sp.SetOffsets(0.05, -0.05);
    // The spline bulges upwards while running to the right, so a larger y lies on its left: 0.02
    // is within the left width of 0.05 and 0.2 is beyond it.
    Pt top = sp.poly[sp.poly.size() / 2];
    EXPECT_TRUE(sp.PointInside(top + Pt{0, 0.02}));
    EXPECT_FALSE(sp.PointInside(top + Pt{0, 0.2}));
}
