/*
 * Checks the 3x3 and 4x4 matrices and the plane that goes with them. Products apply the right-hand
 * matrix first, and points are treated as columns. Inverses are verified by multiplying back or by
 * returning a mapped point, and failing ones by their result value and error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/geMatrix3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePlane.h"

namespace geMatrix_test {

namespace {
// Compares each coordinate separately. A failure is reported at these lines rather than at the
// caller, so the printed values have to identify the case.
void ExpectNear(const gePoint2& got, const gePoint2& want, double tol = 1e-12)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}
}  // namespace

TEST(geMatrix3, BuiltTransformsMapPoints)
{
    // Angles are in degrees and turn counter-clockwise: (2, 1) is (1, 0) from the centre, which
    // becomes (0, 1) and lands on (1, 2).
    ExpectNear(geMatrix3::Rotation({1, 1}, 90).TransformXY({2, 1}), {1, 2});
    const geMatrix3 s = geMatrix3::ScalingAbout({1, 1}, {2, 2});
    EXPECT_EQ(s.TransformXY({2, 2}), gePoint2(3, 3));
    EXPECT_EQ(s.TransformXY({1, 1}), gePoint2(1, 1));
    EXPECT_EQ(geMatrix3::Scaling({-1, 1}).TransformXY({2, 3}), gePoint2(-2, 3));
    // B is applied first.
    const geMatrix3 ab = geMatrix3::Translation({10, 0}) * geMatrix3::Scaling({2, 2});
    // Scaling gives (2, 2), and the translation then makes it (12, 2). In the other order x would
    // be 22.
    EXPECT_EQ(ab.TransformXY({1, 1}), gePoint2(12, 2));
    // Transform is the full product; the point's own z plays no part.
    EXPECT_EQ(ab.Transform(gePoint3(1, 1, 99)), gePoint3(12, 2, 1));
}

TEST(geMatrix3, IsIdentityToleranceIsInclusive)
{
    EXPECT_TRUE(geMatrix3::Identity().IsIdentity(0));
    geMatrix3 m = geMatrix3::Identity();
    m[1].z = 1e-12;
    EXPECT_FALSE(m.IsIdentity(1e-13));
    EXPECT_TRUE(m.IsIdentity(1e-12));
}

TEST(geMatrix3, InverseSwapsRowsForThePivot)
{
    // The largest entry of the first column sits in the last row.
    const geMatrix3 a({1, 2, 3}, {0, 1, 4}, {5, 6, 0});
    geMatrix3 inv;
    ASSERT_TRUE(a.Inverse(inv));
    // The product is tried in both orders, because a slip in undoing the row swaps could otherwise
    // go unnoticed on one side.
    EXPECT_TRUE((a * inv).IsIdentity(1e-12));
    EXPECT_TRUE((inv * a).IsIdentity(1e-12));

    const geMatrix3 t = geMatrix3::Rotation({3, -2}, 33) * geMatrix3::ScalingAbout({1, 1}, {-2, 0.5});
    ASSERT_TRUE(t.Inverse(inv));
    ExpectNear(inv.TransformXY(t.TransformXY({7, 8})), {7, 8});
}

TEST(geMatrix3, SingularInverseReportsFailureAndKeepsTheResult)
{
    const geMatrix3 cases[] = {
        geMatrix3::Scaling({0, 1}),
        geMatrix3({1, 2, 3}, {2, 4, 6}, {0, 0, 1}),
        geMatrix3({1, 0, 0}, {0, NAN, 0}, {0, 0, 1}),
        geMatrix3(),  // unset rows
    };
    for (const geMatrix3& m : cases) {
        // The result starts as a recognisable translation, so a partly written inverse would be
        // caught.
        geMatrix3 result = geMatrix3::Translation({5, 6});
        std::wstring error;
        EXPECT_FALSE(m.Inverse(result, &error));
        EXPECT_EQ(error, L"Geometry Error");
        EXPECT_EQ(result, geMatrix3::Translation({5, 6}));
    }
}

TEST(geMatrix4, ConstructionOrderTransformAndInverse)
{
    const double values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const geMatrix4 rows(values), cols(values, true);
    EXPECT_EQ(rows[0], gePoint4(1, 2, 3, 4));
    // The second argument makes the constructor read the values column by column, which is the
    // layout OpenGL uses; row 0 then takes every fourth value.
    EXPECT_EQ(cols[0], gePoint4(1, 5, 9, 13));
    EXPECT_EQ(rows.GetTransposed(), cols);
    const float fvalues[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(geMatrix4(fvalues, true), cols);

    const geMatrix4 t = geMatrix4::Translation({1, 2, 3}) * geMatrix4::Scaling({2, 4, 8});
    // Scaling gives (2, 4, 8) and the translation adds (1, 2, 3). The inverse undoes them in
    // reverse order.
    EXPECT_EQ(t.TransformPoint({1, 1, 1}), gePoint3(3, 6, 11));
    geMatrix4 inv;
    ASSERT_TRUE(t.Inverse(inv));
    EXPECT_EQ(inv.TransformPoint({3, 6, 11}), gePoint3(1, 1, 1));

    std::wstring error;
    EXPECT_FALSE(rows.Inverse(inv, &error));  // rows in arithmetic progression
    EXPECT_EQ(error, L"Geometry Error");
}

TEST(geMatrix4, TransformPointDividesByWOnlyWhenAsked)
{
    geMatrix4 perspective = geMatrix4::Identity();
    perspective[3] = {0, 0, 1, 0};  // w = z
    // Here w takes the value of z, 2, so (2, 4, 2) is divided down to (1, 2, 1). With false the
    // same product is returned undivided.
    EXPECT_EQ(perspective.TransformPoint({2, 4, 2}), gePoint3(1, 2, 1));
    EXPECT_EQ(perspective.TransformPoint({2, 4, 2}, false), gePoint3(2, 4, 2));
    EXPECT_EQ(perspective.Transform({2, 4, 2, 1}), gePoint4(2, 4, 2, 2));
}

TEST(gePlane, ThroughThreePointsAndRays)
{
    // Three points on one line span no plane, so the cross product is zero and cannot be
    // normalised.
    EXPECT_TRUE(gePlane({0, 0, 0}, {1, 1, 1}, {2, 2, 2}).IsUnset());

    // Normal -(p2 - p1) x (p3 - p1), unit length: here (0, 0, -1), d = -2 for the plane z = 2.
    const gePlane plane({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    EXPECT_EQ(plane.normal, gePoint3(0, 0, -1));
    EXPECT_EQ(plane.d, -2.0);

    gePoint3 hit;
    EXPECT_TRUE(plane.IntersectRay({1, 1, 0}, {0, 0, 1}, hit, false));
    EXPECT_EQ(hit, gePoint3(1, 1, 2));
    // The plane lies at parameter -3 along this ray. The last argument decides whether such hits
    // behind the origin are accepted.
    EXPECT_FALSE(plane.IntersectRay({1, 1, 5}, {0, 0, 1}, hit, false));  // plane behind the origin
    EXPECT_TRUE(plane.IntersectRay({1, 1, 5}, {0, 0, 1}, hit, true));
    EXPECT_EQ(hit, gePoint3(1, 1, 2));

    double t = 7;
    EXPECT_FALSE(plane.IntersectRayParameter({0, 0, 0}, {1, 0, 0}, t));  // parallel
    EXPECT_EQ(t, 0.0);
    EXPECT_FALSE(gePlane().IntersectRay({0, 0, 0}, {0, 0, 1}, hit, true));
    // d is the normal times the point, 2 * 3 = 6. Since the normal is not normalised, d is a
    // distance only when the normal has unit length.
    EXPECT_EQ(gePlane({0, 0, 2}, gePoint3(5, 5, 3)).d, 6.0);  // normal kept as given
}

}  // namespace geMatrix_test
