#include "externallibs/powerapx/src/apx_primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace apx;

namespace {
std::vector<double> Sorted(const double* r, int n) {
    std::vector<double> v(r, r + std::max(n, 0));
    std::sort(v.begin(), v.end());
    return v;
}

void ExpectRoots(int n, const double* r, std::vector<double> want) {
    ASSERT_EQ(n, static_cast<int>(want.size()));
    auto got = Sorted(r, n);
    std::sort(want.begin(), want.end());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}
}  // namespace

TEST(ApxSolvers, QuadraticCases) {
    double r[2];
    EXPECT_EQ(SolveQuadratic(0, 0, 0, r), -1);
    EXPECT_EQ(SolveQuadratic(0, 0, 3, r), 0);
    ExpectRoots(SolveQuadratic(1, -3, 2, r), r, {1, 2});
    // Coefficients below 1/128 are scaled up first, so tiny ones give the same roots.
    ExpectRoots(SolveQuadratic(1e-4, -3e-4, 2e-4, r), r, {1, 2});
    ExpectRoots(SolveQuadratic(1e-30, -3e-30, 2e-30, r), r, {1, 2});
    ExpectRoots(SolveQuadratic(0, 2, -4, r), r, {2});       // linear
    ExpectRoots(SolveQuadratic(1, -2, 1, r), r, {1});       // double root
    EXPECT_EQ(SolveQuadratic(1, 0, 1, r), 0);               // complex pair
    // The stable form keeps the small root accurate when b dominates.
    ExpectRoots(SolveQuadratic(1, -1e8, 1, r), r, {1e8, 1e-8});
    EXPECT_NEAR(std::min(r[0], r[1]), 1e-8, 1e-20);
}

TEST(ApxSolvers, CubicCases) {
    double r[3];
    ExpectRoots(SolveCubic(1, -6, 11, -6, r), r, {1, 2, 3});
    ExpectRoots(SolveCubic(1, 0, 0, -8, r), r, {2});
    ExpectRoots(SolveCubic(2, -12, 22, -12, r), r, {1, 2, 3});  // leading factor divided out
    ExpectRoots(SolveCubic(0, 1, -3, 2, r), r, {1, 2});          // degrades to the quadratic
    EXPECT_EQ(SolveCubic(0, 0, 0, 0, r), -1);
    ExpectRoots(SolveCubic(1, 0, 1, 0, r), r, {0});               // x^3 + x: one real root
    ExpectRoots(SolveCubic(1, -1, -1, 1, r), r, {-1, 1});         // double root at 1
}

TEST(ApxSolvers, QuarticCases) {
    double r[4];
    ExpectRoots(SolveQuartic(1, 0, -5, 0, 4, r), r, {-2, -1, 1, 2});
    // (x-1)(x-2)(x-3)(x-4): not biquadratic, goes through the resolvent cubic.
    ExpectRoots(SolveQuartic(1, -10, 35, -50, 24, r), r, {1, 2, 3, 4});
    ExpectRoots(SolveQuartic(3, -30, 105, -150, 72, r), r, {1, 2, 3, 4});
    EXPECT_EQ(SolveQuartic(1, 0, 2, 0, 1, r), 0);  // (x^2+1)^2
    ExpectRoots(SolveQuartic(0, 1, -6, 11, -6, r), r, {1, 2, 3});
    ExpectRoots(SolveQuartic(1, 0, -1, 0, 0, r), r, {-1, 0, 1});
}

TEST(ApxPredicates, OrientationIsAbsoluteAndSigned) {
    EXPECT_EQ(Orientation({0, 0}, {1, 0}, {2, 1}), 1);
    EXPECT_EQ(Orientation({0, 0}, {1, 0}, {2, -1}), -1);
    // Collinear within 1e-12 of cross product is 0 however long the segments are.
    EXPECT_EQ(Orientation({0, 0}, {1e6, 0}, {2e6, 1e-19}), 0);
    EXPECT_EQ(Orientation({0, 0}, {1, 0}, {2, 5e-13}), 0);
    EXPECT_EQ(Orientation({0, 0}, {1, 0}, {2, 2e-12}), 1);
}

TEST(ApxPredicates, Solve2x2AndLines) {
    double s[2];
    const double m1[4] = {2, 1, 1, 3}, b1[2] = {3, 5};
    ASSERT_EQ(Solve2x2(m1, b1, s), 1);
    EXPECT_NEAR(s[0], 0.8, 1e-12);
    EXPECT_NEAR(s[1], 1.4, 1e-12);
    const double m2[4] = {1, 2, 2, 4}, b2[2] = {1, 2}, b3[2] = {1, 3};
    EXPECT_EQ(Solve2x2(m2, b2, s), 2);
    EXPECT_EQ(Solve2x2(m2, b3, s), 0);
    const double z[4] = {0, 0, 0, 0}, zb[2] = {0, 0};
    EXPECT_EQ(Solve2x2(z, zb, s), 2);
    Pt x;
    ASSERT_EQ(IntersectLines({0, 0}, {1, 1}, {2, 0}, {0, 1}, &x), 1);
    EXPECT_NEAR(x.x, 2, 1e-12);
    EXPECT_NEAR(x.y, 2, 1e-12);
    EXPECT_EQ(IntersectLines({0, 0}, {1, 0}, {0, 1}, {2, 0}, &x), 0);  // parallel
}

