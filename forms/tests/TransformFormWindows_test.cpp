// The move, size, rotate and mirror forms as windows in the main frame's drawing toolbox, opened
// by their commands over the toolbox's collapsed groups, and the rotate form used with real X
// input (xdotool). Screenshots go to the build's screenshots folder.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <string>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdCommandTable.h"
#include "forms/MirrorFormDialog.h"
#include "forms/MoveFormDialog.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/RectangleEllipseShapes.h"
#include "forms/RotateFormDialog.h"
#include "forms/SizeFormDialog.h"
#include "forms/tests/XScreenshot.h"
#include "util/controls/CCalcEdit.h"
#include "util/controls/tests/GuiTestSupport.h"

namespace {

class TransformFormsInTheMainFrame : public ::testing::Test {
protected:
    TransformFormsInTheMainFrame()
    {
        LoadTestLanguageBundle();
        GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
        GetJobMaterialBlock().SaveToRegistry(BramlexApp::NewFileMaterialSection);
        m_frame = new MainFrame;
        m_frame->SetSize(1100, 800);
        m_frame->Show();
        RunPendingEvents();
    }
    ~TransformFormsInTheMainFrame() override
    {
        if (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
            job->SetModifiedFlag(false);
            GetBramlexApp().CloseDocument(job);
        }
        m_frame->Destroy();
        RunPendingEvents();
    }
    // A new job with one selected rectangle, 200 by 100 from (100, 100).
    BramlexCadDoc* StartJobWithSelection()
    {
        EXPECT_TRUE(m_frame->NewJob());
        RunPendingEvents();
        utTaskPanelDlg* setup = m_frame->GetStartupToolbox()->GetForm();
        wxCommandEvent ok(wxEVT_BUTTON, 1);
        setup->GetEventHandler()->ProcessEvent(ok);
        RunPendingEvents();
        BramlexCadDoc* doc = GetActiveCadDoc();
        if (!doc)
            return nullptr;
        vcCadObject* box = CreateRectangleObject(200, 100, {100, 100}, 0);
        doc->GetLayers().GetActiveLayer()->AddObject(box, true);
        doc->GetSelectionList().Add(box, true, false);
        doc->RedrawView(true);
        return doc;
    }
    template <typename Dialog>
    Dialog* Open(BramlexCadDoc& doc, int command)
    {
        bcdCommandTable::Get().Find(command)->handler(doc);
        RunPendingEvents();
        return dynamic_cast<Dialog*>(m_frame->GetDrawingToolbox()->GetForm());
    }
    // The drawing toolbox's icon groups other than the form's are all collapsed.
    bool GroupsCollapsed() const
    {
        for (const auto& group : m_frame->GetDrawingToolbox()->GetModel().GetGroups())
            if (group.expanded)
                return false;
        return true;
    }
    static bool ClickOn(wxWindow* window)
    {
        const wxRect r = window->GetScreenRect();
        return RunXdotool({"mousemove", "--sync", std::to_string(r.x + r.width / 2),
                           std::to_string(r.y + r.height / 2)}) &&
               RunXdotool({"click", "1"});
    }
    static double Field(wxWindow* form, int id)
    {
        return wxAtof(dynamic_cast<wxTextCtrl*>(form->FindWindow(id))->GetValue());
    }

    MainFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(TransformFormsInTheMainFrame, TheFourFormsShowTheSelectionOverTheCollapsedGroups)
{
    BramlexCadDoc* doc = StartJobWithSelection();
    ASSERT_TRUE(doc);

    auto* move = Open<MoveFormDialog>(*doc, MoveForm::CmdMove);
    ASSERT_TRUE(move);
    ASSERT_FALSE(m_frame->GetDrawingToolbox()->HasNoGroups());
    EXPECT_TRUE(GroupsCollapsed());
    EXPECT_DOUBLE_EQ(Field(move, 1096), 200);  // the box's centre
    EXPECT_DOUBLE_EQ(Field(move, 1097), 150);
    EXPECT_TRUE(move->FindWindow(1)->IsEnabled());
    SaveScreenshot(m_frame, "forms_move_drawing_toolbox.png");

    auto* size = Open<SizeFormDialog>(*doc, SizeForm::CmdSize);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(Field(size, 1096), 200);
    EXPECT_DOUBLE_EQ(Field(size, 1097), 100);
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(size->FindWindow(1000))->GetValue());
    // Typing a width writes the height in proportion.
    dynamic_cast<wxTextCtrl*>(size->FindWindow(1096))->SetValue("300");
    EXPECT_DOUBLE_EQ(Field(size, 1097), 150);
    SaveScreenshot(m_frame, "forms_size_drawing_toolbox.png");

