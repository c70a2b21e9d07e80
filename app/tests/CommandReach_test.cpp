// Where a person reaches the commands: every command the menu trim takes out of the menu bar and
// that the program runs stays on the toolbar or a toolbox group, and the new buttons work under
// real clicks; the commands with no toolbox place are on the menu bar and run from it; every key
// runs a command the program handles, and no key is both a tool's and a menu's; the help
// documents open; arranging the views with Ctrl held under real keys; the simulation detail
// commands with the simulation form open.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/Bramlex3dView.h"
#include "util/controls/BramlexAccelerators.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexMenuTrim.h"
#include "app/BramlexSimulationShell.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "app/MainFrame.h"
#include "app/tests/FrameCapture.h"
#include "app/tests/MainFrameFixture.h"
#include "forms/tests/XScreenshot.h"
#include "components/BramlexModelManager.h"
#include "components/rlfDrawableRelief.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcCadTool.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "drawing/vcToolKeys.h"
#include "drawing/vcGeometryFilter.h"
#include "platform/vcKeyState.h"
#include "geometry/b3dTextureImage.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utHyperLink.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utLanguageFiles.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"
#include "view3d/CSimulationForm.h"
#include "view3d/windows/b3dGLView.h"
#include "util/utAppDataFolder.h"
#include "util/utFilePaths.h"

using namespace std::chrono_literals;

namespace {
class CommandReach : public MainFrameFixture {
protected:
    CommandReach()
    {
        LoadTestLanguageBundle();
        m_saved = GetJobMaterialBlock();
        GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
        GetJobMaterialBlock().SaveToRegistry(BramlexApp::NewFileMaterialSection);
        OpenFrame();
    }
    ~CommandReach() override
    {
        CloseActiveJob();
        CloseFrame();
        GetJobMaterialBlock() = m_saved;
    }
    // A new job in the working layout, open in the application.
    bool StartJob() { return MainFrameFixture::StartJob() && GetActiveCadDoc(); }
    // Whether the program runs the command: the document's table, the application's table (an
    // entry accepted with no action does not count), the 3D view or the 2D view's printing.
    bool Runs(int id)
    {
        const bcdCommandEntry* doc = bcdCommandTable::Get().Find(id);
        const BramlexCommandTable::Entry* app = m_frame->GetCommands().Find(id);
        return (doc && doc->handler) || (app && app->handler) || BramlexIs3dViewCommand(id) ||
               id == vcCadViewWindow::CmdPrint || id == vcCadViewWindow::CmdPrintPreview ||
               id == vcCadView::cmdZoomToMachineBed;
    }
    // The caption of the menu bar's top menu that holds a command, submenus included; empty when
    // the menu bar does not hold it.
    wxString TopMenuOf(int id)
    {
        wxMenuItem* item = m_frame->FindMenuItem(id);
        if (!item)
            return {};
        wxMenu* menu = item->GetMenu();
        while (menu && menu->GetParent())
            menu = menu->GetParent();
        wxMenuBar* bar = m_frame->GetMenuBar();
        for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
            if (bar->GetMenu(i) == menu)
                return bar->GetMenuLabelText(i);
        return {};
    }
    // The commands on the toolbar above the client and in the toolboxes' groups.
    std::set<int> OnBars()
    {
        std::set<int> ids;
        wxAuiToolBar* toolbar = m_frame->GetMainToolbar();
        for (size_t i = 0; toolbar && i < toolbar->GetToolCount(); ++i)
            if (toolbar->FindToolByIndex(static_cast<int>(i))->GetKind() != wxITEM_SEPARATOR)
                ids.insert(toolbar->FindToolByIndex(static_cast<int>(i))->GetId());
        for (BramlexAppToolbox* toolbox :
             {m_frame->GetStartupToolbox(), m_frame->GetDrawingToolbox(), m_frame->GetToolpathToolbox()})
            for (const BramlexToolboxModel::Group& group : toolbox->GetModel().GetGroups())
                for (int id : group.commands)
                    if (!BramlexToolboxModel::IsGap(id))
                        ids.insert(id);
        return ids;
    }
    // A real click on a command's icon in a group of the toolbox.
    bool ClickIcon(BramlexAppToolbox* toolbox, int groupKey, int id)
    {
        BramlexTaskPanelGroup* group = toolbox->FindPanelGroup(groupKey);
        if (!group)
            return false;
        for (const BramlexTaskPanelGroup::Item& item : group->GetItems())
            if (item.id == id) {
                const wxPoint at = group->ClientToScreen(item.rect.GetPosition() + item.rect.GetSize() / 2);
                // The icon acts when the button goes up: on a busy machine the release may reach
                // the group after xdotool has ended, so the click is over only once it has.
                int released = 0;
                auto count = [&released](wxMouseEvent& e) {
                    ++released;
                    e.Skip();
                };
                group->Bind(wxEVT_LEFT_UP, count);
                const bool clicked = RunXdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "sleep",
                                                 "0.1", "click", "1"});
                const bool reached = clicked && WaitFor([&] { return released > 0; }, "the click to reach the icon");
                group->Unbind(wxEVT_LEFT_UP, count);
                RunPendingEvents();
                return reached;
            }
        return false;
    }
    // The main window takes the keyboard by a click on its status bar, which changes nothing.
    void FocusFrame()
    {
        m_frame->Raise();
        RunPendingEvents();
        const wxRect status = m_frame->GetStatusBar()->GetScreenRect();
        RunXdotool({"mousemove", std::to_string(status.x + status.width / 2),
                    std::to_string(status.y + status.height / 2), "sleep", "0.1", "click", "1"});
        RunPendingEvents();
    }
    mcMaterialBlock m_saved;
    utScopedMessageResponder m_boxes;
};
}  // namespace