TEST(ApxPredicates, SegmentsIntersect) {
    struct Case {
        Pt a, b, c, d;
        bool hit;
        const char* what;
    } cases[] = {
        {{0, 0}, {1, 0}, {1, 0}, {2, 1}, true, "share only an end point"},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true, "collinear overlap"},
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false, "collinear with a gap"},
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, "proper crossing"},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, "parallel apart"},
        {{0, 0}, {4, 0}, {2, 0}, {2, 3}, true, "T touching"},
        {{0, 0}, {4, 0}, {2, 1e-3}, {2, 3}, false, "T short of the line"},
        {{0, 0}, {1, 0}, {3, 0}, {-2, 0}, true, "longer second contains the first"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SegmentsIntersect(c.a, c.b, c.c, c.d), c.hit) << c.what;
        EXPECT_EQ(SegmentsIntersect(c.c, c.d, c.a, c.b), c.hit) << c.what << " (swapped)";
    }
}

TEST(ApxPredicates, ArcSectorsAndCrossings) {
    Arc quarter{{0, 0}, {1, 0}, {0, 1}, true};
    EXPECT_TRUE(InArcSector({0.5, 0.5}, quarter));
    EXPECT_FALSE(InArcSector({-0.5, 0.5}, quarter));
    EXPECT_TRUE(InArcSector({2, 0}, quarter));  // bounding ray counts, radius is not tested
    Arc threeQuarter{{0, 0}, {0, 1}, {1, 0}, true};  // counter-clockwise the long way round
    EXPECT_TRUE(InArcSector({-0.5, -0.5}, threeQuarter));
    EXPECT_FALSE(InArcSector({0.5, 0.5}, threeQuarter));

    // Circles touching externally do not count; overlapping ranges on one circle do.
    Arc a{{0, 0}, {1, 0}, {-1, 0}, true};
    Arc b{{2, 0}, {1, 0}, {3, 0}, false};
    EXPECT_FALSE(ArcsIntersect(a, b));
    Arc c{{1.5, 0}, {0.5, 0}, {2.5, 0}, false};
    EXPECT_TRUE(ArcsIntersect(a, c));
    Arc same1{{0, 0}, {5, 0}, {0, 5}, true}, same2{{0, 0}, {3, 4}, {-5, 0}, true};
    EXPECT_TRUE(ArcsIntersect(same1, same2));
    Arc same3{{0, 0}, {-5, 0}, {0, -5}, true};
    EXPECT_FALSE(ArcsIntersect(same1, same3));
    Arc concentric{{0, 0}, {6, 0}, {0, 6}, true};
    EXPECT_FALSE(ArcsIntersect(same1, concentric));

    EXPECT_TRUE(SegmentCrossesArc({0.5, -1}, {0.5, 2}, quarter));
    EXPECT_FALSE(SegmentCrossesArc({-0.5, -1}, {-0.5, 2}, quarter));  // circle, not the arc
    EXPECT_FALSE(SegmentCrossesArc({0.5, 0.1}, {0.5, 0.2}, quarter));  // inside, short
    EXPECT_FALSE(SegmentCrossesArc({0.5, 0.5}, {0.5, 0.5}, quarter));  // a point
}

TEST(ApxPredicates, BoxOutsideSectorNeverClaimsAPointTheSectorTestTakes) {
    // Arcs short and long, either way round, of radii from a thousandth to a thousand; boxes of
    // every tilt and place near them. Whenever the box test says "outside", no point of the box
    // (a grid over it, edges and corners included) may be in the sector.
    const double kPi = 3.14159265358979323846;
    int settled = 0, boxes = 0;
    for (double r : {1e-3, 0.05, 1.0, 1e3})
        for (double sweep : {0.3, 1.5, kPi, 4.5})
            for (bool ccw : {true, false}) {
                const Pt c{0.3, -0.2};
                const double a0 = 0.7, a1 = ccw ? a0 + sweep : a0 - sweep;
                const Arc arc{c, c + r * Pt{std::cos(a0), std::sin(a0)}, c + r * Pt{std::cos(a1), std::sin(a1)}, ccw};
                const Sector sector(arc);
                for (int k = 0; k < 24; ++k) {
                    const double at = 2 * kPi * k / 24, tilt = 0.37 * k;
                    Box b;
                    b.a = c + (r * (0.6 + 0.05 * (k % 9))) * Pt{std::cos(at), std::sin(at)};
                    b.u = {std::cos(tilt), std::sin(tilt)};
                    b.s0 = -0.02 * r;
                    b.s1 = 0.1 * r;
                    b.t0 = -0.01 * r;
                    b.t1 = 0.03 * r;
                    ++boxes;
                    if (!BoxOutsideSector(b, sector)) continue;
                    ++settled;
                    for (int i = 0; i <= 8; ++i)
                        for (int j = 0; j <= 8; ++j) {
                            const double s = b.s0 + (b.s1 - b.s0) * i / 8, t = b.t0 + (b.t1 - b.t0) * j / 8;
                            const Pt x = b.a + s * b.u + t * Perp(b.u);
                            EXPECT_FALSE(InArcSector(x, arc)) << r << " " << sweep << " " << ccw << " " << k;
                        }
                }
            }
    // It settles the clear cases too (more than a quarter of these boxes lie beyond the arcs).
    EXPECT_GT(settled, boxes / 4);

    // A box straddling a ray, or sitting on it within the sector test's own slack, is not settled.
    const Arc quarter{{0, 0}, {1, 0}, {0, 1}, true};
    Box on;
    on.a = {0.5, 0.0};
    on.u = {1.0, 0.0};
    on.s0 = 0.0;
    on.s1 = 0.2;
    on.t0 = -0.1;
    on.t1 = -1e-13;
    EXPECT_FALSE(BoxOutsideSector(on, Sector(quarter)));
    on.t1 = -1e-3;
    EXPECT_TRUE(BoxOutsideSector(on, Sector(quarter)));
}

