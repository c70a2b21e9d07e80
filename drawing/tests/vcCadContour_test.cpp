/*
 * Tests a contour object through its public calls: geometry queries, hit testing, drawing,
 * splitting, joining, closing, tabs and the stored form. Two small shapes, both 350 long, supply
 * many of the expected lengths and points. Joining and closing return new objects that the caller
 * owns, while splitting changes the object in place and puts the remainder on a layer. Tabs are
 * kept as a span index and a fraction, so they are turned back into points through the contour
 * before being compared. Drawing is checked by the operations a recording canvas collects, and
 * storage by the bytes as well as by reading them back.
 */
#include "drawing/vcCadContour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "drawing/tests/DrawingFixtures.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

namespace {

// A contour of straight lines through the points; closed when the last point is the first.
vdContour* Lines(std::initializer_list<gePoint2> points) { return TestLines(points); }

// Open, 100 + 100 + 150 = 350 long.
vdContour* OpenL() { return Lines({{0, 0}, {100, 0}, {100, 100}, {250, 100}}); }
// Closed rectangle 100 x 75, 350 round.
vdContour* Rectangle() { return Lines({{0, 0}, {100, 0}, {100, 75}, {0, 75}, {0, 0}}); }

// Works the points out from the contour as it stands at the time of the call, so the same tabs
// give new points after a transform.
std::vector<gePoint2> TabPoints(const vcCadContour& object)
{
    std::vector<gePoint2> points;
    for (const vcToolpathTab* tab : object.GetTabs())
        points.push_back(tab->GetPoint(const_cast<vcCadContour&>(object).GetContour()));
    return points;
}

// The sizes are compared first because the loop advances a second iterator through the expected
// points and must not run past their end. A failed ASSERT leaves just this helper; the calling
// test goes on.
void ExpectPoints(const std::vector<gePoint2>& actual, std::initializer_list<gePoint2> expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    auto it = expected.begin();
    for (const gePoint2& p : actual) {
        EXPECT_NEAR(p.x, it->x, 1e-9);
        EXPECT_NEAR(p.y, it->y, 1e-9);
        ++it;
    }
}

// Gives null both when the query has no result and when the result is of another hit class.
vcCadContourHitInfo* ContourHit(vCursorHitQuery& query)
{
    return dynamic_cast<vcCadContourHitInfo*>(query.GetResult());
}

}  // namespace

TEST(vcCadContour, ObjectWithoutContourIsInertButCountsAsClosed)
{
    vcCadContour object;
    EXPECT_TRUE(object.IsEmpty());
    // With no contour IsClosed still answers true, so it can't be taken as proof that there are
    // spans.
    EXPECT_TRUE(object.IsClosed());
    EXPECT_FALSE(object.IsSinglePoint());
    EXPECT_EQ(object.GetSpanCount(), 0);
    EXPECT_TRUE(object.GetStartPoint().IsUnset());
    EXPECT_TRUE(object.GetBounds().IsEmpty());
    EXPECT_EQ(object.Clone(), nullptr);
    vCursorHitQuery query(nullptr, {0, 0}, 1.0, 3);
    EXPECT_FALSE(object.HitTest(query));
    vcCadView view;
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    object.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.Count(vcRecordingCanvas::Op::lines), 0u);
}

