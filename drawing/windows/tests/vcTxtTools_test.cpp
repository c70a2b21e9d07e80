// The text entry and kerning tools on a job's view, driven through their events, with a scripted
// text form.
#include <gtest/gtest.h>

#include <memory>

#include "document/tests/EditFixture.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcTxtEntryTool.h"
#include "text/windows/vcTxtKernTool.h"
#include "text/tests/txtTestFont.h"
#include "text/windows/txtArcText.h"
#include "text/windows/txtBlock.h"

// The box font: letters are boxes 0.6 wide and 1 high, 0.2 after their pen, advancing 1.

namespace {

// Stands in for the text dialog. A test sets autoLayout and box to choose what the tool is told,
// and reads anchor and closes to see what the tool did to the form.
class ScriptedTextForm : public vcTextAutoLayoutFormOps {
public:
    void SetAnchorPoint(double x, double y) override { anchor = gePoint2(x, y); }
    bool IsAutoLayout() override { return autoLayout; }
    geBox2 GetTextBox() override { return box; }
    // Two separate answers: the argument reports whether layout is automatic, while the result
    // says that no text laid out that way is selected.
    bool IsAutoLayoutTextSelected(bool& automatic) override
    {
        automatic = autoLayout;
        return false;
    }
    void Close() override { ++closes; }

    // Unset until the tool gives a point, so a test can tell that no call was made.
    gePoint2 anchor;
    bool autoLayout = false;
    geBox2 box;
    int closes = 0;
};

// Puts the scripted form in place of the real one for the length of a test and gives helpers to
// add text, pick a tool and click. An undo swaps the objects on the layer for copies, so tests
// look the block up again with TextOnLayer() instead of keeping the pointer from AddText().
class TextTools : public EditFixture {
protected:
    TextTools() { vcSetDrawingForm(&form); }
    // The registered form is a member of this fixture, so it is withdrawn before it is destroyed.
    ~TextTools() override { vcSetDrawingForm(nullptr); }

    txtBlock* AddText(const std::wstring& text, bool select, double baseline = 0.0)
    {
        txtTestFont font(1.0);
        auto* block = new txtBlock(text, &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
        // Zero leaves the block with the baseline length it was built with.
        if (baseline > 0.0)
            block->SetBaselineLength(baseline);
        Active()->AddObject(block, true);
        if (select)
            doc->GetSelectionList().Add(block, true, false);
        return block;
    }
    // The text block on the active layer now (undo puts copies back in place of the objects).
    txtBlock* TextOnLayer()
    {
        for (vcCadObject* object : Active()->GetObjects())
            if (auto* block = dynamic_cast<txtBlock*>(object))
                return block;
        return nullptr;
    }
    // The name and the class must belong together: "vcTextEditTool", for one, gives a
    // vcTxtKernTool. Snapping is switched off so that the points a test sends are used as they
    // are.
    template <typename Tool>
    Tool* Use(const wchar_t* name)
    {
        doc->ActivateTool(name);
        auto* tool = dynamic_cast<Tool*>(doc->GetCurrentTool());
        EXPECT_TRUE(tool);
        tool->EnableSnapping(false);
        return tool;
    }
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }
    void Click(vcCadTool* tool, const gePoint2& p, unsigned flags = 0)
    {
        tool->OnLButtonDown(&view, flags | MK_LBUTTON, Px(p), p);
        tool->OnLButtonUp(&view, flags, Px(p), p);
    }
    // Zero stands for an empty undo list.
    int LastUndoKind() { return doc->GetUndoManager().PeekUndo() ? doc->GetUndoManager().PeekUndo()->GetKind() : 0; }

    ScriptedTextForm form;
};

TEST_F(TextTools, KerningClicksTightenWidenAndUndoAsOneBatch)
{
    AddText(L"AB", true);
    auto* tool = Use<vcTxtKernTool>(L"vcTextEditTool");
    ASSERT_TRUE(TextOnLayer()->HasArcText());
    // Control makes the step four times as large, from 0.05 to 0.2, and Shift turns tightening
    // into widening.
    struct Case {
        unsigned flags;
        double kerning;  // of "A", whose advance is 1
    } cases[] = {{0, -0.05}, {MK_SHIFT, 0.05}, {MK_CONTROL, -0.2}, {MK_CONTROL | MK_SHIFT, 0.2}};
    for (const Case& c : cases) {
        const int undos = doc->GetUndoManager().GetUndoCount();
        // The right half of "A": its ink is centred at x = 0.5.
        Click(tool, {0.7, 0.5}, c.flags);
        txtBlock* block = TextOnLayer();
        // The right half of "A" changes the kerning of "A" itself, which sets the gap before "B".
        // The flags are printed to show which case failed.
        EXPECT_NEAR(block->GetLine(0)->GetFirstChar()->GetKerning(), c.kerning, 1e-12) << c.flags;
        EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undos + 1);
        EXPECT_EQ(LastUndoKind(), vcTxtKernTool::KindKern);
        doc->EditUndo();
        EXPECT_EQ(TextOnLayer()->GetLine(0)->GetFirstChar()->GetKerning(), 0.0);
        // Still one object, so the undo put the old block in place of the kerned one and not
        // beside it.
        EXPECT_EQ(UserObjectCount(), 1);
        // The block that came back is a different object, so it is selected for the next case to
        // work on.
        doc->GetSelectionList().Add(TextOnLayer(), true, false);
    }
}