TEST_F(CommandReach, EveryCommandTheMenuTrimTakesAwayThatTheProgramRunsStaysOnAToolbarOrToolbox)
{
    const std::vector<int> removed = BramlexMenuTrim::RemovedCommands();
    // The menu bar is trimmed when it is made, before any job, and stays so.
    for (int id : removed)
        EXPECT_FALSE(m_frame->FindMenuItem(id)) << "command " << id << " is in the menu bar without a job";
    ASSERT_TRUE(StartJob());
    for (int id : removed)
        EXPECT_FALSE(m_frame->FindMenuItem(id)) << "command " << id << " is still in the menu bar";

    const std::set<int> onBars = OnBars();
    for (int id : removed) {
        // A new job from a job script makes a plain new job: it stays off every bar.
        if (id == 881 || !Runs(id))
            continue;
        EXPECT_TRUE(onBars.count(id)) << "command " << id << " runs but a person cannot reach it";
    }
    // The commands the issue names among them, whatever the tables say.
    for (int id : {33362, 33255, 33129, 33355, 33332, 33247, 33341, 33385, 33265})
        EXPECT_TRUE(onBars.count(id)) << id;
    // Printing is offered from the bars while the job's 2D view is in front.
    m_frame->GetClient()->SetSelection(static_cast<size_t>(m_frame->GetClient()->GetPageIndex(View2d())));
    for (int id : {57607, 57609, 57606})
        EXPECT_TRUE(m_frame->IsCommandEnabled(id)) << id;
    // The 3D view's light and rotary display, in the toolpath pane, follow the view's own rules.
    ASSERT_TRUE(BramlexGet3dView() || BramlexShow3dView());
    for (int id : {32889, 33256, 33257, 33258})
        EXPECT_TRUE(m_frame->IsCommandEnabled(id)) << id;
    m_frame->ShowToolpathPane(true);
    RunPendingEvents();
    CaptureWindow(m_frame, "shell_toolpath_toolbox_3d_buttons.png");
    // Every icon says what it does (the start-up page's recent jobs and samples show their names).
    for (int id : onBars) {
        if ((id >= 57616 && id <= 57631) || (id >= 33400 && id <= 33430))
            continue;
        EXPECT_FALSE(utGetString(static_cast<unsigned>(id)).empty()) << "command " << id << " has no tooltip";
    }
}

