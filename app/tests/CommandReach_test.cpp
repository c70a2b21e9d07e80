// Where a person reaches the commands: every command the menu trim takes out of the menu bar and
// that the program runs stays on the toolbar or a toolbox group, and the new buttons work under
// real clicks; arranging the views with Ctrl held under real keys; the simulation detail commands
// with the simulation form open.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <set>
#include <string>
#include <vector>

#include "app/Bramlex3dView.h"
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
#include "drawing/vcCadViewWindow.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/b3dTextureImage.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"
#include "view3d/CSimulationForm.h"
#include "view3d/windows/b3dGLView.h"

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
               id == vcCadViewWindow::CmdPrint || id == vcCadViewWindow::CmdPrintPreview;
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
                const bool clicked = RunXdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "sleep",
                                                 "0.1", "click", "1"});
                RunPendingEvents();
                return clicked;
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
    // The menu bar as the bundle has it carries some of them (printing, the options).
    std::set<int> inMenu;
    for (int id : removed)
        if (m_frame->FindMenuItem(id))
            inMenu.insert(id);
    EXPECT_TRUE(inMenu.count(57607) && inMenu.count(57609) && inMenu.count(33251));

    ASSERT_TRUE(StartJob());  // the first drawing view trims the menu bar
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
    const uiGeometrySelectorRunner previous = uiSetGeometrySelectorRunner([&asked](vcGeometryFilter&, bool*) {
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