    auto* rotate = Open<RotateFormDialog>(*doc, RotateForm::CmdRotate);
    ASSERT_TRUE(rotate);
    EXPECT_DOUBLE_EQ(Field(rotate, 1107), 0);
    SaveScreenshot(m_frame, "forms_rotate_drawing_toolbox.png");

    auto* mirror = Open<MirrorFormDialog>(*doc, MirrorForm::CmdMirror);
    ASSERT_TRUE(mirror);
    EXPECT_TRUE(mirror->FindWindow(1110)->IsEnabled());
    EXPECT_TRUE(mirror->FindWindow(1113)->IsEnabled());
    SaveScreenshot(m_frame, "forms_mirror_drawing_toolbox.png");

    // Close hands the toolbox its groups back and the select tool its plain mode.
    wxCommandEvent close(wxEVT_BUTTON, 2);
    mirror->GetEventHandler()->ProcessEvent(close);
    RunPendingEvents();
    EXPECT_FALSE(m_frame->GetDrawingToolbox()->HasForm());
    EXPECT_FALSE(GroupsCollapsed());
    int mode = -1;
    EXPECT_TRUE(doc->IsSelectToolActive(&mode));
    EXPECT_EQ(mode, 0);
}

TEST_F(TransformFormsInTheMainFrame, AnAngleTypedIntoTheRotateFormTurnsTheSelectionInOneUndoStep)
{
    BramlexCadDoc* doc = StartJobWithSelection();
    ASSERT_TRUE(doc);
    auto* rotate = Open<RotateFormDialog>(*doc, RotateForm::CmdRotate);
    ASSERT_TRUE(rotate);
    const int undos = doc->GetUndoManager().GetUndoCount();

    // As a person does it: the angle field clicked, 45 typed over its 0, Apply clicked.
    ASSERT_TRUE(ClickOn(rotate->FindWindow(1107)));
    ASSERT_TRUE(RunXdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(RunXdotool({"type", "--delay", "40", "45"}));
    ASSERT_TRUE(ClickOn(rotate->FindWindow(1)));
    RunPendingEvents();

    // The box turned by 45 degrees about its centre (200, 150).
    const geBox2 box = doc->GetSelectionList().GetBounds();
    const double half = (200 + 100) / 2 * 0.7071067811865476;
    EXPECT_NEAR(box.minX, 200 - half, 1e-6);
    EXPECT_NEAR(box.maxY, 150 + half, 1e-6);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undos + 1);
    SaveScreenshot(m_frame, "forms_rotate_applied_45.png");

    doc->EditUndo();
    const geBox2 back = doc->GetSelectionList().GetBounds();
    EXPECT_NEAR(back.minX, 100, 1e-6);
    EXPECT_NEAR(back.maxY, 200, 1e-6);
}

TEST_F(TransformFormsInTheMainFrame, ANegativeWidthTypedIntoTheSizeFormSaysWhyApplyIsGrey)
{
    BramlexCadDoc* doc = StartJobWithSelection();
    ASSERT_TRUE(doc);
    auto* size = Open<SizeFormDialog>(*doc, SizeForm::CmdSize);
    ASSERT_TRUE(size);
    ASSERT_TRUE(ClickOn(size->FindWindow(1096)));
    ASSERT_TRUE(RunXdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(RunXdotool({"type", "--delay", "40", "--", "-20"}));
    RunEventsFor(std::chrono::milliseconds(700));
    EXPECT_FALSE(size->FindWindow(1)->IsEnabled());
    ASSERT_TRUE(m_frame->GetStatusBar());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "The width must be greater than 0.");
    SaveScreenshot(m_frame, "forms_size_negative_width.png");

    // A size it can take clears the reason.
    ASSERT_TRUE(RunXdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(RunXdotool({"type", "--delay", "40", "20"}));
    RunEventsFor(std::chrono::milliseconds(700));
    EXPECT_TRUE(size->FindWindow(1)->IsEnabled());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "");
}

TEST_F(TransformFormsInTheMainFrame, ARefusedSizeWritesNoLinkedSizeAndEveryRefusalIsMarkedInItsField)
{
    BramlexCadDoc* doc = StartJobWithSelection();
    ASSERT_TRUE(doc);
    // The rotate form opens with its 0 taken, unmarked.
    auto* rotate = Open<RotateFormDialog>(*doc, RotateForm::CmdRotate);
    ASSERT_TRUE(rotate);
    auto* angle = dynamic_cast<CCalcEdit*>(rotate->FindWindow(1107));
    ASSERT_TRUE(angle);
    EXPECT_EQ(angle->GetValue(), "0.0");
    EXPECT_FALSE(angle->IsShowingRefusal());
    EXPECT_TRUE(rotate->FindWindow(1)->IsEnabled());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "");

