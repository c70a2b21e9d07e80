// The main frame's panes and layouts on a real display; screenshots of both layouts go to the
// build's screenshots folder.
#include "app/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/BramlexAppToolbox.h"
#include "app/BramlexFrameLayout.h"
#include "app/BramlexRecentFileList.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "app/uiBramlexSplitterWnd.h"
#include "app/uiModelSizeTaskPanelPaintManager.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "app/tests/FrameCapture.h"
#include "operations/CToolpathListDialog.h"
#include "operations/ToolpathSaveFormWindow.h"
#include "operations/uiMachiningShell.h"
#include "operations/uiDrillForm.h"
#include "operations/uiPocketMachineForm.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utFileList.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"
#include "tools/mcMaterialBlock.h"
#include "util/utMessagePresenter.h"
#include "geometry/b3dDrawableList.h"
#include "util/utFilePaths.h"
#include "util/tests/utTempFolder.h"

namespace MainFrame_test {

namespace {
// Drives a real main frame through its commands and checks the panes, menus, bars, open job and
// toolpaths that result. The fixture builds a frame for each test and destroys it afterwards, but
// the application object, recent files, toolpath manager, job material block and editor registry
// belong to the process, so several tests restore or clear what they changed there. Commands
// mostly enter as menu events through Dispatch, and RunPendingEvents lets posted work, such as a
// layout switch, happen before the next check. StartJob opens a real drawing job, while FakeJob
// and OpenedJob serve the tests that need only the document interface.
class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest()
    {
        // The bundle has to be loaded before the frame is constructed, because the menu bar takes
        // its captions from it and is made along with the frame.
        LoadTestLanguageBundle();
        m_frame = new MainFrame;
        m_frame->Show();
        RunPendingEvents();
    }
    ~MainFrameTest() override
    {
        // Destroy on a top-level window only queues the deletion, so the pending events are run
        // afterwards to let the old frame go before the next test builds its own.
        m_frame->Destroy();
        RunPendingEvents();
    }
    // Reads the pane manager's flag, not the window's own visibility; the layout test checks the
    // window separately where the two must agree.
    bool Shown(int pane) { return m_frame->GetPane(pane).IsShown(); }
    // A new job: its setup form waits in the start-up pane; OK brings the working layout.
    bool StartJob()
    {
        // NewJob refuses while the application is working; no setup form was put up then, so there
        // is nothing to confirm.
        if (!m_frame->NewJob())
            return false;
        utTaskPanelDlg* form = m_frame->GetStartupToolbox()->GetForm();
        // EXPECT is used because gtest's ASSERT macros need a function that returns void; the null
        // check below keeps a missing form from crashing the test.
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(m_frame->IsStartupLayout());
        if (form) {
            wxCommandEvent ok(wxEVT_BUTTON, 1);  // the layout's OK button
            // The handler runs inside ProcessEvent, but whatever it posts runs only with the
            // pending events. The form pointer is not used again after this, as OK ends the form's
            // work.
            form->GetEventHandler()->ProcessEvent(ok);
            RunPendingEvents();
        }
        // Success is read from the layout itself: if the form does not accept OK, the start-up
        // layout stays, the result is false and the caller's ASSERT_TRUE ends the test.
        return !m_frame->IsStartupLayout();
    }

    // The sample job test destroys this frame and stores a new one here, so the destructor has to
    // act on whatever frame the member holds at the end.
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
    CaptureFrame(m_frame, "mainframe_startup_layout.png");

    // The argument asks for the start-up layout: false brings the working one, true at the end of
    // the test goes back.
    m_frame->SwitchPanes(false);
    // Refresh only marks the frame for painting and Update paints it at once, so the screenshot
    // further down shows the new layout and not the old one.
    m_frame->Refresh();
    m_frame->Update();
    RunPendingEvents();
    EXPECT_FALSE(Shown(MainFrame::StartupPane));
    // The pane's flag and its window are checked separately, since a pane can be marked hidden
    // while its window is still on screen until the manager applies the change.
    EXPECT_FALSE(m_frame->GetPane(MainFrame::StartupPane).window->IsShown());
    EXPECT_TRUE(m_frame->GetPane(MainFrame::DrawingPane).window->IsShown());
    EXPECT_TRUE(Shown(MainFrame::DrawingPane));
    // The working layout starts with the toolpath pane collapsed; it has to be opened explicitly,
    // as the next step does.
    EXPECT_TRUE(m_frame->IsToolpathCollapsed());
    EXPECT_TRUE(m_frame->GetStatusBar()->IsShown());
    EXPECT_EQ(m_frame->GetStatusBar()->GetFieldsCount(), 3);
    CaptureFrame(m_frame, "mainframe_working_layout.png");

    m_frame->SetToolpathCollapsed(false);
    EXPECT_TRUE(Shown(MainFrame::ToolpathPane));
    EXPECT_FALSE(m_frame->IsToolpathCollapsed());

