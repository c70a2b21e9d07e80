/*
 * Checks the growing, containment and clipping rules of the 2D and 3D boxes. A box starts empty,
 * grows by points and other boxes, and can be reset; an empty box has zero size and adds nothing
 * to another. The clipping cases pin down that success means the boundary cuts the segment, and
 * that outputs otherwise keep their values.
 */
#include <gtest/gtest.h>

#include "geometry/geBox2.h"
#include "geometry/geBox3.h"

TEST(geBox2, GrowsFromEmpty)
{
    geBox2 box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.GetWidth(), 0.0);
    box.AddXY(3, 4);
    EXPECT_EQ(box.Min(), gePoint2(3, 4));
    EXPECT_EQ(box.Max(), gePoint2(3, 4));

    const geBox2 before = box;
    box.AddBox(geBox2());
    EXPECT_EQ(box, before);

    // The x values come in descending order, 5 then 4, and the union must still reach 5.
    box.AddBox(geBox2({5, -1}, {4, 0}));
    EXPECT_EQ(box, geBox2({3, -1}, {5, 4}));
    EXPECT_EQ(box.GetMaxDimension(), 5.0);
    EXPECT_EQ(box.GetCentre(), gePoint2(4, 1.5));
    box.Inflate(1);
    EXPECT_EQ(box, geBox2({2, -2}, {6, 5}));

    box.Reset();
    // Inflating an empty box must not turn it into a real one around some arbitrary point.
    box.Inflate(1);
    EXPECT_TRUE(box.IsEmpty());
}

TEST(geBox2, ContainmentAndOverlapOnTheEdge)
{
    const geBox2 box({0, 0}, {2, 2});
    EXPECT_TRUE(box.Contains({2, 1}, 0));
    EXPECT_FALSE(box.ContainsStrictly({2, 1}, 0));
    // The tolerance widens the box even for the strict test: 2 is less than 2 + 0.1.
    EXPECT_TRUE(box.ContainsStrictly({2, 1}, 0.1));
    EXPECT_FALSE(box.Contains({2.2, 1}, 0.1));

    const geBox2 neighbour({2, 0}, {3, 2});
    // The flag decides whether a shared edge counts as overlap. The tolerance of 0.2 two lines on
    // bridges a gap of 0.1.
    EXPECT_TRUE(box.Intersects(neighbour, true));
    EXPECT_FALSE(box.Intersects(neighbour, false));
    EXPECT_TRUE(box.Intersects(geBox2({2.1, 0}, {3, 1}), true, 0.2));

    EXPECT_TRUE(box.ContainsBox(geBox2({0, 0}, {2, 1})));
    EXPECT_FALSE(box.ContainsBox(geBox2({0, 0}, {2.1, 1})));
}

// A false result covers both wholly inside and wholly outside, so a caller that must tell them
// apart needs a containment test as well. The outputs keep the direction of travel, and an end
// inside the box is passed through unchanged.
TEST(geBox2, ClipLineAnswersOnlyWhenTheBoundaryCutsTheSegment)
{
    const geBox2 box({0, 0}, {10, 10});
    const gePoint2 untouched(-99, -99);
    struct Case {
        const char* what;
        gePoint2 a, b;
        bool clipped;
        gePoint2 out1, out2;
    };
    const Case cases[] = {
        {"inside to outside", {5, 5}, {15, 5}, true, {5, 5}, {10, 5}},
        {"outside to inside", {-5, 5}, {5, 5}, true, {0, 5}, {5, 5}},
        {"through both sides", {-5, 2}, {15, 2}, true, {0, 2}, {10, 2}},
        {"grazing a corner", {-2, 8}, {4, 14}, true, {0, 10}, {0, 10}},
        {"wholly inside", {1, 1}, {9, 9}, false, untouched, untouched},
        {"wholly outside", {11, 0}, {20, 10}, false, untouched, untouched},
        {"vertical beside the box", {-1, -5}, {-1, 15}, false, untouched, untouched},
        {"vertical through the box", {3, -5}, {3, 15}, true, {3, 0}, {3, 10}},
        {"shorter than 1e-10", {10, 5}, {10 + 1e-11, 5}, false, untouched, untouched},
    };
    for (const Case& c : cases) {
        gePoint2 o1 = untouched, o2 = untouched;
        EXPECT_EQ(box.ClipSegment(c.a, c.b, o1, o2), c.clipped) << c.what;
        EXPECT_NEAR(o1.x, c.out1.x, 1e-12) << c.what;
        EXPECT_NEAR(o1.y, c.out1.y, 1e-12) << c.what;
        EXPECT_NEAR(o2.x, c.out2.x, 1e-12) << c.what;
        EXPECT_NEAR(o2.y, c.out2.y, 1e-12) << c.what;
    }
    // ClipLine itself takes any length: the 1e-11 segment crossing the edge is cut there.
    gePoint2 o1, o2;
    // The second argument is a vector, not an end point: the segment runs from 10 - 5e-12 to 10 +
    // 5e-12 and is cut halfway.
    EXPECT_TRUE(box.ClipLine({10 - 5e-12, 5}, {1e-11, 0}, o1, o2));
    EXPECT_EQ(o2.x, 10.0);
}

TEST(geBox3, CornersDimensionsAndClip)
{
    geBox3 box({0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(box.GetMaxDimension(), 3.0);
    EXPECT_EQ(box.GetDepth(), 3.0);
    EXPECT_EQ(box.GetCentre(), gePoint3(0.5, 1, 1.5));
    gePoint3 c[8];
    box.GetCorners(c);
    // The corners go round the low z face first, then round the high one in the same order, so
    // corner i + 4 lies directly above corner i.
    const gePoint3 expected[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                  {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << i;

    gePoint3 o1(7, 7, 7), o2 = o1;
    // The segment runs from z = -1 to z = 4, so it enters at parameter 0.2 and leaves at 0.8.
    EXPECT_TRUE(box.ClipLine({0.5, 1, -1}, {0, 0, 5}, o1, o2));
    EXPECT_EQ(o1, gePoint3(0.5, 1, 0));
    EXPECT_EQ(o2, gePoint3(0.5, 1, 3));
    o1 = o2 = {7, 7, 7};
    EXPECT_FALSE(box.ClipLine({0.5, 1, 0.5}, {0, 0, 1}, o1, o2));  // wholly inside
    EXPECT_FALSE(box.ClipLine({2, 1, -1}, {0, 0, 5}, o1, o2));     // parallel, outside x
    EXPECT_EQ(o1, gePoint3(7, 7, 7));

    EXPECT_TRUE(box.Contains({1.05, 0, 0}, 0.1));
    box.AddBox(geBox3());
    box.AddXYZ(-1, 0, 0);
    EXPECT_EQ(box.Min(), gePoint3(-1, 0, 0));
    box.Reset();
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.GetMaxDimension(), 0.0);
}