    auto* size = Open<SizeFormDialog>(*doc, SizeForm::CmdSize);
    ASSERT_TRUE(size);
    auto* width = dynamic_cast<CCalcEdit*>(size->FindWindow(1096));
    auto* height = dynamic_cast<wxTextCtrl*>(size->FindWindow(1097));
    ASSERT_TRUE(width && height);
    // With proportions kept: a width the field refuses leaves the height, and one the form
    // cannot take ("-0": 0 for a box) is marked where it was typed.
    for (const char* typed : {"12abc", "1e9", "-0", "0"}) {
        SCOPED_TRACE(typed);
        width->SetValue(typed);
        RunPendingEvents();
        EXPECT_DOUBLE_EQ(Field(size, 1097), 100);
        EXPECT_EQ(width->GetValue(), typed);
        EXPECT_FALSE(size->FindWindow(1)->IsEnabled());
        EXPECT_TRUE(width->IsShowingRefusal());
    }
    width->SetValue("300");
    RunPendingEvents();
    EXPECT_DOUBLE_EQ(Field(size, 1097), 150);
    EXPECT_TRUE(size->FindWindow(1)->IsEnabled());
    EXPECT_FALSE(width->IsShowingRefusal());
}

TEST_F(TransformFormsInTheMainFrame, ARefusedSizeTypedKeyByKeyLinksNothing)
{
    BramlexCadDoc* doc = StartJobWithSelection();
    ASSERT_TRUE(doc);
    auto* size = Open<SizeFormDialog>(*doc, SizeForm::CmdSize);
    ASSERT_TRUE(size);
    // As a person types them: each key's prefix ("10", "99999") is a size the field takes, and
    // linked the height while the whole text is refused.
    for (const char* typed : {"10/2", "99999999999"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(ClickOn(size->FindWindow(1096)));
        ASSERT_TRUE(RunXdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(RunXdotool({"type", "--delay", "40", typed}));
        RunEventsFor(std::chrono::milliseconds(300));
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(size->FindWindow(1096))->GetValue(), typed);
        EXPECT_DOUBLE_EQ(Field(size, 1097), 100);
        EXPECT_FALSE(size->FindWindow(1)->IsEnabled());
    }
    // The limit said in the job's units, its thousands grouped.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Width must be at most 100,000 mm.");
    // Nor does keeping the proportions ticked again while the width is refused.
    for (int click = 0; click < 2; ++click)
        ASSERT_TRUE(ClickOn(size->FindWindow(1000)));
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(size->FindWindow(1000))->GetValue());
    EXPECT_DOUBLE_EQ(Field(size, 1097), 100);
    SaveScreenshot(m_frame, "forms_size_refused_links_nothing.png");
    // The height typed key by key links the width as before.
    ASSERT_TRUE(ClickOn(size->FindWindow(1097)));
    ASSERT_TRUE(RunXdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(RunXdotool({"type", "--delay", "40", "50"}));
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_DOUBLE_EQ(Field(size, 1096), 100);
    EXPECT_TRUE(size->FindWindow(1)->IsEnabled());
}
