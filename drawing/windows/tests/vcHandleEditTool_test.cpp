#include "drawing/vcHandleEditTool.h"

#include <gtest/gtest.h>

#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcContextMenu.h"
#include "drawing/windows/tests/NodeEditFixture.h"
#include "platform/vcKeyState.h"
#include "text/tests/txtTestFont.h"
#include "text/windows/txtBlock.h"
#include "util/utMessageBox.h"

namespace vcHandleEditTool_test {

namespace {
class NodeTool : public NodeEditFixture {
protected:
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }
    void Press(const gePoint2& p, unsigned flags = 0) { tool->OnLButtonDown(&view, flags | MK_LBUTTON, Px(p), p); }
    void Move(const gePoint2& p, unsigned flags = 0) { tool->OnMouseMove(&view, flags | MK_LBUTTON, Px(p), p); }
    void Release(const gePoint2& p, unsigned flags = 0) { tool->OnLButtonUp(&view, flags, Px(p), p); }
    void Click(const gePoint2& p, unsigned flags = 0)
    {
        Press(p, flags);
        Release(p, flags);
    }
    void Key(int key, const gePoint2& at = {}) { tool->OnKeyDown(&view, key, 1, 0, at.IsUnset() ? vcPixel{} : Px(at), at); }
    vcHandle* HandleNear(const gePoint2& p) { return tool->GetHandles()->FindNearest(p, 0.01); }
    std::vector<int> SelectedIndices()
    {
        std::vector<int> out;
        for (vcHandle* h : tool->GetHandles()->GetHandles())
            if (h->IsSelected())
                out.push_back(h->GetListIndex());
        return out;
    }

    vcHandleEditTool* tool = nullptr;
};

TEST_F(NodeTool, OneEditableObjectGetsHandlesAndSeveralAreCleared)
{
    auto* a = Add(EditSquare(0, 0, 4), true);
    tool = ActivateNodeTool();
    ASSERT_NE(tool->GetHandles(), nullptr);
    EXPECT_EQ(tool->GetHandles()->GetOwner(), a);
    EXPECT_EQ(tool->GetHandles()->GetCount(), 4);

    auto* b = Add(EditSquare(10, 0, 4), false);
    doc->GetSelectionList().Add(b, true, false);
    EXPECT_EQ(tool->GetHandles(), nullptr);  // the selection changed
    Move({20, 20}, 0);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());

    // A click on a vector selects it and starts editing it.
    Click({10, 2});
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    ASSERT_NE(tool->GetHandles(), nullptr);
    EXPECT_EQ(tool->GetHandles()->GetOwner(), b);
    // Escape drops the handles and the selection; again with nothing selected it asks for the
    // select tool.
    Key(VK_ESCAPE);
    EXPECT_EQ(tool->GetHandles(), nullptr);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    shell.posted.clear();
    Key(VK_ESCAPE);
    EXPECT_EQ(shell.posted, std::vector<int>{vcCadView::cmdSelectTool});
}

TEST_F(NodeTool, AClickOnAHandleSelectsItAndChangesNothing)
{
    auto* object = Add(EditSquare(0, 0, 4), true);
    tool = ActivateNodeTool();
    const int undos = Undos();
    Press({4, 4});
    Move({4.1, 4.1});  // one pixel: within the pick distance
    Release({4.1, 4.1});
    EXPECT_EQ(SelectedIndices(), std::vector<int>{2});
    EXPECT_EQ(Undos(), undos);
    ExpectPoint(object->GetContour()->GetSpan(2)->GetStartXY(), 4, 4);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);

    // Shift adds a node without its neighbours and takes a selected one out.
    Click({0, 4}, MK_SHIFT);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{2, 3}));
    Click({4, 4}, MK_SHIFT);
    EXPECT_EQ(SelectedIndices(), std::vector<int>{3});
}