    // Going back while the toolpath pane is open shows that the start-up layout hides it too.
    // Hidden by the layout is not the same as collapsed, so IsToolpathCollapsed stays false below.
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
        // The pane manager's best size must match the width the frame computes for that pane, or
        // the column would be laid out at another width than its toolbox expects.
        EXPECT_EQ(info.best_size.x, m_frame->GetPaneWidth(pane)) << pane;
    }
    EXPECT_EQ(m_frame->GetPane(MainFrame::DrawingPane).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(m_frame->GetPane(MainFrame::ToolpathPane).dock_direction, wxAUI_DOCK_RIGHT);
    // Only the difference between the two panes is compared, and the extra is scaled by the
    // display's DPI, so the check holds on high-density screens as well.
    EXPECT_EQ(m_frame->GetPaneWidth(MainFrame::ToolpathPane) - m_frame->GetPaneWidth(MainFrame::DrawingPane),
              BramlexFrameLayout::ScaleWidth(BramlexFrameLayout::ToolpathPaneExtra, m_frame->GetDPI().x));
}

TEST_F(MainFrameTest, WorkingDisablesThePanesButNotTheStatusBarAndCloseIsIgnored)
{
    m_frame->SwitchPanes(false);
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdToolDatabase));
    // The working flag belongs to the application and not to this frame, so it has to be cleared
    // again or later commands and tests would find everything disabled.
    SetAppWorking(true);
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdToolDatabase));
    EXPECT_FALSE(m_frame->GetPane(MainFrame::DrawingPane).window->IsEnabled());
    EXPECT_FALSE(m_frame->GetClient()->IsEnabled());
    EXPECT_TRUE(m_frame->GetStatusBar()->IsEnabled());
    // Close(false) lets the handler veto, and a veto comes back as false; the frame must survive
    // this call because the checks below still use it.
    EXPECT_FALSE(m_frame->Close(false));  // vetoed while working
    SetAppWorking(false);
    EXPECT_TRUE(m_frame->GetPane(MainFrame::DrawingPane).window->IsEnabled());
    EXPECT_TRUE(m_frame->GetClient()->IsEnabled());

    // Status fields count from 0, so the selection text lands in the third field and the cursor
    // position in the second. Sizes 10 and 5 are written with three decimals, followed by the
    // count 3.
    m_frame->SetSelectionStatusText(BramlexFrameLayout::SelectionStatusText(true, false, 10, 5, 3, nullptr));
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), "W:10.000   H:5.000  S:3 ");
    // Coordinates take eight characters with four decimals: 1.5 becomes two spaces and 1.5000,
    // while -2 becomes one space and -2.0000, so the columns keep their place when the sign
    // changes.
    m_frame->SetCursorPositionText(true, 1.5, 2, 0, false);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "X:  1.5000 Y:  2.0000 ");
}

TEST_F(MainFrameTest, TheSceneWritesItsReadOutIntoTheThirdPane)
{
    // The scene reports to whatever read-out it was given; once that is known to be this frame,
    // the direct calls below take the same way as the scene's own.
    ASSERT_EQ(theDrawableList.GetPositionReadout(), m_frame);
    m_frame->SetCursorPositionText(true, 1.5, 2, 0, false);
    // Turning on the 3D position also blanks the cursor text written just before, so the two
    // read-outs are not shown together. A blanked field holds one space, not an empty string.
    m_frame->Set3dPositionText(true, 1.25, -2, 3, false);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), " ");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), "X:  1.2500 Y: -2.0000 Z:  3.0000");
    // The last argument leaves out Z, so the same point gives only its X and Y parts.
    m_frame->Set3dPositionText(true, 1.25, -2, 3, true);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), "X:  1.2500 Y: -2.0000 ");
    // The cursor text is written again so that switching the 3D position off has something in the
    // second field it could wrongly clear.
    m_frame->SetCursorPositionText(true, 1.5, 2, 0, false);
    m_frame->Set3dPositionText(false, 0, 0, 0, false);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(2), " ");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "X:  1.5000 Y:  2.0000 ");  // left alone
}

namespace {
// A job without a file: it records what the frame asks of it and answers at once. Closing only
// sets a flag, so it can live on the test's stack, where deleting it would be an error.
class FakeJob : public BramlexDocument {
public:
    bool IsModified() const override { return modified; }
    void SetModifiedFlag(bool on) override { modified = on; }
    std::wstring GetTitle() const override { return L"door sign"; }
    bool SaveFile() override
    {
        ++saves;
        // Saving clears the modified flag, and that is what lets a Close right after a Save go
        // through without a question.
        modified = false;
        return true;
    }
    void OnCloseDocument() override { closed = true; }
    bool modified = false;
    bool closed = false;
    int saves = 0;
};

// Sends a command the way a menu pick would arrive. The handlers have run when this returns, so
// results can be checked on the next line, except for work they post for later.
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
    // Both the commands and their order matter here, because the panel shows the links in the
    // order of this list.
    EXPECT_EQ(links, (std::vector<int>{57600, 57601}));
    EXPECT_TRUE(panel->IsCommandEnabled(57600));

    FakeJob job;
    // The application now holds a pointer to a local object, so the job has to be closed before
    // the test ends; the Close command below does that.
    GetBramlexApp().AddOpenDocument(&job);
    // Adding a document directly skips the usual opening steps, so the layout command is sent by
    // hand. Despite its name it follows the open job: with one open it leads to the working
    // layout.
    Dispatch(m_frame, BramlexApp::CmdStartupLayout);
    EXPECT_FALSE(m_frame->IsStartupLayout());
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdSave));
    SetAppWorking(true);
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdClose));
    SetAppWorking(false);

    // Set so that Save has something to write and so that the Close after it shows the flag was
    // really cleared.
    job.modified = true;
    Dispatch(m_frame, MainFrame::CmdSave);
    EXPECT_EQ(job.saves, 1);
    Dispatch(m_frame, MainFrame::CmdClose);  // not modified now: no question
    EXPECT_TRUE(job.closed);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    EXPECT_TRUE(m_frame->IsStartupLayout());
}

