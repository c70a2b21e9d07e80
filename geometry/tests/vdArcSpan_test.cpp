#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "geTestArchive.h"
#include "geometry/geArcMath.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"

namespace vdArcSpan_test {

namespace {
constexpr double pi = std::numbers::pi;

void ExpectNear(const gePoint2& got, const gePoint2& want, double tol = 1e-12)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

struct Collected {
    std::vector<gePoint3> points;
    std::vector<int> codes;
    std::vector<int> kinds;
};

bool Collect(const gePoint3& p, int code, const vdSpan*, int kind, void* user)
{
    auto* c = static_cast<Collected*>(user);
    c->points.push_back(p);
    c->codes.push_back(code);
    c->kinds.push_back(kind);
    return true;
}

// A counter-clockwise quarter circle of radius r about the origin, from (r, 0) to (0, r).
vdArcSpan Quarter(double r, double z = 0) { return vdArcSpan({r, 0, z}, {0, r, z}, std::tan(pi / 8)); }
}  // namespace

TEST(vdArcSpan, HalfCircleGeometry)
{
    const vdArcSpan arc({-1, 0, 2}, {1, 0, 2}, 1.0);
    EXPECT_TRUE(arc.IsCounterClockwise());
    ExpectNear(arc.GetMidArcPoint(), {0, -1});
    gePoint3 centre;
    EXPECT_DOUBLE_EQ(arc.GetCentre(centre), 1.0);
    EXPECT_EQ(centre, gePoint3(0, 0, 2));
    ExpectNear(arc.PointAt(0.25), {-0.8, -0.6});
    ExpectNear(arc.PointAt(0.5), {0, -1});
    EXPECT_EQ(arc.PointAt(-1), gePoint2(-1, 0));
    EXPECT_EQ(arc.PointAt(2), gePoint2(1, 0));
    EXPECT_DOUBLE_EQ(arc.GetSweepAngle(), pi);
    // Counter-clockwise from (-1, 0) round the bottom: heading down at the start, up at the end.
    ExpectNear(arc.GetStartDirection(true), {0, -1});
    ExpectNear(arc.GetEndDirection(true), {0, 1});
    EXPECT_DOUBLE_EQ(arc.GetSignedRadius(), 1.0);
}

TEST(vdArcSpan, BulgeIsClampedWhenMadeButReadAsStored)
{
    EXPECT_EQ(vdArcSpan({0, 0, 0}, {1, 0, 0}, 2.5).GetBulge(), 1.0);
    EXPECT_EQ(vdArcSpan({0, 0, 0}, {1, 0, 0}, -2.5).GetBulge(), -1.0);
    vdArcSpan wide({0, 0, 0}, {1, 0, 0}, 0.0);
    wide.SetBulge(2.5);
    const auto back = geLoadObject<vdArcSpan>(geStoreObject(&wide));
    EXPECT_EQ(back->GetBulge(), 2.5);
    EXPECT_EQ(gePersistErrorText([&] {
                  geLoadObject<vdSpan>(geStoreRecord(RUNTIME_CLASS(vdArcSpan), [](CArchive& ar) {
                      ar << int32_t(2) << int32_t(0) << 0.0 << 0.0 << 0.0 << 1.0 << 0.0 << 0.0 << int32_t(2) << 0.5;
                  }));
              }),
              L"vdArcSpan::Serialize - wrong version");
}

TEST(vdArcSpan, ThroughAPoint)
{
    const gePoint3 s(-1, 0, 0), e(1, 0, 0);
    EXPECT_EQ(vdArcSpan(s, e, gePoint2(0, 50)).GetBulge(), -1.0);  // far to the left
    EXPECT_EQ(vdArcSpan(s, e, gePoint2(0, -50)).GetBulge(), 1.0);
    EXPECT_EQ(vdArcSpan(s, e, gePoint2(0.3, 0)).GetBulge(), 0.0);  // on the chord
    // A point of the quarter circle gives that arc's bulge.
    const vdArcSpan q({1, 0, 0}, {0, 1, 0}, gePoint2(std::cos(0.3), std::sin(0.3)));
    EXPECT_NEAR(q.GetBulge(), std::tan(pi / 8), 1e-12);
    // The bulge through the middle point is exact.
    EXPECT_NEAR(vdArcSpan::BulgeThroughPoint(s, e, {0, -0.5}), 0.5, 1e-15);
}

TEST(vdArcSpan, BulgeFromCentre)
{
    const gePoint3 s(-1, 0, 0), e(1, 0, 0);
    EXPECT_EQ(vdArcSpan(s, e, gePoint2(0, 0), true).GetBulge(), 1.0);
    EXPECT_EQ(vdArcSpan(s, e, gePoint2(0, 0), false).GetBulge(), -1.0);
    // Elsewhere the shorter arc, whatever the flag.
    const double b1 = vdArcSpan(s, e, gePoint2(0, 1), true).GetBulge();
    const double b2 = vdArcSpan(s, e, gePoint2(0, 1), false).GetBulge();
    EXPECT_EQ(b1, b2);
    EXPECT_NEAR(b1, std::tan(pi / 8), 1e-12);  // a quarter circle below the chord

    // The free functions: a counter-clockwise radius picks the arc by its direction, also past a half.
    EXPECT_NEAR(geBulgeFromCentre({1, 0, 0}, {0, 1, 0}, 1.0, {0, 0}), std::tan(pi / 8), 1e-12);
    EXPECT_NEAR(geBulgeFromCentreUnclamped({1, 0, 0}, {0, 1, 0}, -1.0, {0, 0}), -std::tan(3 * pi / 8), 1e-12);
    EXPECT_EQ(geBulgeFromCentre({1, 0, 0}, {0, 1, 0}, -1.0, {0, 0}), -1.0);
}

TEST(vdArcSpan, BulgeArithmetic)
{
    const gePoint3 s(0, 0, 0), e(2, 0, 0);
    const double b = 0.3;
    const double r = geRadiusFromBulge(s, e, b);
    EXPECT_NEAR(geBulgeFromRadius(s, e, r), b, 1e-12);
    const double sag = geSagittaFromBulge(s, e, b);
    EXPECT_NEAR(sag, b * 1.0, 1e-12);  // s = b * half chord
    EXPECT_NEAR(geBulgeFromSagitta(s, e, sag), b, 1e-12);
    EXPECT_EQ(geRadiusFromBulge(s, e, 0.0), 0.0);
    EXPECT_EQ(geSagittaFromBulge(s, e, 0.0), 0.0);
    EXPECT_NEAR(geSagittaFromBulge(s, e, 1.0), 1.0, 1e-12);
    EXPECT_TRUE(geArcMidPoint(s, {0, 0, 1e-10}, 0.5).IsUnset());
    gePoint3 centre;
    EXPECT_EQ(geArcCentreFromBulge(s, e, 0.0, centre), 0.0);
    EXPECT_EQ(centre, gePoint3(1, 0, 0));
}

TEST(vdArcSpan, ReverseNegatesTheBulge)
{
    vdArcSpan arc({0, 0, 0}, {1, 1, 0}, 0.7, vdKindLeadInArc);
    const vdArcSpan original = arc;
    arc.Reverse();
    EXPECT_EQ(arc.GetBulge(), -0.7);
    EXPECT_EQ(arc.GetStart(), original.GetEnd());
    ExpectNear(arc.GetMidArcPoint(), original.GetMidArcPoint());
    arc.Reverse();
    EXPECT_EQ(arc.GetBulge(), 0.7);
    EXPECT_EQ(arc.GetStart(), original.GetStart());
    // A transform moves the ends and keeps the bulge, even a mirror.
    arc.TransformXY(geMatrix3::Scaling({-1, 1}));
    EXPECT_EQ(arc.GetBulge(), 0.7);
    EXPECT_EQ(arc.GetEnd(), gePoint3(-1, 1, 0));
}

TEST(vdArcSpan, FlatteningStepsByAngle)
{
    // Radius 10 at 0.01: step 2 acos(0.999) = 0.0894 < pi/20, so 18 pieces and 17 interior points.
    const vdArcSpan arc = Quarter(10, 3);
    Collected c;
    ASSERT_TRUE(arc.Flatten(Collect, &c, false, 0.01));
    ASSERT_EQ(c.points.size(), 19u);
    EXPECT_EQ(c.codes.front(), vdFlattenFirst);
    EXPECT_EQ(c.codes.back(), vdFlattenLast);
    EXPECT_EQ(c.points.back(), arc.GetEnd());
    for (size_t i = 1; i + 1 < c.points.size(); ++i) {
        EXPECT_EQ(c.codes[i], vdFlattenInterior);
        EXPECT_NEAR(c.points[i].XY().Length(), 10.0, 1e-9);
        EXPECT_EQ(c.points[i].z, 3.0);
        EXPECT_EQ(c.kinds[i], 1);
    }
    // A coarse tolerance is held to pi/20 per step: 10 pieces.
    Collected coarse;
    ASSERT_TRUE(arc.Flatten(Collect, &coarse, false, 2.0));
    EXPECT_EQ(coarse.points.size(), 11u);

    Collected ends;
    ASSERT_TRUE(arc.Flatten(Collect, &ends, false, 11.0));  // tolerance above the radius
    EXPECT_EQ(ends.points.size(), 2u);
    EXPECT_EQ(ends.kinds[0], 1);

    const vdArcSpan lead({10, 0, 0}, {0, 10, 0}, 0.4, vdKindLeadInArc);
    Collected endsOnly;
    ASSERT_TRUE(lead.Flatten(Collect, &endsOnly, true, 0.01));
    EXPECT_EQ(endsOnly.points.size(), 2u);
    EXPECT_EQ(endsOnly.kinds[1], vdKindLeadInArc);

    Collected none;
    EXPECT_FALSE(arc.Flatten(Collect, &none, false, 0.0));
    EXPECT_TRUE(none.points.empty());
    EXPECT_NEAR(arc.GetLength(0.0001), 5 * pi, 1e-4);  // chords run inside the arc
    EXPECT_LT(arc.GetLength(0.0001), 5 * pi);
}

TEST(vdArcSpan, FlatteningEndsWhateverTheToleranceAgainstTheRadius)
{
    // Tolerance over radius near and below the double's precision: the step would be 0 or next to
    // it, and the flattening endless or astronomically long.
    for (const double tol : {1e-9, 1e-11, 1e-13, 1e-300}) {
        const vdArcSpan arc({1e6, 0, 0}, {-1e6, 0, 0}, 1.0);
        Collected c;
        ASSERT_TRUE(arc.Flatten(Collect, &c, false, tol)) << tol;
        EXPECT_LE(c.points.size(), static_cast<size_t>(geMaxArcChords) + 1) << tol;
        EXPECT_GT(c.points.size(), 20u) << tol;
        EXPECT_EQ(c.points.back(), arc.GetEnd());
    }
    // The chord count itself, for the other callers.
    struct Case { double sweep, radius, tol, maxStep; int chords; };
    const Case cases[] = {
        {pi / 2, 10, 0.01, pi / 20, 18},  {pi / 2, 10, 2.0, pi / 20, 10}, {pi, 1, 2.0, 0, 1},
        {pi, 1e6, 1e-300, 0, geMaxArcChords}, {0, 1, 0.1, 0, 1},      {std::nan(""), 1, 0.1, 0, 1},
        {pi, std::numeric_limits<double>::infinity(), 0.1, 0, geMaxArcChords},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geArcChordCount(c.sweep, c.radius, c.tol, c.maxStep), c.chords) << c.sweep << " " << c.radius;
}

TEST(vdArcSpan, ClosestPoint)
{
    const vdArcSpan arc = Quarter(2);
    double t = -1;
    gePoint2 q;
    EXPECT_DOUBLE_EQ(arc.GetClosestPoint({0, 0}, &t, &q, 0), 4.0);  // the centre: the middle point
    EXPECT_EQ(t, 0.5);
    ExpectNear(q, {std::sqrt(2.0), std::sqrt(2.0)});

    EXPECT_NEAR(arc.GetClosestPoint({3, 3}, &t, &q, 0), std::pow(3 * std::sqrt(2.0) - 2, 2), 1e-12);
    EXPECT_NEAR(t, 0.5, 1e-9);
    const gePoint2 onArc = arc.PointAt(0.3);
    arc.GetClosestPoint(onArc * 1.5, &t, &q, 0);
    EXPECT_NEAR(t, 0.3, 1e-6);  // the parameter is searched to a squared distance of 1e-12
    ExpectNear(q, onArc, 1e-9);

    // Outside the sector the nearer end wins.
    EXPECT_DOUBLE_EQ(arc.GetClosestPoint({3, -1}, &t, &q, 0), 2.0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(q, gePoint2(2, 0));
    arc.GetClosestPoint({-1, 3}, &t, &q, 0);
    EXPECT_EQ(t, 1.0);
}

TEST(vdArcSpan, SplitKeepsTheCircleAndTheKind)
{
    const vdArcSpan arc({2, 0, 1}, {-2, 0, 1}, 1.0, vdKindLeadOutArc);
    vdSpan *a = nullptr, *b = nullptr;
    ASSERT_TRUE(arc.SplitAt(0.3, a, b));
    std::unique_ptr<vdSpan> first(a), second(b);
    EXPECT_EQ(first->GetKind(), vdKindLeadOutArc);
    EXPECT_EQ(second->GetKind(), vdKindLeadOutArc);
    ExpectNear(first->GetEndXY(), arc.PointAt(0.3));
    EXPECT_EQ(first->GetEnd().z, 1.0);
    for (const vdSpan* piece : {first.get(), second.get()}) {
        gePoint3 c;
        EXPECT_NEAR(static_cast<const vdArcSpan*>(piece)->GetCentre(c), 2.0, 1e-12);
        ExpectNear(c.XY(), {0, 0});
    }
    ASSERT_TRUE(arc.SplitAt(0, a, b));
    EXPECT_EQ(a, nullptr);
    delete b;
}

TEST(vdArcSpan, SweepSnapAndCircleIntersection)
{
    const vdArcSpan arc = Quarter(2);
    double r = 0;
    gePoint2 centre;
    EXPECT_NEAR(arc.GetSweepAngle(&r, &centre), pi / 2, 1e-12);
    EXPECT_NEAR(vdArcSpan({0, 2, 0}, {2, 0, 0}, -std::tan(pi / 8)).GetSweepAngle(), pi / 2, 1e-12);

    vdSnapPoint snap;
    arc.GetSnapPoint(1, 0, snap);
    EXPECT_EQ(snap.type, vdSnapCentre);
    ExpectNear(snap.pt, {0, 0});
    snap = {};
    arc.GetSnapPoint(2, 0, snap);
    EXPECT_EQ(snap.type, vdSnapNone);

    // The circle about (2, 2) of radius 2 cuts the full circle at (2, 0) and (0, 2): both ends. A circle
    // about (0, -2) of radius 2*sqrt(2)... cuts the full circle at (2, 0) and (-2, 0): only one on the arc.
    gePoint3 o1, o2, ac;
    EXPECT_EQ(geIntersectArcCircle(arc, {0, -2}, 2 * std::sqrt(2.0), o1, o2, ac), 1);
    ExpectNear(o1.XY(), {2, 0}, 1e-9);
    EXPECT_TRUE(o2.IsUnset());
    EXPECT_EQ(geIntersectArcCircle(arc, {2, 2}, 2 * std::sqrt(2.0) - 2 + 1e-3, o1, o2, ac), 2);
    EXPECT_EQ(geIntersectArcCircle(arc, {10, 10}, 1, o1, o2, ac), 0);
}

}  // namespace vdArcSpan_test