TEST(vcCadContour, QueriesCloneAndTransform)
{
    vcCadContour object(OpenL());
    object.SetColour(0x123456);
    // The point lies 1 above the first span and is brought onto it, which is why the copy later
    // shows the tab at (50, 0) and the moved original at (60, 20).
    object.AddTab({50, 1});
    EXPECT_FALSE(object.IsClosed());
    EXPECT_EQ(object.GetSpanCount(), 3);
    EXPECT_EQ(object.GetEndPoint(), gePoint2(250, 100));
    EXPECT_EQ(object.GetBounds(), geBox2({0, 0}, {250, 100}));

    std::unique_ptr<vcCadContour> copy(static_cast<vcCadContour*>(object.Clone()));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(utIsEqualUuid(copy->GetGuid(), object.GetGuid()));
    EXPECT_NE(copy->GetContour(), object.GetContour());
    EXPECT_EQ(copy->GetColour(), 0x123456u);
    EXPECT_EQ(copy->GetTabCount(), 1);

    object.Transform(geMatrix3::Translation({10, 20}));
    EXPECT_EQ(object.GetEditCount(), 1);
    EXPECT_EQ(object.GetBounds(), geBox2({10, 20}, {260, 120}));
    // Tabs keep their span positions and so move with the contour.
    ExpectPoints(TabPoints(object), {{60, 20}});
    ExpectPoints(TabPoints(*copy), {{50, 0}});

    // Drops the span from (110, 120) to (260, 120), so the right edge of the bounds must come back
    // from 260 to 110.
    object.RemoveLastSpan();
    EXPECT_EQ(object.GetSpanCount(), 2);
    EXPECT_EQ(object.GetBounds(), geBox2({10, 20}, {110, 120}));
}