TEST_F(MainFrameTest, NewStartsADrawingJobInTheWorkingLayoutAndCloseEndsIt)
{
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdNew));
    SetAppWorking(true);
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdNew));
    // A refused NewJob must also leave no half-made document behind, which the check after the
    // working flag is cleared confirms.
    EXPECT_FALSE(m_frame->NewJob());
    SetAppWorking(false);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());

    ASSERT_TRUE(StartJob());
    // The job is reachable in two ways: through the application as a general document, and through
    // GetActiveCadDoc as the drawing document. Both have to appear and disappear together.
    BramlexDocument* job = GetBramlexApp().GetActiveCadDoc();
    ASSERT_NE(job, nullptr);
    ASSERT_NE(GetActiveCadDoc(), nullptr);  // the drawing document behind it
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
    EXPECT_FALSE(m_frame->IsStartupLayout());
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdNew));  // New again replaces the job
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdClose));

    // StartJob also expects the start-up layout right after NewJob, so this second call shows that
    // replacing a job passes through that layout again until the new form is confirmed. The count
    // stays 1 because the first job was closed.
    ASSERT_TRUE(StartJob());  // unmodified: closed without a question
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);

    Dispatch(m_frame, MainFrame::CmdClose);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    EXPECT_EQ(GetActiveCadDoc(), nullptr);
    EXPECT_TRUE(m_frame->IsStartupLayout());
}

namespace {
// A job file as the document opener reads it.
class OpenedJob : public FakeJob {
public:
    explicit OpenedJob(std::wstring path) : m_path(std::move(path)) {}
    std::wstring GetPathName() const override { return m_path; }
    // As the drawing document does: the shell asks for the name.
    bool SaveFileAs() override
    {
        std::wstring chosen;
        // The shell's question ends up in the frame's file picker, so the test's answer decides
        // the result. On Cancel the function returns before the path is touched.
        if (!BramlexCadDoc::GetShell().AskSaveFileName(m_path, utGetString(241), L"tsk", chosen))
            return false;
        m_path = chosen;
        return true;
    }
    // The job frees itself when closed, so it must be created with new and no pointer to it may be
    // used after a Close command.
    void OnCloseDocument() override { delete this; }

private:
    std::wstring m_path;
};
}  // namespace

TEST_F(MainFrameTest, OpenAndSaveAsGoThroughTheFileDialogAndTheRecentFiles)
{
    std::vector<std::wstring> filters;
    std::wstring answer;
    std::wstring proposed;
    // Replaces the real file dialog. The picker notes the filter and the proposed name and returns
    // the current answer; an empty answer counts as Cancel, and the test changes it between steps.
    m_frame->SetFilePicker([&](bool, const std::wstring& filter, const std::wstring& name) {
        filters.push_back(filter);
        proposed = name;
        return answer;
    });
    std::vector<std::wstring> opened;
    // Opening is replaced as well: the path is recorded and a job is made without reading the
    // disk, which is why paths that do not exist can be opened in this test.
    GetBramlexApp().SetDocumentOpener([&opened](const std::wstring& path) -> BramlexDocument* {
        opened.push_back(path);
        return new OpenedJob(path);
    });

    // Cancel opens nothing.
    EXPECT_FALSE(m_frame->OpenJob());
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0], utGetString(210));
    {
        // The chooser's first choice shows every kind Open reads, named in either case.
        const std::wstring& filter = filters[0];
        // The filter alternates labels and pattern lists between bars. In "Jobs|*.tsk;*.ai|" the
        // first bar is at 4 and the next at 15, so ten characters from 5 are taken, "*.tsk;*.ai".
        // The added semicolon ends the last pattern too, so a search for "*.ai;" cannot match a
        // longer extension.
        const size_t bar = filter.find(L'|');
        const std::wstring first = filter.substr(bar + 1, filter.find(L'|', bar + 1) - bar - 1) + L";";
        // Both spellings are looked for because patterns in a file chooser can be case-sensitive,
        // which would hide a file named in capitals.
        for (const wchar_t* kind : {L"tsk", L"dxf", L"eps", L"ai", L"pdf"})
            for (const std::wstring& extension : {std::wstring(kind), wxString(kind).Upper().ToStdWstring()})
                EXPECT_NE(first.find(L"*." + extension + L";"), std::wstring::npos) << extension << " in " << first;
    }

    answer = L"/jobs/door sign.tsk";
    EXPECT_TRUE(m_frame->OpenJob());
    EXPECT_EQ(opened, std::vector<std::wstring>{answer});
    EXPECT_EQ(GetBramlexApp().GetRecentFiles().GetPaths().front(), answer);
    RunPendingEvents();  // the posted layout command
    EXPECT_FALSE(m_frame->IsStartupLayout());

    // Save As proposes the job's path with the project extension.
    answer = L"/jobs/door sign 2.tsk";
    // Save As needs an open job, so the command is checked only after the layout has switched.
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdSaveAs));
    EXPECT_TRUE(m_frame->SaveFileAs());
    EXPECT_EQ(proposed, L"/jobs/door sign.tsk");
    EXPECT_EQ(filters.back(), utGetString(241));
    EXPECT_EQ(GetBramlexApp().GetActiveCadDoc()->GetPathName(), answer);
    // The new path goes to the front and the old one moves to second place; the menu check below
    // relies on that order.
    EXPECT_EQ(GetBramlexApp().GetRecentFiles().GetPaths().front(), answer);

    // The File menu holds the recent jobs already, before it opens (GTK sizes it before the
    // toolkit says it opens): between the separator above Exit and one of their own.
    {
        wxMenu* file = m_frame->GetMenuBar()->GetMenu(0);
        const size_t recent = GetBramlexApp().GetRecentFiles().GetPaths().size();
        // Three more than the recent jobs: a separator before them, one after them and Exit. The
        // check also keeps the unsigned subtraction below from wrapping round in a short menu.
        ASSERT_GE(file->GetMenuItemCount(), recent + 3);
        std::vector<wxString> tail;
        // Collects the end of the menu with separators written as "-". With 20 items and 2 recent
        // jobs it starts at position 15 and yields a separator, the two jobs, a separator and
        // Exit.
        for (size_t i = file->GetMenuItemCount() - recent - 3; i < file->GetMenuItemCount(); ++i)
            tail.push_back(file->FindItemByPosition(i)->IsSeparator() ? wxString("-")
                                                                       : file->FindItemByPosition(i)->GetItemLabel());
        ASSERT_GE(tail.size(), 5u);
        EXPECT_EQ(tail[0], "-");
        EXPECT_EQ(tail[1], "&1 door sign 2.tsk");
        EXPECT_EQ(tail[2], "&2 door sign.tsk");
        EXPECT_EQ(tail[tail.size() - 2], "-");
        EXPECT_EQ(tail.back(), "E&xit");
    }

    // Cancelling Open with a job open keeps the working layout.
    answer.clear();
    // Cancel has to be noticed before the open job is closed; otherwise the user would lose the
    // job without getting another one.
    EXPECT_FALSE(m_frame->OpenJob());
    EXPECT_FALSE(m_frame->IsStartupLayout());

    Dispatch(m_frame, MainFrame::CmdClose);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    EXPECT_TRUE(m_frame->IsStartupLayout());
    // The start-up panel lists the recent jobs by name, newest first.
    BramlexTaskPanelGroup* recent = m_frame->GetStartupToolbox()->FindPanelGroup(155);
    ASSERT_NE(recent, nullptr);
    ASSERT_GE(recent->GetItems().size(), 2u);
    EXPECT_EQ(recent->GetItems()[0].caption, "door sign 2.tsk");
    // The command id carries the place in the list: 57616 is the first entry, the next one 57617,
    // and so on.
    EXPECT_EQ(recent->GetItems()[0].id, 57616);
    EXPECT_EQ(recent->GetItems()[1].caption, "door sign.tsk");

    // A recent job that is gone leaves the list instead of opening.
    opened.clear();
    // The file was never written to disk, so the entry counts as gone. Removing it moves the older
    // job up to first place.
    Dispatch(m_frame, 57616);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(GetBramlexApp().GetRecentFiles().GetPaths().front(), L"/jobs/door sign.tsk");
    // The menu has to be renumbered as well, so the older job is now 1 and the removed one is no
    // longer found. FindItem compares labels without their accelerator marks, hence no ampersand.
    EXPECT_NE(m_frame->GetMenuBar()->GetMenu(0)->FindItem("1 door sign.tsk"), wxNOT_FOUND);
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenu(0)->FindItem("2 door sign 2.tsk"), wxNOT_FOUND);
    // The opener refers to this test's local vector while the application lives on, so it is taken
    // out before the vector goes.
    GetBramlexApp().SetDocumentOpener({});
}

