// The shell's window rules on a real display: the menu bar adapted at the first drawing view, the
// views' tabs, arranging with the 3D view brought forward, the about box's OpenGL kind, the
// commands that wait while the job is set up, the rotary question, the toolpath management
// toggle, the window layout of command 33250 and the main window's placement.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Bramlex3dView.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexFrameLayout.h"
#include "app/CAboutDlg.h"
#include "app/MainFrame.h"
#include "app/bwmWindowLayoutList.h"
#include "app/tests/FrameCapture.h"
#include "app/tests/MainFrameFixture.h"
#include "app/tests/TwoMachines.h"
#include "app/uiBramlexSplitterWnd.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "components/BramlexModelManager.h"
#include "forms/SheetForm.h"
#include "forms/uiLayerManagementDialog.h"
#include "document/uiLayerPanelHost.h"
#include "operations/uiToolpathManagementDialog.h"
#include "tools/mcMachineList.h"
#include "toolpath/mcRotaryWrap.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "view3d/b3dScreenLayout.h"
#include "view3d/windows/b3dGLView.h"

using namespace std::chrono_literals;

namespace {
class MainFrameLayouts : public MainFrameFixture {
protected:
    MainFrameLayouts() : m_config("XDG_CONFIG_HOME", m_tmp.Path().string())
    {
        utSetProfileName(L"ZentuV1");
        LoadTestLanguageBundle();
        OpenFrame();
    }
    ~MainFrameLayouts() override
    {
        // The next test starts without a job.
        CloseActiveJob();
        RunPendingEvents();
        CloseFrame();
        utSetProfileName(L"");
    }
    // The window layouts kept, dialogs and views, on a screen of one 1280 x 1024 monitor.
    void KeepLayoutsOnOneMonitor()
    {
        auto screens = std::make_unique<b3dScreenLayout>();
        screens->AddMonitor({0, 0, 1280, 1024});
        GetWindowLayoutList().Reset(std::move(screens));
        SetWindowPreserveDialogLayout(true);
        SetWindowPreserveViewLayout(true);
    }

    utTempFolder m_tmp;
    utScopedEnv m_config;
};

// Whether a menu holds two separators in a row, or one at either end.
bool HasStraySeparator(wxMenu* menu)
{
    const size_t count = menu->GetMenuItemCount();
    for (size_t i = 0; i < count; ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (item->GetSubMenu() && HasStraySeparator(item->GetSubMenu()))
            return true;
        if (item->IsSeparator() &&
            (i == 0 || i + 1 == count || menu->FindItemByPosition(i - 1)->IsSeparator()))
            return true;
    }
    return false;
}
}  // namespace

namespace {
// Each menu's items by label, in order, separators as "-".
std::vector<std::vector<wxString>> MenuShape(wxMenuBar* bar)
{
    std::vector<std::vector<wxString>> shape;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        std::vector<wxString> items{bar->GetMenuLabelText(i)};
        for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
            items.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        shape.push_back(items);
    }
    return shape;
}
}  // namespace

TEST_F(MainFrameLayouts, TheMenuBarHasOneShapeBeforeAndAfterTheFirstJobOpens)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The removed commands are out of the menus from the start: no item moves under the pointer
    // when the first job opens (Exit used to take the place of Import vectors).
    EXPECT_TRUE(m_frame->IsMenuBarAdapted());
    for (int removed : {33251, 57607, 57609})
        EXPECT_EQ(m_frame->FindMenuItem(removed), nullptr) << removed;
    // The web pages have no address kept: none is offered.
    for (int page : {33022, 33023, 33041})
        EXPECT_EQ(m_frame->FindMenuItem(page), nullptr) << page;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        EXPECT_FALSE(HasStraySeparator(bar->GetMenu(i))) << bar->GetMenuLabelText(i);
    // With one machine or none there is no machines popup.
    const bool choice = GetMachineList().GetMachineNames().size() > 1;
    EXPECT_EQ(bar->FindMenu(wxString(utGetString(mcMachineList::kMachinesMenuCaptionId))) != wxNOT_FOUND, choice);
    const auto before = MenuShape(bar);

    ASSERT_TRUE(StartJob());
    EXPECT_EQ(MenuShape(bar), before);
    for (int kept : {57600, 57601, 32849, 32937, 57664, 34101, 57670})
        EXPECT_NE(m_frame->FindMenuItem(kept), nullptr) << kept;
}

