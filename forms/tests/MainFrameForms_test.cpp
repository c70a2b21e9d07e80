// The forms opened by their commands in the main frame's toolboxes: a new job's setup form in the
// start-up toolbox, whose OK brings the working layout; the rectangle and ellipse forms from the
// document's command table and the job setup form from the frame's command, in the drawing
// toolbox. Screenshots go to the build's screenshots folder.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcDrawingForm.h"
#include "forms/CCircleFormDialog.h"
#include "forms/JoinFormDialog.h"
#include "forms/RectangleEllipseFormDialog.h"
#include "forms/SheetFormDialog.h"
#include "forms/tests/XScreenshot.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/tests/utTempFolder.h"
#include "util/utMessagePresenter.h"

namespace {

// Shows a real main frame for each test and afterwards closes the job the test left open. Tests
// act on it by sending events with the ids of commands and buttons, then letting the pending
// events run.
class FormsInTheMainFrame : public ::testing::Test {
protected:
    FormsInTheMainFrame()
    {
        LoadTestLanguageBundle();
        // Saved under the new file section before the frame exists, so the jobs started below
        // begin from a known 600 by 400 material and not from what an earlier run stored.
        GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
        GetJobMaterialBlock().SaveToRegistry(BramlexApp::NewFileMaterialSection);
        m_frame = new MainFrame;
        m_frame->SetSize(1100, 800);
        m_frame->Show();
        RunPendingEvents();
    }
    ~FormsInTheMainFrame() override
    {
        if (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
            // With the flag cleared the job has no unsaved changes to ask about when it closes.
            job->SetModifiedFlag(false);
            GetBramlexApp().CloseDocument(job);
        }
        // Destroy leaves the deletion of a top-level window to a later pass of the event loop;
        // running the events here lets it go before the next test makes its own frame.
        m_frame->Destroy();
        RunPendingEvents();
    }
    // Sends the command to the frame as a menu choice would. ProcessEvent runs the handler before
    // it returns; the pending events then let toolboxes and layouts catch up.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
        RunPendingEvents();
    }
    // Sends the click straight to the form, so whether the button is enabled plays no part. In
    // these forms id 1 is OK or Apply and id 2 cancels or closes.
    static void Press(wxWindow* form, int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        form->GetEventHandler()->ProcessEvent(event);
        RunPendingEvents();
    }
    // SetValue also sends the text event that typing would, so the form takes the number in. The
    // id must belong to a text control of the form.
    static void Type(wxWindow* form, int id, const char* text)
    {
        dynamic_cast<wxTextCtrl*>(form->FindWindow(id))->SetValue(text);
    }
    // A new job set up with its form's OK.
    void StartJob()
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller checks
        // afterwards that the working layout is there.
        ASSERT_TRUE(m_frame->NewJob());
        RunPendingEvents();
        utTaskPanelDlg* form = m_frame->GetStartupToolbox()->GetForm();
        ASSERT_TRUE(dynamic_cast<SheetFormDialog*>(form));
        Press(form, 1);
    }

    // Not owned through a smart pointer, because a wx frame ends with Destroy and not with delete.
    MainFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(FormsInTheMainFrame, NewJobSetupInTheStartupToolboxThenTheWorkingLayout)
{
    ASSERT_TRUE(m_frame->NewJob());
    RunPendingEvents();
    EXPECT_TRUE(m_frame->IsStartupLayout());
    utTaskPanelDlg* form = m_frame->GetStartupToolbox()->GetForm();
    ASSERT_TRUE(dynamic_cast<SheetFormDialog*>(form));
    EXPECT_TRUE(SheetForm::IsOpen());
    // While it is shown the job setup command is off, and so are the drawing form commands.
    EXPECT_FALSE(m_frame->IsCommandEnabled(SheetForm::CmdJobSetup));
    EXPECT_FALSE(bcdNoJobSetup());
    SaveScreenshot(m_frame, "forms_new_job_setup_startup_toolbox.png");

    // 1073 is the width field, read back from the material block below as 1220, in place of the
    // 600 the job started with.
    Type(form, 1073, "1220");
    Type(form, 1074, "610");
    Press(form, 1);
    EXPECT_FALSE(m_frame->IsStartupLayout());
    EXPECT_FALSE(m_frame->GetStartupToolbox()->HasForm());
    EXPECT_FALSE(SheetForm::IsOpen());
    EXPECT_EQ(GetJobMaterialBlock().GetWidth(), 1220);
    SaveScreenshot(m_frame, "forms_new_job_working_layout.png");
}

TEST_F(FormsInTheMainFrame, CancelOfANewJobClosesIt)
{
    ASSERT_TRUE(m_frame->NewJob());
    RunPendingEvents();
    Press(m_frame->GetStartupToolbox()->GetForm(), 2);
    RunPendingEvents();
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    EXPECT_TRUE(m_frame->IsStartupLayout());
    // Cancelling also empties the material block, so nothing of the dropped job's material is left
    // for the next one.
    EXPECT_TRUE(GetJobMaterialBlock().IsEmpty());
}