// A recent job whose folder and name hold letters beyond ASCII opens from the start-up panel's
// list and from the File menu's (one command), and a second one with an umlaut only in its folder
// too; one that is gone under such a name leaves the list.
TEST_F(MainFrameTest, ARecentJobUnderAnAccentedNameOpens)
{
    utTempFolder folder;
    const std::filesystem::path jobs = folder.Path() / "Auftr\u00e4ge M\u00fcller";
    std::filesystem::create_directories(jobs);
    // The files must really exist, since a recent job that is missing on disk is dropped instead
    // of opened. The temporary stream closes at the end of the statement, so the file is complete
    // by then.
    std::ofstream(jobs / "schild_\u00fc.tsk") << "job";
    std::ofstream(jobs / "plain.tsk") << "job";
    const std::wstring accented = utWidePath(jobs / "schild_\u00fc.tsk");
    const std::wstring plain = utWidePath(jobs / "plain.tsk");
    const std::wstring gone = utWidePath(jobs / "weg_\u00df.tsk");
    // Checks the conversion first: if the accents were lost here, the later comparisons would
    // match two equally wrong strings and prove nothing.
    ASSERT_NE(accented.find(L"Auftr\u00e4ge M\u00fcller/schild_\u00fc.tsk"), std::wstring::npos);
    std::vector<std::wstring> opened;
    GetBramlexApp().SetDocumentOpener([&opened](const std::wstring& path) -> BramlexDocument* {
        opened.push_back(path);
        return new OpenedJob(path);
    });
    BramlexRecentFileList& recent = GetBramlexApp().GetRecentFiles();
    // Each added path goes to the front, so adding them in this order leaves the accented job
    // first, the plain one second and the missing one third.
    for (const std::wstring& path : {gone, plain, accented})
        recent.Add(path);

    BramlexTaskPanelGroup* group = m_frame->GetStartupToolbox()->FindPanelGroup(155);
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->GetItems().size(), 3u);
    EXPECT_EQ(group->GetItems()[0].caption, wxString(L"schild_\u00fc.tsk"));

    Dispatch(m_frame, group->GetItems()[0].id);
    EXPECT_EQ(opened, std::vector<std::wstring>{accented});
    Dispatch(m_frame, MainFrame::CmdClose);
    opened.clear();
    // The same job is now found by its menu text, to show that the menu's entry leads to the same
    // opening as the panel's.
    const int item = m_frame->GetMenuBar()->GetMenu(0)->FindItem(wxString(L"1 schild_\u00fc.tsk"));
    ASSERT_NE(item, wxNOT_FOUND);
    Dispatch(m_frame, item);
    EXPECT_EQ(opened, std::vector<std::wstring>{accented});
    Dispatch(m_frame, MainFrame::CmdClose);

    opened.clear();
    const auto at = std::find(recent.GetPaths().begin(), recent.GetPaths().end(), gone);
    ASSERT_NE(at, recent.GetPaths().end());
    // The id is worked out from the position: the missing job is third, index 2, which gives
    // 57618. Looking it up keeps the test independent of what else the list holds.
    Dispatch(m_frame, 57616 + static_cast<int>(at - recent.GetPaths().begin()));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(std::count(recent.GetPaths().begin(), recent.GetPaths().end(), gone), 0);
    GetBramlexApp().SetDocumentOpener({});
}