TEST_F(NodeTool, ABoxSelectsTheHandlesStrictlyInsideAndShiftTogglesThem)
{
    Add(Lines({{0, 0}, {2, 0}, {4, 0}, {6, 0}}), true);
    tool = ActivateNodeTool();
    auto box = [&](const gePoint2& from, const gePoint2& to, unsigned flags = 0) {
        Press(from, flags);
        Move(to, flags);
        Release(to, flags);
    };
    box({1, -1}, {4.5, 1});
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(tool->GetCurrentIndex(), 1);
    box({5, 1}, {3, -1}, MK_SHIFT);  // right to left: (4, 0) goes, (6, 0) is outside
    EXPECT_EQ(SelectedIndices(), std::vector<int>{1});
    box({-1, -1}, {2, 1});  // (2, 0) lies on the edge: not strictly inside
    EXPECT_EQ(SelectedIndices(), std::vector<int>{0});
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

TEST_F(NodeTool, XAlignsTheSelectedHandlesOnTheCurrentOneInOneStep)
{
    auto* object = Add(Lines({{0, 0}, {2, 3}, {5, 1}, {7, 2}}), true);
    tool = ActivateNodeTool();
    Click({2, 3});
    Click({5, 1}, MK_SHIFT);
    Click({7, 2}, MK_SHIFT);
    ASSERT_EQ(tool->GetCurrentIndex(), 1);
    const int undos = Undos();
    Key('X');
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_EQ(UndoText(), L"Align Nodes Vertically");
    const vdContour* c = object->GetContour();
    ExpectPoint(c->GetSpan(1)->GetStartXY(), 2, 3);
    ExpectPoint(c->GetSpan(2)->GetStartXY(), 2, 1);
    ExpectPoint(c->GetEndPoint().XY(), 2, 2);
}

TEST_F(NodeTool, EachArrowKeyMovesTheSelectedHandlesOnePickDistanceAsOneStep)
{
    auto* object = Add(Lines({{0, 0}, {2, 0}, {4, 0}}), true);
    tool = ActivateNodeTool();
    ASSERT_DOUBLE_EQ(view.GetScale(), 10.0);
    Click({2, 0});
    Click({4, 0}, MK_SHIFT);
    const int undos = Undos();
    Key(VK_UP);
    Key(VK_RIGHT);
    EXPECT_EQ(Undos(), undos + 2);
    EXPECT_EQ(UndoText(), L"Nudge Nodes");
    ExpectPoint(object->GetContour()->GetSpan(1)->GetStartXY(), 2.4, 0.4);
    ExpectPoint(object->GetEndPoint(), 4.4, 0.4);
    ExpectPoint(object->GetStartPoint(), 0, 0);
}

TEST_F(NodeTool, DraggingABezierNodeShowsThePreviewAndTheReleaseIsOneStep)
{
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(0, 0), gePoint2(10, 0));
    c->BezierTo(gePoint2(20, 0), gePoint2(13, 5), gePoint2(17, 5));
    auto* object = Add(c, true);
    tool = ActivateNodeTool();
    const int undos = Undos();
    Press({20, 0});
    Move({22, 3});
    EXPECT_TRUE(tool->IsDragMoved());
    // The preview and the handles are feedback; the object is untouched until the release.
    EXPECT_GT(view.GetOverlay().GetCount(), 4u);
    ExpectPoint(object->GetEndPoint(), 20, 0);
    Move({23, 4});
    Release({23, 4});
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
    ExpectPoint(object->GetEndPoint(), 23, 4);
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_EQ(UndoText(), L"Edit Nodes");
    EXPECT_TRUE(SelectedIndices().empty());  // selected by the press, let go after the drag

    doc->EditUndo();
    const auto objects = Active()->GetObjects().ToVector();
    ASSERT_EQ(objects.size(), 1u);
    ExpectPoint(dynamic_cast<vcCadContour*>(objects[0])->GetEndPoint(), 20, 0);
}

TEST_F(NodeTool, TextAndGroupsAskBeforeTheyAreTurnedIntoEditableVectors)
{
    txtTestFont font(1.0);
    auto* block = new txtBlock(L"A", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    Active()->AddObject(block, true);
    tool = ActivateNodeTool();
    std::vector<std::wstring> asked;
    int answer = IDNO;
    utScopedMessageResponder responder([&](const utMessageRecord& box) {
        asked.push_back(box.text);
        return answer;
    });
    Click(block->GetBounds().GetCentre());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked.back().find(L"Text cannot be node-edited"), std::wstring::npos);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(tool->GetHandles(), nullptr);

    // A group: Yes ungroups it; nothing stays selected and no handles are made.
    Active()->RemoveObject(block);
    delete block;
    Add(EditSquare(0, 0, 2), true);
    Add(EditSquare(4, 0, 2), true);
    ASSERT_TRUE(doc->Group(&view));
    doc->GetSelectionList().Clear();
    ASSERT_EQ(UserObjectCount(), 1);
    answer = IDYES;
    Click({0, 1});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked.back().find(L"A group cannot be node-edited"), std::wstring::npos);
    EXPECT_EQ(UserObjectCount(), 2);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(tool->GetHandles(), nullptr);
}

