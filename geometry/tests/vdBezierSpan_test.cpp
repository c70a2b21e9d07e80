/*
 * Checks how a cubic Bezier span guards its control points, flattens into chords, splits,
 * reverses, transforms, finds its nearest point and stores itself. Flattening reports through a
 * callback that gathers points and codes in a vector, and the tests then measure those points
 * against the control polygon with the free Bezier functions. The z expectations differ by
 * operation: interior flattened points carry the end's z, while the pieces of a split carry the
 * start's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geTestArchive.h"
#include "geometry/geBezierMath.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdBezierSpan.h"

namespace vdBezierSpan_test {

namespace {
// The user pointer must address a vector of point and code pairs, as the cast has no check.
bool Collect(const gePoint3& p, int code, const vdSpan*, int, void* user)
{
    static_cast<std::vector<std::pair<gePoint3, int>>*>(user)->push_back({p, code});
    return true;
}
}  // namespace

TEST(vdBezierSpan, ControlPointsAreKeptUsable)
{
    // A control on its own end is moved 1/100 of the chord towards the other end: 0.1 on a chord
    // of 10.
    const vdBezierSpan b({0, 0, 0}, {10, 0, 0}, {0, 0}, {8, 3});
    EXPECT_EQ(b.GetKind(), vdKindBezier);
    EXPECT_EQ(b.GetControlPoint(0), gePoint2(0.1, 0));
    EXPECT_EQ(b.GetControlPoint(1), gePoint2(8, 3));

    // One non-finite coordinate discards the whole point, so the finite 1 in {NAN, 1} is lost too.
    // The replacements lie on the chord at 0.3 and 0.7 of its length.
    const vdBezierSpan nan({0, 0, 0}, {10, 0, 0}, {NAN, 1}, {INFINITY, 0});
    EXPECT_EQ(nan.GetControlPoint(0), gePoint2(3, 0));
    EXPECT_EQ(nan.GetControlPoint(1), gePoint2(7, 0));

    // A default-made point ends up at 0.1 like a control on the start, not at the 3 that a NaN
    // gives.
    const vdBezierSpan unset({0, 0, 0}, {10, 0, 0}, gePoint2(), {10, 0});
    EXPECT_EQ(unset.GetControlPoint(0), gePoint2(0.1, 0));
    EXPECT_EQ(unset.GetControlPoint(1), gePoint2(9.9, 0));

    // With coinciding ends the controls may sit on them.
    const vdBezierSpan loop({1, 1, 0}, {1, 1, 0}, {1, 1}, {NAN, 0});
    EXPECT_EQ(loop.GetControlPoint(0), gePoint2(1, 1));
    EXPECT_EQ(loop.GetControlPoint(1), gePoint2(1, 1));

    // Editing applies the same shift as construction: (10, 0) is the end itself and becomes (9.9,
    // 0). Indices are 0 and 1, so 2 is refused.
    vdBezierSpan edit({0, 0, 0}, {10, 0, 0}, {2, 2}, {8, 2});
    EXPECT_TRUE(edit.SetControlPoint(1, {10, 0}));
    EXPECT_EQ(edit.GetControlPoint(1), gePoint2(9.9, 0));
    EXPECT_FALSE(edit.SetControlPoint(2, {0, 0}));
}

TEST(vdBezierSpan, FlatteningStaysOnTheCurveAndEndsExactly)
{
    // The ends differ in z so that the checks can tell which one the interior points take: it is
    // the end's 5, not the start's 2 or a blend.
    const vdBezierSpan b({0, 0, 2}, {3, 0, 5}, {1, 2}, {2, -2});
    std::vector<std::pair<gePoint3, int>> pts;
    ASSERT_TRUE(b.Flatten(Collect, &pts, false, 0.001));
    ASSERT_GT(pts.size(), 10u);
    EXPECT_EQ(pts.front().second, vdFlattenFirst);
    EXPECT_EQ(pts.back().second, vdFlattenLast);
    EXPECT_EQ(pts.back().first, b.GetEnd());
    gePoint2 ctrl[4];
    b.GetControlPolygon(ctrl);
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        EXPECT_EQ(pts[i].second, vdFlattenInterior);
        EXPECT_EQ(pts[i].first.z, 5.0);
        double t;
        // The nearest point on the exact curve serves as reference; t is just a required output
        // here.
        EXPECT_LT((geBezierNearestPoint(pts[i].first.XY(), ctrl, t) - pts[i].first.XY()).Length(), 1e-9);
        // Chords stay within the tolerance of the curve at their middle.
        const gePoint2 mid = gePoint2::Midpoint(pts[i - 1].first.XY(), pts[i].first.XY());
        EXPECT_LT((geBezierNearestPoint(mid, ctrl, t) - mid).Length(), 0.001);
    }

    // The whole span is smaller than the tolerance, so its two ends are enough. A tolerance of 0
    // is refused before the callback has received a point.
    const vdBezierSpan tiny({0, 0, 0}, {0.0005, 0, 0}, {0.0001, 0.0001}, {0.0003, -0.0001});
    pts.clear();
    ASSERT_TRUE(tiny.Flatten(Collect, &pts, false, 0.001));
    EXPECT_EQ(pts.size(), 2u);
    pts.clear();
    EXPECT_FALSE(b.Flatten(Collect, &pts, false, 0));
    EXPECT_TRUE(pts.empty());
}

TEST(vdBezierSpan, SplitPiecesRetraceTheCurve)
{
    const vdBezierSpan b({0, 0, 1}, {3, 0, 4}, {1, 2}, {2, -2});
    vdSpan *l = nullptr, *r = nullptr;
    // The pieces come back as raw pointers that the caller owns, hence the smart pointers straight
    // after.
    ASSERT_TRUE(b.SplitAt(0.5, l, r));
    std::unique_ptr<vdSpan> left(l), right(r);
    EXPECT_EQ(left->GetKind(), vdKindBezier);
    EXPECT_EQ(right->GetKind(), vdKindBezier);
    EXPECT_EQ(right->GetEnd(), gePoint3(3, 0, 1));  // every new end takes the start's z
    for (double u : {0.0, 0.3, 1.0}) {
        // Each half runs over its own 0 to 1, so u = 0.3 matches 0.15 of the whole curve on the
        // left and 0.65 on the right.
        const gePoint2 a = left->PointAt(u), want = b.PointAt(u / 2);
        EXPECT_NEAR(a.x, want.x, 1e-12);
        EXPECT_NEAR(a.y, want.y, 1e-12);
        const gePoint2 c = right->PointAt(u), want2 = b.PointAt(0.5 + u / 2);
        EXPECT_NEAR(c.x, want2.x, 1e-12);
        EXPECT_NEAR(c.y, want2.y, 1e-12);
    }
}

TEST(vdBezierSpan, ReverseTransformDirectionsAndClosestPoint)
{
    vdBezierSpan b({0, 0, 0}, {3, 0, 0}, {1, 2}, {2, 2});
    // Passing false leaves the directions at full length: first control minus start, and end minus
    // second control, (3, 0) - (2, 2) = (1, -2).
    EXPECT_EQ(b.GetStartDirection(false), gePoint2(1, 2));
    EXPECT_EQ(b.GetEndDirection(false), gePoint2(1, -2));
    double t = -1;
    gePoint2 q;
    // The curve's middle is (1.5, 1.5), its height being 3/4 of the controls' 2. The result is the
    // squared distance, 3.5 * 3.5.
    EXPECT_NEAR(b.GetClosestPoint({1.5, 5}, &t, &q, 0), std::pow(5 - 1.5, 2), 1e-12);
    EXPECT_NEAR(t, 0.5, 1e-9);
    b.Reverse();
    EXPECT_EQ(b.GetStart(), gePoint3(3, 0, 0));
    // Reversing swaps the controls along with the ends, so after the shift by (1, 1) the old
    // second control (2, 2) is read at index 0 as (3, 3).
    EXPECT_EQ(b.GetControlPoint(0), gePoint2(2, 2));
    b.TransformXY(geMatrix3::Translation({1, 1}));
    EXPECT_EQ(b.GetControlPoint(0), gePoint2(3, 3));
    EXPECT_EQ(b.GetControlPoint(1), gePoint2(2, 3));
}

TEST(vdBezierSpan, StoredForm)
{
    const vdBezierSpan b({0, 0, 0}, {3, 0, 0}, {1, 2}, {2, -2});
    const auto back = geLoadObject<vdBezierSpan>(geStoreObject(&b));
    EXPECT_EQ(back->GetControlPoint(0), gePoint2(1, 2));
    EXPECT_EQ(back->GetControlPoint(1), gePoint2(2, -2));
    EXPECT_EQ(gePersistErrorText([&] {
                  geLoadObject<vdSpan>(geStoreRecord(RUNTIME_CLASS(vdBezierSpan), [](CArchive& ar) {
                      // The last 2 on this line stands where the Bezier's own version goes, ahead
                      // of the four control coordinates. The expected text names that class, so
                      // the span fields before it must be read without error.
                      ar << int32_t(2) << int32_t(6) << 0.0 << 0.0 << 0.0 << 1.0 << 0.0 << 0.0 << int32_t(2);
                      ar << 0.2 << 0.5 << 0.8 << 0.5;
                  }));
              }),
              L"vdBezierSpan::Serialize - wrong version");
}

}  // namespace vdBezierSpan_test