TEST_F(CommandReach, TheComponentIconsAndSelectByFilterWorkUnderRealClicks)
{
    GuiWindowManager manager;
    ASSERT_TRUE(StartJob());
    m_frame->SetSize(0, 0, 1270, 1000);
    RunPendingEvents();
    BramlexCadDoc* doc = GetActiveCadDoc();
    BramlexAppToolbox* toolbox = m_frame->GetDrawingToolbox();
    ASSERT_TRUE(toolbox->FindPanelGroup(MainFrame::ComponentToolbar));
    EXPECT_EQ(toolbox->FindPanelGroup(MainFrame::ComponentToolbar)->GetCaption(), wxString(utGetString(390)));
    CaptureWindow(m_frame, "shell_component_toolbox.png");

    // The document's component commands reach it; making a component from the simulation waits
    // for a simulation.
    std::vector<int> reached;
    bcdSetCommandProbe([&reached](int id) {
        reached.push_back(id);
        return true;
    });
    doc->ResetSimulation();
    for (int id : {33355, 33332, 33341, 33265, 33385, 33247}) {
        reached.clear();
        ASSERT_TRUE(ClickIcon(toolbox, MainFrame::ComponentToolbar, id)) << id;
        const bool waits = id == 33247;
        EXPECT_EQ(reached, waits ? std::vector<int>{} : std::vector<int>{id}) << "command " << id;
    }
    ASSERT_TRUE(doc->SimulateToolpath());
    reached.clear();
    ASSERT_TRUE(ClickIcon(toolbox, MainFrame::ComponentToolbar, 33247));
    EXPECT_EQ(reached, std::vector<int>{33247}) << "with a simulation";
    bcdSetCommandProbe({});

    // The tint of the components' plane display, on and off again.
    BramlexModelManager* models = doc->GetModelManager();
    ASSERT_TRUE(models);
    const bool tinted = models->GetPlaneTint();
    ASSERT_TRUE(ClickIcon(toolbox, MainFrame::ComponentToolbar, 33188));
    EXPECT_NE(models->GetPlaneTint(), tinted);
    ASSERT_TRUE(ClickIcon(toolbox, MainFrame::ComponentToolbar, 33188));
    EXPECT_EQ(models->GetPlaneTint(), tinted);

    // Select by filter, beside the select tools, asks for the geometry to select.
    int asked = 0;
    const uiGeometrySelectorRunner previous =
        uiSetGeometrySelectorRunner([&asked](vcViewHost&, vcGeometryFilter&, bool*) {
            ++asked;
            return false;
        });
    const BramlexTaskPanelGroup* selection = nullptr;
    for (const BramlexToolboxModel::Group& group : toolbox->GetModel().GetGroups())
        if (std::find(group.commands.begin(), group.commands.end(), 33362) != group.commands.end()) {
            EXPECT_NE(std::find(group.commands.begin(), group.commands.end(), 32923), group.commands.end())
                << "select by filter sits beside the select tool";
            selection = toolbox->FindPanelGroup(group.key);
        }
    ASSERT_TRUE(selection);
    EXPECT_TRUE(ClickIcon(toolbox, selection->GetGroupId(), 33362));
    uiSetGeometrySelectorRunner(previous);
    EXPECT_EQ(asked, 1);
}

