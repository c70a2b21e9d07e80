/*
 * Chains loose contours end to end into longer open or closed ones and checks the outcome, with
 * contours that are a single point kept apart. Each test hands heap-allocated contours to a
 * rejoiner with AddContour, calls Rejoin, then reads the counts or takes the results out as a
 * vdContourGroup that the test owns. The counts have to be read before TakeResult, because taking
 * leaves them at zero. Nothing here deletes a contour after adding it, and raw pointers kept by a
 * test serve to check which objects come back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "geometry/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "geometry/vdLineSpan.h"

namespace vdContourRejoiner_test {

namespace {
// Serves both as the tolerance each contour here is built with and as the one most tests pass to
// Rejoin.
constexpr double kTol = 0.001;

vdContour* Segment(gePoint2 a, gePoint2 b)
{
    auto* c = new vdContour(1, kTol);
    c->AddLine(a, b);
    return c;
}

vdContour* Point(gePoint2 p)
{
    auto* c = new vdContour(1, kTol);
    c->MoveTo(p);
    return c;
}

std::vector<vdContour*> Contours(vdContourGroup* g)
{
    std::vector<vdContour*> list;
    if (g)
        for (vdContour* c : g->GetContours())
            list.push_back(c);
    return list;
}

// A line whose reversal fails, to make a join fail half-way.
class StubbornLine : public vdLineSpan {
public:
    using vdLineSpan::vdLineSpan;
    bool Reverse() override { return false; }
};
}  // namespace

TEST(vdContourRejoiner, TriangleSidesInAnyOrderAndDirectionCloseIntoOneContour)
{
    const std::array<gePoint2, 3> corner = {gePoint2(0, 0), gePoint2(4, 0), gePoint2(0, 3)};
    // next_permutation stops once it wraps round to ascending order, so the array must start
    // sorted for all 6 orders to be tried.
    std::array<int, 3> order = {0, 1, 2};
    do {
        // Bit n of flips reverses side n: 5 is binary 101, so sides 0 and 2 run backwards and side
        // 1 keeps its direction.
        for (int flips = 0; flips < 8; ++flips) {
            for (bool sameEnds : {true, false}) {
                vdContourRejoiner rejoiner;
                for (int side : order) {
                    gePoint2 a = corner[side], b = corner[(side + 1) % 3];
                    if (flips & (1 << side))
                        std::swap(a, b);
                    ASSERT_TRUE(rejoiner.AddContour(Segment(a, b)));
                }
                ASSERT_TRUE(rejoiner.Rejoin(kTol, sameEnds, nullptr, false));
                // Without same ends only sides that meet end to start join: all three must run one way.
                const bool oneWay = flips == 0 || flips == 7;
                const std::string where = "flips " + std::to_string(flips) + " same ends " + std::to_string(sameEnds);
                if (sameEnds || oneWay) {
                    EXPECT_EQ(rejoiner.ClosedCount(), 1) << where;
                    EXPECT_EQ(rejoiner.OpenCount(), 0) << where;
                    std::unique_ptr<vdContourGroup> result(rejoiner.TakeResult());
                    const vdContour* c = result->GetFirstContour();
                    EXPECT_TRUE(c->IsClosed()) << where;
                    EXPECT_EQ(c->GetSpanCount(), 3) << where;
                    // Half of 4 times 3. The area has to come out positive for either direction,
                    // since with flips 7 and no same ends the triangle runs clockwise.
                    EXPECT_NEAR(c->GetArea(), 6.0, 1e-12) << where;
                } else {
                    // Two sides that run the other way meet at a start or an end, so at least one pair
                    // stays apart and nothing closes.
                    EXPECT_EQ(rejoiner.ClosedCount(), 0) << where;
                    EXPECT_GE(rejoiner.OpenCount(), 2) << where;
                }
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(vdContourRejoiner, EndsJoinOnlyWithinTheTolerance)
{
    // A tolerance of 0 stands for the contours' own (kTol).
    const struct {
        double tol, gap;
        int pieces;
    } cases[] = {{kTol, 0.5 * kTol, 1}, {kTol, 1.5 * kTol, 2}, {0.0, 0.5 * kTol, 1}, {0.0, 1.5 * kTol, 2}};
    for (const auto& [tol, gap, pieces] : cases) {
        vdContourRejoiner rejoiner;
        rejoiner.AddContour(Segment({0, 0}, {1, 0}));
        // The second segment turns off by about 45 degrees, so the tangent check has no objection
        // and the gap alone decides: 0.0005 joins, 0.0015 leaves two pieces.
        rejoiner.AddContour(Segment({1 + gap, 0}, {2, 1}));
        ASSERT_TRUE(rejoiner.Rejoin(tol, false, nullptr, false));
        EXPECT_EQ(rejoiner.OpenCount(), pieces) << gap;
        std::unique_ptr<vdContourGroup> result(rejoiner.TakeResult());
        EXPECT_EQ(Contours(result.get()).size(), static_cast<size_t>(pieces));
    }
}

TEST(vdContourRejoiner, FoldingBackIsRefusedUnlessTheTangentCheckIsSkipped)
{
    for (bool skip : {false, true}) {
        vdContourRejoiner rejoiner;
        rejoiner.AddContour(Segment({0, 0}, {1, 0}));
        // The ends coincide but the direction turns by 180 degrees, from (1, 0) to (-1, 0), so
        // only the tangent check can keep the two apart.
        rejoiner.AddContour(Segment({1, 0}, {0.5, 0}));
        ASSERT_TRUE(rejoiner.Rejoin(kTol, false, nullptr, skip));
        EXPECT_EQ(rejoiner.OpenCount(), skip ? 1 : 2);
    }
}

TEST(vdContourRejoiner, SinglePointsAndContoursThatCloseAlone)
{
    vdContourRejoiner rejoiner;
    rejoiner.AddContour(Segment({0, 0}, {1, 0}));
    rejoiner.AddContour(Segment({5, 5}, {6, 5}));
    rejoiner.AddContour(Point({1, 0.0001}));  // on the end of the first segment: dropped
    rejoiner.AddContour(Point({3, 3}));       // elsewhere: kept as a point
    ASSERT_TRUE(rejoiner.Rejoin(kTol, true, nullptr, false));
    EXPECT_EQ(rejoiner.OpenCount(), 2);
    EXPECT_EQ(rejoiner.PointCount(), 1);
    std::unique_ptr<vdContourGroup> points(rejoiner.TakePoints());
    ASSERT_TRUE(points);
    EXPECT_EQ(points->GetFirstContour()->GetStartPoint(), gePoint3(3, 3, 0));
    // The first call handed the points over, so a second returns null rather than an empty group.
    EXPECT_EQ(rejoiner.TakePoints(), nullptr);

    // One open contour whose ends meet within the tolerance closes on its own, meeting at the midpoint.
    vdContourRejoiner alone;
    auto* c = new vdContour(1, kTol);
    c->MoveTo(0, 0);
    c->LineTo(2, 0);
    c->LineTo(2, 2);
    // The last point stops 0.0008 short of the start: near enough for Rejoin to close the gap, yet
    // not closed by itself, as the next assertion confirms.
    c->LineTo(0, 0.0008);
    ASSERT_FALSE(c->IsClosed());
    alone.AddContour(c);
    ASSERT_TRUE(alone.Rejoin(kTol, false, nullptr, false));
    EXPECT_EQ(alone.ClosedCount(), 1);
    // Reading c here works because a contour that closes alone is changed in place, and the
    // rejoiner still holds it as nothing has been taken out.
    EXPECT_EQ(c->GetStartPoint(), gePoint3(0, 0.0004, 0));
}

TEST(vdContourRejoiner, ResultsComeClosedFirstAndRecordTheJoinedContours)
{
    vdContourRejoiner rejoiner;
    EXPECT_FALSE(rejoiner.AddContour(nullptr));
    vdContour* open = Segment({10, 0}, {11, 0});
    vdContour* first = Segment({0, 0}, {1, 0});
    vdContour* second = Segment({1, 0}, {1, 1});
    UUID id;
    utCreateUuid(id);
    // The known id tells which contour was absorbed: joined must list second alone, since first
    // takes it in while open and square join nothing.
    second->SetUuid(id);
    rejoiner.AddContour(open);
    rejoiner.AddContour(first);
    rejoiner.AddContour(second);
    vdContour* square = Segment({5, 5}, {6, 5});
    square->LineTo(6, 6);
    square->LineTo(5, 5);
    ASSERT_TRUE(square->IsClosed());
    rejoiner.AddContour(square);
    // A contour that is already closed counts from the moment it is added, before any Rejoin.
    EXPECT_EQ(rejoiner.ClosedCount(), 1);

    veEntityGroup joined;
    ASSERT_TRUE(rejoiner.Rejoin(kTol, false, &joined, false));
    ASSERT_EQ(joined.GetCount(), 1);
    EXPECT_TRUE(utIsEqualUuid(joined.GetGuid(0), id));

    std::unique_ptr<vdContourGroup> result(rejoiner.TakeResult());
    const std::vector<vdContour*> list = Contours(result.get());
    // Four contours went in and one join took place, which leaves three. The square was added last
    // yet leads the list; the order of the two open ones is left unchecked.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], square);
    EXPECT_EQ(rejoiner.OpenCount() + rejoiner.ClosedCount(), 0);
    // A second take finds nothing new.
    std::unique_ptr<vdContourGroup> again(rejoiner.TakeResult());
    EXPECT_TRUE(Contours(again.get()).empty());
}

TEST(vdContourRejoiner, AFailedJoinLosesNoContour)
{
    // Two starts meet, so the join must reverse one of them, and that reversal fails.
    vdContourRejoiner rejoiner;
    auto* a = new vdContour(1, kTol);
    a->AddSpan(new StubbornLine(gePoint3(0, 0, 0), gePoint3(1, 0, 0)));
    auto* b = new vdContour(1, kTol);
    b->AddSpan(new StubbornLine(gePoint3(0, 0, 0), gePoint3(0, 1, 0)));
    rejoiner.AddContour(a);
    rejoiner.AddContour(b);
    // Touches neither of the others, so it shows that a failed run also keeps contours with no
    // part in the join.
    rejoiner.AddContour(Segment({5, 0}, {6, 0}));
    EXPECT_FALSE(rejoiner.Rejoin(kTol, true, nullptr, false));
    EXPECT_EQ(rejoiner.OpenCount(), 3);
    std::unique_ptr<vdContourGroup> result(rejoiner.TakeResult());
    const std::vector<vdContour*> list = Contours(result.get());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(std::find(list.begin(), list.end(), a), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), b), list.end());
    // The rejoiner is free for another run.
    EXPECT_TRUE(rejoiner.AddContour(Segment({0, 0}, {1, 1})));
}

}  // namespace vdContourRejoiner_test
