#include <gtest/gtest.h>

#include <cmath>

#include "geometry/gpcPolygon.h"

namespace gpcPolygon_test {

namespace {
std::vector<gePoint2> Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

double SignedArea(const std::vector<gePoint2>& v)
{
    double a = 0.0;
    for (size_t i = 0; i < v.size(); ++i)
        a += v[i].Cross(v[(i + 1) % v.size()]);
    return a / 2.0;
}

// Outlines count positive, holes negative; the flags must agree with the directions.
double NetArea(const gpcPolygon& p)
{
    double total = 0.0;
    for (const gpcContour& c : p.contours) {
        const double a = SignedArea(c.vertices);
        EXPECT_EQ(c.hole, a < 0.0);
        total += a;
    }
    return total;
}
}  // namespace

TEST(gpcPolygon, BooleanOperationsOnShapesWithHolesGiveExactAreas)
{
    // A: 10 x 10 square with a 4 x 2 hole that reaches into B; B: the same square moved right by 5,
    // with a 6 x 2 hole that reaches into A. Holes are plain contours: the fill is even-odd.
    gpcPolygon a, b;
    ASSERT_TRUE(gpcAddContour(a, Rect(0, 0, 10, 10), false));
    ASSERT_TRUE(gpcAddContour(a, Rect(3, 2, 7, 4), false));
    ASSERT_TRUE(gpcAddContour(b, Rect(5, 0, 15, 10), false));
    ASSERT_TRUE(gpcAddContour(b, Rect(6, 6, 12, 8), false));
    // |A| = 92, |B| = 88, |A n B| = 50 - 4 - 8 = 38.
    const struct {
        gpcOp op;
        double area;
    } cases[] = {{gpcIntersection, 38}, {gpcUnion, 142}, {gpcDifference, 54}, {gpcXor, 104}};
    for (const auto& c : cases) {
        gpcPolygon result;
        ASSERT_TRUE(gpcPolygonClip(c.op, a, b, result)) << c.op;
        EXPECT_NEAR(NetArea(result), c.area, 1e-9) << c.op;
    }
}

TEST(gpcPolygon, InputVerticesComeBackExactly)
{
    gpcPolygon a, b, result;
    const double third = 1.0 / 3.0;
    ASSERT_TRUE(gpcAddContour(a, Rect(third, third, 10 * third, 10 * third), false));
    ASSERT_TRUE(gpcAddContour(b, Rect(0.1, 0.7, 2 * third, 20), false));
    ASSERT_TRUE(gpcPolygonClip(gpcIntersection, a, b, result));
    ASSERT_EQ(result.ContourCount(), 1);
    const std::vector<gePoint2>& v = result.contours[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // (1/3, 10/3) and (2/3, 0.7) are corners of the input; the other two are crossings.
    const gePoint2 expected[] = {{third, 10 * third}, {2 * third, 0.7}};
    for (const gePoint2& e : expected)
        EXPECT_TRUE(std::count(v.begin(), v.end(), e) == 1) << e.x << "," << e.y;
    EXPECT_NEAR(NetArea(result), third * (10 * third - 0.7), 1e-12);
}

TEST(gpcPolygon, RefusedInputAnswersFalseWithoutThrowing)
{
    gpcPolygon a, huge, result;
    ASSERT_TRUE(gpcAddContour(a, Rect(0, 0, 1, 1), false));
    ASSERT_TRUE(gpcAddContour(a, Rect(0.25, 0.25, 0.75, 0.75), false));
    EXPECT_FALSE(gpcAddContour(huge, {{0, 0}, {1, 0}}, false));
    EXPECT_FALSE(gpcAddContour(huge, {{0, 0}, {1, 0}, {NAN, 1}}, false));
    EXPECT_TRUE(huge.IsEmpty());
    // Far beyond the clipper's integer range even at the smallest scale.
    ASSERT_TRUE(gpcAddContour(huge, Rect(0, 0, 1e13, 1e13), false));
    result.contours.push_back({Rect(0, 0, 1, 1), false});
    EXPECT_FALSE(gpcPolygonClip(gpcUnion, a, huge, result));
    EXPECT_TRUE(result.IsEmpty());
    // An empty clip polygon: union and difference give the subject, intersection nothing.
    const gpcPolygon none;
    ASSERT_TRUE(gpcPolygonClip(gpcDifference, a, none, result));
    EXPECT_NEAR(NetArea(result), 0.75, 1e-12);
    ASSERT_EQ(result.ContourCount(), 2);
    EXPECT_NE(result.contours[0].hole, result.contours[1].hole);
    ASSERT_TRUE(gpcPolygonClip(gpcIntersection, a, none, result));
    EXPECT_TRUE(result.IsEmpty());
}

}  // namespace gpcPolygon_test
