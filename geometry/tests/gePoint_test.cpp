/*
 * Checks the point types that the rest of the geometry builds on: unset defaults, angles,
 * orientation, nearness, projection onto segments and plain arithmetic. Much of it fixes
 * conventions a caller cannot guess, such as the sense of rotation, which limits are strict and
 * what a zero-length segment yields.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/gePoint4.h"

namespace gePoint_test {

constexpr double pi = std::numbers::pi;

TEST(gePoint2, DefaultIsUnset)
{
    EXPECT_TRUE(gePoint2().IsUnset());
    // One unset coordinate is enough to make the whole point unset.
    EXPECT_TRUE(gePoint2(0, geUnset).IsUnset());
    EXPECT_FALSE(gePoint2(0, 0).IsUnset());
    EXPECT_TRUE(gePoint3().IsUnset());
}

TEST(gePoint2, AngleBetweenIsCounterClockwiseFromReversedFirst)
{
    struct Case { gePoint2 a, b; double angle; };
    const Case cases[] = {
        {{1, 0}, {1, 0}, pi},
        {{1, 0}, {-1, 0}, 0.0},
        {{-1, 0}, {0, 1}, pi / 2},       // with a = (-1, 0) it is b's polar angle
        {{-1, 0}, {0, -1}, 3 * pi / 2},  // never negative
        {{-1, 0}, {1, -1e-300}, 2 * pi - 1e-300},
        {{0, 0}, {1, 0}, 0.0},           // undefined
    };
    for (const Case& c : cases) {
        const double got = gePoint2::AngleBetween(c.a, c.b);
        EXPECT_NEAR(got, c.angle, 1e-15) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        EXPECT_GE(got, 0.0);
        // The case just below the axis expects 2 * pi - 1e-300, which rounds to 2 * pi itself.
        // Only the next double down, about 8.9e-16 less, passes both this limit and the tolerance
        // of 1e-15.
        EXPECT_LT(got, 2 * pi);
    }
}

TEST(gePoint2, OrientationHasADeadBandOf1e14)
{
    const gePoint2 a(0, 0), b(1, 0);
    // A positive result means the point lies to the left when going from a to b.
    EXPECT_EQ(gePoint2::Orientation({0.5, 1}, a, b), 1);
    EXPECT_EQ(gePoint2::Orientation({0.5, -1}, a, b), -1);
    EXPECT_EQ(gePoint2::Orientation({0.5, 1e-15}, a, b), 0);
    EXPECT_EQ(gePoint2::Orientation({0.5, -1e-15}, a, b), 0);
}

TEST(gePoint2, IsNearIsStrict)
{
    EXPECT_TRUE(gePoint2::IsNear({0, 0}, {0.5, 0}, 1.0));
    EXPECT_FALSE(gePoint2::IsNear({0, 0}, {1, 0}, 1.0));
    // Because the comparison is strict, a tolerance of 0 rejects even identical points.
    EXPECT_FALSE(gePoint2(0, 0).IsNear({0, 0}, 0.0));
}

TEST(gePoint2, SegmentParameterAndVectorToSegment)
{
    const gePoint2 a(0, 0), b(4, 0);
    EXPECT_EQ(gePoint2::SegmentParameter({-1, 3}, a, b), 0.0);
    EXPECT_EQ(gePoint2::SegmentParameter({1, 3}, a, b), 0.25);
    EXPECT_EQ(gePoint2::SegmentParameter({9, 3}, a, b), 1.0);

    double t = -1;
    // The vector goes from the point to the segment: the clamped foot (4, 0) minus (6, 3) is (-2,
    // -3). Taken as an infinite line, the foot is (6, 0) and t = 6 / 4 = 1.5.
    EXPECT_EQ(gePoint2::VectorToSegment({6, 3}, a, b, false, &t), gePoint2(-2, -3));
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(gePoint2::VectorToSegment({6, 3}, a, b, true, &t), gePoint2(0, -3));
    EXPECT_EQ(t, 1.5);
    // A degenerate line has its foot at a.
    EXPECT_EQ(gePoint2::VectorToSegment({6, 3}, a, a, true, &t), gePoint2(-6, -3));
    EXPECT_EQ(t, 0.0);
}

TEST(gePoint2, ArithmeticAndPerpendicular)
{
    gePoint2 p(3, 4);
    EXPECT_EQ(p.Length(), 5.0);
    // The perpendicular is turned clockwise, (x, y) to (y, -x), and keeps its length.
    EXPECT_EQ(p.Perpendicular(), gePoint2(4, -3));
    EXPECT_EQ(2.0 * p - p / 2.0, gePoint2(4.5, 6));
    p.Normalise();
    EXPECT_NEAR(p.Length(), 1.0, 1e-15);
    EXPECT_EQ(gePoint2::Midpoint({0, 0}, {3, -1}), gePoint2(1.5, -0.5));
}

TEST(gePoint3, ClosestPointOnSegmentClampsToTheEnds)
{
    const gePoint3 a(0, 0, 0), b(2, 0, 0);
    // The point to project comes last here, whereas the gePoint2 functions above take it first.
    EXPECT_EQ(gePoint3::ClosestPointOnSegment(a, b, {-1, 1, 0}), a);
    EXPECT_EQ(gePoint3::ClosestPointOnSegment(a, b, {5, 1, 1}), b);
    EXPECT_EQ(gePoint3::ClosestPointOnSegment(a, b, {0.5, 7, -3}), gePoint3(0.5, 0, 0));
    EXPECT_EQ(gePoint3::ClosestPointOnSegment(a, a, {5, 5, 5}), a);
}

TEST(gePoint3, CrossAndHomogeneousForm)
{
    EXPECT_EQ(gePoint3::Cross({1, 0, 0}, {0, 1, 0}), gePoint3(0, 0, 1));
    EXPECT_EQ(gePoint3::Cross({0, 1, 0}, {1, 0, 0}), gePoint3(0, 0, -1));
    // A 2D point is given z = 1 by default, so that a 3x3 matrix can translate it.
    EXPECT_EQ(gePoint3(gePoint2(2, 3)), gePoint3(2, 3, 1));
    EXPECT_EQ(gePoint3(gePoint2(2, 3), 7), gePoint3(2, 3, 7));
    EXPECT_TRUE(gePoint3(1, 1, 1).IsNear({1, 1, 1.5}, 0.6));
    EXPECT_FALSE(gePoint3(1, 1, 1).IsNear({1, 1, 1.5}, 0.5));
}

TEST(gePoint4, IndexSwapAndScale)
{
    gePoint4 a(1, 2, 3, 4), b(gePoint3(5, 6, 7));
    EXPECT_EQ(b[3], 1.0);
    a[2] = 9;
    gePoint4::Swap(a, b);
    EXPECT_EQ(a, gePoint4(5, 6, 7, 1));
    EXPECT_EQ(b, gePoint4(1, 2, 9, 4));
    EXPECT_EQ(2.0 * b, gePoint4(2, 4, 18, 8));
    b /= 2;
    // Halving (1, 2, 9, 4) gives (0.5, 1, 4.5, 2), which doubles hold exactly, so the difference
    // can be compared with zero without a tolerance.
    b -= gePoint4(0.5, 1, 4.5, 2);
    EXPECT_EQ(b, gePoint4(0, 0, 0, 0));
}

}  // namespace gePoint_test