TEST_F(CommandReach, TilingWithCtrlHeldBringsThe3dViewForwardUnderRealKeys)
{
    GuiWindowManager manager;
    ASSERT_TRUE(StartJob());
    m_frame->SetSize(0, 0, 1100, 800);
    RunPendingEvents();
    wxWindow* view3d = BramlexGet3dView() ? BramlexGet3dView() : BramlexShow3dView();
    vcCadViewWindow* view2d = View2d();
    ASSERT_TRUE(view3d && view2d);
    wxAuiNotebook* client = m_frame->GetClient();
    ASSERT_EQ(client->GetPageCount(), 2u);

    // The forms hand their keys to the program's main window.
    struct MainWindow {
        explicit MainWindow(wxWindow* frame) : before(GetBramlexApp().GetMainWnd())
        {
            GetBramlexApp().SetMainWnd(utHandleOf(frame));
        }
        ~MainWindow() { GetBramlexApp().SetMainWnd(before); }
        utWindowHandle* before;
    } mainWindow(m_frame);
    // The keys are the forms': a drawing form open, the typing in its first field.
    ASSERT_TRUE(m_frame->RouteCommand(32787));
    RunPendingEvents();
    utTaskPanelDlg* form = m_frame->GetDrawingToolbox()->GetForm();
    ASSERT_TRUE(form);
    wxWindow* field = nullptr;
    for (wxWindow* child : form->GetChildren())
        if (!field && dynamic_cast<wxTextCtrl*>(child))
            field = child;
    ASSERT_TRUE(field);

    struct Case {
        std::vector<std::string> held;
        std::string key;
        wxWindow* front;
        bool sideBySide;
    };
    // Page Down tiles horizontally, Page Up vertically: with Ctrl (and Shift) held while the
    // command runs the 3D view comes to the front, without them the 2D view.
    const Case cases[] = {{{"ctrl"}, "Next", view3d, false},
                          {{}, "Next", view2d, false},
                          {{"ctrl", "shift"}, "Prior", view3d, true},
                          {{}, "Prior", view2d, true}};
    FocusFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + (c.held.empty() ? "" : " with " + c.held[0]));
        m_frame->ArrangeViews(MainFrame::CmdCascade, false);  // one set of tabs again
        client->SetSelection(static_cast<size_t>(client->GetPageIndex(c.front == view2d ? view3d : view2d)));
        RunPendingEvents();
        ASSERT_EQ(view2d->GetScreenRect(), view3d->GetScreenRect());
        // The typing goes to the form's field (the page just chosen took it).
        field->SetFocus();
        RunPendingEvents();
        ASSERT_EQ(wxWindow::FindFocus(), field);
        for (const std::string& key : c.held)
            RunXdotool({"keydown", key});
        RunXdotool({"key", c.key});
        RunPendingEvents();
        for (const std::string& key : c.held)
            RunXdotool({"keyup", key});
        EXPECT_EQ(client->GetCurrentPage(), c.front);
        // The views were tiled: the keys ran the command, not a change of tab.
        const wxRect a = view2d->GetScreenRect(), b = view3d->GetScreenRect();
        if (c.sideBySide)
            EXPECT_GE(b.x, a.GetRight());
        else
            EXPECT_GE(b.y, a.GetBottom());
        if (c.front == view3d && c.sideBySide)
            CaptureWindow(m_frame, "shell_ctrl_tile_3d_in_front.png");
    }

    // Window > Arrange views clicked with Shift held gathers the views with the 3D view in front.
    m_frame->ArrangeViews(MainFrame::CmdTileVertically, false);
    RunPendingEvents();
    ASSERT_EQ(client->GetCurrentPage(), view2d);
    wxMenuItem* arrange = m_frame->FindMenuItem(MainFrame::CmdArrangeIcons);
    ASSERT_TRUE(arrange);
    wxMenuBar* bar = m_frame->GetMenuBar();
    int windowMenu = -1;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenu(i) == arrange->GetMenu())
            windowMenu = static_cast<int>(i);
    ASSERT_GE(windowMenu, 0);
    FocusFrame();
    RunXdotool({"key", "F10"});  // the first menu of the bar; Right moves on to the next
    for (int i = 0; i < windowMenu; ++i)
        RunXdotool({"key", "Right"});
    RunPendingEvents();
    GtkWidget* widget = arrange->GetMenuItem();
    ASSERT_TRUE(widget && gtk_widget_get_mapped(widget)) << "the Window menu is open";
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    GtkAllocation place;
    gtk_widget_get_allocation(widget, &place);
    SaveScreenshot(m_frame, "shell_window_menu_arrange.png");
    RunXdotool({"keydown", "shift"});
    RunXdotool({"mousemove", std::to_string(x + place.x + place.width / 2), std::to_string(y + place.y + place.height / 2),
                "sleep", "0.2", "click", "1"});
    RunPendingEvents();
    RunXdotool({"keyup", "shift"});
    EXPECT_EQ(client->GetCurrentPage(), view3d);
    EXPECT_EQ(view2d->GetScreenRect(), view3d->GetScreenRect()) << "one set of tabs";
}

