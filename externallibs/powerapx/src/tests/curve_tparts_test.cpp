/*
 * Checks the pieces a band is made of, first as BuildBandParts attaches them to a curve and then
 * one at a time. The trapezoids of a segment hang on its start vertex as left and right, while the
 * disc or ring that fills the outside of a turn hangs on the turning vertex as part.
 * ClipAtTriangleApexes works on finished parts and so has to follow BuildBandParts. Shrink and
 * Repair return false when a part has degenerated, and callers have to heed that result.
 */
#include "externallibs/powerapx/src/curve_tparts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "externallibs/powerapx/src/apx_assert.h"
#include "externallibs/powerapx/src/tests/apx_test_util.h"

using namespace apx;
using apxtest::MakeCurve;
using apxtest::Near;
using apxtest::Vertices;

TEST(BandParts, TwoSidedLeftTurnGetsRightDiscOnly) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {1, 1}}, false, 0.1, -0.1);
    ASSERT_TRUE(c->BuildBandParts());
    auto v = Vertices(*c);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1]->cls, ApxVertex::kLeft);
    EXPECT_FALSE(v[0]->part);
    EXPECT_TRUE(v[0]->left && v[0]->right);
    EXPECT_FALSE(v[2]->part || v[2]->left || v[2]->right);  // last vertex of an open curve
    ASSERT_TRUE(v[1]->part);
    ASSERT_EQ(v[1]->part->type, TPart::kDisc);
    auto& d = static_cast<TDisc&>(*v[1]->part);
    // Incoming normal (0,1), outgoing normal (-1,0): the disc sits on the right, outside the turn.
    EXPECT_TRUE(Near(d.a, {1, -0.1}));
    EXPECT_TRUE(Near(d.b, {1.1, 0}));
    // Seen from the vertex, the disc runs from straight down to straight right, which is
    // counter-clockwise.
    EXPECT_TRUE(d.ccw);
    EXPECT_NEAR(d.Radius(), 0.1, 1e-12);

    // A width of zero leaves that side without trapezoids, and without a disc even though it is
    // the outside of the turn.
    auto c2 = MakeCurve({{0, 0}, {1, 0}, {1, 1}}, false, 0.1, 0.0);
    ASSERT_TRUE(c2->BuildBandParts());
    for (auto* x : Vertices(*c2)) {
        EXPECT_FALSE(x->right);
        EXPECT_FALSE(x->part);
    }
}

TEST(BandParts, OneSidedCornersLieOnTheVertexNormal) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {1.5, 1}, {1.5, 2}}, false, 0.2, 0.05);
    ASSERT_TRUE(c->BuildBandParts());
    auto v = Vertices(*c);
    ASSERT_EQ(v[1]->cls, ApxVertex::kLeft);
    EXPECT_FALSE(v[1]->part);  // the left side is the inner side: no ring
    EXPECT_FALSE(v[0]->right);
    Pt t = Unit(Perp(v[1]->tangent));
    // Corners lie on the vertex normal, so the width is divided by the cosine between that normal
    // and the segment's own. With a cosine of 0.5, for example, a width of 0.2 would reach 0.4
    // along the vertex normal and still be 0.2 from the segment.
    double cIn = CosAngle({0, 1}, t);
    double cOut = CosAngle(Unit(Perp(Pt{0.5, 1})), t);
    EXPECT_TRUE(Near(v[0]->left->c2, v[1]->Pos() + (0.05 / cIn) * t));
    EXPECT_TRUE(Near(v[0]->left->f2, v[1]->Pos() + (0.2 / cIn) * t));
    EXPECT_TRUE(Near(v[1]->left->c1, v[1]->Pos() + (0.05 / cOut) * t));
    EXPECT_TRUE(Near(v[1]->left->f1, v[1]->Pos() + (0.2 / cOut) * t));

    // At a right turn the left band is outside: a ring fills the wedge.
    auto r = MakeCurve({{0, 0}, {1, 0}, {1, -1}}, false, 0.2, 0.05);
    ASSERT_TRUE(r->BuildBandParts());
    auto rv = Vertices(*r);
    ASSERT_TRUE(rv[1]->part);
    ASSERT_EQ(rv[1]->part->type, TPart::kRing);
    auto& ring = static_cast<TRing&>(*rv[1]->part);
    // The inner and outer ends keep the two widths as radii about the vertex, so o2 is at 1 + 0.2
    // = 1.2.
    EXPECT_TRUE(Near(ring.i1, {1, 0.05}));
    EXPECT_TRUE(Near(ring.o1, {1, 0.2}));
    EXPECT_TRUE(Near(ring.o2, {1.2, 0}));
    EXPECT_FALSE(ring.ccw);
}

TEST(BandParts, ShortSegmentAtSharpInnerTurnFoldsAndClipsNeighbours) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {1, 0.05}, {0, 0.05}}, false, 0.1, -0.1);
    ASSERT_TRUE(c->BuildBandParts());
    c->ClipAtTriangleApexes();
    auto v = Vertices(*c);
    // The middle segment is 0.05 long, and the side edges at its ends lean towards each other at
    // 45 degrees. They meet after half its length, 0.025 from the segment and well short of the
    // width 0.1, so the trapezoid becomes a triangle.
    TTrapez& fold = *v[1]->left;
    ASSERT_TRUE(fold.IsTriangle());
    EXPECT_TRUE(Near(fold.Apex(), {0.975, 0.025}));
    // The trapezoids before and after now end at the apex.
    EXPECT_TRUE(Near(v[0]->left->f2, {0.975, 0.025}));
    EXPECT_TRUE(v[0]->left->clipped);
    EXPECT_TRUE(Near(v[2]->left->f1, {0.975, 0.025}));
    EXPECT_TRUE(v[2]->left->clipped);
    // On the outside of both turns the side edges do not converge, so this part keeps its four
    // corners.
    EXPECT_FALSE(v[1]->right->IsTriangle());
}

