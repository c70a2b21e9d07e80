/*
 * Checks two helpers that work on contours: a carriage, which holds a position as span index and
 * fraction and moves it by arc length, and contour ends, which decide whether two contours may be
 * joined and then join them. The carriage is handed the contour on each call and keeps just the
 * position. Ends are set up in pairs, the second linked to the first through Init, and a join
 * updates the state of the ends on both sides. In the joining tests the contours are released to
 * raw pointers, because the ends then pass them on or delete them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "geometry/veEntityGroup.h"
#include "geTestArchive.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"
#include "geometry/vdContourEnd.h"

namespace vdContourCarriage_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;

// Needs at least one point, since the first is read without a check. The kind goes to every span,
// which lets a test build offset pieces or connectors out of plain lines.
ContourPtr Poly(std::initializer_list<gePoint2> pts, int kind = vdKindLine)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(gePoint3(*it, 0.0), kind);
    return c;
}
}  // namespace

TEST(vdContourCarriage, StopsAtTheEndOfAnOpenContour)
{
    const ContourPtr c = Poly({{0, 0}, {1, 0}, {3, 0}});  // last span 2 long
    // Fraction 0.5 of the last span is (2, 0), with 1.0 left to go. Overshooting by 0.005 still
    // counts as arriving, overshooting by 0.02 does not, yet both leave the carriage at the end.
    for (const auto& [distance, answer] : {std::pair{1.005, true}, std::pair{1.02, false}}) {
        vdContourCarriage carriage(1, 0.5);
        EXPECT_EQ(carriage.MoveForward(c.get(), distance), answer) << distance;
        EXPECT_EQ(carriage.GetSpanIndex(), 1);
        EXPECT_EQ(carriage.GetFraction(), 1.0);
    }
    vdContourCarriage back(1, 0.5);
    // A negative distance moves backwards: 1.0 from (2, 0) to the joint at (1, 0), then 0.5 into
    // the first span.
    EXPECT_TRUE(back.MoveBy(c.get(), -1.5));
    EXPECT_EQ(back.GetSpanIndex(), 0);
    EXPECT_DOUBLE_EQ(back.GetFraction(), 0.5);
    EXPECT_EQ(back.GetPoint(c.get()), gePoint2(0.5, 0));
    // Just 0.5 is left before the start, so the move fails, but the carriage has still gone to
    // fraction 0.
    EXPECT_FALSE(back.MoveBackward(c.get(), 1.0));
    EXPECT_EQ(back.GetFraction(), 0.0);
}

TEST(vdContourCarriage, WrapsRoundAClosedContour)
{
    const ContourPtr sq = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    vdContourCarriage carriage(3, 0.5);
    // From (0, 0.5), half of the distance reaches the closing corner and the other half runs into
    // span 0.
    ASSERT_TRUE(carriage.MoveForward(sq.get(), 1.0));
    EXPECT_EQ(carriage.GetSpanIndex(), 0);
    EXPECT_DOUBLE_EQ(carriage.GetFraction(), 0.5);
    // Going back, 0.5 reaches the corner and the remaining 0.75 leaves span 3 at fraction 0.25.
    ASSERT_TRUE(carriage.MoveBackward(sq.get(), 1.25));
    EXPECT_EQ(carriage.GetSpanIndex(), 3);
    EXPECT_DOUBLE_EQ(carriage.GetFraction(), 0.25);
    // More than twice round gives up.
    EXPECT_FALSE(carriage.MoveBackward(sq.get(), 100.0));
    EXPECT_TRUE(carriage.MoveBy(sq.get(), 0.0));
}

TEST(vdContourCarriage, PositionsAndStoredForm)
{
    const ContourPtr c = Poly({{0, 0}, {4, 0}, {4, 4}});
    // A fraction above 1 voids the whole position: the index becomes -1 and the fraction 0, after
    // which moves fail and the point is unset.
    vdContourCarriage bad(2, 1.5);
    EXPECT_EQ(bad.GetSpanIndex(), -1);
    EXPECT_EQ(bad.GetFraction(), 0.0);
    EXPECT_FALSE(bad.MoveForward(c.get(), 1.0));
    EXPECT_TRUE(bad.GetPoint(c.get()).IsUnset());

    // The nearest point to (5, 1) is (4, 1) on the upright span, a quarter of its length 4.
    vdContourCarriage near(c.get(), {5, 1});
    EXPECT_EQ(near.GetSpanIndex(), 1);
    EXPECT_DOUBLE_EQ(near.GetFraction(), 0.25);
    EXPECT_EQ(near.MoveToNearest(c.get(), {1, -3}), gePoint2(1, 0));
    EXPECT_EQ(near.GetSpanIndex(), 0);
    // Without a contour the answer is unset and the earlier position stays, which the stored form
    // below relies on.
    EXPECT_TRUE(near.MoveToNearest(nullptr, {1, 1}).IsUnset());
    EXPECT_EQ(near.GetSpanIndex(), 0);

    const auto back = geLoadObject<vdContourCarriage>(geStoreObject(&near));
    EXPECT_EQ(back->GetSpanIndex(), 0);
    EXPECT_EQ(back->GetFraction(), 0.25);
    EXPECT_EQ(gePersistErrorText([] {
                  geLoadObject<vdContourCarriage>(geStoreRecord(RUNTIME_CLASS(vdContourCarriage),
                                                                [](CArchive& ar) { ar << int32_t(2) << int32_t(0) << 0.0; }));
              }),
              L"vdContourCarriage::Serialize - wrong version");
}

TEST(vdContourEnd, JoiningTwoStartsReversesTheFirst)
{
    auto* a = Poly({{0, 0}, {-2, 0}}).release();  // starts at the origin, runs left
    auto* b = Poly({{0, 0}, {0, 2}}).release();   // starts at the origin, runs up
    UUID idB;
    utCreateUuid(idB);
    b->SetUuid(idB);
    vdContourEnd aStart, aEnd, bStart, bEnd;
    // The null partner marks the first end of a pair, here the contour's start. The second Init
    // names that end as partner and takes the other side, at (-2, 0), which is 2 away from the
    // given point.
    aStart.Init(a, {0, 0, 0}, nullptr);
    aEnd.Init(a, {0, 0, 0}, &aStart);
    bStart.Init(b, {0, 0, 0}, nullptr);
    bEnd.Init(b, {0, 0, 0}, &bStart);
    EXPECT_EQ(aEnd.GetDistance(), 2.0);

    // Two starts meet here, so joining needs one contour turned round; the third argument permits
    // that. The output is the squared distance between the ends.
    EXPECT_FALSE(aStart.CanJoin(bStart, 0.01, false, nullptr, false));
    double d2 = -1;
    EXPECT_TRUE(aStart.CanJoin(bStart, 0.01, true, &d2, false));
    EXPECT_EQ(d2, 0.0);

    veEntityGroup group;
    // The two ends that met are used up, and the outer ones, aEnd and bEnd, become partners on the
    // merged contour. The group receives the id of b, the contour that was absorbed.
    ASSERT_TRUE(aStart.JoinWith(bStart, &group));
    // a was reversed: it now runs (-2, 0) -> (0, 0), then on up to (0, 2).
    EXPECT_EQ(aEnd.GetEnd(), vdEndStart);
    EXPECT_EQ(aEnd.GetContour(), a);
    EXPECT_EQ(bEnd.GetContour(), a);
    EXPECT_EQ(bEnd.GetPartner(), &aEnd);
    EXPECT_EQ(aStart.GetEnd(), vdEndUsed);
    EXPECT_EQ(aStart.GetContour(), nullptr);
    EXPECT_EQ(a->GetStartPoint(), gePoint3(-2, 0, 0));
    EXPECT_EQ(a->GetEndPoint(), gePoint3(0, 2, 0));
    EXPECT_EQ(group.GetCount(), 1);
    EXPECT_TRUE(utIsEqualUuid(group.GetGuid(0), idB));

    // Taking the contour through one end also clears it from the partner, so ownership leaves the
    // pair as a whole.
    std::unique_ptr<vdContour> taken(bEnd.TakeContour());
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(aEnd.GetContour(), nullptr);
}

TEST(vdContourEnd, JoiningIntoAClosedContour)
{
    auto* a = Poly({{0, 0}, {1, 0}, {1, 1}}).release();
    auto* b = Poly({{1, 1}, {0, 1}, {0, 0}}).release();
    vdContourEnd aStart, aEnd, bStart, bEnd;
    aStart.Init(a, {}, nullptr);
    aEnd.Init(a, {}, &aStart);
    bStart.Init(b, {}, nullptr);
    bEnd.Init(b, {}, &bStart);
    ASSERT_TRUE(aEnd.CanJoin(bStart, 0.01, false, nullptr, false));
    // The outer ends also coincide, at (0, 0), so this one join closes the contour. The surviving
    // end aStart then holds it alone, marked closed, and refuses further joins even with a wide
    // tolerance and reversal allowed. The group may be null.
    ASSERT_TRUE(aEnd.JoinWith(bStart, nullptr));
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(aStart.GetEnd(), vdEndClosed);
    EXPECT_EQ(aStart.GetContour(), a);
    EXPECT_EQ(bEnd.GetEnd(), vdEndUsed);
    EXPECT_EQ(bEnd.GetContour(), nullptr);
    EXPECT_FALSE(aStart.CanJoin(bEnd, 1, true, nullptr, true));
    aStart.DeleteContour();
    EXPECT_EQ(aStart.GetContour(), nullptr);
}

TEST(vdContourEnd, OffsetPiecesJoinOnlyConnectorsAndNeverTurnBack)
{
    // These tests ask CanJoin and never join, so the smart pointers keep ownership.
    const ContourPtr piece1 = Poly({{0, 0}, {1, 0}}, vdKindOffsetPiece);
    const ContourPtr piece2 = Poly({{1, 0}, {1, 1}}, vdKindOffsetPiece);
    const ContourPtr connector = Poly({{1, 0}, {2, 1}}, vdKindConnector);
    vdContourEnd e1, s1, e2, s2, ec, sc;
    s1.Init(piece1.get(), {}, nullptr);
    e1.Init(piece1.get(), {}, &s1);
    s2.Init(piece2.get(), {}, nullptr);
    e2.Init(piece2.get(), {}, &s2);
    sc.Init(connector.get(), {}, nullptr);
    ec.Init(connector.get(), {}, &sc);
    // Both candidates start exactly where piece1 ends, so it is the span kinds that decide, not
    // the distance.
    EXPECT_FALSE(e1.CanJoin(s2, 0.01, false, nullptr, false));
    EXPECT_TRUE(e1.CanJoin(sc, 0.01, false, nullptr, false));

    // A path that would run straight back over itself.
    const ContourPtr out = Poly({{0, 0}, {1, 0}});
    const ContourPtr back = Poly({{1, 0}, {0, 0}});
    vdContourEnd so, eo, sb, eb;
    so.Init(out.get(), {}, nullptr);
    eo.Init(out.get(), {}, &so);
    sb.Init(back.get(), {}, nullptr);
    eb.Init(back.get(), {}, &sb);
    // The ends touch, but the directions (1, 0) and (-1, 0) are opposite. The last argument lifts
    // that refusal.
    EXPECT_FALSE(eo.CanJoin(sb, 0.01, false, nullptr, false));
    EXPECT_TRUE(eo.CanJoin(sb, 0.01, false, nullptr, true));
}

}  // namespace vdContourCarriage_test
