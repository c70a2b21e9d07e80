/*
 * Checks small numeric helpers against values worked out by hand: a fast square root, line and
 * angle arithmetic, colour scaling and blending, and fitting a size into a box. The helpers are
 * free functions tested apart from each other. Much of the weight lies on degenerate input, such
 * as coincident points, singular matrices and empty boxes, where each helper has a fixed answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "util/utBlendColours.h"
#include "util/utColourSize.h"
#include "util/utFastSqrt.h"
#include "util/utLineMath.h"

TEST(utFastSqrt, ExactAndApproximateRoots)
{
    // These inputs must give the exact root; other values are held to a relative error instead.
    EXPECT_EQ(utFastSqrt(0.0f), 0.0f);
    EXPECT_EQ(utFastSqrt(4.0f), 2.0f);
    EXPECT_EQ(utFastSqrt(0.25f), 0.5f);
    EXPECT_EQ(utFastSqrt(1.0f), 1.0f);
    EXPECT_NEAR(utFastSqrt(2.0f), std::sqrt(2.0), std::sqrt(2.0) * std::ldexp(1.0, -15));
    // Across many magnitudes the relative error stays within 2^-15.
    for (float x = 1e-20f; x < 1e20f; x *= 1.37f) {
        // The reference root is taken in double, so its own rounding is negligible beside the
        // tolerance of 2^-15, about 0.00003 of the root.
        double exact = std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(utFastSqrt(x), exact, exact * std::ldexp(1.0, -15)) << x;
    }
}

TEST(utLineMath, LineFromPoints)
{
    utLineCoeffs l = utLineFromPoints(1, 2, 4, 6);
    // For a*x + b*y + c = 0 through (1,2) and (4,6): a = 2 - 6, b = 4 - 1, c = 6 - 8 = -2. Putting
    // in (1,2) gives -4 + 6 - 2 = 0.
    EXPECT_EQ(l.a, -4.0);
    EXPECT_EQ(l.b, 3.0);
    EXPECT_EQ(l.c, 1 * 6 - 2 * 4.0);
    // Two equal points define no line; the answer is then the fixed triple 1, 1, 1.
    utLineCoeffs same = utLineFromPoints(3, 3, 3, 3);
    EXPECT_EQ(same.a, 1.0);
    EXPECT_EQ(same.b, 1.0);
    EXPECT_EQ(same.c, 1.0);
}

TEST(utLineMath, Invert2x2)
{
    auto inv = utInvert2x2(2, 1, 1, 1);
    // Must stop the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(inv);
    EXPECT_DOUBLE_EQ((*inv)[0], 1.0);
    EXPECT_DOUBLE_EQ((*inv)[1], -1.0);
    EXPECT_DOUBLE_EQ((*inv)[2], -1.0);
    EXPECT_DOUBLE_EQ((*inv)[3], 2.0);
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse and the result is empty.
    EXPECT_FALSE(utInvert2x2(1, 2, 2, 4));
}

TEST(utLineMath, IntersectLines)
{
    // The code is 1 for a crossing, 0 for parallel lines, 2 for the same line, and -1 or -2 when
    // the first or second has a and b both zero.
    struct Case {
        const char* what;
        double a, b, c, d, e, f;
        int code;
        double x, y;
    } cases[] = {
        {"x = 0 and y = 0", 1, 0, 0, 0, 1, 0, 1, 0, 0},
        {"x + y = 2 and x - y = 0", 1, 1, -2, 1, -1, 0, 1, 1, 1},
        {"parallel", 1, 1, 0, 2, 2, 5, 0, 0, 0},
        {"one line given twice, scaled", 1, 1, -2, 3, 3, -6, 2, 0, 0},
        {"horizontal line given twice", 0, 2, -4, 0, 1, -2, 2, 0, 0},
        {"no first line", 0, 0, 1, 1, 0, 0, -1, 0, 0},
        {"no second line", 1, 0, 0, 0, 0, 3, -2, 0, 0},
    };
    for (const Case& c : cases) {
        // The start value 99 is no expected answer, so codes 0 and 2 are seen to set the point to
        // 0, 0. For negative codes the point is not checked.
        double x = 99, y = 99;
        EXPECT_EQ(utIntersectLines(c.a, c.b, c.c, c.d, c.e, c.f, x, y), c.code) << c.what;
        if (c.code >= 0) {
            EXPECT_DOUBLE_EQ(x, c.x) << c.what;
            EXPECT_DOUBLE_EQ(y, c.y) << c.what;
        }
    }
}

TEST(utLineMath, AngleBetween)
{
    // The middle point is the vertex, and the angle runs anticlockwise from the first point to the
    // last: from (1,0) to (0,-1) is three quarters of a turn, not one.
    EXPECT_DOUBLE_EQ(utAngleBetween(1, 0, 0, 0, 0, -1), 3 * std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(utAngleBetween(1, 0, 0, 0, 0, 1), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(utAngleBetween(6, 5, 5, 5, 4, 5), std::numbers::pi);
    EXPECT_EQ(utAngleBetween(2, 2, 2, 2, 3, 3), 0.0);  // P1 on the vertex
    EXPECT_EQ(utAngleBetween(1, 0, 0, 0, 2, 0), 0.0);
}

TEST(utColourSize, ScaleColour)
{
    // With rescale, a channel above 255 shrinks them all alike: 200, 100, 50 times 1.5 is 300,
    // 150, 75, then times 255 / 300 is 255, 127.5, 63.75, floored. Without it each channel is
    // capped alone, which shifts the hue.
    struct Case {
        uint32_t colour;
        double factor;
        bool rescale;
        uint32_t expected;
    } cases[] = {
        {utRGB(200, 100, 50), 1.5, true, utRGB(255, 127, 63)},
        {utRGB(200, 100, 50), 1.5, false, utRGB(255, 150, 75)},
        {utRGB(200, 50, 200), 2.0, true, utRGB(255, 63, 255)},
        {utRGB(200, 100, 50), 0.5, true, utRGB(100, 50, 25)},
        {utRGB(201, 101, 51), 0.5, false, utRGB(100, 50, 25)},
        {utRGB(10, 20, 30), -1.0, false, utRGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utScaleColour(c.colour, c.factor, c.rescale), c.expected) << std::hex << c.colour;
}

TEST(utColourSize, FitSizeInBox)
{
    struct Case {
        // The smaller of the two ratios wins, and it may enlarge: 10 x 10 in 100 x 50 grows by 5
        // to 50 x 50. A side of zero or less in this table gives 0 x 0.
        int bw, bh, sw, sh, w, h;
    } cases[] = {
        {200, 200, 400, 300, 200, 150},
        {200, 200, 300, 400, 150, 200},
        {100, 50, 10, 10, 50, 50},
        {0, 200, 400, 300, 0, 0},
        {200, 200, 400, -3, 0, 0},
    };
    for (const Case& c : cases) {
        utSize s = utFitSizeInBox(c.bw, c.bh, c.sw, c.sh);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
    }
}

TEST(utBlendColours, MixesEachChannelFlooredAndKeptInAByte)
{
    // Each channel is a * t + b * (1 - t). For 226 and 180 at 0.9975 that is 225.435 + 0.45 =
    // 225.885, kept as 225.
    struct Case {
        uint32_t a, b;
        double t;
        uint32_t mixed;
    };
    const Case cases[] = {
        {0xFFE2E2, 0xFFB4B4, 0.0, 0xFFB4B4},     // t 0: all b
        {0xFFE2E2, 0xFFB4B4, 1.0, 0xFFE2E2},     // t 1: all a
        {0xFFE2E2, 0xFFB4B4, 0.5, 0xFFCBCB},     // 203 in red and green
        {0xFFE2E2, 0xFFB4B4, 0.9975, 0xFFE1E1},  // 225.885 floored
        {0x0A0B0C, 0x000000, 0.5, 0x050506},     // 5.5 floored, channels apart
        {0xFF00FF, 0x00FF00, 1.5, 0xFF00FF},     // beyond 1: red and blue capped, green floored at 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendColours(c.a, c.b, c.t), c.mixed) << std::hex << c.a << " " << c.b << " " << c.t;
}