TEST_F(MainFrameTest, ANameTypedWithItsExtensionIsSavedWithItOnce)
{
    // What GTK's chooser hands back when "x.ngc" is typed over the selected "Profile 1" of
    // "Profile 1.ngc", and the like for the job's "Untitled job.tsk".
    std::wstring answer;
    std::wstring proposed;
    m_frame->SetFilePicker([&](bool, const std::wstring&, const std::wstring& name) {
        proposed = name;
        return answer;
    });
    // Toolpath saving asks through the frame as well, so the picker set above answers it and sees
    // the name that is proposed.
    std::unique_ptr<mcSaverDialogs> toolpathSave = MakeFrameSaverDialogs(uiGetMachiningShell());
    std::wstring path;
    answer = L"/jobs/x.ngc.ngc";
    // The name goes out with the extension added, "Profile 1.ngc", and the answer "x.ngc.ngc"
    // comes back with the doubled ending cut once, "x.ngc".
    ASSERT_TRUE(toolpathSave->ChooseSaveFile(L"ngc", L"G-code|*.ngc||", L"Profile 1", path));
    EXPECT_EQ(proposed, L"Profile 1.ngc");
    EXPECT_EQ(path, L"/jobs/x.ngc");
    // The doubling is found without regard to case: the added ".ngc" is dropped and the typed
    // ".NGC" stays as the user wrote it.
    answer = L"/jobs/x.NGC.ngc";
    ASSERT_TRUE(toolpathSave->ChooseSaveFile(L"ngc", L"G-code|*.ngc||", L"Profile 1", path));
    EXPECT_EQ(path, L"/jobs/x.NGC");
    answer = L"/jobs/sign1.tsk.tsk";
    EXPECT_EQ(m_frame->AskFileName(true, L"", L"Untitled job.tsk", L"tsk"), L"/jobs/sign1.tsk");
    // An opened name is taken as it is.
    answer = L"/jobs/old.tsk.tsk";
    // With false as the first argument the name is for opening, and cutting an ending there would
    // point to another file than the one chosen.
    EXPECT_EQ(m_frame->AskFileName(false, L"", L"", L"tsk"), answer);

    // With a saved job open, its G-code is proposed in the job's folder.
    ASSERT_TRUE(StartJob());
    // Only the path is set and nothing is written; the folder part of it is what the next proposal
    // uses.
    GetActiveCadDoc()->SetPathName(L"/jobs/signs/door sign.tsk");
    answer = L"/jobs/signs/Profile 1.ngc";
    ASSERT_TRUE(toolpathSave->ChooseSaveFile(L"ngc", L"G-code|*.ngc||", L"Profile 1", path));
    EXPECT_EQ(proposed, L"/jobs/signs/Profile 1.ngc");
    // A name that brings its own folder keeps it.
    answer = L"/elsewhere/x.tsk";
    EXPECT_EQ(m_frame->AskFileName(true, L"", L"/elsewhere/x.tsk", L"tsk"), answer);
    EXPECT_EQ(proposed, L"/elsewhere/x.tsk");
}

TEST_F(MainFrameTest, CommandsReachTheDocumentBeforeTheApplicationAndUnofferedOnesAreDisabled)
{
    // A new drawing job: Close goes through the document's own command (it asks the shell to
    // save and close), and the job reset returns to the start-up layout.
    ASSERT_TRUE(StartJob());
    ASSERT_NE(GetActiveCadDoc(), nullptr);
    // RouteCommand tells whether anyone took the command. Close is taken and gives true, while
    // Customize below has no handler and gives false, in step with its disabled state.
    EXPECT_TRUE(m_frame->RouteCommand(MainFrame::CmdClose));
    EXPECT_EQ(GetActiveCadDoc(), nullptr);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    EXPECT_TRUE(m_frame->IsStartupLayout());

    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdCustomize));
    EXPECT_FALSE(m_frame->RouteCommand(MainFrame::CmdCustomize));
    EXPECT_TRUE(m_frame->IsCommandEnabled(57670));  // the user manual

    // The menu bar from the bundle: the product name in captions is the title, and items whose
    // commands nobody offers show disabled.
    wxMenuBar* menu = m_frame->GetMenuBar();
    ASSERT_NE(menu, nullptr);
    wxMenuItem* about = m_frame->FindMenuItem(57664);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetItemLabelText(), "About " + wxString(GetApplicationTitle()) + "...");
    // Items normally get their enabled state from update events when their menu opens. No menu is
    // opened here, so the updates are triggered by hand before the items are checked.
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    for (wxMenu* popup : {menu->GetMenu(0), menu->GetMenu(menu->GetMenuCount() - 1)})
        popup->UpdateUI(m_frame);
    EXPECT_TRUE(about->IsEnabled());
    ASSERT_NE(m_frame->FindMenuItem(57670), nullptr);
    EXPECT_TRUE(m_frame->FindMenuItem(57670)->IsEnabled());
    EXPECT_TRUE(m_frame->FindMenuItem(MainFrame::CmdNew)->IsEnabled());
    EXPECT_FALSE(m_frame->FindMenuItem(MainFrame::CmdSave)->IsEnabled());  // no job
}