TEST_F(CommandReach, TheSimulationDetailCommandsRemakeTheBlockThatTheOpenFormShows)
{
    ASSERT_TRUE(StartJob());
    BramlexCadDoc* doc = GetActiveCadDoc();
    m_frame->RouteCommand(32999);
    ASSERT_TRUE(BramlexShowSimulationForm());
    RunPendingEvents();
    ASSERT_TRUE(CSimulationForm::IsFormOpen());
    BramlexModelManager* models = doc->GetModelManager();
    ASSERT_TRUE(models && models->GetSimulationRelief());
    const int coarse = models->GetSimulationRelief()->m_columns;

    // Each detail: stored through the form's setting, checked on its item, and the block made again
    // at that detail in the open form's material.
    for (int quality : {2, 1, 0}) {
        SCOPED_TRACE(quality);
        ASSERT_TRUE(m_frame->RouteCommand(32999 + quality));
        RunPendingEvents();
        EXPECT_EQ(CSimulationForm::GetSimulationQuality(), quality);
        for (int id : {32999, 33000, 33001})
            EXPECT_EQ(m_frame->GetCommands().IsChecked(id), id == 32999 + quality) << id;
        rlfDrawableRelief* relief = models->GetSimulationRelief();
        ASSERT_TRUE(relief);
        if (quality > 0)
            EXPECT_GT(relief->m_columns, coarse);
        else
            EXPECT_EQ(relief->m_columns, coarse);
        b3dTextureImage* texture = CSimulationForm::GetSimulationTexture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(relief->GetTexture(), texture);
        EXPECT_EQ(texture->GetImageWidth(), relief->m_columns);
        EXPECT_EQ(texture->GetImageHeight(), relief->m_rows);
        EXPECT_TRUE(relief->IsShown());
    }
    // While the program works the detail is kept for the next block; the block stays.
    const rlfDrawableRelief* kept = models->GetSimulationRelief();
    SetAppWorking(true);
    m_frame->GetCommands().Dispatch(33001, true);
    SetAppWorking(false);
    EXPECT_EQ(CSimulationForm::GetSimulationQuality(), 2);
    EXPECT_EQ(models->GetSimulationRelief(), kept);
    m_frame->GetCommands().Dispatch(32999, false);
}