TEST(vcCadContour, HitTestPrefersNodesAndTheContourEnd)
{
    // The last span is just 0.05 long, so with the 0.1 tolerance used below both of its ends can
    // be within reach of one cursor.
    vcCadContour object(Lines({{0, 0}, {10, 0}, {10.05, 0}}));
    // Mode is a set of bits: 1 asks for nodes, 2 for points along spans. Kind 1 is a node hit and
    // 2 a point on a span. At (0.02, 0.02) mode 3 gives the node (0, 0), while mode 2 gives 0.02 /
    // 10 = 0.002 along the first span. No span starts at the contour's end, so that node is
    // reported as parameter 1 of the last span.
    struct Case {
        const char* name;
        gePoint2 cursor;
        int mode;
        int kind;
        double parameter;
        int span;
        gePoint2 hit;
    } cases[] = {
        {"node with both bits", {0.02, 0.02}, 3, 1, 0.0, 0, {0, 0}},
        {"middle of a span", {5, 0.05}, 3, 2, 0.5, 0, {5, 0}},
        {"end wins over the last span's start", {10.03, 0}, 1, 1, 1.0, 1, {10.05, 0}},
        {"nodes not asked", {0.02, 0.02}, 2, 2, 0.002, 0, {0.02, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vCursorHitQuery query(nullptr, c.cursor, 0.1, c.mode);
        ASSERT_TRUE(object.HitTest(query));
        vcCadContourHitInfo* hit = ContourHit(query);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->kind, c.kind);
        EXPECT_NEAR(hit->parameter, c.parameter, 1e-9);
        EXPECT_EQ(hit->spanIndex, c.span);
        EXPECT_EQ(hit->contourObject, &object);
        EXPECT_NEAR(hit->hitPoint.x, c.hit.x, 1e-9);
        EXPECT_NEAR(hit->hitPoint.y, c.hit.y, 1e-9);
    }
    // The cursor is right on the line, but the nearest node is 5 away and spans were not asked
    // for.
    vCursorHitQuery nodesOnly(nullptr, {5, 0}, 0.1, 1);
    EXPECT_FALSE(object.HitTest(nodesOnly));
    vCursorHitQuery away(nullptr, {5, 1}, 0.1, 3);
    EXPECT_FALSE(object.HitTest(away));

    // A group puts itself in the base field; the contour object stays.
    auto* member = new vcCadContour(OpenL());
    vcCadObjectGroup group;
    group.AddObject(member);
    vCursorHitQuery query(nullptr, {100, 50}, 0.1, 2);
    ASSERT_TRUE(group.HitTest(query));
    EXPECT_EQ(query.GetResult()->object, &group);
    EXPECT_EQ(ContourHit(query)->contourObject, member);
    // Called through the base class, yet it must clear the contour pointer too; otherwise the hit
    // could go on pointing at an object that is gone.
    query.GetResult()->ForgetObject();
    EXPECT_EQ(ContourHit(query)->contourObject, nullptr);
}

TEST(vcCadContour, CrossingBoxCountsSegmentsThatCrossIt)
{
    vcCadView view;
    vcCadContour object(Lines({{0, 0}, {10, 0}}));
    // Crosses the segment but holds none of its points.
    EXPECT_TRUE(object.IsInBox(geBox2({4, -1}, {6, 1}), true, &view));
    // Without crossing the whole contour has to lie inside, and here its ends at x 0 and 10 stick
    // out of a box from 4 to 6.
    EXPECT_FALSE(object.IsInBox(geBox2({4, -1}, {6, 1}), false, &view));
    EXPECT_FALSE(object.IsInBox(geBox2({4, 1}, {6, 2}), true, &view));
    EXPECT_TRUE(object.IsInBox(geBox2({-1, -1}, {11, 1}), false, &view));
}

TEST(vcCadContour, DrawsOutlineTabsAndStartPointAsTheSwitchesSay)
{
    vcCadView view;
    view.SetClientSize(400, 300);
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    vcCadLayer layer(L"L");
    layer.SetColour(0x0000FF);
    vcCadContour object(Rectangle());
    object.AddTab({50, 0});
    object.SetSelected(true);

    // Tells the tab marker and the start-point marker apart by fill colour, whatever place on the
    // canvas they land on.
    auto fills = [&](uint32_t colour) {
        return std::count_if(canvas.ops.begin(), canvas.ops.end(), [&](const vcRecordingCanvas::Op& op) {
            return op.kind == vcRecordingCanvas::Op::fill && op.colour == colour;
        });
    };
    struct Case {
        bool tabs, start;
        long tabFills, startFills;
    } cases[] = {{false, false, 0, 0}, {true, false, 1, 0}, {false, true, 0, 1}, {true, true, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << c.start);
        // Without this the counts would add up over the cases.
        canvas.Clear();
        // Both switches are static and so shared by the whole process, which is why the test turns
        // them off again at its end.
        vcToolpathTab::SetDisplay(c.tabs);
        vcCadContour::SetStartPointDisplay(c.start);
        object.Draw(&view, &layer, nullptr);
        ASSERT_FALSE(canvas.ops.empty());
        EXPECT_EQ(fills(vcRGB(240, 240, 0)), c.tabFills);
        EXPECT_EQ(fills(vcRGB(0, 220, 0)), c.startFills);
    }

    // Inside a group the group's pen is chosen again after the tab.
    vcCadObjectGroup group;
    auto* member = new vcCadContour(Rectangle());
    member->AddTab({50, 0});
    group.AddObject(member);
    vcToolpathTab::SetDisplay(true);
    view.SelectPen(0x00AA00, true);
    member->Draw(&view, &layer, &group);
    EXPECT_EQ(view.GetPenColour(), 0x00AA00u);
    EXPECT_TRUE(view.IsPenDotted());

    // Dragged: an XOR outline and, with the switch on, the tabs as XOR feedback.
    canvas.Clear();
    object.DrawTransformed(&view, geMatrix3::Translation({5, 5}), 0x112233);
    // The outline and the one tab make two entries. The start-point switch is still on from the
    // last case, so its marker adds nothing to the overlay.
    EXPECT_EQ(view.GetOverlay().GetCount(), 2u);
    vcToolpathTab::SetDisplay(false);
    vcCadContour::SetStartPointDisplay(false);
}

TEST(vcCadContour, SplitAtSpanPutsTheRestOnTheSameLayer)
{
    for (bool deleteSpan : {false, true}) {
        SCOPED_TRACE(deleteSpan);
        vcCadLayerManager manager;
        auto* layer = new vcCadLayer(L"Work");
        manager.InsertLayer(layer, -1);
        // Inserted last and visible, this layer becomes the active one. The remainder landing on
        // Work therefore shows that it follows its source's layer and not the active layer.
        manager.InsertLayer(new vcCadLayer(L"Active"), -1);
        auto* object = new vcCadContour(Lines({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
        layer->AddObject(object, true);
        object->SetColour(0x445566);

        // The contour has three spans. Splitting at span 1 leaves span 0 with the object; the rest
        // gets spans 1 and 2, or span 2 alone when the split span is deleted.
        vdSpan* second = object->GetContour()->GetSpan(1);
        vcCadContour* rest = object->SplitAtSpan(second, deleteSpan, &manager);
        ASSERT_TRUE(rest);
        EXPECT_EQ(object->GetSpanCount(), 1);
        EXPECT_EQ(rest->GetSpanCount(), deleteSpan ? 1 : 2);
        EXPECT_EQ(rest->GetColour(), 0x445566u);
        EXPECT_TRUE(layer->GetObjects().Contains(rest));
        EXPECT_EQ(object->GetBounds(), geBox2({0, 0}, {10, 0}));
    }
}

TEST(vcCadContour, SplitAtTheFirstSpanOnlyDeletesIt)
{
    vcCadLayerManager manager;
    manager.InsertLayer(new vcCadLayer(L"L"), -1);
    vcCadContour closed(Rectangle());
    // Span 2 runs from (100, 75) to (0, 75). Turning the contour keeps its spans, so the pointer
    // is still good for the second split; that one deletes the span, and the pointer must not be
    // used afterwards.
    vdSpan* third = closed.GetContour()->GetSpan(2);
    // A closed contour is turned to start at the span, so this only moves its start.
    EXPECT_EQ(closed.SplitAtSpan(third, false, &manager), nullptr);
    EXPECT_EQ(closed.GetStartPoint(), gePoint2(100, 75));
    EXPECT_TRUE(closed.IsClosed());
    // Deleting a span of a closed contour opens it there.
    EXPECT_EQ(closed.SplitAtSpan(third, true, &manager), nullptr);
    EXPECT_EQ(closed.GetSpanCount(), 3);
    EXPECT_FALSE(closed.IsClosed());
    EXPECT_EQ(closed.GetStartPoint(), gePoint2(0, 75));

    vcCadContour open(OpenL());
    // Null has two meanings: above, that there was no remainder to return; here, that the call
    // refused, for want of a manager or because the span belongs to another contour.
    EXPECT_EQ(open.SplitAtSpan(open.GetContour()->GetSpan(1), false, nullptr), nullptr);
    vcCadContour other(OpenL());
    EXPECT_EQ(open.SplitAtSpan(other.GetContour()->GetSpan(1), false, &manager), nullptr);
    EXPECT_EQ(open.GetSpanCount(), 3);
}

TEST(vcCadContour, JoinWithBridgesTheGapByMode)
{
    vcCadContour first(Lines({{0, 0}, {10, 0}}));
    vcCadContour touching(Lines({{10, 0}, {10, 10}}));
    vcCadContour apart(Lines({{12, 0}, {20, 0}}));

    // The flags choose the end of each contour that takes part, true being its start: here the end
    // of the first meets the start of the second. They already touch at (10, 0), so mode 0 adds no
    // bridging span.
    std::unique_ptr<vcCadContour> joined(first.JoinWith(&touching, false, true, 0));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetSpanCount(), 2);
    EXPECT_FALSE(utIsEqualUuid(joined->GetGuid(), first.GetGuid()));

    // The gap runs from (10, 0) to (12, 0). Mode 0 bridges it with a line and mode 1 with a
    // Bezier, making three spans; mode 2 closes it without a new span and leaves two.
    struct Case {
        int mode;
        int spans;
        int lastKind;
    } cases[] = {{0, 3, vdKindLine}, {1, 3, vdKindBezier}, {2, 2, vdKindLine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<vcCadContour> result(first.JoinWith(&apart, false, true, c.mode));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetSpanCount(), c.spans);
        EXPECT_EQ(result->GetContour()->GetSpan(1)->GetKind(), c.mode == 1 ? vdKindBezier : vdKindLine);
        EXPECT_EQ(result->GetEndPoint(), gePoint2(20, 0));
    }
    EXPECT_EQ(first.JoinWith(&apart, false, true, 3), nullptr);
    // Reversed second: its far end meets the first.
    std::unique_ptr<vcCadContour> reversed(first.JoinWith(&apart, false, false, 0));
    // The second contour is now travelled from (20, 0) back to (12, 0), so its start becomes the
    // end of the result.
    EXPECT_EQ(reversed->GetEndPoint(), gePoint2(12, 0));
    vcCadContour closed(Rectangle());
    EXPECT_EQ(first.JoinWith(&closed, false, true, 0), nullptr);
    // The sources are left alone.
    EXPECT_EQ(first.GetSpanCount(), 1);
}

TEST(vcCadContour, MakeClosedCopy)
{
    vcCadContour line(Lines({{0, 0}, {10, 0}}));
    // A straight line back would just run over the one span there is, so no copy is made.
    EXPECT_EQ(line.MakeClosedCopy(0), nullptr);

    auto* arcContour = new vdContour(-1, 0.001);
    // Unlike a single line, a single arc encloses an area once a straight span joins its ends, so
    // mode 0 gives two spans. Mode 2 would have to bring both ends of the same span to one point,
    // and is refused.
    arcContour->AddArc(gePoint2(0, 0), gePoint2(10, 0), 1.0);
    vcCadContour arc(arcContour);
    std::unique_ptr<vcCadContour> closedArc(arc.MakeClosedCopy(0));
    ASSERT_TRUE(closedArc);
    EXPECT_EQ(closedArc->GetSpanCount(), 2);
    EXPECT_TRUE(closedArc->IsClosed());
    EXPECT_EQ(arc.MakeClosedCopy(2), nullptr);
    EXPECT_FALSE(arc.IsClosed());

    vcCadContour open(OpenL());
    // Mode 2 moves both free ends to the middle between them: (0, 0) and (250, 100) meet at (125,
    // 50), and no span is added.
    std::unique_ptr<vcCadContour> met(open.MakeClosedCopy(2));
    ASSERT_TRUE(met);
    EXPECT_EQ(met->GetSpanCount(), 3);
    EXPECT_TRUE(met->IsClosed());
    EXPECT_EQ(met->GetStartPoint(), gePoint2(125, 50));
    EXPECT_EQ(open.MakeClosedCopy(7), nullptr);
    vcCadContour closed(Rectangle());
    EXPECT_EQ(closed.MakeClosedCopy(0), nullptr);
}

TEST(vcCadContour, EvenlySpacedTabs)
{
    vcCadContour open(OpenL());
    // 350 / 100 = 3.5 comes out as 4 tabs, spread evenly at 350 / 4 = 87.5. The first sits half a
    // step in, at 43.75; the next, at 131.25, is 31.25 up the second span.
    ASSERT_TRUE(open.AddEvenlySpacedTabs(100, 2, 0, true));  // first at start counts only when closed
    ExpectPoints(TabPoints(open), {{43.75, 0}, {100, 31.25}, {118.75, 100}, {206.25, 100}});

    vcCadContour closed(Rectangle());
    // On a closed contour the flag puts the first tab at 0 and the others at 87.5, 175 and 262.5
    // round the outline; 175 is the corner (100, 75).
    ASSERT_TRUE(closed.AddEvenlySpacedTabs(100, 2, 0, true));
    ExpectPoints(TabPoints(closed), {{0, 0}, {87.5, 0}, {100, 75}, {12.5, 75}});
    // The tabs from the call before are replaced, not added to, so there are four again.
    ASSERT_TRUE(closed.AddEvenlySpacedTabs(100, 2, 0, false));
    ExpectPoints(TabPoints(closed), {{43.75, 0}, {100, 31.25}, {56.25, 75}, {0, 43.75}});

    // The minimum raises the count (4 to 6) and the maximum cuts it (4 to 3), a maximum of 0
    // meaning no upper limit. With spacing 0 the minimum alone decides, and 350 / 1000 = 0.35
    // comes out as no tabs, which still counts as success.
    struct Case {
        double spacing;
        int min, max;
        int count;
    } cases[] = {{100, 6, 0, 6}, {100, 2, 3, 3}, {0, 3, 0, 3}, {1000, 0, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spacing << " " << c.min << " " << c.max);
        EXPECT_TRUE(open.AddEvenlySpacedTabs(c.spacing, c.min, c.max, false));
        EXPECT_EQ(open.GetTabCount(), c.count);
    }
    vcCadContour empty;
    EXPECT_FALSE(empty.AddEvenlySpacedTabs(100, 2, 0, false));
    // More tabs than a machine runs on one vector (a spacing past any int's count among them):
    // none are placed.
    for (double spacing : {0.001, 1e-300}) {
        // 350 / 1e-300 is far outside the range of int, so the count has to be checked before it
        // is converted.
        EXPECT_FALSE(open.AddEvenlySpacedTabs(spacing, 0, 0, false)) << spacing;
        EXPECT_EQ(open.GetTabCount(), 0);
    }
    // The limit is 100 tabs, inclusive.
    EXPECT_FALSE(open.AddEvenlySpacedTabs(0, 101, 0, false));
    EXPECT_TRUE(open.AddEvenlySpacedTabs(0, 100, 0, false));
    EXPECT_EQ(open.GetTabCount(), 100);
}

TEST(vcCadContour, TabsAreAddedFoundAndRemoved)
{
    vcCadContour object(OpenL());
    EXPECT_EQ(object.AddTab(gePoint2()), nullptr);
    vcToolpathTab* a = object.AddTab({30, 2});
    vcToolpathTab* b = object.AddTab({33, -2});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetSpanIndex(), 0);
    EXPECT_NEAR(a->GetFraction(), 0.3, 1e-12);
    // Distance is taken from the tab's place on the contour, not from the point it was added with:
    // (30, 0) is 1 away, while (30, 2) would be 2.24 away and out of reach.
    EXPECT_EQ(object.FindTab({31, 0}, 2.0), a);
    EXPECT_EQ(object.FindTab({32, 0}, 2.0), b);
    EXPECT_EQ(object.FindTab({31.5, 0}, 2.0), a);  // a tie goes to the earlier tab
    EXPECT_EQ(object.FindTab({40, 0}, 2.0), nullptr);
    EXPECT_EQ(object.FindTab({31, 0}, 0.0), nullptr);

    vcToolpathTab stranger(0, 0.5);
    EXPECT_FALSE(object.RemoveTab(&stranger));
    EXPECT_TRUE(object.RemoveTab(a));
    EXPECT_EQ(object.GetTabCount(), 1);
    object.RemoveAllTabs();
    EXPECT_EQ(object.GetTabCount(), 0);
    vcCadContour empty;
    EXPECT_EQ(empty.AddTab({0, 0}), nullptr);
}

TEST(vcCadContour, RepositionTabsMakesTabSpansOnTheTarget)
{
    vcCadContour object(Rectangle());
    // The rectangle grown by 2 on each side. The test keeps ownership, and the call changes this
    // contour in place.
    std::unique_ptr<vdContour> target(Lines({{-2, -2}, {102, -2}, {102, 77}, {-2, 77}, {-2, -2}}));
    EXPECT_TRUE(object.RepositionTabs(target.get(), 2, 5, 1, false));  // no tabs: nothing to do
    EXPECT_EQ(target->GetSpanCount(), 4);

    object.AddTab({50, 0});
    object.AddTab({50, 30});  // far from the target's nearest point (3.8 > 1.9 x 2): left out
    EXPECT_FALSE(object.RepositionTabs(target.get(), 2, 0, 1, false));
    EXPECT_FALSE(object.RepositionTabs(nullptr, 2, 5, 1, false));
    ASSERT_TRUE(object.RepositionTabs(target.get(), 2, 5, 1, false));
    int tabSpans = 0;
    for (const vdSpan* span : target->GetSpans())
        tabSpans += span->GetKind() == vdKindTabLine ? 1 : 0;
    EXPECT_GT(tabSpans, 0);
    double lowest = 0, highest = 0;
    // The tab spans rise to the fourth argument, 1, which becomes the highest Z of the target.
    target->GetZRange(lowest, highest);
    EXPECT_NEAR(highest, 1.0, 1e-9);
}

TEST(vcCadContour, StoredFormCarriesTheTabs)
{
    vcCadContour object(OpenL());
    object.AddTab(gePoint2(100, 25));  // span 1, parameter 0.25
    ASSERT_EQ(object.GetTabCount(), 1);

    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&object); });
    // The record of a class met for the first time in the archive: the 0xFFFF mark, schema 1, the
    // name's length of 13 and the name without a terminator.
    const Bytes tabRecord = Cat({{0xFF, 0xFF, 0x01, 0x00, 13, 0x00}, Ascii("vcToolpathTab")});
    // Little-endian: span index 1, the double 0.25 (0x3FD0000000000000) and, last, the tab's
    // version 1.
    const Bytes tabData = {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0x01, 0, 0, 0};
    const Bytes tail = Cat({Le32(1), tabRecord, tabData});
    ASSERT_GE(stored.size(), tail.size());
    EXPECT_EQ(Bytes(stored.end() - tail.size(), stored.end()), tail);

    Load(stored, [&](CArchive& ar) {
        std::unique_ptr<vcCadContour> read(static_cast<vcCadContour*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject))));
        ASSERT_TRUE(read);
        EXPECT_TRUE(utIsEqualUuid(read->GetGuid(), object.GetGuid()));
        EXPECT_EQ(read->GetSpanCount(), 3);
        ASSERT_EQ(read->GetTabCount(), 1);
        EXPECT_EQ(read->GetTabs().front()->GetSpanIndex(), 1);
        EXPECT_DOUBLE_EQ(read->GetTabs().front()->GetFraction(), 0.25);
    });
}

