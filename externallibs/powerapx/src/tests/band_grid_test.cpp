#include "externallibs/powerapx/src/band_grid.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "externallibs/powerapx/src/tests/apx_test_util.h"

using namespace apx;
using apxtest::MakeCurve;
using apxtest::Vertices;

namespace {
double Height(const TTrapez& t) { return std::fabs(t.f1.y - t.c1.y); }

// Number of 0.8 shrinks that took a height of h0 down to h.
int Shrinks(double h, double h0) { return static_cast<int>(std::lround(std::log(h / h0) / std::log(0.8))); }
}  // namespace

TEST(BandGrid, ParallelCurvesCloserThanTheirBandsShrinkUntilSeparate) {
    auto a = MakeCurve({{0, 0}, {1, 0}}, false, 0.1, -0.1);
    auto b = MakeCurve({{0, 0.15}, {1, 0.15}}, false, 0.1, -0.1);
    ASSERT_TRUE(a->BuildBandParts() && b->BuildBandParts());
    ASSERT_TRUE(CheckBandOverlaps({a.get(), b.get()}));
    // Equal sizes shrink the second part first, then the larger one, 0.8 per step.
    TTrapez& lower = *a->First()->left;
    TTrapez& upper = *b->First()->right;
    EXPECT_NEAR(Height(lower), 0.08, 1e-12);
    EXPECT_NEAR(Height(upper), 0.064, 1e-12);
    EXPECT_FALSE(PartsCross(lower, upper) || PartContainsOther(lower, upper));
    // The sides facing away are untouched.
    EXPECT_NEAR(Height(*a->First()->right), 0.1, 1e-12);
    EXPECT_NEAR(Height(*b->First()->left), 0.1, 1e-12);
}

TEST(BandGrid, PairNotSeparatedAfter150ShrinksFailsThePass) {
    // The curves cross, so their parts can never be pulled apart.
    auto a = MakeCurve({{0, 0}, {1, 1}}, false, 0.1, -0.1);
    auto b = MakeCurve({{0, 1}, {1, 0}}, false, 0.1, -0.1);
    ASSERT_TRUE(a->BuildBandParts() && b->BuildBandParts());
    PartBound pa, pb;
    pa.Attach(a->First()->left.get());
    pb.Attach(b->First()->left.get());
    EXPECT_FALSE(ResolvePartPair(pa, pb));
    double h0 = 0.1;
    double ha = Len(a->First()->left->f1 - a->First()->left->c1);
    double hb = Len(b->First()->left->f1 - b->First()->left->c1);
    EXPECT_EQ(Shrinks(ha, h0) + Shrinks(hb, h0), kMaxShrinks);

    auto c = MakeCurve({{0, 0}, {1, 1}}, false, 0.1, -0.1);
    auto d = MakeCurve({{0, 1}, {1, 0}}, false, 0.1, -0.1);
    ASSERT_TRUE(c->BuildBandParts() && d->BuildBandParts());
    EXPECT_FALSE(CheckBandOverlaps({c.get(), d.get()}));
}

TEST(BandGrid, SingleClosedCurveTestsOnlyPartsOfOneSide) {
    // A thin closed sliver: its left and right parts overlap across the curve, which is allowed
    // (they are two sides of one band); parts of the same side far apart are not.
    auto c = MakeCurve({{0, 0}, {1, 0}, {1, 0.3}, {0, 0.3}}, true, 0.1, -0.1);
    ASSERT_TRUE(c->BuildBandParts());
    c->ClipAtTriangleApexes();
    ASSERT_TRUE(CheckBandOverlaps({c.get()}));
    auto v = Vertices(*c);
    // Bottom and top inner (left, counter-clockwise ring) trapezoids of height 0.1 leave a gap of
    // 0.1 and stay as built; the outer (right) ones face away from each other.
    EXPECT_NEAR(Height(*v[0]->right), 0.1, 1e-12);
    EXPECT_NEAR(Height(*v[2]->right), 0.1, 1e-12);

    // Narrower than the band: the inner parts of opposite legs overlap and are shrunk.
    auto n = MakeCurve({{0, 0}, {1, 0}, {1, 0.15}, {0, 0.15}}, true, 0.1, -0.1);
    ASSERT_TRUE(n->BuildBandParts());
    n->ClipAtTriangleApexes();
    ASSERT_TRUE(CheckBandOverlaps({n.get()}));
    auto nv = Vertices(*n);
    EXPECT_LT(Height(*nv[0]->left) + Height(*nv[2]->left), 0.15 + 1e-9);
    EXPECT_NEAR(Height(*nv[0]->right), 0.1, 1e-12);
}

