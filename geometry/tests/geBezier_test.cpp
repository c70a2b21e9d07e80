/*
 * Checks cubic Bezier curves in two forms, the geBezier2 class and the free functions on arrays of
 * control points, mostly by playing one against the other. Flatness and splitting are tested
 * first, then evaluation at other degrees and the nearest-point search, where a brute-force
 * sampling serves as the reference.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geBezier2.h"
#include "geometry/geBezierMath.h"

namespace {
const gePoint2 kArch[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
}

TEST(geBezier2, Flatness)
{
    // The second handle (3, 3) lies beyond the end point (2, 2), yet the result is 0: distance
    // from the chord's line counts, not overshoot along it.
    EXPECT_EQ(geBezier2({0, 0}, {1, 1}, {3, 3}, {2, 2}).Flatness(0), 0.0);
    const geBezier2 arch(kArch[0], kArch[1], kArch[2], kArch[3]);
    EXPECT_DOUBLE_EQ(arch.Flatness(0), 1.0);
    EXPECT_DOUBLE_EQ(arch.Flatness(1), 1.0);
    // The argument acts as a threshold. Both handles are 1 away from the chord, which is still
    // reported at 1 but drops to 0 at 1.5.
    EXPECT_EQ(arch.Flatness(1.5), 0.0);
    // A closed loop has no chord; it must still measure as curved rather than NaN.
    EXPECT_EQ(geBezier2({0, 0}, {0, 2}, {2, 0}, {0, 0}).Flatness(0), 4.0);
}

TEST(geBezier2, SplitHalvesMeetOnTheCurveAndEndExactly)
{
    const gePoint2 ctrl[4] = {{0.1, 0.3}, {0.7, 2.9}, {3.3, -1.7}, {4.9, 0.7}};
    const geBezier2 curve(ctrl[0], ctrl[1], ctrl[2], ctrl[3]);
    geBezier2 left, right;
    curve.Split(left, right);
    EXPECT_EQ(left.p0, ctrl[0]);
    EXPECT_EQ(right.p3, ctrl[3]);
    // The shared point must be bit-for-bit equal so that the halves join without a gap; only the
    // comparison with the evaluator below is allowed rounding.
    EXPECT_EQ(left.p3, right.p0);
    const gePoint2 mid = geBezierPoint(0.5, ctrl);
    EXPECT_NEAR(left.p3.x, mid.x, 1e-15);
    EXPECT_NEAR(left.p3.y, mid.y, 1e-15);

    // geBezierSplit at 0.5 gives the same polygons, and its halves trace the original.
    gePoint2 l[4], r[4];
    geBezierSplit(ctrl, 0.5, l, r);
    EXPECT_EQ(l[1], left.p1);
    EXPECT_EQ(l[2], left.p2);
    EXPECT_EQ(r[1], right.p1);
    EXPECT_EQ(r[2], right.p2);
    geBezierSplit(ctrl, 0.3, l, r);
    for (double u : {0.0, 0.25, 0.8, 1.0}) {
        // Each half runs over its own 0..1, so u has to be mapped back: at u = 0.25 the left half
        // matches the original at 0.075 and the right half at 0.3 + 0.175 = 0.475.
        const gePoint2 a = geBezierPoint(u, l), b = geBezierPoint(0.3 * u, ctrl);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
        const gePoint2 c = geBezierPoint(u, r), d = geBezierPoint(0.3 + 0.7 * u, ctrl);
        EXPECT_NEAR(c.x, d.x, 1e-12);
        EXPECT_NEAR(c.y, d.y, 1e-12);
    }
}

TEST(geBezierMath, DeCasteljauOfOtherDegrees)
{
    const gePoint2 line[2] = {{0, 0}, {4, 2}};
    EXPECT_EQ(geBezierDeCasteljau(line, 1, 0.25), gePoint2(1, 0.5));
    const gePoint2 quad[3] = {{0, 0}, {1, 2}, {2, 0}};
    gePoint2 left[3], right[3];
    // The first round of midpoints gives (0.5, 1) and (1.5, 1), the second (1, 1). The left
    // polygon takes the first point of each round, the right one the last.
    EXPECT_EQ(geBezierDeCasteljau(quad, 2, 0.5, left, right), gePoint2(1, 1));
    EXPECT_EQ(left[1], gePoint2(0.5, 1));
    EXPECT_EQ(right[0], gePoint2(1, 1));
    EXPECT_EQ(right[2], gePoint2(2, 0));
    const gePoint2 six[7] = {};
    EXPECT_TRUE(geBezierDeCasteljau(six, 6, 0.5).IsUnset());
    // The cubic evaluator clamps t.
    EXPECT_EQ(geBezierPoint(-3, kArch), kArch[0]);
    EXPECT_EQ(geBezierPoint(7, kArch), kArch[3]);
}

TEST(geBezierMath, NearestPoint)
{
    double t = -1;
    EXPECT_EQ(geBezierNearestPoint(kArch[0], kArch, t), kArch[0]);
    EXPECT_EQ(t, 0.0);
    // Beyond the end on the end tangent (the curve arrives going straight down).
    EXPECT_EQ(geBezierNearestPoint({1, -2}, kArch, t), kArch[3]);
    EXPECT_EQ(t, 1.0);

    // Anywhere else it is the best of a dense sampling, or better.
    const gePoint2 ctrl[4] = {{0, 0}, {3, 4}, {-1, 4}, {2, 0}};  // a loop-like S
    for (const gePoint2 p : {gePoint2(1, 1), gePoint2(1, 5), gePoint2(-2, 2), gePoint2(0.9, 2.9)}) {
        const gePoint2 q = geBezierNearestPoint(p, ctrl, t);
        // Point and parameter must belong together exactly, so a caller may use t to split at the
        // returned point.
        EXPECT_EQ(q, geBezierPoint(t, ctrl));
        double best = 1e300;
        for (int i = 0; i <= 20000; ++i)
            best = std::min(best, (geBezierPoint(i / 20000.0, ctrl) - p).Length());
        // Samples can only be as near as the true minimum or farther, so a search stuck in a local
        // minimum shows up as a larger distance.
        EXPECT_LE((q - p).Length(), best + 1e-9) << p.x << "," << p.y;
    }
}
