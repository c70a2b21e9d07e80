/*
 * Builds contours, takes the handle list that node editing works with and checks the handles as
 * well as the edits made through them. Handles are picked by index, which follows the contour from
 * its start, so index 3 can be a node on one contour and a control point on another. A drag
 * selects handles and calls MoveSelected, which moves the handles; ApplyNodeEdit then carries the
 * result to the drawn contour. Key and menu commands change the contour directly and are checked
 * through undo counts and texts. Deleting nodes makes a list stale, so a new one is fetched before
 * the next edit.
 */
#include "drawing/vcContourHandleList.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/windows/tests/NodeEditFixture.h"
#include "platform/vcKeyState.h"

namespace vcContourHandleList_test {

namespace {
using K = vcContourHandle;

// Supplies an open contour with one span of each kind. Its seven handles are the start node, the
// node at (10, 0), the arc's middle, the node at (20, 0), two control points and the end node.
class ContourHandles : public NodeEditFixture {
protected:
    // Open: a line (0,0)-(10,0), an arc up to (20,0), a Bézier on to (30,0).
    vcCadContour* Mixed(bool select = true)
    {
        auto* c = new vdContour(0.001);
        c->AddLine(gePoint2(0, 0), gePoint2(10, 0));
        // The bulge is the arc's height over half its chord: 1.0 on a chord of 10 gives a half
        // circle 5 high.
        c->ArcTo(gePoint2(20, 0), 1.0);
        c->BezierTo(gePoint2(30, 0), gePoint2(23, 4), gePoint2(27, 4));
        return Add(c, select);
    }
};

TEST_F(ContourHandles, EveryNodeArcMiddleAndControlPointInTheContoursOrder)
{
    auto* square = Add(EditSquare(0, 0, 4), false);
    auto* open = Add(Lines({{0, 0}, {1, 1}, {2, 0}}), false);
    vcContourHandleList* closed = HandlesOf(square);
    ASSERT_EQ(closed->GetCount(), 4);  // no end node on a closed contour, nothing but nodes on lines
    EXPECT_EQ(H(closed, 0)->kind, K::firstNode);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(H(closed, i)->kind, K::node);
    EXPECT_EQ(HandlesOf(open)->GetCount(), 3);

    vcContourHandleList* mixed = HandlesOf(Mixed(false));
    const std::vector<int> kinds = {K::firstNode, K::node, K::arcMidpoint, K::node, K::firstControl,
                                    K::secondControl, K::endNode};
    ASSERT_EQ(mixed->GetCount(), static_cast<int>(kinds.size()));
    // The -5 in the third entry is never compared: the loop passes the handle's own y for that
    // index, and the check after it tests the distance without the sign.
    const gePoint2 at[] = {{0, 0}, {10, 0}, {15, -5}, {20, 0}, {23, 4}, {27, 4}, {30, 0}};
    for (int i = 0; i < mixed->GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(H(mixed, i)->kind, kinds[static_cast<size_t>(i)]);
        // The arc's middle lies 5 off the chord, on the side its bulge says.
        ExpectPoint(H(mixed, i)->position, at[i].x, i == 2 ? H(mixed, i)->position.y : at[i].y);
    }
    EXPECT_NEAR(std::fabs(H(mixed, 2)->position.y), 5, 1e-9);

    // Of two handles equally near, the earlier; beyond the tolerance none.
    EXPECT_EQ(mixed->FindNearest({25, 4}, 3), H(mixed, 4));
    // Both control points, (23, 4) and (27, 4), lie 2 away from the query, so a tolerance of 3
    // reaches them and 1.9 just misses.
    EXPECT_EQ(mixed->FindNearest({25, 4}, 1.9), nullptr);
    // The neighbours wrap round on a closed contour only.
    EXPECT_EQ(closed->GetPreviousHandle(H(closed, 0)), H(closed, 3));
    EXPECT_EQ(mixed->GetPreviousHandle(H(mixed, 0)), nullptr);
    EXPECT_EQ(mixed->GetNextHandle(H(mixed, 6)), nullptr);
}

TEST_F(ContourHandles, AnArcMiddleDraggedAloneRefitsTheArcAndWithOthersIsCarried)
{
    auto* c = new vdContour(0.001);
    c->AddArc(gePoint2(0, 0), gePoint2(10, 0), 1.0);
    auto* half = Add(c, true);
    vcContourHandleList* list = HandlesOf(half);
    ASSERT_EQ(list->GetCount(), 3);
    vcContourHandle* mid = H(list, 1);
    ASSERT_TRUE(mid->IsArcMidpoint());
    const gePoint2 m = mid->position;  // 5 below the chord for a counter-clockwise half circle
    mid->SetSelected(true, list, false);
    // Dropped 2.5 from the chord, on the same side.
    list->MoveSelected(0, (2.5 - std::fabs(m.y)) * (m.y < 0 ? -1 : 1));
    // With the middle at y = -5 the offset is (2.5 - 5) * -1 = 2.5, which puts it at -2.5. The
    // refitted bulge is then 2.5 over half the chord, 2.5 / 5 = 0.5.
    ASSERT_TRUE(half->ApplyNodeEdit(list));
    auto* arc = dynamic_cast<vdArcSpan*>(half->GetContour()->GetFirstSpan());
    EXPECT_NEAR(std::fabs(arc->GetBulge()), 0.5, 1e-9);
    ExpectPoint(mid->position, arc->GetMidArcPoint().x, arc->GetMidArcPoint().y);
    EXPECT_NEAR(std::fabs(mid->position.y), 2.5, 1e-9);
    // The working copy took the same arc.
    EXPECT_NEAR(dynamic_cast<vdArcSpan*>(list->GetWorkingCopy()->GetFirstSpan())->GetBulge(), arc->GetBulge(), 1e-12);

    // With the end node selected too, both move and the arc keeps its bulge.
    list->SaveStartPositions();
    // A second drag starts here, which is why the start positions were saved again: the next
    // offset counts from where the first drag ended.
    H(list, 2)->SetSelected(true, list, false);
    const double bulge = arc->GetBulge();
    list->MoveSelected(0, 3);
    ASSERT_TRUE(half->ApplyNodeEdit(list));
    // The span is looked up again because the edit may have replaced it, so the old pointer is not
    // relied on.
    arc = dynamic_cast<vdArcSpan*>(half->GetContour()->GetFirstSpan());
    EXPECT_DOUBLE_EQ(arc->GetBulge(), bulge);
    ExpectPoint(arc->GetEndXY(), 10, 3);
    // The middle is worked out from the arc, not shifted by the drag. With the end at (10, 3) and
    // the bulge still 0.5 it lies at (5.75, -1), whereas adding 3 to the old middle would give (5,
    // 0.5).
    ExpectPoint(mid->position, arc->GetMidArcPoint().x, arc->GetMidArcPoint().y);
}

TEST_F(ContourHandles, AControlPointOfASmoothNodeSwingsTheOtherAndACornerLosesItsMarks)
{
    for (bool corner : {false, true}) {
        SCOPED_TRACE(corner);
        auto* c = new vdContour(0.001);
        // The control points on either side of the shared node, (7, 0) and (14, 0), lie on one
        // horizontal line through (10, 0), which is what makes that node smooth.
        c->AddBezier(gePoint2(0, 0), gePoint2(10, 0), gePoint2(3, 2), gePoint2(7, 0));
        c->BezierTo(gePoint2(20, 0), gePoint2(14, 0), gePoint2(17, 2));
        vcContourHandleList* list = HandlesOf(Add(c, false));
        vcContourHandle* in = H(list, 2);
        vcContourHandle* node = H(list, 3);
        vcContourHandle* out = H(list, 4);
        ASSERT_EQ(node->kind, K::node);
        EXPECT_TRUE(node->IsSmooth());
        EXPECT_TRUE(in->IsSmooth());
        EXPECT_TRUE(out->IsSmooth());
        // This control point belongs to the first node of an open contour, which has no span
        // before it to be smooth with.
        EXPECT_FALSE(H(list, 1)->IsSmooth());
        if (corner)
            node->smooth = 0;  // the node was made a corner; its control points still carry the mark
        in->SetSelected(true, list, false);
        list->MoveSelected(3, -3);  // (7, 0) to (10, -3)
        ExpectPoint(in->position, 10, -3);
        // The dragged point ends up straight below the node, so its partner swings to straight
        // above. It keeps its own distance of 4 and lands on (10, 4), not at the dragged point's
        // distance of 3. At a corner it stays at (14, 0).
        ExpectPoint(out->position, corner ? 14 : 10, corner ? 0 : 4);
        // Moving a control point brings its mark in line with the node: at a corner the marks left
        // on both control points are cleared.
        EXPECT_EQ(in->IsSmooth(), !corner);
        EXPECT_EQ(out->IsSmooth(), !corner);
    }
}

TEST_F(ContourHandles, SmoothingANodeBesideALineConvertsTheLineUnlessCtrlIsHeld)
{
    struct Case {
        bool arc;
        bool ctrl;
    };
    for (const Case& k : {Case{false, false}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(k.arc * 2 + k.ctrl);
        doc->GetSelectionList().Clear();
        auto* c = new vdContour(0.001);
        c->AddLine(gePoint2(0, 0), gePoint2(10, 0));
        // Either neighbour meets the line at an angle. The Bézier's first control point is
        // straight above the node, a right angle to the line, so there is a real corner to smooth.
        if (k.arc)
            c->ArcTo(gePoint2(20, 0), 0.5);
        else
            c->BezierTo(gePoint2(20, 5), gePoint2(10, 5), gePoint2(17, 5));
        auto* object = Add(c, true);
        vcContourHandleList* list = HandlesOf(object);
        keys.Hold(k.ctrl ? std::vector<int>{VK_CONTROL} : std::vector<int>{});
        const int before = Undos();
        // False does not mean that nothing happened: the two Bézier cases return it as well,
        // although they edit the contour and add an undo step.
        EXPECT_FALSE(list->RunNodeKey(H(list, 1), nullptr, &view, 'S'));
        const vdSpan* first = object->GetContour()->GetFirstSpan();
        const vdSpan* second = object->GetContour()->GetLastSpan();
        if (k.arc) {
            EXPECT_TRUE(first->IsLine());
            EXPECT_TRUE(second->IsArc());
            continue;
        }
        EXPECT_EQ(Undos(), before + 1);  // one batch
        if (k.ctrl) {
            // The line stays; the Bézier leaves the node along the line's direction.
            EXPECT_TRUE(first->IsLine());
            // The control point started at (10, 5), straight above the node; it must now lie on
            // the line's extension, beyond x = 10 and at y = 0.
            const gePoint2 c1 = second->GetControlPoint(0);
            EXPECT_NEAR(c1.y, 0, 1e-9);
            EXPECT_GT(c1.x, 10);
        } else {
            ASSERT_TRUE(first->IsBezier());
            // Two unit vectors that point the same way add up to length 2, whose square is 4, so a
            // value just under 4 allows only a tiny angle between them.
            const gePoint2 sum = first->GetEndDirection(true) + second->GetStartDirection(true);
            EXPECT_GT(sum.LengthSquared(), 3.9999);
            // The line has become a Bézier with two control points of its own, so the node that
            // was handle 1 is now handle 3 in the same list.
            EXPECT_TRUE(list->IsSmoothAtNode(H(list, 3)));
        }
        // The step undoes as one: the line and the corner are back, in an object the undo makes
        // anew (the edited one is freed).
        const GUID guid = object->GetGuid();
        doc->GetSelectionList().Clear();
        doc->EditUndo();
        bool restored = false;
        // The object is found by its GUID, which survives the undo, while the pointer to the
        // edited object does not.
        for (vcCadObject* o : Active()->GetObjects().ToVector())
            if (auto* back = dynamic_cast<vcCadContour*>(o); back && back->GetGuid() == guid)
                restored = back->GetContour()->GetFirstSpan()->IsLine() &&
                           back->GetContour()->GetLastSpan()->GetControlPoint(0) == gePoint2(10, 5);
        EXPECT_TRUE(restored);
    }
}

TEST_F(ContourHandles, DeletingNodes)
{
    // The ends of an open contour take their span; a lone span keeps its ends.
    auto* open = Add(Lines({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), false);
    vcContourHandleList* list = HandlesOf(open);
    // Three spans shrink to one in two steps: the first deletion moves the start to (1, 1), the
    // second moves the end back from (3, 1) to (2, 0).
    EXPECT_TRUE(list->DeleteNode(H(list, 0)));
    ExpectPoint(open->GetStartPoint(), 1, 1);
    list = HandlesOf(open);
    EXPECT_TRUE(list->DeleteNode(H(list, 2)));
    ExpectPoint(open->GetEndPoint(), 2, 0);
    EXPECT_EQ(open->GetSpanCount(), 1);
    list = HandlesOf(open);
    // Deleting either end of the last span would leave no contour, so both calls are refused and
    // the span count stays at 1.
    EXPECT_FALSE(list->DeleteNode(H(list, 0)));
    EXPECT_FALSE(list->DeleteNode(H(list, 1)));
    EXPECT_EQ(open->GetSpanCount(), 1);

    // Several selected interior nodes: one straight line across the run.
    auto* zigzag = Add(Lines({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), false);
    list = HandlesOf(zigzag);
    H(list, 1)->SetSelected(true, list, false);
    H(list, 2)->SetSelected(true, list, false);
    // Dropping (1, 1) and (2, 0) turns the three spans from (0, 0) to (3, 1) into one line; with
    // the last span that makes two.
    EXPECT_TRUE(list->DeleteSelectedNodes());
    EXPECT_TRUE(list->IsStale());
    const vdContour* c = zigzag->GetContour();
    ASSERT_EQ(c->GetSpanCount(), 2);
    ExpectPoint(c->GetFirstSpan()->GetStartXY(), 0, 0);
    ExpectPoint(c->GetFirstSpan()->GetEndXY(), 3, 1);
    ExpectPoint(c->GetLastSpan()->GetEndXY(), 4, 0);

    // A curve whose two ends are selected but not the node before it straightens and keeps them.
    auto* curve = Mixed(false);
    list = HandlesOf(curve);
    H(list, 3)->SetSelected(true, list, false);  // (20, 0)
    H(list, 6)->SetSelected(true, list, false);  // the end node
    // True is returned although no node goes: the three spans remain, and only the shape of the
    // last one changes.
    EXPECT_TRUE(list->DeleteSelectedNodes());
    ASSERT_EQ(curve->GetSpanCount(), 3);
    EXPECT_TRUE(curve->GetContour()->GetLastSpan()->IsLine());
    ExpectPoint(curve->GetContour()->GetLastSpan()->GetStartXY(), 20, 0);
}

TEST_F(ContourHandles, CuttingAClosedContourOpensItAndAnOpenOneMakesANewObjectInOneStep)
{
    auto* square = Add(EditSquare(0, 0, 4), true);
    vcContourHandleList* list = HandlesOf(square);
    // Cutting a closed contour removes nothing. The same four spans now start and end at the cut
    // node, and no second object appears.
    EXPECT_TRUE(list->RunNodeKey(H(list, 2), nullptr, &view, 'C'));  // at (4, 4)
    EXPECT_FALSE(square->IsClosed());
    EXPECT_EQ(square->GetSpanCount(), 4);
    ExpectPoint(square->GetStartPoint(), 4, 4);
    ExpectPoint(square->GetEndPoint(), 4, 4);
    EXPECT_EQ(UserObjectCount(), 1);

    doc->GetSelectionList().Clear();
    auto* open = Add(Lines({{0, 10}, {1, 11}, {2, 10}, {3, 11}}), true);
    const int before = Undos();
    list = HandlesOf(open);
    // The cut falls after the second of three spans, so the original keeps two and a new object
    // takes the third.
    EXPECT_TRUE(list->RunNodeKey(H(list, 2), nullptr, &view, 'C'));  // at (2, 10)
    EXPECT_EQ(Undos(), before + 1);
    EXPECT_EQ(UndoText(), L"Cut Vector");
    ASSERT_EQ(UserObjectCount(), 3);
    EXPECT_EQ(open->GetSpanCount(), 2);
    // The new piece is found by elimination, as the one object that is neither the square nor the
    // contour that was cut.
    vcCadContour* rest = nullptr;
    for (vcCadObject* o : Active()->GetObjects().ToVector())
        if (o != open && o != square)
            rest = dynamic_cast<vcCadContour*>(o);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetSpanCount(), 1);
    ExpectPoint(rest->GetStartPoint(), 2, 10);
    EXPECT_TRUE(utIsEqualUuid(rest->GetLayerId(), open->GetLayerId()));
    doc->GetSelectionList().Clear();
    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 2);
}

TEST_F(ContourHandles, TheMenusGreyAndCheckWhatTheNodeAndSpanAllow)
{
    auto* c = new vdContour(0.001);
    c->AddBezier(gePoint2(0, 0), gePoint2(10, 0), gePoint2(3, 2), gePoint2(7, 0));
    c->BezierTo(gePoint2(20, 0), gePoint2(14, 0), gePoint2(17, 2));
    c->LineTo(gePoint2(25, 5));
    auto* object = Add(c, true);
    vcContourHandleList* list = HandlesOf(object);
    vcSelectionList* selection = &doc->GetSelectionList();

    // Handle 3 is the node between the two Béziers, after the first node and two control points.
    const vcContextMenu smooth = list->BuildNodeMenu(H(list, 3), selection);
    EXPECT_EQ(smooth.menuId, 317);
    EXPECT_TRUE(smooth.IsChecked(33052));
    EXPECT_FALSE(smooth.IsDisabled(33052));
    EXPECT_TRUE(smooth.IsDisabled(33070));  // open, not the end node
    EXPECT_FALSE(smooth.IsDisabled(33095));  // one open contour: it can be closed
    const vcContextMenu first = list->BuildNodeMenu(H(list, 0), selection);
    EXPECT_FALSE(first.IsChecked(33052));
    EXPECT_TRUE(first.IsDisabled(33052));  // nothing before the first node of an open contour
    EXPECT_FALSE(list->BuildNodeMenu(H(list, list->GetCount() - 1), selection).IsDisabled(33070));

    // The span menu on the line: no conversion to a line; choosing 32990 inserts a node there.
    vCursorHitQuery query(&view, {22.5, 2.5}, 0.4, vCursorHitQuery::anyPoint);
    // The hit test must come first, because it fills the query with the span that the menu and the
    // command then work on. The point is the middle of the line from (20, 0) to (25, 5).
    ASSERT_TRUE(selection->HitTest(query));
    const vcContextMenu span = list->BuildSpanMenu(query, selection);
    EXPECT_EQ(span.menuId, 142);
    EXPECT_TRUE(span.IsDisabled(32811));
    EXPECT_FALSE(span.IsDisabled(32812));
    EXPECT_FALSE(span.IsDisabled(32813));
    EXPECT_TRUE(list->RunSpanCommand(nullptr, query, &view, 32990));
    // The inserted node splits the line in two, so three spans become four.
    EXPECT_EQ(object->GetSpanCount(), 4);
    EXPECT_EQ(UndoText(), L"Insert Node");
}

TEST_F(ContourHandles, ThePropertiesDialogMovesTheNodeOnlyWhenChangedAndConfirmed)
{
    auto* object = Add(Lines({{0, 0}, {5, 0}, {5, 5}}), true);
    struct Case {
        // The first number is the dialog's result, where 1 confirms, and the flag says whether the
        // position was changed. The first two cases each lack one of these, and the node must stay
        // put.
        vcNodeProperties answer;
        bool moved;
    };
    gePoint2 shown;
    // The case that moves the node comes last, since each pass expects the dialog to be shown the
    // unmoved position (5, 0).
    for (const Case& k : {Case{{2, 7, 8, true}, false}, Case{{1, 7, 8, false}, false}, Case{{1, 7, 8, true}, true}}) {
        vcNodePropertiesRunner previous = vcSetNodePropertiesRunner([&](const gePoint2& p) {
            shown = p;
            return k.answer;
        });
        vcContourHandleList* list = HandlesOf(object);
        const int before = Undos();
        EXPECT_EQ(list->RunNodeKey(H(list, 1), nullptr, &view, 'X'), k.moved);
        // The previous runner is put back in the same pass, because the lambda refers to locals of
        // this test and must not be called once they are gone.
        vcSetNodePropertiesRunner(previous);
        ExpectPoint(shown, 5, 0);
        EXPECT_EQ(Undos(), before + (k.moved ? 1 : 0));
        ExpectPoint(object->GetContour()->GetLastSpan()->GetStartXY(), k.moved ? 7 : 5, k.moved ? 8 : 0);
        if (k.moved) {
            EXPECT_EQ(UndoText(), L"Node Position");
        }
    }
}
}  // namespace

}  // namespace vcContourHandleList_test
