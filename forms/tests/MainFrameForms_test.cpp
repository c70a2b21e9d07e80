// The forms opened by their commands and hosted in the main frame's toolbox panes by a test host
// (the frame's own form hosting is the shell's): the rectangle form from the document's command
// table, the job setup form from the frame's command, and a new job's setup form in the start-up
// pane, whose OK brings the working layout. Screenshots go to the build's screenshots folder.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcCadView.h"
#include "forms/RectangleEllipseFormDialog.h"
#include "forms/SheetForm.h"
#include "forms/uiFormShell.h"
#include "forms/uiFormWindows.h"
#include "forms/tests/XScreenshot.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"

namespace {

class PaneGroup : public utTaskPanelGroup {
public:
    wxColour GetBackColour() const override { return wxColour(236, 240, 246); }
};

// Hosts the forms in the frame's start-up and drawing panes, one form per pane.
class PaneHost : public uiFormShell, public BramlexDocShell {
public:
    explicit PaneHost(MainFrame& frame) : m_frame(frame) {}

    void OpenForm(int command) override { Show(uiCreateFormWindow(command, Pane(false)), false); }
    void ShowNewJobSetupForm() override { Show(uiCreateNewJobSetupWindow(Pane(true)), true); }
    void CloseFormAndFocusView(bool) override { Remove(false); }
    void RemoveSheetForm(bool startup) override { Remove(startup); }
    void SwitchPanes(bool startup) override { m_frame.SwitchPanes(startup); }
    void PostCommand(int id) override { posted.push_back(id); }

    utTaskPanelDlg* Form(bool startup) const { return m_forms[startup ? 1 : 0]; }
    std::vector<int> posted;

private:
    wxWindow* Pane(bool startup) { return m_frame.GetPane(startup ? MainFrame::StartupPane : MainFrame::DrawingPane).window; }
    void Show(const uiFormWindow& form, bool startup)
    {
        if (!form.window)
            return;
        Remove(startup);
        wxWindow* pane = Pane(startup);
        if (!pane->GetSizer())
            pane->SetSizer(new wxBoxSizer(wxVERTICAL));
        form.window->SetTaskPanelGroup(&m_group);
        pane->GetSizer()->Add(form.window, 0, wxALL, 6);
        pane->Layout();
        m_forms[startup ? 1 : 0] = form.window;
    }
    void Remove(bool startup)
    {
        utTaskPanelDlg*& form = m_forms[startup ? 1 : 0];
        if (!form)
            return;
        form->Hide();
        form->GetContainingSizer()->Detach(form);
        wxTheApp->ScheduleForDestruction(form);
        form = nullptr;
    }

    MainFrame& m_frame;
    PaneGroup m_group;
    utTaskPanelDlg* m_forms[2] = {nullptr, nullptr};
};

class FormsInTheMainFrame : public ::testing::Test {
protected:
    FormsInTheMainFrame()
    {
        LoadTestLanguageBundle();
        m_frame = new MainFrame;
        m_frame->SetSize(1100, 800);
        m_frame->Show();
        RunEventsFor(std::chrono::milliseconds(200));
        m_host = std::make_unique<PaneHost>(*m_frame);
        uiSetFormShell(m_host.get());
        BramlexCadDoc::SetShell(m_host.get());
    }
    ~FormsInTheMainFrame() override
    {
        m_doc.reset();
        uiSetFormShell(nullptr);
        BramlexCadDoc::SetShell(nullptr);
        m_frame->Destroy();
        RunEventsFor(std::chrono::milliseconds(100));
    }
    // A new job; its setup form opens in the start-up pane.
    void NewJob()
    {
        m_doc = std::make_unique<BramlexCadDoc>();
        m_doc->SetView(&m_view);
        m_doc->OnNewDocument();
        RunEventsFor(std::chrono::milliseconds(100));
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
        RunEventsFor(std::chrono::milliseconds(100));
    }

    MainFrame* m_frame = nullptr;
    std::unique_ptr<PaneHost> m_host;
    vcCadView m_view;
    std::unique_ptr<BramlexCadDoc> m_doc;
};

}  // namespace

TEST_F(FormsInTheMainFrame, NewJobSetupInTheStartupPaneThenTheWorkingLayout)
{
    NewJob();
    utTaskPanelDlg* form = m_host->Form(true);
    ASSERT_TRUE(form);
    EXPECT_TRUE(SheetForm::IsOpen());
    // While it is shown the job setup command is off, and so are the form commands.
    EXPECT_FALSE(m_frame->IsCommandEnabled(SheetForm::CmdJobSetup));
    SaveScreenshot(m_frame, "forms_new_job_setup_startup_pane.png");

    dynamic_cast<wxTextCtrl*>(form->FindWindow(1073))->SetValue("1220");
    dynamic_cast<wxTextCtrl*>(form->FindWindow(1074))->SetValue("610");
    wxCommandEvent ok(wxEVT_BUTTON, 1);
    form->GetEventHandler()->ProcessEvent(ok);
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(m_frame->IsStartupLayout());
    EXPECT_FALSE(m_host->Form(true));
    EXPECT_FALSE(SheetForm::IsOpen());
    EXPECT_EQ(GetJobMaterialBlock().GetWidth(), 1220);
    EXPECT_EQ(m_host->posted.back(), SheetForm::CmdRestoreLayout);
    SaveScreenshot(m_frame, "forms_new_job_working_layout.png");
}

TEST_F(FormsInTheMainFrame, DrawingFormsOpenFromTheirCommands)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0));
    NewJob();
    // Cancel the new job's form here: the job stays open for the test.
    m_host->RemoveSheetForm(true);
    RunEventsFor(std::chrono::milliseconds(100));
    m_frame->SwitchPanes(false);

    const bcdCommandEntry* rectangle = bcdCommandTable::Get().Find(RectangleEllipseForm::CmdRectangle);
    ASSERT_TRUE(rectangle);
    rectangle->handler(*m_doc);
    RunEventsFor(std::chrono::milliseconds(100));
    ASSERT_TRUE(m_host->Form(false));
    EXPECT_EQ(m_host->Form(false)->FindWindow(1453) != nullptr, true);
    EXPECT_EQ(RectangleEllipseForm::GetShown(), &dynamic_cast<RectangleEllipseFormDialog*>(m_host->Form(false))->GetForm());
    SaveScreenshot(m_frame, "forms_rectangle_drawing_pane.png");

    // The ellipse form takes its place.
    bcdCommandTable::Get().Find(RectangleEllipseForm::CmdEllipse)->handler(*m_doc);
    RunEventsFor(std::chrono::milliseconds(100));
    ASSERT_TRUE(m_host->Form(false));
    EXPECT_FALSE(m_host->Form(false)->FindWindow(1453));

    // The job setup command of the frame.
    EXPECT_TRUE(m_frame->IsCommandEnabled(SheetForm::CmdJobSetup));
    Command(SheetForm::CmdJobSetup);
    ASSERT_TRUE(SheetForm::IsOpen());
    EXPECT_FALSE(m_frame->IsCommandEnabled(SheetForm::CmdJobSetup));
    SaveScreenshot(m_frame, "forms_job_setup_drawing_pane.png");
    wxCommandEvent cancel(wxEVT_BUTTON, 2);
    m_host->Form(false)->GetEventHandler()->ProcessEvent(cancel);
    RunEventsFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(SheetForm::IsOpen());
}
