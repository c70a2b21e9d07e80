// The tab tool on a job's view, driven through its events: tabs added, slid and deleted by hand,
// each edit one undo step, and the questions for text and envelopes.
#include "drawing/vcToolpathTabTool.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>

#include "document/tests/EditFixture.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcToolpathTab.h"
#include "text/tests/txtTestFont.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "text/windows/txtBlock.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"

namespace {

// Each test sends mouse events straight to the tool and then reads the contour's tabs, the undo
// manager and the overlay. The constructor leaves a selected 100 by 50 rectangle with its corner
// at the origin, a clear modified flag and the tab tool current, so the undo count starts at zero
// and any later change comes from the test. Pointers to objects on the layer go stale at an undo,
// so tests fetch the rectangle again through Rectangle() afterwards.
class TabTool : public EditFixture {
protected:
    TabTool()
    {
        // The undo name and the message texts are looked up through this source, so it has to be
        // set before a test compares them.
        utSetStringSource(std::make_shared<utMapStrings>(utShippedEnglishStrings()));
        rectangle = Add(EditSquare(0, 0, 100, 50), true);
        // Cleared after the rectangle goes in, so that IsModified() later reports the tool's edits
        // and not this setup.
        doc->SetModifiedFlag(false);
        doc->ActivateTool(L"vcToolpathTabTool");
        tool = dynamic_cast<vcToolpathTabTool*>(doc->GetCurrentTool());
    }
    // The events take a point both in pixels and in job units. Deriving one from the other keeps
    // the two in agreement.
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }
    void Press(const gePoint2& p, unsigned flags = 0) { tool->OnLButtonDown(&view, flags | MK_LBUTTON, Px(p), p); }
    void Move(const gePoint2& p) { tool->OnMouseMove(&view, MK_LBUTTON, Px(p), p); }
    // The left button flag is left out here because Windows no longer reports the button as held
    // when it comes up.
    void Release(const gePoint2& p, unsigned flags = 0) { tool->OnLButtonUp(&view, flags, Px(p), p); }
    void Click(const gePoint2& p, unsigned flags = 0)
    {
        Press(p, flags);
        Release(p, flags);
    }
    int Steps() { return doc->GetUndoManager().GetUndoCount(); }
    // The rectangle on the layer now (undo puts a copy back in its place).
    vcCadContour* Rectangle() { return dynamic_cast<vcCadContour*>(Active()->GetObjects().GetHead()); }
    // A tab gives its position only against the contour it sits on. The index must be below the
    // tab count, so check the count first.
    gePoint2 TabPoint(vcCadContour* contour, int index = 0)
    {
        auto it = contour->GetTabs().begin();
        std::advance(it, index);
        return (*it)->GetPoint(contour->GetContour());
    }
    static void ExpectNear(const gePoint2& p, double x, double y)
    {
        EXPECT_NEAR(p.x, x, 1e-6);
        EXPECT_NEAR(p.y, y, 1e-6);
    }
    // After every edit: one more step, named for tabs, and the job modified.
    void ExpectOneMoreStep(int& steps)
    {
        // The caller's counter is raised here, so it follows the undo count from one call to the
        // next. Clearing the modified flag at the end makes the next call prove that its own edit
        // set the flag again.
        ++steps;
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(doc->GetUndoManager().PeekUndo()->GetKind(), vcToolpathTabTool::KindEditTabs);
        EXPECT_EQ(UndoText(), L"Edit Holding Tabs");
        EXPECT_TRUE(doc->IsModified());
        doc->SetModifiedFlag(false);
    }

    // Good until the first undo, which replaces the object. Use Rectangle() after that.
    vcCadContour* rectangle = nullptr;
    vcToolpathTabTool* tool = nullptr;
};

