// The main frame's panes and layouts on a real display; screenshots of both layouts go to the
// build's screenshots folder.
#include "app/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/BramlexAppToolbox.h"
#include "app/BramlexFrameLayout.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "document/BramlexCadDoc.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/tests/GuiTestSupport.h"

namespace {
class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest()
    {
        LoadTestLanguageBundle();
        m_frame = new MainFrame;
        m_frame->Show();
        RunEventsFor(std::chrono::milliseconds(200));
    }
    ~MainFrameTest() override
    {
        m_frame->Destroy();
        RunEventsFor(std::chrono::milliseconds(50));
    }
    bool Shown(int pane) { return m_frame->GetPane(pane).IsShown(); }

    MainFrame* m_frame = nullptr;
};
}  // namespace

TEST_F(MainFrameTest, SwitchesBetweenTheStartUpAndTheWorkingLayout)
{
    EXPECT_TRUE(m_frame->IsStartupLayout());
    EXPECT_TRUE(Shown(MainFrame::StartupPane));
    EXPECT_FALSE(Shown(MainFrame::DrawingPane));
    EXPECT_FALSE(Shown(MainFrame::ToolpathPane));
    EXPECT_FALSE(m_frame->GetStatusBar()->IsShown());
    CaptureWindow(m_frame, "mainframe_startup_layout.png");

    m_frame->SwitchPanes(false);
    m_frame->Refresh();
    m_frame->Update();
    RunEventsFor(std::chrono::milliseconds(800));
    EXPECT_FALSE(Shown(MainFrame::StartupPane));
    EXPECT_FALSE(m_frame->GetPane(MainFrame::StartupPane).window->IsShown());
    EXPECT_TRUE(m_frame->GetPane(MainFrame::DrawingPane).window->IsShown());
    EXPECT_TRUE(Shown(MainFrame::DrawingPane));
    EXPECT_TRUE(m_frame->IsToolpathCollapsed());
    EXPECT_TRUE(m_frame->GetStatusBar()->IsShown());
    EXPECT_EQ(m_frame->GetStatusBar()->GetFieldsCount(), 3);
    CaptureWindow(m_frame, "mainframe_working_layout.png");

    m_frame->SetToolpathCollapsed(false);
    EXPECT_TRUE(Shown(MainFrame::ToolpathPane));
    EXPECT_FALSE(m_frame->IsToolpathCollapsed());

    m_frame->SwitchPanes(true);
    EXPECT_TRUE(Shown(MainFrame::StartupPane));
    EXPECT_FALSE(Shown(MainFrame::DrawingPane));
    EXPECT_FALSE(Shown(MainFrame::ToolpathPane));
    EXPECT_FALSE(m_frame->IsToolpathCollapsed());
    EXPECT_FALSE(m_frame->GetStatusBar()->IsShown());
}

TEST_F(MainFrameTest, PanesAreFixedColumnsOfTheToolboxWidth)
{
    EXPECT_EQ(m_frame->GetToolboxWidth(), BramlexFrameLayout::DefaultToolboxWidth);  // the shipped string
    for (int pane : {MainFrame::StartupPane, MainFrame::DrawingPane, MainFrame::ToolpathPane}) {
        wxAuiPaneInfo& info = m_frame->GetPane(pane);
        EXPECT_FALSE(info.HasCloseButton()) << pane;
        EXPECT_FALSE(info.IsTopDockable()) << pane;
        EXPECT_FALSE(info.IsBottomDockable()) << pane;
        EXPECT_FALSE(info.IsFloatable()) << pane;
        EXPECT_EQ(info.best_size.x, m_frame->GetPaneWidth(pane)) << pane;
    }
    EXPECT_EQ(m_frame->GetPane(MainFrame::DrawingPane).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(m_frame->GetPane(MainFrame::ToolpathPane).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(m_frame->GetPaneWidth(MainFrame::ToolpathPane) - m_frame->GetPaneWidth(MainFrame::DrawingPane),
              BramlexFrameLayout::ScaleWidth(35, m_frame->GetDPI().x));
}

TEST_F(MainFrameTest, WorkingDisablesThePanesButNotTheStatusBarAndCloseIsIgnored)
{
    m_frame->SwitchPanes(false);
    SetAppWorking(true);
    EXPECT_FALSE(m_frame->GetPane(MainFrame::DrawingPane).window->IsEnabled());
    EXPECT_FALSE(m_frame->GetClient()->IsEnabled());
    EXPECT_TRUE(m_frame->GetStatusBar()->IsEnabled());
    EXPECT_FALSE(m_frame->Close(false));  // vetoed while working
    SetAppWorking(false);
    EXPECT_TRUE(m_frame->GetPane(MainFrame::DrawingPane).window->IsEnabled());
    EXPECT_TRUE(m_frame->GetClient()->IsEnabled());

    m_frame->SetSelectionStatusText(BramlexFrameLayout::SelectionStatusText(true, false, 10, 5, 3, nullptr));
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), "W:10.000   H:5.000  S:3 ");
    m_frame->SetCursorPositionText(true, 1.5, 2, 0, false);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "X:  1.5000 Y:  2.0000 ");
}