TEST_F(MainFrameLayouts, TabsCarryTheirColoursAndCutTooltipsAndCtrlBringsThe3dViewForward)
{
    ASSERT_TRUE(StartJob());
    wxAuiNotebook* client = m_frame->GetClient();
    b3dGLView* view3d = BramlexShow3dView();
    ASSERT_NE(view3d, nullptr);
    RunPendingEvents();
    EXPECT_EQ(m_frame->GetTabColour(view3d), MainFrame::TabColour3d);
    EXPECT_EQ(client->GetPageToolTip(client->GetPageIndex(view3d)), wxString(utGetString(111)));

    // Window arrange: the 2D view comes forward, with Ctrl or Shift the 3D view.
    m_frame->ArrangeViews(MainFrame::CmdTileVertically, false);
    RunPendingEvents();
    EXPECT_NE(client->GetCurrentPage(), view3d);
    m_frame->ArrangeViews(MainFrame::CmdTileHorizontally, true);
    RunPendingEvents();
    EXPECT_EQ(client->GetCurrentPage(), view3d);
    m_frame->ArrangeViews(MainFrame::CmdTileVertically, false);
    RunPendingEvents();
    CaptureWindow(m_frame, "gl_2d_and_3d_tabs.png");

    // The about box names the OpenGL the 3D view runs on.
    const std::wstring kind = view3d->IsMesaBuild() ? L" (Software OpenGL)" : L" (OS OpenGL)";
    EXPECT_EQ(CAboutDlg::OpenGlKindText(), kind);
    {
        CAboutDlg about(m_frame);
        ASSERT_TRUE(about.IsLoaded());
        wxWindow* version = wxWindow::FindWindowByName(wxString::Format("%d", CAboutDlg::IdVersion), &about);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->GetLabel(), wxString(L"1.507   (Build 1.5.7)" + kind));
        about.Show();
        RunPendingEvents();
        CaptureFrame(&about, "gl_about_box_opengl.png");
    }

    // A 300-character title gives a 255-character tooltip.
    auto* page = new wxPanel(client);
    const std::wstring title = std::wstring(255, L'T') + std::wstring(45, L'x');
    m_frame->AddViewPage(page, wxString(title), MainFrame::TabColour2d);
    EXPECT_EQ(client->GetPageToolTip(client->GetPageIndex(page)), wxString(title.substr(0, 255)));
}

TEST_F(MainFrameLayouts, WhileTheJobIsSetUpSavingAndTheToolDatabaseWait)
{
    ASSERT_TRUE(StartJob());
    const int waiting[] = {MainFrame::CmdSave, MainFrame::CmdSaveAs, MainFrame::CmdToolDatabase, 32849};
    for (int id : waiting)
        EXPECT_TRUE(m_frame->IsCommandEnabled(id)) << id;
    Dispatch(SheetForm::CmdJobSetup);
    ASSERT_TRUE(SheetForm::IsOpen());
    for (int id : waiting)
        EXPECT_FALSE(m_frame->IsCommandEnabled(id)) << id;
    m_frame->CloseFormAndFocusView(true);
    RunPendingEvents();
    ASSERT_FALSE(SheetForm::IsOpen());
    for (int id : waiting)
        EXPECT_TRUE(m_frame->IsCommandEnabled(id)) << id;
}