TEST_F(NodeTool, ALostCaptureEndsADragAsTheReleaseWould)
{
    auto* object = Add(Lines({{0, 0}, {5, 0}, {5, 5}}), true);
    tool = ActivateNodeTool();
    const int undos = Undos();
    Press({5, 0});
    Move({7, 1});
    ASSERT_TRUE(tool->IsMouseCaptured());
    tool->OnCaptureLost(&view, Px({7, 1}), {7, 1});
    EXPECT_FALSE(tool->IsMouseCaptured());
    EXPECT_EQ(Undos(), undos + 1);
    ExpectPoint(object->GetContour()->GetSpan(1)->GetStartXY(), 7, 1);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

struct ScriptedMenu : vcContextMenuHost {
    int TrackMenu(const vcContextMenu& menu, const vcPixel&) override
    {
        shown.push_back(menu);
        return answer;
    }
    int answer = 0;
    std::vector<vcContextMenu> shown;
};

TEST_F(NodeTool, RightClicksOpenTheNodeAndSpanMenusAndEverywhereElseAMenuThatLeaves)
{
    auto* object = Add(Lines({{0, 0}, {10, 0}, {10, 10}}), true);
    tool = ActivateNodeTool();
    ScriptedMenu menu;
    vcContextMenuHost* previous = vcSetContextMenuHost(&menu);

    menu.answer = 33051;  // delete the node under the cursor
    tool->OnRButtonDown(&view, MK_RBUTTON, Px({10, 0}), {10, 0});
    ASSERT_EQ(menu.shown.size(), 1u);
    EXPECT_EQ(menu.shown[0].menuId, 317);
    EXPECT_EQ(object->GetSpanCount(), 1);
    ASSERT_NE(tool->GetHandles(), nullptr);
    EXPECT_EQ(tool->GetHandles()->GetCount(), 2);  // rebuilt for the new shape

    menu.answer = 32813;  // the span under the cursor becomes a Bézier
    tool->OnRButtonDown(&view, MK_RBUTTON, Px({5, 5}), {5, 5});
    ASSERT_EQ(menu.shown.size(), 2u);
    EXPECT_EQ(menu.shown[1].menuId, 142);
    EXPECT_TRUE(object->GetContour()->GetFirstSpan()->IsBezier());
    EXPECT_EQ(tool->GetHandles()->GetCount(), 4);

    // A right click beside the vector drops it and offers the way out alone: dismissed, node
    // editing goes on; chosen (with nothing selected now), it leaves.
    shell.posted.clear();
    menu.answer = 0;
    tool->OnRButtonDown(&view, MK_RBUTTON, Px({30, 30}), {30, 30});
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    ASSERT_EQ(menu.shown.size(), 3u);
    EXPECT_EQ(menu.shown[2].menuId, 142);
    EXPECT_FALSE(menu.shown[2].removeLastThree);
    EXPECT_EQ(menu.shown[2].removed.size(), 9u);  // every item but Leave node editing
    EXPECT_TRUE(shell.posted.empty());
    menu.answer = 33098;
    tool->OnRButtonDown(&view, MK_RBUTTON, Px({30, 30}), {30, 30});
    ASSERT_EQ(menu.shown.size(), 4u);
    EXPECT_EQ(shell.posted, std::vector<int>{vcCadView::cmdToggleNodeEditing});

    // Closing from a node's menu: the document puts a closed vector in its place, and editing
    // goes on with that one.
    Click({10, 10});
    ASSERT_NE(tool->GetHandles(), nullptr);
    menu.answer = 33096;
    tool->OnRButtonDown(&view, MK_RBUTTON, Px({10, 10}), {10, 10});
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    auto* closed = dynamic_cast<vcCadContour*>(doc->GetSelectionList().GetHead());
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->IsClosed());
    ASSERT_NE(tool->GetHandles(), nullptr);
    EXPECT_EQ(tool->GetHandles()->GetOwner(), closed);
    vcSetContextMenuHost(previous);
}

TEST_F(NodeTool, LettersOnASpanAndOnSeveralSelectedNodes)
{
    auto* object = Add(Lines({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), true);
    tool = ActivateNodeTool();
    Click({1, 1});
    Click({2, 0}, MK_SHIFT);
    Key('L');
    const vdContour* c = object->GetContour();
    ASSERT_EQ(c->GetSpanCount(), 2);
    ExpectPoint(c->GetFirstSpan()->GetEndXY(), 3, 1);
    EXPECT_EQ(UndoText(), L"Delete Nodes");
    ASSERT_NE(tool->GetHandles(), nullptr);
    EXPECT_EQ(tool->GetHandles()->GetCount(), 3);

    // A on the span under the cursor: an arc, one step.
    Key('A', {3.5, 0.5});
    EXPECT_TRUE(c->GetLastSpan()->IsArc());
    EXPECT_EQ(UndoText(), L"Convert to Arc");
    EXPECT_EQ(tool->GetHandles()->GetCount(), 4);
}

// The letters reach the tool through the view with Shift held (or Caps Lock on) as they do alone;
// with Ctrl they stay the menus' (Ctrl+C copies, Ctrl+A selects all), and the select tool's
// flipped copies (Ctrl+H, Ctrl+B) are not node editing's.
TEST_F(NodeTool, LettersActWithShiftHeldAndLeaveCtrlToTheMenus)
{
    auto* object = Add(Lines({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), true);
    tool = ActivateNodeTool();
    Click({1, 1});
    Click({2, 0}, MK_SHIFT);
    keys.Hold({VK_SHIFT});
    EXPECT_TRUE(view.OnKeyDown('L', 1, MK_SHIFT));
    keys.Hold({});
    EXPECT_EQ(object->GetContour()->GetSpanCount(), 2);
    EXPECT_EQ(UndoText(), L"Delete Nodes");
    for (int letter : {'A', 'B', 'C', 'D', 'H', 'I', 'L', 'P', 'S', 'X', 'Y'}) {
        EXPECT_TRUE(tool->TakesKey(letter, MK_SHIFT)) << char(letter);
        EXPECT_FALSE(tool->TakesKey(letter, MK_CONTROL)) << char(letter);
        EXPECT_FALSE(tool->TakesKey(letter, MK_CONTROL | MK_SHIFT)) << char(letter);
    }
}
}  // namespace

}  // namespace vcHandleEditTool_test