TEST_F(TextTools, AClickInTheGapAboveTheSecondLineChangesTheLineSpacing)
{
    AddText(L"A\nB", true);
    auto* tool = Use<vcTxtKernTool>(L"vcTextEditTool");
    EXPECT_DOUBLE_EQ(TextOnLayer()->GetLine(1)->GetOffset(), 1.5);
    // The second baseline is 1.5 below the first and its letters are 1 high, so they reach up to
    // -0.5. The first line stands on 0, which puts -0.3 in the gap between them.
    Click(tool, {0.5, -0.3});
    // A plain click closes the gap by the same 0.05 as in kerning: 1.5 becomes 1.45.
    EXPECT_NEAR(TextOnLayer()->GetLine(1)->GetOffset(), 1.45, 1e-12);
    EXPECT_EQ(LastUndoKind(), vcTxtKernTool::KindKern);
    doc->EditUndo();
    EXPECT_DOUBLE_EQ(TextOnLayer()->GetLine(1)->GetOffset(), 1.5);
    EXPECT_EQ(UserObjectCount(), 1);
}

TEST_F(TextTools, AnArcHandleDragIsOneBatchAndTheMoveHandleWorksOnEveryBlock)
{
    // "AB" is 1.6 wide; its baseline cut to 1.6 keeps the handles beside the text.
    AddText(L"AB", true, 1.6);
    auto* tool = Use<vcTxtKernTool>(L"vcTextEditTool");
    txtArcText* arc = TextOnLayer()->GetArcText();
    ASSERT_TRUE(arc);
    // Taken while the text is straight, since this is where the handle has to be pressed.
    const gePoint2 top = arc->GetHandlePoint(txtArcText::top);
    tool->OnLButtonDown(&view, MK_LBUTTON, Px(top), top);
    EXPECT_EQ(tool->GetDraggedHandle(), txtArcText::top);
    EXPECT_TRUE(view.captured);
    tool->OnMouseMove(&view, MK_LBUTTON, Px(top + gePoint2(0, 0.8)), top + gePoint2(0, 0.8));
    tool->OnLButtonUp(&view, 0, Px(top + gePoint2(0, 0.8)), top + gePoint2(0, 0.8));
    EXPECT_FALSE(view.captured);
    // A radius of zero means straight text, so a positive one shows that the drag upwards bent it.
    EXPECT_GT(TextOnLayer()->GetArcText()->GetRadius(), 0.0);
    EXPECT_EQ(LastUndoKind(), vcTxtKernTool::KindArc);
    doc->EditUndo();
    EXPECT_EQ(TextOnLayer()->GetArcText()->GetRadius(), 0.0);

    // A click without a drag records nothing.
    doc->GetSelectionList().Add(TextOnLayer(), true, false);
    const int undos = doc->GetUndoManager().GetUndoCount();
    const gePoint2 again = TextOnLayer()->GetArcText()->GetHandlePoint(txtArcText::top);
    Click(tool, again);
    // Pressing a handle takes hold of it, but without a move nothing changes and the undo list
    // must not grow.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undos);

    // Two lines: no arc handles are drawn, yet the move handle's place drags the block.
    doc->GetSelectionList().Clear();
    // Taking an object off the layer hands it to the caller, who has to delete it.
    delete Active()->RemoveObject(TextOnLayer());
    txtBlock* two = AddText(L"A\nB", true, 1.6);
    // The tool is already current, so it is activated by hand to take up the newly selected block.
    tool->Activate(&view);
    ASSERT_TRUE(two->HasArcText());
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    tool->Draw(&view, false);
    // The canvas is a local variable and the view outlives it, so it is detached as soon as the
    // drawing is done.
    view.SetCanvas(nullptr);
    // Handles would show up as fills, so a count of zero means that none were drawn.
    EXPECT_EQ(canvas.Count(vcRecordingCanvas::Op::fill), 0u);
    const gePoint2 move = two->GetArcText()->GetHandlePoint(txtArcText::middle);
    const double x0 = two->GetBounds().minX;
    tool->OnLButtonDown(&view, MK_LBUTTON, Px(move), move);
    EXPECT_EQ(tool->GetDraggedHandle(), txtArcText::middle);
    tool->OnMouseMove(&view, MK_LBUTTON, Px(move + gePoint2(2, 0)), move + gePoint2(2, 0));
    tool->OnLButtonUp(&view, 0, Px(move + gePoint2(2, 0)), move + gePoint2(2, 0));
    // The whole block follows the move handle, so its left edge shifts by the full 2 units of the
    // drag.
    EXPECT_NEAR(TextOnLayer()->GetBounds().minX, x0 + 2.0, 1e-9);
    EXPECT_EQ(LastUndoKind(), vcTxtKernTool::KindArc);
}