TEST_F(MainFrameTest, ToolboxesTheirGroupsAndThePaneCommands)
{
    // The drawing toolbox's groups, in order, and the toolpath toolbox's one group.
    std::vector<int> keys;
    for (const auto& group : m_frame->GetDrawingToolbox()->GetModel().GetGroups())
        keys.push_back(group.key);
    // The order counts, as the toolbox shows its groups in the order of the model.
    EXPECT_EQ(keys, (std::vector<int>{130, 131, 132, 133, 375, MainFrame::ComponentToolbar}));
    EXPECT_EQ(m_frame->GetDrawingToolbox()->FindGroup(130)->commands,
              (std::vector<int>{57600, 57601, 57603, 57607, 57609, 57606, 32849, 33125, 0, 32937, 33255, 33251, 57635,
                                57634, 57637, 57643, 57644}));
    ASSERT_EQ(m_frame->GetToolpathToolbox()->GetModel().GetGroups().size(), 1u);
    EXPECT_EQ(m_frame->GetToolpathToolbox()->FindGroup(135)->commands.back(), 33257);

    ASSERT_TRUE(StartJob());
    EXPECT_TRUE(m_frame->IsToolpathCollapsed());
    // The two pane commands work as a switch: opening one side collapses the other, so the drawing
    // pane has to close here and come back with the next command.
    Dispatch(m_frame, MainFrame::CmdToolpathPane);  // F12
    EXPECT_FALSE(m_frame->IsToolpathCollapsed());
    EXPECT_TRUE(m_frame->IsDrawingCollapsed());
    Dispatch(m_frame, MainFrame::CmdDrawingPane);  // F11
    EXPECT_TRUE(m_frame->IsToolpathCollapsed());
    EXPECT_FALSE(m_frame->IsDrawingCollapsed());

    // A view page carries its tab colour; the active view is the current page.
    // The job's 2D view is the active view, on its coloured tab; without a view the client
    // shows its picture.
    wxWindow* view = m_frame->GetActiveMdiView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(m_frame->IsClientPictureShown());
    EXPECT_EQ(m_frame->GetTabColour(view), wxColour(138, 168, 228));
    CaptureFrame(m_frame, "mainframe_working_with_view.png");
    Dispatch(m_frame, MainFrame::CmdClose);
    // Closing the job leaves the removal of its view page to pending events, so they are run
    // before the pages are counted.
    RunPendingEvents();
    EXPECT_EQ(m_frame->GetClient()->GetPageCount(), 0u);
    // The client's picture is brought up to date by the window updates, so one pass is forced here
    // rather than waiting for idle time.
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_frame->IsClientPictureShown());
    CaptureFrame(m_frame, "mainframe_empty_client.png");
}

TEST_F(MainFrameTest, TheDrawingToolboxShowsTheJobMaterialSize)
{
    // The material block is shared by the whole process. A copy is kept and put back after the job
    // is closed, so that later tests find the block as it was.
    mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(StartJob());  // a new job takes the new-job block: set the size after
    GetJobMaterialBlock().SetMetric(true);
    // The box runs from one corner to the other: 0 to 300 in X, 0 to 200 in Y and -18 to 0 in Z.
    // The panel is expected to show the last as a thickness of 18.0, without the sign.
    GetJobMaterialBlock().SetBox(0, 0, -18, 300, 200, 0);
    // Loaded after the switch to metric, so that the sizes are painted with mm.
    GetBramlexApp().LoadUnitLabels();
    // The frame is enlarged so that the panel has room for the size drawing; the height check
    // below catches a display too small for it.
    m_frame->SetSize(1200, 900);
    BramlexTaskPanel* panel = m_frame->GetDrawingToolbox()->GetTaskPanel();
    // The theme keeps the texts from its last painting, so the panel must really be painted before
    // they are read.
    panel->Refresh();
    panel->Update();
    RunPendingEvents();
    // The cast is unchecked and holds only as long as the drawing toolbox's panel uses this paint
    // manager.
    auto& theme = static_cast<uiModelSizeTaskPanelPaintManager&>(panel->GetTheme());
    ASSERT_GE(panel->GetClientSize().y, 600);
    EXPECT_EQ(theme.GetPaintedTitle(), L"Material size");
    EXPECT_NE(theme.GetPaintedLines()[0].find(L"(X): 300.0 mm"), std::wstring::npos) << theme.GetPaintedLines()[0];
    EXPECT_NE(theme.GetPaintedLines()[2].find(L"(Z): 18.0 mm"), std::wstring::npos);
    CaptureFrame(m_frame, "mainframe_material_size.png");
    Dispatch(m_frame, MainFrame::CmdClose);
    GetJobMaterialBlock() = saved;
}