TEST_F(TabTool, AClickAddsATabAndAClickOnTheTabRemovesItEachOneUndoStep)
{
    EXPECT_TRUE(vcToolpathTab::IsDisplayOn());
    int steps = 0;
    // The click is 0.2 units, or 2 pixels, above the bottom side. The tab lands on the side
    // itself, at (30, 0).
    Click({30, 0.2});
    ASSERT_EQ(rectangle->GetTabCount(), 1);
    ExpectNear(TabPoint(rectangle), 30, 0);
    ExpectOneMoreStep(steps);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);

    // The cursor tells a tab from the vector and from empty space.
    tool->OnMouseMove(&view, 0, Px({30.1, 0}), {30.1, 0});
    EXPECT_EQ(tool->GetShownCursor(), vcToolpathTabTool::cursorOverTab);
    tool->OnMouseMove(&view, 0, Px({60, 0}), {60, 0});
    EXPECT_EQ(tool->GetShownCursor(), vcToolpathTabTool::cursorOverSelected);
    // This point is inside the rectangle but 20 units from its nearest side, so the interior
    // counts as empty space.
    tool->OnMouseMove(&view, 0, Px({60, 20}), {60, 20});
    EXPECT_EQ(tool->GetShownCursor(), vcToolpathTabTool::cursorElsewhere);

    Click({100, 25});
    EXPECT_EQ(rectangle->GetTabCount(), 2);
    ExpectOneMoreStep(steps);
    // About 2.2 pixels from the first tab, so the click takes that tab away instead of adding a
    // third. The tab at (100, 25) then moves up to index 0.
    Click({30.2, 0.1});
    ASSERT_EQ(rectangle->GetTabCount(), 1);
    ExpectNear(TabPoint(rectangle), 100, 25);
    ExpectOneMoreStep(steps);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
    EXPECT_FALSE(view.captured);

    // Each step comes back by itself.
    doc->EditUndo();
    // The undos run backwards through the three edits: the removal gives 2 tabs, the second add
    // gives 1 and the first add gives 0.
    ASSERT_EQ(Rectangle()->GetTabCount(), 2);
    doc->EditUndo();
    ASSERT_EQ(Rectangle()->GetTabCount(), 1);
    ExpectNear(TabPoint(Rectangle()), 30, 0);
    doc->EditUndo();
    EXPECT_EQ(Rectangle()->GetTabCount(), 0);
}

TEST_F(TabTool, ADragSlidesATabAndAReleaseBackNearThePressDeletesIt)
{
    int steps = 0;
    Click({30, 0});
    ExpectOneMoreStep(steps);

    // A press on an existing tab picks it up. What happens to it is settled at the release.
    Press({30, 0});
    EXPECT_TRUE(tool->GetDraggedTab());
    Move({40, 1});
    EXPECT_EQ(view.GetOverlay().GetCount(), 1u);  // the tab at the cursor, while dragging
    Move({70, -1});
    // Still one item after a second move, so the preview is replaced and not piled up.
    EXPECT_EQ(view.GetOverlay().GetCount(), 1u);
    // The release is 40 units from the press and 1 unit below the side, so the tab is kept and put
    // on the side at (70, 0).
    Release({70, -1});
    ASSERT_EQ(rectangle->GetTabCount(), 1);
    ExpectNear(TabPoint(rectangle), 70, 0);
    ExpectOneMoreStep(steps);
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
    EXPECT_FALSE(tool->GetDraggedTab());

    // Along a corner onto the next side.
    Press({70, 0});
    Move({90, 0});
    Move({101, 10});
    // One unit outside the right side, ten up from the corner. The nearest point of the contour is
    // (100, 10).
    Release({101, 10});
    ExpectNear(TabPoint(rectangle), 100, 10);
    ExpectOneMoreStep(steps);

    // Out and back to within 4 pixels (0.4 units here) of the press: deleted, in one step.
    Press({100, 10});
    // Going 20 units away first shows that the release point decides the deletion, not how far the
    // drag went.
    Move({100, 30});
    Move({100.3, 10.3});
    // Three pixels off on each axis, which is about 4.2 in a straight line and still counts as
    // near.
    Release({100.3, 10.3});
    EXPECT_EQ(rectangle->GetTabCount(), 0);
    ExpectOneMoreStep(steps);

    doc->EditUndo();
    ASSERT_EQ(Rectangle()->GetTabCount(), 1);
    // The tab returns to where it was before the press, not to (100, 30), since the drag and the
    // deletion are a single step.
    ExpectNear(TabPoint(Rectangle()), 100, 10);
    doc->EditUndo();
    ExpectNear(TabPoint(Rectangle()), 70, 0);
}

TEST_F(TabTool, AVectorInAGroupTakesTabsAndTheGroupIsTheUndoStep)
{
    Add(EditSquare(200, 0, 10), true);
    ASSERT_TRUE(doc->Group(&view));
    doc->ActivateTool(L"vcToolpathTabTool");
    // Counted after the grouping, so that only the tab edit is measured.
    const int before = Steps();
    Click({205, 0});
    auto* group = dynamic_cast<vcCadObjectGroup*>(doc->GetSelectionList().GetHead());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->CountTabs(), 1);
    EXPECT_EQ(Steps(), before + 1);
    doc->EditUndo();
    // The undo puts another group object on the layer, so the old pointer is dropped and the group
    // looked up again. Finding it with no tabs shows that the tab was undone and the grouping was
    // not.
    group = nullptr;
    for (vcCadObject* object : Active()->GetObjects())
        if (auto* g = dynamic_cast<vcCadObjectGroup*>(object))
            group = g;
    ASSERT_TRUE(group);
    EXPECT_EQ(group->CountTabs(), 0);
}