TEST(BandGrid, HairpinShrinksLegsButNeverNeighbours) {
    // Down one leg and back up the other, 0.1 apart, with a band of 0.1 each side.
    auto c = MakeCurve({{0, 0}, {1, 0}, {2, 0}, {2, 0.1}, {1, 0.1}, {0, 0.1}}, false, 0.1, -0.1);
    ASSERT_TRUE(c->BuildBandParts());
    c->ClipAtTriangleApexes();
    ASSERT_TRUE(CheckBandOverlaps({c.get()}));
    auto v = Vertices(*c);
    // The legs' inner (left) trapezoids were pulled apart.
    EXPECT_LT(Height(*v[0]->left) + Height(*v[4]->left), 0.1 + 1e-9);
    // The outer sides, which meet only their neighbours, kept their full width.
    EXPECT_NEAR(Height(*v[0]->right), 0.1, 1e-12);
    EXPECT_NEAR(Height(*v[4]->right), 0.1, 1e-12);
}

TEST(BandGrid, OctagonsThatOnlyTouchOverlap) {
    PartBound a, b;
    a.AddPoint({0, 0});
    a.AddPoint({1, 1});
    b.AddPoint({1, 1});
    b.AddPoint({2, 3});
    EXPECT_TRUE(a.Overlaps(b));
    PartBound c;
    c.AddPoint({0.9, 0});
    c.AddPoint({1, 0.5});  // x and y ranges overlap; apart on the x - y diagonal only
    EXPECT_FALSE(a.Overlaps(c));
}

TEST(BandGrid, FlatExtentStillGivesAUsableGrid) {
    struct Case {
        Octagon all;
        const char* what;
    } cases[] = {
        {{0, -1, 0.5, -0.5, 0.5, -1.5, -0.5, 0.5}, "horizontal line"},
        {{0.5, -0.5, 0, -1, 0.5, -1.5, -0.5, 0.5}, "vertical line"},
        {{0.5, -0.5, 0.5, -0.5, 1, -1, 0, 0}, "one point"},
        {EmptyOctagon(), "no parts"},
    };
    for (const auto& c : cases) {
        BandGrid g(5000, 0.01, 0.01, c.all);
        EXPECT_GE(g.Columns(), 1) << c.what;
        EXPECT_GE(g.Rows(), 1) << c.what;
        EXPECT_TRUE(g.CellWidth() > 0 && std::isfinite(g.CellWidth())) << c.what;
        EXPECT_TRUE(g.CellHeight() > 0 && std::isfinite(g.CellHeight())) << c.what;
        PartBound p;
        p.AddPoint({0.5, 0.5});
        auto r = g.CellRange(p.octagon);
        EXPECT_TRUE(r.i0 >= 0 && r.i1 < g.Columns() && r.i0 <= r.i1) << c.what;
        EXPECT_TRUE(r.j0 >= 0 && r.j1 < g.Rows() && r.j0 <= r.j1) << c.what;
        g.Insert(p);
    }
}

TEST(BandGrid, SizeAndCellRange) {
    // 0..1 square, 2000 parts: m = 0.008 * 2 / 0.02 = 0.8, n = floor(0.8 * sqrt(2000)) = 35.
    Octagon all{0, -1, 0, -1, 0, -2, -1, -1};
    BandGrid g(2000, 0.01, 0.01, all);
    EXPECT_EQ(g.Columns(), 35);
    EXPECT_EQ(g.Rows(), 35);
    PartBound p;
    p.AddPoint({0.1, 0.1});
    p.AddPoint({0.2, 0.95});
    auto r = g.CellRange(p.octagon);
    EXPECT_EQ(r.i0, 3);
    EXPECT_EQ(r.i1, 7);
    EXPECT_EQ(r.j0, 3);
    EXPECT_EQ(r.j1, 33);
    // A point exactly on a cell line belongs to both cells (the 1e-12 margin).
    PartBound q;
    q.AddPoint({2.0 / 35, 0.5});
    auto rq = g.CellRange(q.octagon);
    EXPECT_EQ(rq.i0, 1);
    EXPECT_EQ(rq.i1, 2);
    // A wide, flat extent gets more columns than rows (aspect factor clamped to 10).
    Octagon wide{0, -1, 0, -0.001, 0, -1.001, -0.001, -1};
    BandGrid w(2000, 0.001, 0.001, wide);
    EXPECT_GT(w.Columns(), w.Rows());
}