TEST_F(MainFrameTest, SaveWritesTheJobFileAndOpenReadsItIntoANewJob)
{
    // The process id in the name keeps test runs at the same time from writing into each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentu-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring path = utWidePath(folder / "frame.tsk");

    // The command is enough here: the document exists as soon as the new job starts, before its
    // setup form is confirmed, so StartJob is not needed.
    Dispatch(m_frame, MainFrame::CmdNew);
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    doc->SetString(L"Notes", L"kept");
    // With a path already set, Save writes straight to the file and does not ask for a name.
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
    // The note comes back from the file, because the document that held it was closed before the
    // opening.
    EXPECT_EQ(GetActiveCadDoc()->GetString(L"Notes", L""), L"kept");
    EXPECT_EQ(GetActiveCadDoc()->GetTitle(), L"frame");
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
    EXPECT_FALSE(m_frame->IsStartupLayout());
    // A job file that cannot be read leaves the open job open, unasked.
    BramlexCadDoc* before = GetActiveCadDoc();
    {
        // Makes a damaged copy by cutting the last 100 bytes off a valid job file; this relies on
        // the file being longer than that.
        std::ifstream in(folder / "frame.tsk", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(bytes.size() - 100);
        std::ofstream(folder / "cut.tsk", std::ios::binary) << bytes;
    }
    EXPECT_FALSE(m_frame->OpenFile(utWidePath(folder / "cut.tsk")));
    // Comparing the pointers shows that the very same document stayed open, not a copy closed and
    // read again.
    EXPECT_EQ(GetActiveCadDoc(), before);
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
    // A text file named as a job is said to be none before the job is asked about or closed; it
    // is not read as a drawing.
    {
        std::ofstream(folder / "x.tsk") << "Shopping list\nglue\n";
        // Marked as modified so that any attempt to close this job would bring up a question and
        // be noticed as a second message box.
        before->SetModifiedFlag(true);
        utScopedMessageResponder boxes;
        EXPECT_FALSE(m_frame->OpenFile(utWidePath(folder / "x.tsk")));
        ASSERT_EQ(GetActiveCadDoc(), before);
        EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
        EXPECT_TRUE(before->IsModified());
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find(L"is not a job file: it is a text file"), std::wstring::npos)
            << std::string(shown[0].text.begin(), shown[0].text.end());
        // Cleared again so that the Close below goes through without asking to save.
        before->SetModifiedFlag(false);
    }
    // With no job open, a file that cannot be read leaves none.
    Dispatch(m_frame, MainFrame::CmdClose);
    EXPECT_FALSE(m_frame->OpenFile(utWidePath(folder / "missing.tsk")));
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    std::filesystem::remove_all(folder);
}

TEST_F(MainFrameTest, TheShippedSampleJobIsListedUnderOpenAndIsTheManualsFirstJobFinished)
{
    utFileList& samples = GetBramlexApp().GetSampleFiles();
    samples.RemoveAll();
    // The samples get command ids from 33400 on, so the single file found has exactly that id in
    // the menu and in the commands below.
    samples.Build(utWidePath(std::filesystem::path(ZENTU_SAMPLES_DIR)), {L"*.tsk"}, true, 33400, 30);
    ASSERT_EQ(samples.GetSize(), 1) << "the build ships one sample job";
    // The menus are made with the frame: a frame of its own that knows the samples.
    m_frame->Destroy();
    RunPendingEvents();
    m_frame = new MainFrame;
    m_frame->Show();
    RunPendingEvents();
    wxMenuItem* item = m_frame->FindMenuItem(33400);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), "door_sign");
    EXPECT_TRUE(m_frame->IsCommandEnabled(33400));

    const mcMaterialBlock saved = GetJobMaterialBlock();
    Dispatch(m_frame, 33400);
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr) << "the sample job did not open";
    EXPECT_FALSE(m_frame->IsStartupLayout());
    const geBox3 material = GetJobMaterialBlock().GetBox();
    EXPECT_NEAR(material.GetWidth(), 600.0, 1e-6);
    EXPECT_NEAR(material.GetHeight(), 400.0, 1e-6);
    EXPECT_NEAR(GetJobMaterialBlock().GetThickness(), 18.0, 1e-6);
    // The layers are looked up by name, so their order in the file does not matter, while the
    // toolpath names further down must come in order.
    for (const wchar_t* layer : {L"Outline", L"Letter", L"Holes", L"Decoration"})
        EXPECT_NE(doc->GetLayers().FindLayerByName(layer), nullptr) << utWideToUtf8(layer);
    std::vector<std::wstring> names;
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        names.push_back(theToolpathManager.GetToolpath(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Profile 1", L"Pocket 1", L"Drilling 1"}));
    // Each cuts through to its depth: 18 for the outline and the holes, 3 for the letter.
    const double depths[] = {-18.0, -3.0, -18.0};
    // The name check above does not stop the test when it fails, so the loop is bounded by both
    // the toolpaths present and the three depths.
    for (int i = 0; i < std::min(theToolpathManager.GetCount(), 3); ++i) {
        EXPECT_FALSE(theToolpathManager.GetToolpath(i)->IsEmpty()) << i;
        EXPECT_NEAR(theToolpathManager.GetToolpath(i)->GetMoveStatistics().lowestZ, depths[i], 1e-3) << i;
    }
    Dispatch(m_frame, MainFrame::CmdClose);
    GetJobMaterialBlock() = saved;
    // The sample list belongs to the application, so it is emptied to keep the sample out of the
    // menus of later frames.
    samples.RemoveAll();
}

TEST_F(MainFrameTest, TheToolpathPaneListsTheToolpathsAndTheEditCommandOpensTheCurrentOne)
{
    auto* list = dynamic_cast<CToolpathListDialog*>(m_frame->GetToolpathList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_frame->GetToolpathSplitter()->GetUpperWindow(), list);
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdEditToolpath));  // without a job: a beep

    ASSERT_TRUE(StartJob());
    mcToolData data;
    for (const wchar_t* name : {L"Outside profile", L"Pocket", L"Drill holes"}) {
        auto* tp = new mcToolpath(name, new mcEndMillTool(data), mcToolpathPosData(), nullptr);
        // This string names the editor that opens the toolpath; it must match the name registered
        // below for the edit command to find it.
        tp->SetString(L"EditingDialog", L"uiTestForm");
        ASSERT_TRUE(theToolpathManager.AddToolpath(tp));
    }
    // Hides the second toolpath so that its unticked box in the list shows that the list follows
    // the manager's state.
    theToolpathManager.SetToolpathVisible(1, false, true);
    // The edit command works on the current toolpath, which is why only the first name is expected
    // in the edited list.
    theToolpathManager.SetCurrentToolpath(0, false);
    std::vector<std::wstring> edited;
    mcToolpathManager::RegisterEditor(L"uiTestForm", [&edited](mcToolpath& toolpath) {
        edited.push_back(toolpath.GetName());
        return true;
    });
    Dispatch(m_frame, MainFrame::CmdToolpathPane);
    RunPendingEvents();
    ASSERT_EQ(list->GetList()->GetItemCount(), 3);
    EXPECT_FALSE(list->GetList()->GetCheck(1));
    EXPECT_TRUE(list->IsShownOnScreen());

    Dispatch(m_frame, MainFrame::CmdEditToolpath);
    EXPECT_EQ(edited, (std::vector<std::wstring>{L"Outside profile"}));
    CaptureFrame(m_frame, "mainframe_toolpath_list.png");

    // The registry outlives this test and the editor writes into a local vector, so the entry is
    // cleared before the vector goes.
    mcToolpathManager::RegisterEditor(L"uiTestForm", nullptr);
    // The job may count as changed after the toolpaths were added; clearing the flag keeps Close
    // from stopping at a question.
    GetBramlexApp().GetActiveCadDoc()->SetModifiedFlag(false);
    Dispatch(m_frame, MainFrame::CmdClose);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    EXPECT_EQ(list->GetList()->GetItemCount(), 0);
}