namespace {
class FakeJob : public BramlexDocument {
public:
    bool IsModified() const override { return modified; }
    void SetModifiedFlag(bool on) override { modified = on; }
    std::wstring GetTitle() const override { return L"door sign"; }
    bool SaveFile() override
    {
        ++saves;
        modified = false;
        return true;
    }
    void OnCloseDocument() override { closed = true; }
    bool modified = false;
    bool closed = false;
    int saves = 0;
};

void Dispatch(MainFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
}
}  // namespace

TEST_F(MainFrameTest, SaveAndCloseFollowTheOpenJobAndClosingReturnsToTheStartUpLayout)
{
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdClose));
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdSave));
    // The start-up panel's links, each with its command's update rule.
    std::vector<int> links;
    BramlexTaskPanel* panel = m_frame->GetStartupToolbox()->GetTaskPanel();
    ASSERT_FALSE(panel->GetGroups().empty());
    EXPECT_EQ(panel->GetGroups()[0]->GetCaption(), "Start a job");
    for (const auto& item : panel->GetGroups()[0]->GetItems())
        links.push_back(item.id);
    EXPECT_EQ(links, (std::vector<int>{57600, 57601}));
    EXPECT_TRUE(panel->IsCommandEnabled(57600));

    FakeJob job;
    GetBramlexApp().AddOpenDocument(&job);
    Dispatch(m_frame, BramlexApp::CmdStartupLayout);
    EXPECT_FALSE(m_frame->IsStartupLayout());
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdSave));
    SetAppWorking(true);
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdClose));
    SetAppWorking(false);

    job.modified = true;
    Dispatch(m_frame, MainFrame::CmdSave);
    EXPECT_EQ(job.saves, 1);
    Dispatch(m_frame, MainFrame::CmdClose);  // not modified now: no question
    EXPECT_TRUE(job.closed);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    EXPECT_TRUE(m_frame->IsStartupLayout());
}

namespace {
// New shows the job's setup form in the start-up toolbox; its OK brings the working layout.
void ConfirmJobSetup(MainFrame* frame)
{
    EXPECT_TRUE(frame->IsStartupLayout());
    utTaskPanelDlg* form = frame->GetStartupToolbox()->GetForm();
    ASSERT_TRUE(form);
    wxCommandEvent ok(wxEVT_BUTTON, 1);
    form->GetEventHandler()->ProcessEvent(ok);
    RunEventsFor(std::chrono::milliseconds(100));
}
}  // namespace

TEST_F(MainFrameTest, NewStartsADrawingJobInTheWorkingLayoutAndCloseEndsIt)
{
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdNew));
    SetAppWorking(true);
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdNew));
    EXPECT_FALSE(m_frame->NewJob());
    SetAppWorking(false);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());

    Dispatch(m_frame, MainFrame::CmdNew);
    BramlexDocument* job = GetBramlexApp().GetActiveCadDoc();
    ASSERT_NE(job, nullptr);
    ASSERT_NE(GetActiveCadDoc(), nullptr);  // the drawing document behind it
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
    ConfirmJobSetup(m_frame);
    EXPECT_FALSE(m_frame->IsStartupLayout());
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdNew));  // New again replaces the job
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdClose));

    Dispatch(m_frame, MainFrame::CmdNew);  // unmodified: closed without a question
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
    ConfirmJobSetup(m_frame);
    EXPECT_FALSE(m_frame->IsStartupLayout());

    Dispatch(m_frame, MainFrame::CmdClose);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    EXPECT_EQ(GetActiveCadDoc(), nullptr);
    EXPECT_TRUE(m_frame->IsStartupLayout());
}

TEST_F(MainFrameTest, SaveWritesTheJobFileAndOpenReadsItIntoANewJob)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentu-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / "frame.tsk").wstring();

    Dispatch(m_frame, MainFrame::CmdNew);
    ConfirmJobSetup(m_frame);
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    doc->SetString(L"Notes", L"kept");
    doc->SetPathName(path);
    doc->SetModifiedFlag(true);
    Dispatch(m_frame, MainFrame::CmdSave);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(std::filesystem::exists(folder / "frame.tsk"));
    Dispatch(m_frame, MainFrame::CmdClose);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());

    EXPECT_TRUE(m_frame->IsCommandEnabled(57601));
    ASSERT_TRUE(m_frame->OpenFile(path));
    ASSERT_NE(GetActiveCadDoc(), nullptr);
    EXPECT_EQ(GetActiveCadDoc()->GetString(L"Notes", L""), L"kept");
    EXPECT_EQ(GetActiveCadDoc()->GetTitle(), L"frame");
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
    EXPECT_FALSE(m_frame->IsStartupLayout());
    // A job file that cannot be read leaves the open job open, unasked.
    BramlexCadDoc* before = GetActiveCadDoc();
    {
        std::ifstream in(folder / "frame.tsk", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(bytes.size() - 100);
        std::ofstream(folder / "cut.tsk", std::ios::binary) << bytes;
    }
    EXPECT_FALSE(m_frame->OpenFile((folder / "cut.tsk").wstring()));
    EXPECT_EQ(GetActiveCadDoc(), before);
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
    // With no job open, a file that cannot be read leaves none.
    Dispatch(m_frame, MainFrame::CmdClose);
    EXPECT_FALSE(m_frame->OpenFile((folder / "missing.tsk").wstring()));
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    std::filesystem::remove_all(folder);
}