TEST_F(CommandReach, TheCommandsWithNoToolboxPlaceAreOnTheMenuBarAndRunFromIt)
{
    ASSERT_TRUE(StartJob());  // the menu bar as a job has it
    ASSERT_TRUE(BramlexGet3dView() || BramlexShow3dView());
    BramlexCadDoc* doc = GetActiveCadDoc();
    // The arc form and the smooth-curve tool with the other drawing forms; the working-model
    // preview and the 3D view's display switches with the views.
    const std::pair<int, const char*> placed[] = {
        {32830, "Draw"}, {32826, "Draw"}, {33219, "View"}, {33202, "View"}, {32869, "View"},
        {32870, "View"}, {32906, "View"}, {32907, "View"}, {32908, "View"}, {32916, "View"}};
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    for (const auto& [id, menu] : placed) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TopMenuOf(id), wxString(menu));
        EXPECT_TRUE(Runs(id));
        EXPECT_TRUE(m_frame->IsCommandEnabled(id));
    }

    // The items that open the submenus are enabled, so that a person can reach the items in them.
    for (int id : {32869, 32999}) {
        wxMenu* submenu = m_frame->FindMenuItem(id)->GetMenu();
        wxMenu* parent = submenu->GetParent();
        ASSERT_TRUE(parent) << id;
        parent->UpdateUI(m_frame);
        bool found = false;
        for (wxMenuItem* item : parent->GetMenuItems())
            if (item->GetSubMenu() == submenu) {
                found = true;
                EXPECT_TRUE(item->IsEnabled()) << item->GetItemLabelText();
            }
        EXPECT_TRUE(found) << id;
    }
    // Run from their items: the check marks follow what the commands switch.
    for (int id : {32906, 32907, 32908, 32916, 32869, 33219, 33202}) {
        SCOPED_TRACE(id);
        wxMenuItem* item = m_frame->FindMenuItem(id);
        ASSERT_TRUE(item && item->IsCheckable());
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        item->GetMenu()->UpdateUI(m_frame);
        const bool before = item->IsChecked();
        const bool materialBefore = doc->IsMaterialShown();
        ASSERT_TRUE(m_frame->RouteCommand(id));
        item->GetMenu()->UpdateUI(m_frame);
        EXPECT_NE(item->IsChecked(), before);
        if (id == 33202) {
            EXPECT_NE(doc->IsMaterialShown(), materialBefore);
        }
        ASSERT_TRUE(m_frame->RouteCommand(id));  // and back
        item->GetMenu()->UpdateUI(m_frame);
        EXPECT_EQ(item->IsChecked(), before);
    }
    // The commands that had no place: zooming to the machine bed, redrawing and updating the
    // composite model with the views, about this job under Help, tracing a picture with the drawing
    // commands, duplicating a toolpath with the toolpath commands.
    const std::pair<int, const char*> reached[] = {{33048, "View"}, {32991, "View"},      {33331, "View"},
                                                   {33389, "Help"}, {33440, "Draw"}, {33441, "Toolpaths"}};
    for (const auto& [id, menu] : reached) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TopMenuOf(id), wxString(menu));
        EXPECT_TRUE(Runs(id));
        EXPECT_FALSE(utGetString(static_cast<unsigned>(id)).empty());
    }
    for (int id : {32991, 33331, 33440})
        EXPECT_TRUE(m_frame->IsCommandEnabled(id)) << id;
    // Duplicating needs a current toolpath.
    EXPECT_EQ(m_frame->IsCommandEnabled(33441), theToolpathManager.GetCurrentIndex() >= 0);
    // The picture trace with nothing selected says what to select.
    m_boxes.Clear();
    ASSERT_TRUE(m_frame->RouteCommand(33440));
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text, utGetString(1102));
    // About this job tells the open job's facts.
    m_boxes.Clear();
    ASSERT_TRUE(m_frame->RouteCommand(33389));
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text.rfind(L"Job: " + doc->GetTitle() + L"\n", 0), 0u) << wxString(m_boxes.Shown()[0].text);
    EXPECT_NE(m_boxes.Shown()[0].text.find(L"\nObjects: " + std::to_wstring(doc->GetLayers().GetObjectCount())),
              std::wstring::npos);
    EXPECT_NE(m_boxes.Shown()[0].text.find(L"\nToolpaths: " + std::to_wstring(theToolpathManager.GetCount())),
              std::wstring::npos);
    // Draw > Arc shows the arc form with the arc tool current; Draw > Smooth curve makes the
    // curve tool current.
    ASSERT_TRUE(m_frame->RouteCommand(32830));
    RunEventsFor(300ms);
    BramlexAppToolbox* toolbox = m_frame->GetDrawingToolbox();
    ASSERT_TRUE(toolbox->HasForm() && toolbox->GetFormGroup());
    EXPECT_EQ(toolbox->GetFormGroup()->GetGroupId(), 894);
    EXPECT_TRUE(doc->GetCurrentTool()->IsNamed(L"vcArcTool"));
    ASSERT_TRUE(m_frame->RouteCommand(32826));
    EXPECT_TRUE(doc->GetCurrentTool()->IsNamed(L"vcDrawSmoothPolylineTool"));
}

TEST_F(CommandReach, TheToolboxGroupsHoldTheirCommandsAndEachRuns)
{
    ASSERT_TRUE(StartJob());
    const std::set<int> onBars = OnBars();
    // The drawing toolbox's files, views, drawing, editing and alignment groups; the toolpath
    // toolbox's operations and views.
    const std::vector<int> drawing = {57600, 57601, 57603, 32849, 32937, 57635, 57634, 57637, 57643, 57644, 32795,
                                      32798, 32800, 32958, 32915, 32787, 32829, 32827, 32848, 32831, 33055, 33058,
                                      32923, 32924, 33142, 33078, 33370, 33127, 32925, 32926, 32927, 32928, 32994,
                                      33091, 33092, 33093, 32861, 32948, 33101, 33102, 32949, 32950, 32945, 32946,
                                      32947, 32953, 32954, 33048, 33440};
    const std::vector<int> toolpath = {32904, 32896, 33029, 33067, 33137, 32900, 33064, 32898, 33031, 32902, 32913,
                                       32978, 32977, 32974};
    for (const std::vector<int>* ids : {&drawing, &toolpath})
        for (int id : *ids) {
            EXPECT_TRUE(onBars.count(id)) << "command " << id << " is in no toolbox group";
            EXPECT_TRUE(Runs(id)) << "command " << id << " runs nothing";
        }
}