TEST_F(MainFrameTest, ProposedToolpathNamesCountWithinTheJob)
{
    // The form is made only to read the name it proposes and is dropped at once; nothing is added
    // to the job by that.
    const auto pocketName = [] { return uiPocketMachineForm(*GetActiveCadDoc(), 0).GetValues().name; };
    const auto drillingName = [] { return uiDrillForm(*GetActiveCadDoc()).Record().m_toolpathName; };
    // Adds a toolpath under the proposed name, so that the next form has to count on from it.
    const auto take = [](const std::wstring& name) {
        mcToolData data;
        return theToolpathManager.AddToolpath(new mcToolpath(name, new mcEndMillTool(data), mcToolpathPosData(), nullptr));
    };
    ASSERT_TRUE(StartJob());
    ASSERT_TRUE(take(pocketName()));
    // A second pocket takes a further number, so a count carried over into the next job would show
    // up there as something other than "Pocket 1".
    ASSERT_TRUE(take(pocketName()));
    ASSERT_TRUE(take(drillingName()));
    EXPECT_EQ(theToolpathManager.GetCount(), 3);
    GetBramlexApp().GetActiveCadDoc()->SetModifiedFlag(false);
    Dispatch(m_frame, MainFrame::CmdClose);

    // The next job starts its names from 1, whatever the job before it took.
    ASSERT_TRUE(StartJob());
    EXPECT_EQ(pocketName(), L"Pocket 1");
    EXPECT_EQ(drillingName(), L"Drilling 1");
    GetBramlexApp().GetActiveCadDoc()->SetModifiedFlag(false);
    Dispatch(m_frame, MainFrame::CmdClose);
}

TEST_F(MainFrameTest, TheMenuBarAndTheToolbarStayEnabledThroughTheIdleUpdates)
{
    // The bars are windows as well as holders of commands: their own update events are no
    // commands, and must not disable them, with or without a job.
    for (bool job : {false, true}) {
        if (job) {
            ASSERT_TRUE(StartJob());
        }
        // Update events are sent in idle time, so a few idle rounds are run to give a wrong
        // handler the chance to disable the bars.
        for (int i = 0; i < 3; ++i) {
            wxTheApp->ProcessIdle();
            RunPendingEvents();
        }
        wxMenuBar* bar = m_frame->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsEnabled()) << job;
        EXPECT_EQ(bar->GetMenuCount(), 7u);
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            EXPECT_TRUE(bar->IsEnabledTop(i)) << bar->GetMenuLabelText(i) << " " << job;
        wxAuiToolBar* toolbar = nullptr;
        // The toolbar is found among the frame's direct children by its type; if there were
        // several, the last one would be checked.
        for (wxWindow* child : m_frame->GetChildren())
            if (auto* bar = dynamic_cast<wxAuiToolBar*>(child))
                toolbar = bar;
        ASSERT_NE(toolbar, nullptr);
        EXPECT_TRUE(toolbar->IsEnabled()) << job;
    }
    // The job from the second round is still open here and is closed without a question.
    GetBramlexApp().GetActiveCadDoc()->SetModifiedFlag(false);
    Dispatch(m_frame, MainFrame::CmdClose);
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
}

}  // namespace MainFrame_test
