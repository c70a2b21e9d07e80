/*
 * Exercises editing of a contour held as a chain of spans: walking it, appending, splitting,
 * merging, reversing, choosing the start, joining an island, and removing or replacing spans.
 * Small polylines and squares with known corners are edited, then checked through span counts, end
 * points, kinds and span pointers, so a test can tell a span kept in place from one that was
 * rebuilt. Two themes recur: closed contours wrap round and may change their start where open ones
 * refuse, and a successful call may take over a raw pointer. Expected coordinates follow from the
 * input points, so changing a helper's shape shifts the numbers in several tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"

namespace vdContourEdit_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;

// A polyline through the points; closed when the last equals the first.
ContourPtr Poly(std::initializer_list<gePoint2> pts, int id = 1)
{
    auto c = std::make_unique<vdContour>(id, 0.001);
    auto it = pts.begin();
    // The list must hold at least one point, since the first is read unchecked. N points give N -
    // 1 spans.
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(*it);
    return c;
}

ContourPtr Square(double x0, double y0, double side)
{
    // Runs counter-clockwise from the lower left corner: span 0 is the bottom, 1 the right side, 2
    // the top and 3 the left side. The tests rely on this numbering.
    return Poly({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}});
}
}  // namespace

TEST(vdContourEdit, NavigationWraps)
{
    ContourPtr sq = Square(0, 0, 1);
    EXPECT_EQ(sq->GetSpan(4), nullptr);
    EXPECT_EQ(sq->GetSpanIndex(sq->GetSpan(2)), 2);
    vdSpanPos pos = sq->FindSpan(sq->GetSpan(3));
    // The call returns the span at the position and then moves on, so from span 3 it yields span 3
    // and leaves the position at span 0. The backward call mirrors this.
    EXPECT_EQ(sq->GetNextWrapping(pos), sq->GetSpan(3));
    EXPECT_EQ(*pos, sq->GetSpan(0));
    EXPECT_EQ(sq->GetPrevWrapping(pos), sq->GetSpan(0));
    EXPECT_EQ(*pos, sq->GetSpan(3));

    vdSpan *prev = nullptr, *next = nullptr;
    EXPECT_TRUE(sq->GetNeighbours(sq->GetHeadPosition(), prev, next));
    EXPECT_EQ(prev, sq->GetSpan(3));
    ContourPtr open = Poly({{0, 0}, {1, 0}, {2, 0}});
    // The head of an open contour has no predecessor, so the result is false, yet both outputs are
    // written: prev, still set from the square, becomes null and next is valid.
    EXPECT_FALSE(open->GetNeighbours(open->GetHeadPosition(), prev, next));
    EXPECT_EQ(prev, nullptr);
    EXPECT_EQ(next, open->GetSpan(1));
}

TEST(vdContourEdit, Append)
{
    ContourPtr a = Poly({{0, 0}, {1, 0}}, 7);
    // Released because a successful Append deletes its argument; a smart pointer still holding it
    // would free it twice.
    auto* b = Poly({{1, 0.5}, {2, 0}}, 3).release();
    ASSERT_TRUE(a->Append(b));  // b is deleted
    EXPECT_EQ(a->GetId(), 3);
    EXPECT_EQ(a->GetSpanCount(), 2);
    // The ends (1, 0) and (1, 0.5) do not meet, so both move to their midpoint (1, 0.25).
    EXPECT_EQ(a->GetSpan(0)->GetEnd(), gePoint3(1, 0.25, 0));
    EXPECT_EQ(a->GetSpan(1)->GetStart(), gePoint3(1, 0.25, 0));

    auto empty = std::make_unique<vdContour>(0.001);
    EXPECT_FALSE(a->Append(empty.get()));  // refused: the caller still owns it
    vdContour target(9, 0.001);
    ASSERT_TRUE(target.Append(Poly({{0, 0}, {1, 0}}, 2).release()));
    // An empty target keeps its own id, whereas the non-empty one above took the id of the
    // appended contour.
    EXPECT_EQ(target.GetId(), 9);
    EXPECT_EQ(target.GetSpanCount(), 1);
}

TEST(vdContourEdit, SplitOff)
{
    ContourPtr c = Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    UUID id;
    utCreateUuid(id);
    c->SetUuid(id);
    EXPECT_EQ(c->SplitOff(nullptr, false), nullptr);
    EXPECT_EQ(c->GetSpanCount(), 3);

    // With true the given span itself is dropped: of three spans, span 0 stays, span 1 goes and
    // span 2 forms the tail. With false, as below, it becomes the tail's first span.
    ContourPtr tail(c->SplitOff(c->GetSpan(1), true));
    ASSERT_TRUE(tail);
    EXPECT_EQ(c->GetSpanCount(), 1);
    EXPECT_EQ(tail->GetSpanCount(), 1);
    EXPECT_EQ(tail->GetFirstSpan()->GetStart(), gePoint3(2, 0, 0));
    EXPECT_TRUE(utIsEqualUuid(tail->GetUuid(), id));
    EXPECT_EQ(tail->GetGroupIndex(), -1);

    ContourPtr all(c->SplitOff(c->GetSpan(0), false));
    ASSERT_TRUE(all);
    EXPECT_TRUE(c->IsEmpty());
    // Dropping the sole span leaves nothing for a tail, hence null.
    ContourPtr none(all->SplitOff(all->GetSpan(0), true));
    EXPECT_EQ(none, nullptr);
}

TEST(vdContourEdit, SplitSpans)
{
    ContourPtr sq = Square(0, 0, 2);
    vdSpan* third = sq->GetSpan(2);
    // Parameter 0 cuts nothing; on a closed contour the span just becomes the start. The open
    // contour below cannot move its start and refuses.
    EXPECT_TRUE(sq->SplitSpanAt(third, 0, true));
    EXPECT_EQ(sq->GetFirstSpan(), third);

    ContourPtr open = Poly({{0, 0}, {1, 0}, {2, 0}});
    vdSpan* first = open->GetFirstSpan();
    EXPECT_FALSE(open->SplitSpanAt(open->GetSpan(1), 0, true));
    EXPECT_EQ(open->GetFirstSpan(), first);

    vdSpan *a = nullptr, *b = nullptr;
    EXPECT_TRUE(open->SplitSpanAt(first, 0.25, false, &a, &b));
    EXPECT_EQ(open->GetSpanCount(), 3);
    EXPECT_EQ(open->GetSpan(0), a);
    EXPECT_EQ(a->GetEnd(), gePoint3(0.25, 0, 0));

    // On a closed contour the second part becomes the start.
    ContourPtr sq2 = Square(0, 0, 2);
    // Span 1 runs from (2, 0) to (2, 2), so its middle, the new start, is (2, 1).
    EXPECT_TRUE(sq2->SplitSpanAtIndex(1, 0.5));
    EXPECT_EQ(sq2->GetSpanCount(), 5);
    EXPECT_EQ(sq2->GetStartPoint(), gePoint3(2, 1, 0));
    EXPECT_TRUE(sq2->IsClosed());
    EXPECT_FALSE(sq2->SplitSpanAtIndex(9, 0.5));

    // Splitting a tab line by length keeps the first part and makes the second a plain line.
    vdContour tabbed(0.001);
    tabbed.AddSpan(new vdTabLineSpan({0, 0, 0}, {4, 0, 0}, 1.0));
    ASSERT_TRUE(tabbed.SplitLineSpan(tabbed.GetHeadPosition(), 0.25));
    EXPECT_EQ(tabbed.GetSpan(0)->GetKind(), vdKindTabLine);
    EXPECT_EQ(tabbed.GetSpan(1)->GetKind(), vdKindLine);
    EXPECT_EQ(tabbed.GetSpan(0)->GetEnd(), gePoint3(1, 0, 0));
    // A cut at the very end would leave no second part, so it is refused.
    EXPECT_FALSE(tabbed.SplitLineSpan(tabbed.GetHeadPosition(), 1.0));
}

TEST(vdContourEdit, MergeChoosesTheSpanByKinds)
{
    // Arc then Bezier: a Bezier with the Bezier's own second control.
    vdContour c(0.001);
    c.AddArc(gePoint2(0, 0), gePoint2(2, 0), 0.4);
    c.BezierTo(gePoint2(4, 0), {3, 1}, {3.5, -1});
    ASSERT_TRUE(c.MergeAdjacentSpans(c.GetSpan(0), c.GetSpan(1)));
    ASSERT_EQ(c.GetSpanCount(), 1);
    EXPECT_TRUE(c.GetFirstSpan()->IsBezier());
    EXPECT_EQ(c.GetFirstSpan()->GetControlPoint(1), gePoint2(3.5, -1));
    EXPECT_EQ(c.GetFirstSpan()->GetEnd(), gePoint3(4, 0, 0));

    // Line then arc: an arc with the arc's bulge; two lines: a line.
    vdContour la(0.001);
    la.AddLine(gePoint2(0, 0), gePoint2(1, 0));
    la.ArcTo(gePoint2(2, 0), 0.3);
    ASSERT_TRUE(la.MergeAdjacentSpans(la.GetSpan(0), la.GetSpan(1)));
    EXPECT_EQ(static_cast<const vdArcSpan*>(la.GetFirstSpan())->GetBulge(), 0.3);
    ContourPtr ll = Poly({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_TRUE(ll->MergeAdjacentSpans(ll->GetSpan(0), ll->GetSpan(1)));
    EXPECT_EQ(ll->GetFirstSpan()->GetKind(), vdKindLine);
    EXPECT_EQ(ll->GetFirstSpan()->GetEnd(), gePoint3(2, 0, 0));
    // Not neighbours in that order.
    ContourPtr three = Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    EXPECT_FALSE(three->MergeAdjacentSpans(three->GetSpan(1), three->GetSpan(0)));
}

TEST(vdContourEdit, MergingALoopDropsItAndJoinsTheNeighbours)
{
    // C, A, B, D where A starts where B ends.
    ContourPtr c = Poly({{0, 0}, {1, 0}, {2, 0}, {1, 0.0001}, {3, 0}});
    ASSERT_EQ(c->GetSpanCount(), 4);
    vdSpan* first = c->GetSpan(0);
    vdSpan* last = c->GetSpan(3);
    ASSERT_TRUE(c->MergeAdjacentSpans(c->GetSpan(1), c->GetSpan(2)));
    ASSERT_EQ(c->GetSpanCount(), 2);
    EXPECT_EQ(c->GetSpan(0), first);
    EXPECT_EQ(c->GetSpan(1), last);
    EXPECT_EQ(first->GetEnd(), gePoint3(1, 0.00005, 0));
    EXPECT_EQ(last->GetStart(), gePoint3(1, 0.00005, 0));

    // On a closed contour of three the remaining span is both neighbours and stays as it is.
    ContourPtr tri = Poly({{0, 0}, {2, 0}, {0, 0.0001}, {0, 0}});
    ASSERT_TRUE(tri->IsClosed());
    // Taken by value before the merge. Joining the remaining span to itself would pull its ends
    // together, which the comparison below would reveal.
    const gePoint3 keptEnd = tri->GetSpan(2)->GetEnd();
    ASSERT_TRUE(tri->MergeAdjacentSpans(tri->GetSpan(0), tri->GetSpan(1)));
    ASSERT_EQ(tri->GetSpanCount(), 1);
    EXPECT_EQ(tri->GetFirstSpan()->GetEnd(), keptEnd);
}

TEST(vdContourEdit, ReverseNegatesTheCachedArea)
{
    ContourPtr sq = Square(0, 0, 1);
    // Asking for the area before reversing matters: a stale stored value would show up as +1
    // afterwards.
    ASSERT_EQ(sq->GetSignedArea(), 1.0);
    ASSERT_TRUE(sq->Reverse());
    EXPECT_EQ(sq->GetSignedArea(), -1.0);
    // The start corner stays the same, but the first span now leads up the former last side.
    EXPECT_EQ(sq->GetFirstSpan()->GetStart(), gePoint3(0, 0, 0));
    EXPECT_EQ(sq->GetFirstSpan()->GetEnd(), gePoint3(0, 1, 0));
    vdContour arcs(0.001);
    arcs.AddArc(gePoint2(0, 0), gePoint2(1, 0), 0.5);
    arcs.Reverse();
    EXPECT_EQ(static_cast<const vdArcSpan*>(arcs.GetFirstSpan())->GetBulge(), -0.5);
}

TEST(vdContourEdit, ChoosingTheStart)
{
    ContourPtr open = Poly({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_FALSE(open->SetStartSpan(open->GetSpan(1)));

    ContourPtr sq = Square(0, 0, 1);
    vdSpan* s2 = sq->GetSpan(2);
    EXPECT_TRUE(sq->SetStartSpan(s2));
    EXPECT_EQ(sq->GetFirstSpan(), s2);
    EXPECT_EQ(sq->GetSpanCount(), 4);
    EXPECT_TRUE(sq->IsClosed());

    EXPECT_TRUE(sq->SetStartNearest({1.1, 0.1}));
    EXPECT_EQ(sq->GetStartPoint(), gePoint3(1, 0, 0));
    EXPECT_FALSE(sq->SetStartNearest({1e9, 0}));

    ContourPtr other = Square(5, 5, 1);
    // The other square starts at (5, 5), and the corner of this one closest to that is (1, 1).
    EXPECT_TRUE(sq->SetStartNearestTo(*other));
    EXPECT_EQ(sq->GetStartPoint(), gePoint3(1, 1, 0));

    vdContour z(0.001);
    z.MoveTo(gePoint3(0, 0, 3));
    z.LineTo(gePoint3(1, 0, 1), vdKindLine);
    z.LineTo(gePoint3(1, 1, -2), vdKindLine);
    z.LineTo(gePoint3(0, 0, 3), vdKindLine);
    // The comparison is signed: -2 wins over 1, although 1 is nearer to zero.
    EXPECT_TRUE(z.SetStartAtLowestZ());
    EXPECT_EQ(z.GetStartPoint().z, -2.0);
}

TEST(vdContourEdit, JoinIslandLinksOutAndBack)
{
    ContourPtr outer = Square(0, 0, 10);
    auto* island = Square(4, 4, 2).release();
    ASSERT_TRUE(outer->JoinIsland(island, 0.0, true));  // island deleted
    // Four outer spans, four island spans and two links: link out at 0, island at 1 to 4, link
    // back at 5, outer at 6 to 9.
    ASSERT_EQ(outer->GetSpanCount(), 10);
    // The nearest pair of starts: the outer corner (0, 0) and the island corner (4, 4).
    EXPECT_EQ(outer->GetSpan(0)->GetKind(), vdKindIslandLinkOut);
    EXPECT_EQ(outer->GetSpan(0)->GetStart(), gePoint3(0, 0, 0));
    EXPECT_EQ(outer->GetSpan(0)->GetEnd(), gePoint3(4, 4, 0));
    EXPECT_EQ(outer->GetSpan(5)->GetKind(), vdKindIslandLinkBack);
    EXPECT_EQ(outer->GetSpan(5)->GetEnd(), gePoint3(0, 0, 0));
    EXPECT_EQ(outer->GetSpan(6)->GetStart(), gePoint3(0, 0, 0));

    ContourPtr open = Poly({{4, 4}, {5, 4}});
    // An open island is refused and stays with the caller, so get() is right here, not release().
    EXPECT_FALSE(outer->JoinIsland(open.get(), 0.0, true));
}

TEST(vdContourEdit, RemoveAndInsert)
{
    ContourPtr c = Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // Removing hands the span to the caller, who must free it.
    std::unique_ptr<vdSpan> last(c->RemoveLastSpan());
    EXPECT_EQ(last->GetEnd(), gePoint3(4, 0, 0));
    EXPECT_TRUE(c->DeleteFirstSpan());
    EXPECT_EQ(c->GetSpanCount(), 2);
    c->RemoveSpanRange(c->GetSpan(1), nullptr);  // the last span is never met: to the end
    EXPECT_EQ(c->GetSpanCount(), 1);
    EXPECT_TRUE(c->InsertSpanBefore(c->GetHeadPosition(), new vdLineSpan({0, 0, 0}, {1, 0, 0})));
    EXPECT_EQ(c->GetSpanCount(), 2);
    auto* replacement = new vdLineSpan({1, 0, 0}, {2, 0, 5});
    // ReplaceSpan detaches the old span without deleting it, so this pointer becomes its owner.
    // The second call fails because that span is no longer in the contour.
    std::unique_ptr<vdSpan> old(c->GetSpan(1));
    EXPECT_TRUE(c->ReplaceSpan(old.get(), replacement));
    EXPECT_EQ(c->GetEndPoint(), gePoint3(2, 0, 5));
    EXPECT_FALSE(c->ReplaceSpan(old.get(), replacement));
    c->RemoveAllSpans();
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_FALSE(c->DeleteLastSpan());
}

TEST(vdContourEdit, SetStartAtTakesASpanItsSuccessorOrASplitPoint)
{
    struct Case {
        int index;
        double t;
        bool ok;
        int spans;
        gePoint2 start;
    };
    // Parameters at or below 0 take the span's start and 1 takes its successor. In between the
    // span is split: 0.25 along the side from (4, 0) to (4, 4) gives (4, 1) and a fifth span.
    // Indexes outside 0 to 3 leave the square unchanged.
    const Case cases[] = {
        {1, 0.0, true, 4, {4, 0}},     // at the span's start
        {1, -2.0, true, 4, {4, 0}},
        {3, 1.0, true, 4, {0, 0}},     // the next span wraps to the first
        {1, 0.25, true, 5, {4, 1}},    // split: the second half starts
        {4, 0.5, false, 4, {0, 0}},
        {-1, 0.5, false, 4, {0, 0}},
    };
    for (const Case& c : cases) {
        ContourPtr sq = Square(0, 0, 4);
        EXPECT_EQ(sq->SetStartAt(c.index, c.t), c.ok) << c.index << " " << c.t;
        EXPECT_EQ(sq->GetSpanCount(), c.spans) << c.index << " " << c.t;
        EXPECT_NEAR(sq->GetStartPoint().x, c.start.x, 1e-12);
        EXPECT_NEAR(sq->GetStartPoint().y, c.start.y, 1e-12);
        EXPECT_TRUE(sq->IsClosed());
    }
    ContourPtr open = Poly({{0, 0}, {4, 0}, {4, 4}});
    EXPECT_FALSE(open->SetStartAt(1, 0.5));
    // The refusal comes without a split, so the count is still two.
    EXPECT_EQ(open->GetSpanCount(), 2);
}

}  // namespace vdContourEdit_test