// The status bar shows the size of the bent text, not the straight one.
TEST_F(TextTools, BendingTheSelectedTextRefreshesTheSelectionsSize)
{
    // Four letters run from 0.2 to 3.8, so a baseline of 3.6 matches the width of the ink.
    AddText(L"ABCD", true, 3.6);
    auto* tool = Use<vcTxtKernTool>(L"vcTextEditTool");
    const geBox2 straight = doc->GetSelectionList().GetBounds();
    const gePoint2 top = TextOnLayer()->GetArcText()->GetHandlePoint(txtArcText::top);
    const int updates = shell.statusUpdates;
    tool->OnLButtonDown(&view, MK_LBUTTON, Px(top), top);
    tool->OnMouseMove(&view, MK_LBUTTON, Px(top + gePoint2(0, 1.5)), top + gePoint2(0, 1.5));
    // Measured before the button comes up, because the selection's size has to follow the drag
    // while it is still going on.
    const geBox2 bent = TextOnLayer()->GetBounds();
    EXPECT_GT(bent.GetHeight(), straight.GetHeight() + 0.1);
    // Bounds kept from before the bend would still equal the straight box and fail here.
    EXPECT_EQ(doc->GetSelectionList().GetBounds(), bent);
    tool->OnLButtonUp(&view, 0, Px(top + gePoint2(0, 1.5)), top + gePoint2(0, 1.5));
    // The number of updates is left open. There only has to be at least one since the press.
    EXPECT_GT(shell.statusUpdates, updates);
    EXPECT_EQ(doc->GetSelectionList().GetBounds(), TextOnLayer()->GetBounds());
}

TEST_F(TextTools, KerningToolClearsASelectionOfSeveralObjectsAndEscapeGoesBackToSelecting)
{
    AddText(L"AB", true);
    vcCadContour* square = Add(EditSquare(10, 10, 2), true);
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 2);
    // The text toolbar's command makes it current.
    ASSERT_TRUE(doc->OnCommand(33058));
    auto* tool = dynamic_cast<vcTxtKernTool*>(doc->GetCurrentTool());
    ASSERT_TRUE(tool);
    // The kerning tool works on a single text block, so a selection of two objects is dropped when
    // it becomes current.
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_FALSE(tool->CanSelect(square));
    // The highlight colour is magenta, drawn as a solid line.
    EXPECT_EQ(view.GetHighlightColour(), vcRGB(255, 0, 255));
    EXPECT_FALSE(view.IsHighlightDotted());
    tool->OnKeyDown(&view, VK_ESCAPE, 1, 0, {}, {});
    EXPECT_TRUE(doc->GetCurrentTool()->IsNamed(L"vcSelectTool"));
}

TEST_F(TextTools, TextEntryClickSetsTheAnchorOnlyWithoutAutomaticLayoutAndShowsTheBox)
{
    AddText(L"AB", false);
    auto* tool = Use<vcTxtEntryTool>(L"vcTxtEntryTool");
    EXPECT_EQ(tool->GetShownCursor(), vcTxtEntryTool::cursorText);
    // Well away from the text at the origin, so the click hits nothing and its point goes to the
    // form as the anchor.
    Click(tool, {40, 30});
    ASSERT_FALSE(form.anchor.IsUnset());
    EXPECT_NEAR(form.anchor.x, 40.0, 1e-9);
    EXPECT_NEAR(form.anchor.y, 30.0, 1e-9);

    form.autoLayout = true;
    form.box = geBox2(gePoint2(-5, -5), gePoint2(20, 10));
    // Put back to unset, so that the check after the later click proves that no new anchor was
    // sent.
    form.anchor = gePoint2();
    Click(tool, {0.5, 0.5});  // selects the text
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    tool->Draw(&view, true);
    view.SetCanvas(nullptr);
    bool boxDrawn = false;
    // The box is expected as one closed line of five points, its four corners and the first again,
    // starting at the minimum corner in pixels.
    for (const auto& op : canvas.ops)
        if (op.kind == vcRecordingCanvas::Op::lines && op.colour == vcRGB(200, 200, 200) && op.points.size() == 5 &&
            op.points.front() == Px(form.box.Min()))
            boxDrawn = true;
    EXPECT_TRUE(boxDrawn);
    // The same empty spot as before, but with automatic layout on the click only clears the
    // selection and leaves the anchor alone.
    Click(tool, {40, 30});
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_TRUE(form.anchor.IsUnset());
    // Nothing selected: no box.
    canvas.Clear();
    view.SetCanvas(&canvas);
    tool->Draw(&view, true);
    view.SetCanvas(nullptr);
    EXPECT_EQ(canvas.Count(vcRecordingCanvas::Op::lines), 0u);

    doc->ActivateSelectTool(false, false);
    // Leaving the tool closes the form, and does so once.
    EXPECT_EQ(form.closes, 1);
}

}  // namespace