TEST_F(CommandReach, EveryBoundKeyRunsACommandTheProgramHandles)
{
    ASSERT_TRUE(StartJob());
    // Arranging the views is the frame's own.
    const auto runs = [this](int id) { return Runs(id) || (id >= MainFrame::CmdArrangeIcons && id <= MainFrame::CmdTileVertically); };
    for (const BramlexAccelKey& key : BramlexStandardAccelerators())
        EXPECT_TRUE(runs(key.command)) << "the forms' key " << key.key << " posts " << key.command;
    for (const wxAcceleratorEntry& entry : BramlexFrameAcceleratorEntries())
        EXPECT_TRUE(runs(entry.GetCommand())) << "the window's key " << entry.GetKeyCode() << " posts " << entry.GetCommand();
    // A double-click on the drawing toolbox's background posts nothing, or a command that runs.
    const int doubleClick = m_frame->GetDrawingToolbox()->GetTaskPanel()->GetDoubleClickCommand();
    EXPECT_TRUE(doubleClick == 0 || runs(doubleClick)) << doubleClick;
}

TEST_F(CommandReach, TheWindowsLetterKeysStandBesideTheirMenuItems)
{
    ASSERT_TRUE(StartJob());
    // What the manual says of Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+W and the others: each menu item the
    // window's own keys run shows its key.
    for (const wxAcceleratorEntry& entry : BramlexFrameAcceleratorEntries()) {
        if (entry.GetKeyCode() < 'A' || entry.GetKeyCode() > 'Z')
            continue;
        const wxMenuItem* item = m_frame->FindMenuItem(entry.GetCommand());
        ASSERT_TRUE(item) << entry.ToString();
        const std::unique_ptr<wxAcceleratorEntry> shown(item->GetAccel());
        EXPECT_TRUE(shown && shown->GetFlags() == entry.GetFlags() && shown->GetKeyCode() == entry.GetKeyCode()) << item->GetItemLabelText() << " shows no " << entry.ToString();
    }
}

TEST_F(CommandReach, NoKeyIsBothAToolsAndAMenus)
{
    ASSERT_TRUE(StartJob());  // the menu bar as a job has it
    // The menus' keys as the drawing view would hand them to a tool: the menu bar's items (the
    // language bundle's menus as the frame loaded them), the window's own table and the keys
    // every form passes on.
    std::map<std::pair<int, unsigned>, std::string> menuKeys;
    const auto add = [&menuKeys](int flags, int code, const std::string& what) {
        const int key = vcCadViewCanvas::VirtualKey(code);
        if (key == 0 || (flags & wxACCEL_ALT))
            return;  // no tool takes such a key
        const unsigned modifiers = ((flags & wxACCEL_CTRL) ? MK_CONTROL : 0u) | ((flags & wxACCEL_SHIFT) ? MK_SHIFT : 0u);
        menuKeys[{key, modifiers}] = what;
    };
    std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->GetSubMenu())
                walk(item->GetSubMenu());
            if (const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel()); accel)
                add(accel->GetFlags(), accel->GetKeyCode(), item->GetItemLabelText().ToStdString());
        }
    };
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_TRUE(bar);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        walk(bar->GetMenu(i));
    ASSERT_TRUE(menuKeys.count({'V', MK_CONTROL})) << "the menu bar's Paste key was not read";
    for (const wxAcceleratorEntry& entry : BramlexFrameAcceleratorEntries())
        add(entry.GetFlags(), entry.GetKeyCode(), "the window's command " + std::to_string(entry.GetCommand()));
    for (const BramlexAccelKey& key : BramlexStandardAccelerators())
        add((key.ctrl ? wxACCEL_CTRL : 0) | (key.shift ? wxACCEL_SHIFT : 0), key.key,
            "the forms' command " + std::to_string(key.command));

    size_t toolKeys = 0;
    for (const vcToolKeyTable& table : vcAllToolKeyTables())
        for (const vcToolKey& key : table.keys) {
            ++toolKeys;
            const auto clash = menuKeys.find({key.key, key.modifiers});
            EXPECT_TRUE(clash == menuKeys.end()) << table.toolClass << " takes " << vcToolKeyName(key) << ", the key of "
                                                 << (clash == menuKeys.end() ? "" : clash->second);
        }
    EXPECT_GT(toolKeys, 0u);
}