TEST(vcCadContour, StoredFormVersionsAndDamage)
{
    vcCadContour object(OpenL());
    Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&object); });
    // Class record (6 + 12 bytes) and the object part (66 bytes), then the contour's version.
    const size_t versionAt = 18 + 66;
    // Guards the offset, 18 + 66 = 84: if the layout before it shifts, the test stops here and
    // does not patch some unrelated byte below.
    ASSERT_EQ(stored[versionAt], 2);

    Bytes newer = stored;
    newer[versionAt] = 3;
    try {
        Load(newer, [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(vcCadObject)); });
        FAIL() << "a newer version was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcCadContour::Serialize - wrong version");
    }

    // Version 1 has no tabs: drop the count.
    Bytes older(stored.begin(), stored.end() - 4);
    // The object has no tabs, so the four bytes cut off were a count of 0 with no tab records
    // behind it.
    older[versionAt] = 1;
    Load(older, [&](CArchive& ar) {
        std::unique_ptr<vcCadContour> read(static_cast<vcCadContour*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject))));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetSpanCount(), 3);
        EXPECT_EQ(read->GetTabCount(), 0);
    });

    // A tab count larger than the bytes left is refused before anything is allocated.
    Bytes huge(stored.begin(), stored.end() - 4);
    const Bytes count = Le32(0x7FFFFFFF);
    huge.insert(huge.end(), count.begin(), count.end());
    // Damaged data raises CArchiveException, whereas a version that is too new raises
    // PersistError.
    EXPECT_THROW(Load(huge, [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(vcCadObject)); }),
                 CArchiveException);
}

TEST(vcToolpathTab, NewerTabVersionIsRefused)
{
    // Laid out like a valid tab with span index 1 and fraction 0.25, but with 2 in the version
    // field, which comes last.
    const Bytes data = {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0x02, 0, 0, 0};
    vcToolpathTab tab;
    try {
        Load(data, [&](CArchive& ar) { tab.Serialize(ar); });
        FAIL();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcToolpathTab::Serialize - wrong version");
    }
}