TEST(ApxPredicates, LineArcTouchingWithinTolerance) {
    Arc arc{{0, 0}, {1, 0}, {-1, 0}, true};  // upper half circle
    LineArcCrossing x[2];
    for (double d : {1.0 + 5e-11, 1.0 - 5e-11}) {
        ASSERT_EQ(IntersectLineArc({-3, d}, {1, 0}, arc, x), 1) << d;
        EXPECT_NEAR(x[0].p.x, 0, 1e-9);
        EXPECT_NEAR(x[0].t, 3, 1e-9);
    }
    EXPECT_EQ(IntersectLineArc({-3, -1}, {1, 0}, arc, x), 0);  // touch outside the sector
    ASSERT_EQ(IntersectLineArc({-3, 0.6}, {1, 0}, arc, x), 2);
    EXPECT_NEAR(x[0].p.x, -0.8, 1e-12);
    EXPECT_NEAR(x[1].p.x, 0.8, 1e-12);
    EXPECT_EQ(IntersectLineArc({-3, -0.6}, {1, 0}, arc, x), 0);
}

TEST(ApxPredicates, NearStraightAhead) {
    EXPECT_TRUE(IsNearStraightAhead({0, 0}, {1, 0}, {2, 0.01}, true));
    EXPECT_FALSE(IsNearStraightAhead({0, 0}, {1, 0}, {2, 0.01}, false));
    EXPECT_FALSE(IsNearStraightAhead({0, 0}, {1, 0}, {-2, 0}, true));  // behind
    EXPECT_FALSE(IsNearStraightAhead({0, 0}, {1, 0}, {1, 0.2}, true)); // too wide
    EXPECT_TRUE(IsNearStraightAhead({0, 0}, {0, 0}, {5, 5}, false));   // no direction
}

TEST(ApxPredicates, EllipticArcCrossingAndDistance) {
    // Ellipse with semi-axes 2 (along x) and 1; upper half from (2,0) to (-2,0), counter-clockwise.
    EllArc e{{0, 0}, {1, 0}, 4, 2, {2, 0}, {-2, 0}, true};
    EXPECT_TRUE(SegmentCrossesEllipticArc({0, 0.5}, {0, 3}, e));    // one end inside
    EXPECT_FALSE(SegmentCrossesEllipticArc({0, -0.5}, {0, -3}, e)); // lower half is not the arc
    EXPECT_TRUE(SegmentCrossesEllipticArc({-3, 0.5}, {3, 0.5}, e)); // both ends outside
    EXPECT_FALSE(SegmentCrossesEllipticArc({-3, 1.5}, {3, 1.5}, e));
    EXPECT_TRUE(SegmentCrossesEllipticArc({-1, -3}, {1, 3}, e));
    EXPECT_FALSE(SegmentCrossesEllipticArc({0, 0.2}, {0.3, 0.3}, e)); // both inside

    // Signed distance: positive inside a counter-clockwise arc (to its left), negative outside.
    Pt dS{0, 1}, dE{0, -1};
    EXPECT_NEAR(EllipticArcDistance({0, 1.5}, e, dS, dE), -0.5, 1e-9);
    EXPECT_NEAR(EllipticArcDistance({0, 0.75}, e, dS, dE), 0.25, 1e-9);
    // A circle of radius 1 (equal axes): the distance is |p| - 1.
    EllArc circle{{0, 0}, {1, 0}, 2, 2, {1, 0}, {-1, 0}, true};
    EXPECT_NEAR(EllipticArcDistance({0.6, 0.8}, circle, dS, dE), 0.0, 1e-9);
    EXPECT_NEAR(EllipticArcDistance({0.9, 1.2}, circle, dS, dE), -0.5, 1e-9);
    EXPECT_NEAR(EllipticArcDistance({0.3, 0.4}, circle, dS, dE), 0.5, 1e-9);
}