TEST(BandParts, DiscClipAndShrink) {
    ApxVertex v;
    TDisc d(&v, {1, 0}, {0, 1}, 2.0);
    d.ClipTo({3, 3}, 0);  // farther than the radius: unchanged
    EXPECT_TRUE(Near(d.a, {2, 0}));
    d.ClipTo({1, 0}, 0);  // half the radius halves both ends
    EXPECT_TRUE(Near(d.a, {1, 0}));
    EXPECT_TRUE(Near(d.b, {0, 1}));
    EXPECT_TRUE(d.Shrink());
    // One Shrink multiplies the radius by 0.8, and Size gives the squared length, 0.8 * 0.8 =
    // 0.64.
    EXPECT_NEAR(d.Radius(), 0.8, 1e-12);
    EXPECT_NEAR(d.Size(2, 0), 0.64, 1e-12);
}

TEST(BandParts, RingShrinkReportsCollapse) {
    ApxVertex v;
    // The outer radius comes before the inner one, and only the outer one shrinks.
    TRing r(&v, {1, 0}, {0, 1}, 1.0, 0.7);
    EXPECT_TRUE(r.Shrink());   // outer 0.8 > inner 0.7
    EXPECT_FALSE(r.Shrink());  // outer 0.64 < inner 0.7: degenerate
}

TEST(BandParts, TrapezoidShrinkAndClip) {
    ApxVertex v0, v1;
    v1.x = 1;
    TTrapez t(&v0, &v1, 0.5);
    EXPECT_TRUE(Near(t.f1, {0, 0.5}));
    EXPECT_TRUE(Near(t.f2, {1, 0.5}));
    EXPECT_TRUE(t.Shrink());
    EXPECT_TRUE(Near(t.f1, {0, 0.4}));
    EXPECT_TRUE(Near(t.f2, {1, 0.4}));
    // A clipped part shrinks only its higher corner until the other is as high again.
    t.ClipTo({1, 0.1}, 1);
    EXPECT_TRUE(t.clipped);
    EXPECT_TRUE(t.Shrink());
    // Only the higher corner moves, 0.4 * 0.8 = 0.32. The other stays at 0.1, and as the heights
    // still differ the part remains clipped.
    EXPECT_TRUE(Near(t.f1, {0, 0.32}));
    EXPECT_TRUE(Near(t.f2, {1, 0.1}));
    EXPECT_TRUE(t.clipped);
    EXPECT_NEAR(t.Size(2, 0), 0.32 * 0.32, 1e-12);
    EXPECT_NEAR(t.Size(1, 1), 0.01, 1e-12);
    // Shrinking down to nothing reports a degenerate part.
    bool ok = true;
    // The limit of 200 keeps the test finite if Shrink never reports failure; 0.8 to that power is
    // far below 1e-15.
    for (int i = 0; i < 200 && ok; ++i) ok = t.Shrink();
    EXPECT_FALSE(ok);
}

TEST(BandParts, RepairWithParallelSideEdgesFailsInsteadOfInventingAnApex) {
    ApxVertex v0, v1;
    v1.x = 1;
    TTrapez t(&v0, &v1, 0.5);
    // The far edge now crosses the base at (0.5, 0), while the side edges stay vertical at x = 0
    // and x = 1 and have no common point.
    t.f1 = {0, 1};
    t.f2 = {1, -1};  // far edge crossed over, side edges parallel
    EXPECT_FALSE(t.Repair(0.5));
    EXPECT_TRUE(t.broken);
    EXPECT_FALSE(t.IsTriangle());
    EXPECT_TRUE(std::isfinite(t.f1.x) && std::isfinite(t.f2.y));
}

TEST(BandParts, EqualWidthsAreReportedWithFileAndLineAndTheRunGoesOn) {
    std::vector<AssertionReport> reports;
    auto previous = SetAssertionReceiver([&](const AssertionReport& r) { reports.push_back(r); });
    auto c = MakeCurve({{0, 0}, {1, 0}, {2, 1}}, false, 0.1, 0.1);
    c->BuildBandParts();
    // The receiver is restored before the first ASSERT, because an early return would otherwise
    // leave it holding a reference to the dead reports vector.
    SetAssertionReceiver(previous);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "m_dr < m_dl");
    EXPECT_NE(reports[0].file.find("curve_tparts"), std::string::npos);
    // This number is tied to the place of the assertion in its source and has to change whenever
    // that line moves.
    EXPECT_EQ(reports[0].line, 35);
    EXPECT_TRUE(Vertices(*c)[0]->left || Vertices(*c)[0]->right);  // construction went on
}

TEST(BandParts, CoincidingVerticesLeaveFinitePartsOrFail) {
    // Built without preprocessing, so the repeated vertex reaches the part builder.
    ApxCurve c(false);
    for (Pt p : {Pt{0, 0}, Pt{1, 0}, Pt{1, 0}, Pt{2, 1}}) c.AddVertex(p.x, p.y);
    c.ComputeTangents();
    // The classes are set by hand because this curve does not go through MakeCurve.
    for (auto* v : Vertices(c)) v->cls = ApxVertex::kStraight;
    c.SetWidths(0.1, 0.05);
    // The result is ignored on purpose: success and failure are both accepted, as long as no
    // corner becomes infinite or NaN from the zero-length segment.
    c.BuildBandParts();
    for (auto* v : Vertices(c))
        for (TTrapez* t : {v->left.get(), v->right.get()}) {
            if (!t) continue;
            for (Pt p : {t->c1, t->c2, t->f1, t->f2}) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
}