// Goes through the forms in one job, and the order matters: the rectangle drawn at the start is
// the object the join form counts later.
TEST_F(FormsInTheMainFrame, DrawingFormsOpenFromTheirCommands)
{
    StartJob();
    ASSERT_FALSE(m_frame->IsStartupLayout());
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_TRUE(doc);

    // Calls the handler from the command table directly with the job. The command must be in the
    // table, as the entry found is used at once.
    bcdCommandTable::Get().Find(RectangleEllipseForm::CmdRectangle)->handler(*doc);
    RunPendingEvents();
    auto* rectangle = dynamic_cast<RectangleEllipseFormDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    ASSERT_TRUE(rectangle);
    EXPECT_TRUE(rectangle->IsFullHeight());
    // The registered drawing form is the presenter inside the dialog, not the dialog. The cast
    // gives both sides the same pointer type, so they compare equal even if the base does not lie
    // at the start of the object.
    EXPECT_EQ(vcGetDrawingForm(), static_cast<vcDrawingForm*>(&rectangle->GetForm()));
    SaveScreenshot(m_frame, "forms_rectangle_drawing_toolbox.png");

    // Apply draws the rectangle on the job.
    Type(rectangle, 1096, "300");
    Type(rectangle, 1097, "200");
    Press(rectangle, 1);
    EXPECT_EQ(doc->GetLayers().GetActiveLayer()->GetObjectCount(), 1);

    // The ellipse form takes its place.
    bcdCommandTable::Get().Find(RectangleEllipseForm::CmdEllipse)->handler(*doc);
    RunPendingEvents();
    auto* ellipse = dynamic_cast<RectangleEllipseFormDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    ASSERT_TRUE(ellipse);
    // Rectangle and ellipse share one dialog class, so the cast above would succeed for either;
    // the template id tells them apart.
    EXPECT_EQ(ellipse->GetTemplateId(), RectangleEllipseForm::EllipseTemplate);
    Press(ellipse, 2);
    EXPECT_FALSE(m_frame->GetDrawingToolbox()->HasForm());
    // Closing the form must also take it out of the registration, or the view would go on talking
    // to a form that is gone.
    EXPECT_EQ(vcGetDrawingForm(), nullptr);

    // The circle form makes the circle tool active; the join form counts what is selected.
    bcdCommandTable::Get().Find(CCircleForm::CmdCircle)->handler(*doc);
    RunPendingEvents();
    auto* circle = dynamic_cast<CCircleFormDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    ASSERT_TRUE(circle);
    EXPECT_TRUE(doc->IsToolActive(L"vcDrawCircleTool"));
    EXPECT_EQ(vcGetDrawingForm(), static_cast<vcDrawingForm*>(&circle->GetForm()));
    SaveScreenshot(m_frame, "forms_circle_drawing_toolbox.png");
    Press(circle, 2);
    EXPECT_FALSE(doc->IsToolActive(L"vcDrawCircleTool"));
    // The head of the layer is the rectangle applied earlier, as the circle form was closed
    // without applying. With that one object selected, the join form shows a count of 1.
    doc->GetSelectionList().Add(doc->GetLayers().GetActiveLayer()->GetObjects().GetHead(), true, false);
    bcdCommandTable::Get().Find(JoinForm::CmdJoin)->handler(*doc);
    RunPendingEvents();
    auto* join = dynamic_cast<JoinFormDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    ASSERT_TRUE(join);
    EXPECT_EQ(join->FindWindow(1129)->GetLabel(), "1");
    SaveScreenshot(m_frame, "forms_join_drawing_toolbox.png");
    Press(join, 2);
    EXPECT_FALSE(m_frame->GetDrawingToolbox()->HasForm());

    // The job setup command of the frame.
    ASSERT_TRUE(m_frame->IsCommandEnabled(SheetForm::CmdJobSetup));
    Command(SheetForm::CmdJobSetup);
    auto* setup = dynamic_cast<SheetFormDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    ASSERT_TRUE(setup);
    // The command goes off while its own form is open, so a second setup form cannot be started
    // over the first.
    EXPECT_FALSE(m_frame->IsCommandEnabled(SheetForm::CmdJobSetup));
    SaveScreenshot(m_frame, "forms_job_setup_drawing_toolbox.png");
    Press(setup, 2);
    EXPECT_FALSE(SheetForm::IsOpen());
    EXPECT_FALSE(m_frame->GetDrawingToolbox()->HasForm());
}

TEST_F(FormsInTheMainFrame, ADrawingOpenedAsAJobShowsItsSetupFormInTheDrawingToolbox)
{
    utTempFolder folder;
    // A minimal DXF with a single LINE on layer 0. Group codes 10 and 20 give its start (0, 0), 11
    // and 21 its end (100, 50), so the extents are 100 by 50.
    const std::string dxf = folder.Write("sign.dxf",
                                         "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n"
                                         "0\nENDSEC\n0\nEOF\n")
                                .string();
    // The fixture defined 600 by 400; with the box cleared, the size checked below can come from
    // the drawing alone.
    GetJobMaterialBlock().ClearBox();  // a job without material
    // Set up before the file is opened, so a message raised on the way is recorded and its text
    // can be given as the reason for a failure.
    utScopedMessageResponder boxes;
    // The path is widened character by character, which holds for a plain ASCII path.
    ASSERT_TRUE(m_frame->OpenFile(std::wstring(dxf.begin(), dxf.end())))
        << (boxes.Shown().empty() ? std::string("no message") : wxString(boxes.Shown()[0].text).ToStdString());
    RunPendingEvents();
    auto* setup = dynamic_cast<SheetFormDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    ASSERT_TRUE(setup);
    EXPECT_TRUE(SheetForm::IsOpen());
    // The material proposed is the drawing's extents.
    EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetWidth(), 100.0);
    EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetHeight(), 50.0);
    Press(setup, 1);
    EXPECT_FALSE(SheetForm::IsOpen());
}