TEST_F(MainFrameLayouts, OnAWrappedJobThePositionCommandAsksFirst)
{
    ASSERT_TRUE(StartJob());
    mcMaterialBlock block = GetJobMaterialBlock();
    ASSERT_TRUE(mcSetRotaryWrap(1, block, 50.0));
    ASSERT_TRUE(mcIsRotaryWrapActive());
    int answer = IDNO;
    utScopedMessageResponder responder([&](const utMessageRecord&) { return answer; });

    Dispatch(32904);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, utGetString(863));
    EXPECT_FALSE(m_frame->GetToolpathToolbox()->HasForm());  // No opens nothing
    EXPECT_TRUE(mcIsRotaryWrapActive());

    answer = IDYES;
    Dispatch(32904);
    EXPECT_EQ(responder.Shown().size(), 2u);
    EXPECT_FALSE(mcIsRotaryWrapActive());
    EXPECT_TRUE(m_frame->GetToolpathToolbox()->HasForm());
    mcResetRotaryWrap();

    // A full-height form (as the simulation form will be) hides the toolpath list above it.
    m_frame->ShowToolpathPane(false);
    BramlexAppToolbox* toolbox = m_frame->GetToolpathToolbox();
    auto* form = new utTaskPanelDlg;
    form->SetFullHeight(true);
    form->Create(toolbox->GetFormParent());
    form->SetSize(200, 400);
    new wxStaticText(form, wxID_ANY, "A form the whole height of the pane", wxPoint(10, 10));
    ASSERT_NE(toolbox->ShowForm(form, 601, 0, 0), nullptr);
    RunPendingEvents();
    uiBramlexSplitterWnd* splitter = m_frame->GetToolpathSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_TRUE(splitter->IsUpperHidden());
    EXPECT_FALSE(m_frame->GetToolpathList()->IsShown());
    CaptureWindow(m_frame, "gl_toolpath_pane_full_height_form.png");
}

TEST_F(MainFrameLayouts, TheToolpathsItemShowsAndHidesTheManagementWindow)
{
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdToolpathsPanel));
    ASSERT_TRUE(StartJob());
    ASSERT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdToolpathsPanel));
    Dispatch(MainFrame::CmdToolpathsPanel);
    ASSERT_NE(uiGetToolpathManagementDialog(), nullptr);
    EXPECT_TRUE(uiGetToolpathManagementDialog()->IsShown());
    EXPECT_TRUE(m_frame->GetCommands().IsChecked(MainFrame::CmdToolpathsPanel));
    Dispatch(MainFrame::CmdToolpathsPanel);
    EXPECT_FALSE(uiGetToolpathManagementDialog()->IsShown());
    EXPECT_FALSE(m_frame->GetCommands().IsChecked(MainFrame::CmdToolpathsPanel));
}

TEST_F(MainFrameLayouts, ALayoutIsRestoredOnlyOnTheMonitorsItWasMadeOn)
{
    KeepLayoutsOnOneMonitor();
    ASSERT_TRUE(StartJob());
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->HasSetUpFlag());

    m_frame->SaveWindowLayout();
    EXPECT_GE(utGetProfileInt(WindowLayoutSection, L"WindowInfoCount", 0), 2);
    EXPECT_NE(GetWindowLayoutList().Find(L"MainWindow"), nullptr);
    EXPECT_NE(GetWindowLayoutList().Find(L"2dView"), nullptr);
    EXPECT_NE(GetWindowLayoutList().Find(BramlexCadDoc::LayerPanelStateName), nullptr);
    EXPECT_TRUE(m_frame->RestoreWindowLayout());
    ASSERT_NE(doc->GetView(), nullptr);
    EXPECT_TRUE(doc->GetView()->zoomOnNextSize);

    // Stored on other monitors: 33250 only resets the panes (the drawing pane in front).
    doc->GetView()->zoomOnNextSize = false;
    utWriteProfileString(WindowLayoutSection, L"ScreenLayout", L"1|1|0 0 800 600|0 0 800 600|");
    m_frame->SetDrawingCollapsed(true);
    Dispatch(MainFrame::CmdRestoreWindowLayout);
    EXPECT_FALSE(m_frame->IsDrawingCollapsed());
    EXPECT_FALSE(doc->GetView()->zoomOnNextSize);
    SetWindowPreserveDialogLayout(false);
    SetWindowPreserveViewLayout(false);
}

