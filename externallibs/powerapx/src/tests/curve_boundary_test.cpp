/*
 * Turns short polylines into bands and compares the resulting edges and middle nodes with
 * coordinates worked out by hand. BuildBand takes a curve from its two widths to leftBoundary,
 * rightBoundary and m_anodes, which the tests then read or alter directly. Nodes refer to boundary
 * pieces by pointer and also name their vertex, so the boundaries have to exist before the nodes
 * do. Positive offsets lie to the left of the curve's direction, negative ones to the right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "externallibs/powerapx/src/band_grid.h"
#include "externallibs/powerapx/src/tests/apx_test_util.h"

using namespace apx;
using apxtest::MakeCurve;
using apxtest::Near;
using apxtest::Vertices;

namespace {
// The order of the stages matters: parts first, then clipping and the overlap check, then
// boundaries, and nodes last because they hold pointers into the boundaries. The return type is
// void because a failing ASSERT_TRUE does a plain return.
void BuildBand(ApxCurve& c, bool clamp = true) {
    ASSERT_TRUE(c.BuildBandParts());
    c.ClipAtTriangleApexes();
    ASSERT_TRUE(CheckBandOverlaps({&c}));
    c.BuildBoundaries();
    c.BuildBandNodes(clamp);
}

// Joints are compared with Pt's own ==, not with Near. An empty or single-piece boundary passes,
// and the step from the last piece back to the first is not looked at.
bool Chained(const Boundary& b) {
    for (size_t i = 1; i < b.size(); ++i)
        if (!(b[i - 1].end == b[i].start)) return false;
    return true;
}
}  // namespace

TEST(BandBoundaries, StraightTwoSidedBandIsTwoChainsAndNodesOnTheVertices) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false, 0.1, -0.1);
    BuildBand(*c);
    ASSERT_EQ(c->leftBoundary.size(), 3u);   // one far edge per segment, no connectors
    ASSERT_EQ(c->rightBoundary.size(), 3u);
    EXPECT_TRUE(Chained(c->leftBoundary));
    EXPECT_TRUE(Chained(c->rightBoundary));
    for (auto& p : c->leftBoundary) EXPECT_EQ(p.kind, 1);
    EXPECT_TRUE(Near(c->leftBoundary.front().start, {0, 0.1}));
    EXPECT_TRUE(Near(c->rightBoundary.back().end, {3, -0.1}));
    ASSERT_EQ(c->m_anodes.size(), 4u);
    auto v = Vertices(*c);
    int i = 0;
    for (auto& n : c->m_anodes) {
        // The middle of 0.1 and -0.1 is 0, so the nodes fall on the vertices, in the same order.
        EXPECT_NEAR(n.offset, 0.0, 1e-12);
        EXPECT_TRUE(Near(n.pos, v[i++]->Pos()));
    }
    EXPECT_EQ(c->m_anodes.front().left, &c->leftBoundary[0]);
    EXPECT_EQ(c->m_anodes.back().left, nullptr);  // end node: past the end of both boundaries
}

TEST(BandBoundaries, RightTurnPutsADiscArcIntoTheLeftBoundary) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {1, -1}}, false, 0.1, -0.1);
    BuildBand(*c);
    const Boundary& l = c->leftBoundary;
    // The left side is the outside of a right turn: the first far edge ends at (1, 0.1) and the
    // second starts at (1.1, 0), so an arc about the vertex has to join them. The left normal
    // swings from (0, 1) to (1, 0), which is clockwise.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].kind, 1);
    EXPECT_EQ(l[1].kind, 2);
    EXPECT_EQ(l[2].kind, 1);
    EXPECT_TRUE(Near(l[1].centre, {1, 0}));
    EXPECT_NEAR(Len(l[1].start - l[1].centre), 0.1, 1e-12);
    EXPECT_FALSE(l[1].ccw);
    EXPECT_TRUE(Chained(l));
    for (auto& n : c->m_anodes) EXPECT_NEAR(n.offset, 0.0, 1e-12);
}

TEST(BandBoundaries, OffCentreBandPutsNodesInItsMiddle) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {2, -1}, {3, -1}}, false, 0.3, -0.1);
    BuildBand(*c);
    auto v = Vertices(*c);
    ASSERT_EQ(v[1]->cls, ApxVertex::kRight);
    ASSERT_EQ(v[2]->cls, ApxVertex::kLeft);
    // Start, three at the right turn, one at the left turn, end.
    ASSERT_EQ(c->m_anodes.size(), 6u);
    auto it = c->m_anodes.begin();
    // The middle of the band is (0.3 - 0.1) / 2 = 0.1, to the left of the curve.
    EXPECT_NEAR(it->offset, 0.1, 1e-12);
    EXPECT_TRUE(Near(it->pos, {0, 0.1}));
    ++it;
    // The three nodes share one vertex and one offset, so they lie on a circle of radius 0.1 about
    // that vertex.
    for (int k = 0; k < 3; ++k, ++it) {
        EXPECT_EQ(it->vertex, v[1]);
        EXPECT_NEAR(it->offset, 0.1, 1e-12);
        EXPECT_NEAR(Len(it->pos - v[1]->Pos()), 0.1, 1e-12);
    }
    // Here the middle of the band is on the inside of the turn, where one node on the vertex
    // normal is enough.
    EXPECT_EQ(it->vertex, v[2]);
    EXPECT_NEAR(it->offset, 0.1, 1e-12);
    EXPECT_TRUE(Near(it->pos, v[2]->Pos() + 0.1 * Unit(Perp(v[2]->tangent))));
}

TEST(BandBoundaries, OneSidedBandNodesCarryTheInnerEdgeAsBase) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {2, 0}}, false, 0.3, 0.1);
    BuildBand(*c, false);
    EXPECT_TRUE(Chained(c->leftBoundary));
    EXPECT_TRUE(Near(c->leftBoundary.front().start, {0, 0.3}));
    // Both widths are positive, so even the right boundary runs on the left of the curve.
    EXPECT_TRUE(Near(c->rightBoundary.front().start, {0, 0.1}));
    for (auto& n : c->m_anodes) {
        // The offset is the middle, (0.3 + 0.1) / 2 = 0.2, while baseOffset is the width nearer to
        // the curve.
        EXPECT_NEAR(n.offset, 0.2, 1e-12);
        EXPECT_NEAR(n.baseOffset, 0.1, 1e-12);
    }
}

TEST(BandBoundaries, FlattenedArcs) {
    const double kPi = 3.14159265358979323846;
    Arc quarter{{0, 0}, {1, 0}, {0, 1}, true};
    auto inside = FlattenArc(quarter, 0.01, false);
    ASSERT_EQ(inside.size(), 4u);  // n = ceil(5.55) - 1 = 5 steps
    // The ends of the arc are not part of the result: five steps of 18 degrees leave points at 18,
    // 36, 54 and 72 degrees.
    for (size_t k = 0; k < inside.size(); ++k) {
        EXPECT_NEAR(Len(inside[k]), 1.0, 1e-12);
        EXPECT_NEAR(std::atan2(inside[k].y, inside[k].x), (k + 1) * kPi / 10, 1e-12);
    }
    auto outside = FlattenArc(quarter, 0.01, true);
    ASSERT_FALSE(outside.empty());
    // Outside points stand off the circle so that the sides between them touch it instead of
    // cutting through. With 5 points, for example, a step is 18 degrees and the distance 1 / cos(9
    // degrees), about 1.0125.
    double step = (kPi / 2) / outside.size();
    for (Pt p : outside) EXPECT_NEAR(Len(p), 1.0 / std::cos(step / 2), 1e-12);
    // Clockwise arcs walk the other way; a tolerance wider than the radius leaves the chord.
    auto cw = FlattenArc({{0, 0}, {0, 1}, {1, 0}, false}, 0.01, false);
    ASSERT_EQ(cw.size(), 4u);
    EXPECT_GT(cw[0].y, cw[1].y);
    EXPECT_TRUE(FlattenArc(quarter, 2.0, false).empty());
    // Equal start and end mean an empty arc, not a full circle.
    EXPECT_TRUE(FlattenArc({{0, 0}, {1, 0}, {1, 0}, true}, 0.01, false).empty());

    auto c = MakeCurve({{0, 0}, {1, 0}, {1, -1}}, false, 0.1, -0.1);
    BuildBand(*c);
    c->FlattenBoundaryArcs();
    // The arc keeps its place in the boundary and becomes kind 3, with its intermediate points in
    // inner.
    EXPECT_EQ(c->leftBoundary[1].kind, 3);
    EXPECT_FALSE(c->leftBoundary[1].inner.empty());
    EXPECT_EQ(c->m_anodes.front().left, &c->leftBoundary[0]);  // nodes still point at pieces
}

TEST(BandNodes, BalancingPullsTheDeeperNodeToATenthOfTheWidth) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false, 0.1, -0.1);
    BuildBand(*c);
    // Width 0.2, step 0.02: node 2 at 0.08 next to node 1 at 0.01 is pulled to 0.03.
    auto n1 = std::next(c->m_anodes.begin());
    auto n2 = std::next(n1);
    Pt normal{0, 1};
    // Offset and position describe the same place, so both are set together; (0, 1) is the left
    // normal of this line.
    n1->offset = 0.01;
    n1->pos = n1->vertex->Pos() + 0.01 * normal;
    n2->offset = 0.08;
    n2->pos = n2->vertex->Pos() + 0.08 * normal;
    BalanceNodePair(c->m_anodes, n2, n1, 0.02, true);
    EXPECT_NEAR(n2->offset, 0.03, 1e-12);
    EXPECT_TRUE(Near(n2->pos, n2->vertex->Pos() + 0.03 * normal));
    // The pair call above has moved the node, so it is put back before the whole list is balanced.
    n2->offset = 0.08;
    n2->pos = n2->vertex->Pos() + 0.08 * normal;
    c->BalanceBandNodes();
    // Forward to 0.03, then the end node on the curve pulls it to 0.02 on the way back.
    EXPECT_NEAR(n2->offset, 0.02, 1e-12);
    for (auto a = c->m_anodes.begin(), b = std::next(a); b != c->m_anodes.end(); ++a, ++b)
        EXPECT_LE(std::fabs(a->offset - b->offset), 0.02 + 1e-12);
}

TEST(BandNodes, MovingAGroupToZeroLeavesOneNodeOnTheVertex) {
    auto c = MakeCurve({{0, 0}, {1, 0}, {2, -1}, {3, -1}}, false, 0.3, -0.1);
    BuildBand(*c);
    ASSERT_EQ(c->m_anodes.size(), 6u);
    auto first = std::next(c->m_anodes.begin());
    ApxVertex* v = first->vertex;
    // Only the first node is passed, yet all three nodes of its vertex have to follow.
    MoveBandNode(c->m_anodes, first, 0.05, true);
    int inGroup = 0;
    for (auto& n : c->m_anodes)
        if (n.vertex == v) {
            ++inGroup;
            EXPECT_NEAR(n.offset, 0.05, 1e-12);
            EXPECT_NEAR(Len(n.pos - v->Pos()), 0.05, 1e-12);
        }
    EXPECT_EQ(inGroup, 3);
    // At offset 0 the three nodes would coincide, so one remains and the list goes from 6 to 4.
    // The iterator is fetched anew, since nodes are removed here.
    MoveBandNode(c->m_anodes, std::next(c->m_anodes.begin()), 0.0, true);
    ASSERT_EQ(c->m_anodes.size(), 4u);
    auto mid = std::next(c->m_anodes.begin());
    EXPECT_EQ(mid->vertex, v);
    EXPECT_TRUE(Near(mid->pos, v->Pos()));
    EXPECT_EQ(mid->offset, 0.0);
}

TEST(BandNodes, OneSidedEndNodeSitsInTheMiddleOfTheBandAfterASharpTurn) {
    // Band wholly on the right, the last vertex right after a sharp right turn, whose inner
    // corner lies much farther than 0.1 from its vertex.
    for (double sign : {1.0, -1.0}) {
        // The second pass mirrors the first: the widths swap and change sign, which keeps dl
        // greater than dr, and the left turn becomes a right turn.
        double dl = sign > 0 ? 0.3 : -0.1, dr = sign > 0 ? 0.1 : -0.3;
        Pt turn = sign > 0 ? Pt{1.5, 1} : Pt{1.5, -1};
        auto c = MakeCurve({{0, 0}, {1, 0}, turn}, false, dl, dr);
        BuildBand(*c, false);
        const BandNode& end = c->m_anodes.back();
        EXPECT_NEAR(end.offset, sign * 0.2, 1e-12) << sign;
        EXPECT_NEAR(end.baseOffset, sign * 0.1, 1e-12) << sign;
        EXPECT_NEAR(Len(end.pos - turn), 0.2, 1e-12) << sign;
    }
}