// A form never opens in a folded pane: the command that opens it brings its pane out of the strip.
TEST_F(CommandReach, ACommandThatOpensAFormInAFoldedPaneUnfoldsThePane)
{
    ASSERT_TRUE(StartJob());
    const struct {
        int command;
        bool toolpathPane;
    } cases[] = {{cmd::JobPosition, true}, {cmd::SaveToolpaths, true}, {cmd::Ellipse, false}, {cmd::Arc, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        BramlexAppToolbox* toolbox = c.toolpathPane ? m_frame->GetToolpathToolbox() : m_frame->GetDrawingToolbox();
        if (c.toolpathPane)
            m_frame->SetToolpathCollapsed(true);
        else
            m_frame->SetDrawingCollapsed(true);
        ASSERT_TRUE(c.toolpathPane ? m_frame->IsToolpathCollapsed() : m_frame->IsDrawingCollapsed());
        ASSERT_TRUE(m_frame->RouteCommand(c.command));
        RunEventsFor(100ms);
        ASSERT_TRUE(toolbox->HasForm());
        EXPECT_FALSE(c.toolpathPane ? m_frame->IsToolpathCollapsed() : m_frame->IsDrawingCollapsed());
        EXPECT_TRUE(toolbox->GetForm()->IsShownOnScreen());
        toolbox->RemoveForm();
    }
}

TEST_F(CommandReach, TheHelpMenuOpensTheDocumentsBuiltBesideTheProgram)
{
    // The program's folder is the one the build puts the language folder in.
    const utLanguageFiles saved = utLanguageFiles::Get();
    utLanguageFiles::Get() = utLanguageFiles(wxString(ZENTU_LANGUAGE_DIR "/../").ToStdWstring());
    ASSERT_TRUE(utLanguageFiles::Get().SetLanguage(L""));
    std::vector<std::wstring> opened;
    const utHyperLink::Launcher previous = utHyperLink::SetLauncher([&opened](const std::wstring& link, bool browser) {
        opened.push_back(link);
        return !browser;
    });
    const std::pair<int, const char*> documents[] = {
        {57670, "Help.pdf"}, {33042, "WhatsNew.pdf"}, {33601, "Post_Processor_Guide.pdf"}};
    for (const auto& [id, name] : documents) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TopMenuOf(id), wxString("Help"));
        opened.clear();
        m_boxes.Clear();
        ASSERT_TRUE(m_frame->RouteCommand(id));
        EXPECT_TRUE(m_boxes.Shown().empty()) << (m_boxes.Shown().empty() ? std::string() : wxString(m_boxes.Shown()[0].text).ToStdString());
        ASSERT_EQ(opened.size(), 1u);
        const std::filesystem::path path = utFsPath(opened[0]);
        EXPECT_EQ(path.filename().string(), name);
        std::ifstream file(path, std::ios::binary);
        std::string head(5, '\0');
        file.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-") << path;
        EXPECT_GT(std::filesystem::file_size(path), 2000u) << path;
    }
    // No program but this one for a PDF: the manual is there, and the message says what is missing.
    utHyperLink::SetLauncher([](const std::wstring&, bool) { return false; });
    m_boxes.Clear();
    ASSERT_TRUE(m_frame->RouteCommand(57670));
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_NE(m_boxes.Shown()[0].text.find(L"No PDF viewer is installed"), std::wstring::npos);
    EXPECT_NE(m_boxes.Shown()[0].text.find(L"Help.pdf"), std::wstring::npos);
    utHyperLink::SetLauncher(previous);
    utLanguageFiles::Get() = saved;
}

// The data folder that nothing opens is called a folder, by its path.
TEST_F(CommandReach, TheDataFolderThatCannotBeOpenedIsCalledAFolder)
{
    const utHyperLink::Launcher previous = utHyperLink::SetLauncher([](const std::wstring&, bool) { return false; });
    m_boxes.Clear();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::OpenDataFolder));
    utHyperLink::SetLauncher(previous);
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text, L"Cannot open the folder \"" + utGetAppDataFolder() +
                                           L"\".\n\nThe folder is not there or no file manager on this computer opens it.");
}