TEST_F(MainFrameLayouts, AWindowClosedMaximisedComesBackMaximisedOverItsNormalRectangle)
{
    CloseFrame();
    GuiWindowManager manager;
    ASSERT_TRUE(GuiWindowManager::Running());
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    utWriteProfileString(L"Settings", L"MainWndPos", L"0,1,-1,-1,-1,-1,100,50,1300,850");
    OpenFrame();
    EXPECT_FALSE(m_frame->IsMaximized());
    // Where the window manager put it first is not for the program to decide: the user moves it.
    // The window manager answers the requests in its own time: the toolkit reports the asked
    // rectangle at once, and the manager may still place the window elsewhere afterwards. The
    // move is asked again until the frame stays where it was asked to be, since the rectangle
    // stored on closing is the one the manager placed.
    const wxRect asked(100, 50, 1200, 800);
    m_frame->SetSize(asked);
    WaitFor(
        [&] {
            if (m_frame->GetRect() != asked) {
                m_frame->SetSize(asked);
                return false;
            }
            RunEventsFor(std::chrono::milliseconds(300));
            return m_frame->GetRect() == asked;
        },
        "the frame to stay at its new place");
    ASSERT_EQ(m_frame->GetRect(), asked);
    m_frame->Maximize(true);
    WaitFor([this] { return m_frame->IsMaximized(); }, "the frame to be maximised");
    RunEventsFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(m_frame->IsMaximized());
    ASSERT_TRUE(m_frame->Close());
    RunPendingEvents();
    m_frame = nullptr;
    const std::wstring stored = utGetProfileString(L"Settings", L"MainWndPos", L"");
    EXPECT_EQ(stored.substr(0, 2), L"2,") << stored;
    ASSERT_GE(stored.size(), 16u);
    EXPECT_EQ(stored.substr(stored.size() - 16), L",100,50,1300,850") << stored;
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_TRUE(german) << "no German locale on this computer";

    OpenFrame();
    WaitFor([this] { return m_frame->IsMaximized(); }, "the frame to come back maximised");
    EXPECT_TRUE(m_frame->IsMaximized());
    m_frame->Maximize(false);
    WaitFor([this] { return m_frame->GetRect() == wxRect(100, 50, 1200, 800); },
            "the frame back over its normal rectangle");
    const wxRect normal = m_frame->GetRect();
    EXPECT_EQ(normal.GetTopLeft(), wxPoint(100, 50));
    EXPECT_EQ(normal.GetSize(), wxSize(1200, 800));
    CloseFrame();
}

TEST_F(MainFrameLayouts, ANewJobFromAClipboardScriptNeverRunsItAndOpensTheJobSetup)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("-- BRAMLEX LUA SCRIPT\nJob = { Width = 0 }"));
    wxTheClipboard->Close();
    RunPendingEvents();
    ASSERT_TRUE(m_frame->IsCommandEnabled(881));
    Dispatch(881);
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetLayers().GetObjectCount(), 0);
    EXPECT_TRUE(SheetForm::IsOpen());  // the new job's setup form waits for its size
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("plain text"));
    wxTheClipboard->Close();
    RunPendingEvents();
    EXPECT_FALSE(m_frame->IsCommandEnabled(881));
}