TEST_F(TabTool, AnUnselectedVectorTakesNoTabAndShiftClickSelectsIt)
{
    vcCadContour* other = Add(EditSquare(200, 0, 10), false);
    // The middle of the other square's bottom side. A plain click on an unselected vector neither
    // selects it nor adds a tab.
    Click({205, 0});
    EXPECT_EQ(other->GetTabCount(), 0);
    EXPECT_FALSE(other->IsSelected());
    Click({150, 20});  // empty space keeps the selection
    EXPECT_TRUE(rectangle->IsSelected());
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(doc->IsModified());

    // Shift adds to the selection and leaves the rectangle in it. Selecting is not an edit, so the
    // undo count stays at zero.
    Click({205, 0}, MK_SHIFT);
    EXPECT_TRUE(other->IsSelected());
    EXPECT_TRUE(rectangle->IsSelected());
    EXPECT_EQ(other->GetTabCount(), 0);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(TabTool, TextAndEnvelopesOfferTheConversionToCurvesInstead)
{
    doc->GetSelectionList().Clear();
    txtTestFont font(10.0);
    auto* text = new txtBlock(L"I", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    text->Transform(geMatrix3::Translation({300, 0}));
    Active()->AddObject(text, true);
    doc->GetSelectionList().Add(text, true, false);
    // An envelope on the box of a 10 x 10 square at (400, 0): its outline is that box.
    const auto art = std::make_unique<vcCadContour>(EditSquare(400, 0, 10));
    auto* envelope = new vcContourEnvelopeDistorter({art.get()}, 0.01, 0);
    Active()->AddObject(envelope, true);
    doc->GetSelectionList().Add(envelope, true, false);

    // Answering No must leave everything as it was: no tab, no undo step and no mouse capture.
    boxes.SetResponder([](const utMessageRecord&) { return IDNO; });
    // The centre less half the width is the middle of the left edge, so the click falls on the
    // outline of the letter and not inside it.
    const gePoint2 onText = text->GetBounds().GetCentre() - gePoint2(text->GetBounds().GetWidth() / 2, 0);
    Click(onText);
    Click({405, 0});
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, utGetString(vcToolpathTabTool::IdsTabsOnText));
    EXPECT_EQ(boxes.Shown()[1].text, utGetString(vcToolpathTabTool::IdsTabsOnEnvelope));
    // The comparison above would also pass if the string were missing on both sides, so the text
    // must not be empty.
    EXPECT_FALSE(boxes.Shown()[1].text.empty());
    EXPECT_EQ(envelope->GetTabCount(), 0);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(view.captured);

    // Yes turns the text into curves, which then take tabs.
    boxes.Clear();
    boxes.SetResponder([](const utMessageRecord&) { return IDYES; });
    // With the envelope out of the selection, the text is the only object left to ask about.
    doc->GetSelectionList().Remove(envelope, false);
    Click(onText);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    bool textLeft = false;
    for (vcCadObject* object : Active()->GetObjects())
        textLeft = textLeft || dynamic_cast<txtBlock*>(object);
    EXPECT_FALSE(textLeft);
}

TEST_F(TabTool, LeavingTheToolHidesTheTabsAndCancelsTheTabForm)
{
    int cancels = 0;
    int owner = 0;
    // The canceller changes tools while the tool is already being left, so this test covers that
    // nested call too.
    auto canceller = [&] {
        ++cancels;
        // The form going makes the select tool current, leaving the tool again.
        doc->ActivateSelectTool(false, false);
    };
    // The owner is only an address that tells one form from another. The canceller belongs to the
    // class, not to one tool object, so it can be set whichever tool is current.
    vcToolpathTabTool::SetFormCanceller(&owner, canceller);
    doc->ActivateTool(L"vcDrawRectangleTool");
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(vcToolpathTab::IsDisplayOn());
    // The tool first asked for wins, although the canceller asked for the select tool on the way.
    EXPECT_TRUE(doc->IsToolActive(L"vcDrawRectangleTool"));
    // A form is cancelled once.
    doc->ActivateTool(L"vcToolpathTabTool");
    EXPECT_TRUE(vcToolpathTab::IsDisplayOn());
    doc->ActivateSelectTool(false, false);
    // The canceller was used up by the first departure, so leaving again does not call it.
    EXPECT_EQ(cancels, 1);

    // Only the form that gave the canceller takes it away.
    int stranger = 0;
    vcToolpathTabTool::SetFormCanceller(&owner, canceller);
    // An address other than the owner's is ignored, so the canceller still runs below and the
    // count reaches 2.
    vcToolpathTabTool::ClearFormCanceller(&stranger);
    doc->ActivateTool(L"vcToolpathTabTool");
    doc->ActivateSelectTool(false, false);
    EXPECT_EQ(cancels, 2);
    vcToolpathTabTool::SetFormCanceller(&owner, canceller);
    // Cleared by its owner, the canceller does not run again. It also leaves nothing behind that
    // refers to this test's local variables.
    vcToolpathTabTool::ClearFormCanceller(&owner);
    doc->ActivateTool(L"vcToolpathTabTool");
    doc->ActivateSelectTool(false, false);
    EXPECT_EQ(cancels, 2);
}

}  // namespace
