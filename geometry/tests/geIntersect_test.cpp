/*
 * Checks where segments, infinite lines and circles meet, with the weight on cases that have no
 * single answer. Depending on the function, failure shows as an unset point, a result code, a
 * count, false or a zero radius, so a caller has to test that before it uses the coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geIntersect.h"

TEST(geIntersect, Segments)
{
    struct Case {
        const char* what;
        gePoint2 a1, a2, b1, b2;
        bool infinite;
        gePoint2 expected;  // unset: no meeting point
    };
    const Case cases[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, false, {1, 1}},
        {"beyond the first segment", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}},
        {"beyond, as infinite lines", {0, 0}, {1, 0}, {2, -1}, {2, 1}, true, {2, 0}},
        {"a segment shorter than 1e-8", {0, 0}, {2, 2}, {1, 1}, {1 + 1e-9, 1}, true, {}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, true, {}},
        {"touching at an end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, false, {1, 0}},
    };
    for (const Case& c : cases) {
        const gePoint2 p = geIntersectSegments(c.a1, c.a2, c.b1, c.b2, c.infinite);
        if (c.expected.IsUnset()) {
            EXPECT_TRUE(p.IsUnset()) << c.what;
        } else {
            EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.what;
            EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.what;
        }
    }
}

TEST(geIntersect, LinesParallelOrCoincident)
{
    // Starts with real coordinates to show that the call overwrites them with an unset point when
    // the lines do not meet.
    gePoint2 p(5, 5);
    EXPECT_EQ(geIntersectLines({0, 0}, {1, 0}, {0, 1}, {1, 1}, p), geLinesParallel);
    EXPECT_TRUE(p.IsUnset());
    // The stretches 0..1 and 3..5 do not touch, but they are taken as infinite lines and so
    // coincide.
    EXPECT_EQ(geIntersectLines({0, 0}, {1, 0}, {3, 0}, {5, 0}, p), geLinesCoincide);
    EXPECT_TRUE(p.IsUnset());
    EXPECT_EQ(geIntersectLines({0, 0}, {0, 1}, {0, 3}, {0, 5}, p), geLinesCoincide);  // vertical: A = 0 branch
    EXPECT_EQ(geIntersectLines({0, 0}, {1, 1}, {0, 2}, {2, 0}, p), geLinesMeet);
    EXPECT_EQ(p, gePoint2(1, 1));
}

TEST(geIntersect, LineCircleTangentOnlyForAnExactZeroDiscriminant)
{
    gePoint3 o1, o2;
    const gePoint3 c(0, 0, 0);
    EXPECT_EQ(geIntersectLineCircle({-2, 1, 0}, {2, 1, 0}, c, 1, o1, o2), 1);
    EXPECT_EQ(o1, gePoint3(0, 1, 0));
    EXPECT_TRUE(o2.IsUnset());
    EXPECT_EQ(geIntersectLineCircle({-2, 1.001, 0}, {2, 1.001, 0}, c, 1, o1, o2), 0);
    EXPECT_TRUE(o1.IsUnset());
    // The line cuts the circle at x = ±sqrt(1 - 0.998001), about ±0.0447.
    EXPECT_EQ(geIntersectLineCircle({-2, 0.999, 0}, {2, 0.999, 0}, c, 1, o1, o2), 2);
    // out1 lies further along the direction of the line.
    EXPECT_GT(o1.x, 0.0);
    EXPECT_LT(o2.x, 0.0);
    EXPECT_EQ(geIntersectLineCircle({1, 1, 0}, {1, 1, 0}, c, 5, o1, o2), 0);  // no line
}

TEST(geIntersect, Circles)
{
    double x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    EXPECT_FALSE(geIntersectCircles(0, 0, 3, 10, 0, 4, x3, y3, x4, y4));
    EXPECT_FALSE(geIntersectCircles(0, 0, 10, 1, 0, 2, x3, y3, x4, y4));  // one inside the other
    EXPECT_FALSE(geIntersectCircles(1, 1, 5, 1, 1, 5, x3, y3, x4, y4));   // concentric
    // The centres are 8 apart with equal radii, so the chord stands at x = 4 and reaches sqrt(25 -
    // 16) = 3 to each side.
    ASSERT_TRUE(geIntersectCircles(0, 0, 5, 8, 0, 5, x3, y3, x4, y4));
    EXPECT_DOUBLE_EQ(x3, 4);
    EXPECT_DOUBLE_EQ(y3, 3);
    EXPECT_DOUBLE_EQ(x4, 4);
    EXPECT_DOUBLE_EQ(y4, -3);
    // Touching circles meet once, both outputs on the touching point and never NaN.
    ASSERT_TRUE(geIntersectCircles(0, 0, 0.1, 0.3, 0, 0.2, x3, y3, x4, y4));
    EXPECT_NEAR(x3, 0.1, 1e-12);
    EXPECT_NEAR(y3, 0.0, 1e-7);
    EXPECT_FALSE(std::isnan(y4));
}

TEST(geIntersect, CircleThroughPoints)
{
    gePoint2 centre(7, 7);
    EXPECT_EQ(geCircleThroughPoints({0, 0}, {1, 1}, {2, 2}, centre), 0.0);
    // Points on one line give radius 0 and leave the centre as it was, so the radius must be
    // checked first.
    EXPECT_EQ(centre, gePoint2(7, 7));
    EXPECT_DOUBLE_EQ(geCircleThroughPoints({3, 2}, {1, 4}, {-1, 2}, centre), 2.0);
    EXPECT_EQ(centre, gePoint2(1, 2));
}