TEST_F(MainFrameLayouts, TheManagementWindowsAndTheViewInFrontComeBackWithTheLayout)
{
    // Under a window manager, as windows are placed for people (the toolkit keeps the frame sizes
    // it learnt from one).
    GuiWindowManager manager;
    KeepLayoutsOnOneMonitor();
    ASSERT_TRUE(StartJob());
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    b3dGLView* view3d = BramlexShow3dView();
    ASSERT_NE(view3d, nullptr);
    RunPendingEvents();
    ShowLayerManagementPanel(*doc, true, nullptr);
    ShowToolpathManagementPanel(true, nullptr);
    RunPendingEvents();
    ASSERT_TRUE(uiGetLayerManagementDialog() && uiGetToolpathManagementDialog());
    uiGetLayerManagementDialog()->SetSize(700, 120, 260, 420);
    uiGetToolpathManagementDialog()->SetSize(320, 140, 360, 380);
    RunPendingEvents();
    const wxRect layers = uiGetLayerManagementDialog()->GetRect();
    const wxRect toolpaths = uiGetToolpathManagementDialog()->GetRect();
    wxAuiNotebook* client = m_frame->GetClient();
    client->SetSelection(static_cast<size_t>(client->GetPageIndex(view3d)));
    RunPendingEvents();
    m_frame->SaveWindowLayout();
    ASSERT_NE(GetWindowLayoutList().Find(L"3dView"), nullptr);
    EXPECT_TRUE(GetWindowLayoutList().Find(L"3dView")->visible);

    // Everything moved away, then the layout of command 33250.
    uiGetLayerManagementDialog()->SetSize(20, 500, 200, 300);
    uiGetToolpathManagementDialog()->SetSize(40, 520, 200, 300);
    client->SetSelection(0);
    RunPendingEvents();
    ASSERT_NE(client->GetCurrentPage(), view3d);
    Dispatch(MainFrame::CmdRestoreWindowLayout);
    RunPendingEvents();
    EXPECT_EQ(uiGetLayerManagementDialog()->GetRect(), layers);
    EXPECT_EQ(uiGetToolpathManagementDialog()->GetRect(), toolpaths);
    EXPECT_EQ(client->GetCurrentPage(), view3d);

    // Saved with a main window of another size: the views stay as they are.
    client->SetSelection(0);
    bwmState main = *GetWindowLayoutList().Find(L"MainWindow");
    main.right += 40;
    GetWindowLayoutList().Set(main);
    GetWindowLayoutList().Save(WindowLayoutSection);
    Dispatch(MainFrame::CmdRestoreWindowLayout);
    EXPECT_NE(client->GetCurrentPage(), view3d);
    SetWindowPreserveDialogLayout(false);
    SetWindowPreserveViewLayout(false);
}

TEST_F(MainFrameLayouts, TheApplicationAnswersForTheOpenJobAndPassesWheelTurnsToTheView)
{
    BramlexApp& app = GetBramlexApp();
    EXPECT_FALSE(app.CanEditJob());
    EXPECT_FALSE(app.GetActiveDocPath().has_value());
    EXPECT_FALSE(app.IsActiveDocWrapped());
    EXPECT_EQ(app.ForwardMouseWheel(0, 120, 10, 10), 1);
    ASSERT_TRUE(StartJob());
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(app.CanEditJob());
    ASSERT_TRUE(app.GetActiveDocPath().has_value());
    EXPECT_TRUE(app.GetActiveDocPath()->empty());
    Dispatch(SheetForm::CmdJobSetup);
    ASSERT_TRUE(SheetForm::IsOpen());
    EXPECT_FALSE(app.CanEditJob());
    m_frame->CloseFormAndFocusView(true);
    RunPendingEvents();

    // The job's own rotary axis, in inches, read in the millimetre job.
    doc->SetInt(L"WrapAxis", 1);
    doc->SetDouble(L"WrapDiameter", 1.0);
    doc->SetBool(L"WrapInMM", false);
    GetJobMaterialBlock().SetUnits(true, true);
    double diameter = 0;
    bool zOnSurface = false, wrapX = false, userCanChange = false;
    EXPECT_TRUE(app.IsActiveDocWrapped());
    ASSERT_TRUE(app.GetActiveDocWrapParameters(diameter, zOnSurface, wrapX, userCanChange));
    EXPECT_DOUBLE_EQ(diameter, 25.4);
    EXPECT_TRUE(wrapX);
    doc->ClearWrapAxis();

    // A wheel turn over the 2D view zooms it; one outside it goes nowhere.
    wxWindow* view = m_frame->GetActiveMdiView();
    ASSERT_NE(view, nullptr);
    RunPendingEvents();
    const double scale = doc->GetView()->GetScale();
    const wxPoint inside = view->GetScreenRect().GetPosition() + view->GetSize() / 2;
    EXPECT_EQ(app.ForwardMouseWheel(0, 120, inside.x, inside.y), 0);
    EXPECT_GT(doc->GetView()->GetScale(), scale);
    const wxPoint outside = view->GetScreenRect().GetBottomRight() + wxPoint(5, 5);
    EXPECT_EQ(app.ForwardMouseWheel(0, 120, outside.x, outside.y), 1);
}

TEST_F(MainFrameLayouts, TheModelCommandsTintThePlanesAndRebuildTheModel)
{
    EXPECT_FALSE(m_frame->IsCommandEnabled(33188));
    ASSERT_TRUE(StartJob());
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_TRUE(doc && doc->GetModelManager());
    EXPECT_TRUE(m_frame->IsCommandEnabled(33188));
    const bool tinted = doc->GetModelManager()->GetPlaneTint();
    EXPECT_EQ(m_frame->GetCommands().IsChecked(33188), tinted);
    Dispatch(33188);
    EXPECT_NE(doc->GetModelManager()->GetPlaneTint(), tinted);
    EXPECT_EQ(m_frame->GetCommands().IsChecked(33188), !tinted);

    doc->SetModifiedFlag(false);
    Dispatch(33331);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(IsAppWorking());
}

TEST_F(MainFrameLayouts, TheToolpathPaneIsFramedInTheToolboxColourAndItsShadow)
{
    ASSERT_TRUE(StartJob());
    m_frame->ShowToolpathPane(false);
    RunPendingEvents();
    uiBramlexSplitterWnd* splitter = m_frame->GetToolpathSplitter();
    ASSERT_NE(splitter, nullptr);
    const wxImage image = CaptureWindow(splitter, "shell_toolpath_pane_border.png");
    ASSERT_TRUE(image.IsOk());
    const auto colour = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const int w = image.GetWidth(), h = image.GetHeight();
    EXPECT_EQ(colour(w / 2, 0), uiBramlexSplitterWnd::GetBorderTopLeft());
    EXPECT_EQ(colour(0, h / 2), uiBramlexSplitterWnd::GetBorderTopLeft());
    EXPECT_EQ(colour(w / 2, h - 1), uiBramlexSplitterWnd::BorderBottomRight);
    EXPECT_EQ(colour(w - 1, h / 2), uiBramlexSplitterWnd::BorderBottomRight);
    // The rows lie inside the frame.
    EXPECT_GE(m_frame->GetToolpathList()->GetPosition().x, uiBramlexSplitterWnd::BorderWidth);
}

TEST_F(MainFrameLayouts, AMachineWithoutARotaryAxisFlattensAWrappedJobOnce)
{
    const TwoMachines machines(L"Rotary");
    ASSERT_TRUE(machines.IsRead());
    ASSERT_TRUE(StartJob());
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    doc->SetWrapParameters(60, true, true, true);
    utScopedMessageResponder boxes;

    Dispatch(32100);  // the flat machine
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, utGetString(529));
    EXPECT_EQ(doc->GetInt(L"WrapAxis", -1), 0);
    EXPECT_FALSE(doc->IsWrapped());
    Dispatch(32101);
    Dispatch(32100);
    EXPECT_EQ(boxes.Shown().size(), 1u);  // nothing wrapped any more
}
