// The main frame's window commands on a real display: arranging the views, the about box, and the
// material size following the job without being asked.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ctime>
#include <iomanip>
#include <locale>
#include <set>
#include <sstream>

#include "app/BramlexAppToolbox.h"
#include "app/BramlexBuildInfo.h"
#include "app/BramlexTaskPanel.h"
#include "app/CAboutDlg.h"
#include "app/Bramlex3dView.h"
#include "app/MainFrame.h"
#include "app/tests/FrameCapture.h"
#include "app/tests/MainFrameFixture.h"
#include "app/uiModelSizeTaskPanelPaintManager.h"
#include "app/uiToolpathInfoTaskPanelPaintManager.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcContextMenu.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSelectionList.h"
#include "drawing/windows/vcWxContextMenuHost.h"
#include "platform/vcKeyState.h"
#include "document/BramlexCadDoc.h"
#include "document/tests/EditFixture.h"
#include "geometry/vdContour.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/tests/mcToolTestKit.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "view3d/windows/b3dGLView.h"
#include "util/utStringTable.h"
#include "util/utMessagePresenter.h"

using namespace std::chrono_literals;

namespace {
class MainFrameWindows : public MainFrameFixture {
protected:
    MainFrameWindows()
    {
        LoadTestLanguageBundle();
        OpenFrame();
    }
};
}  // namespace

TEST_F(MainFrameWindows, ArrangingTilesOrGathersTheViewsAndZoomsThe2dViewToItsExtents)
{
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdTileVertically));  // no view to arrange
    mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(StartJob());
    BramlexClose3dView();  // the new job's 3D view: this test brings its own second view
    vcCadViewWindow* view = View2d();
    ASSERT_TRUE(view);
    for (int id : {MainFrame::CmdArrangeIcons, MainFrame::CmdCascade, MainFrame::CmdTileHorizontally,
                   MainFrame::CmdTileVertically})
        EXPECT_TRUE(m_frame->IsCommandEnabled(id)) << id;
    // A second view in front, and the 2D view zoomed in.
    auto* other = new wxPanel(m_frame->GetClient());
    other->SetBackgroundColour(*wxWHITE);
    m_frame->AddViewPage(other, "Other", MainFrame::TabColour3d);
    RunPendingEvents();
    vcCadView& core = view->GetView();
    const wxSize size = view->GetCanvas()->GetClientSize();
    core.ZoomAtPoint(size.x / 2, size.y / 2, 1);
    const double zoomedIn = core.GetScale();

    Dispatch(MainFrame::CmdTileVertically);
    EXPECT_EQ(m_frame->GetClient()->GetCurrentPage(), view);
    wxRect a = view->GetScreenRect();
    wxRect b = other->GetScreenRect();
    EXPECT_GE(b.x, a.GetRight()) << "side by side";
    EXPECT_NEAR(b.y, a.y, 2);
    // Zoomed to the extents: zooming there again changes nothing.
    const double arranged = core.GetScale();
    EXPECT_NE(arranged, zoomedIn);
    core.OnZoomToExtents();
    EXPECT_DOUBLE_EQ(core.GetScale(), arranged);
    CaptureFrame(m_frame, "mainframe_tiled_views.png");

    Dispatch(MainFrame::CmdCascade);  // one set of tabs again
    a = view->GetScreenRect();
    b = other->GetScreenRect();
    EXPECT_EQ(a, b);
    EXPECT_EQ(m_frame->GetClient()->GetPageIndex(view), 0);
    EXPECT_EQ(m_frame->GetClient()->GetPageIndex(other), 1);

    Dispatch(MainFrame::CmdTileHorizontally);
    a = view->GetScreenRect();
    b = other->GetScreenRect();
    EXPECT_GE(b.y, a.GetBottom()) << "one below the other";
    EXPECT_NEAR(b.x, a.x, 2);

    m_frame->GetClient()->DeletePage(m_frame->GetClient()->GetPageIndex(other));
    Dispatch(MainFrame::CmdClose);
    GetJobMaterialBlock() = saved;
}

TEST_F(MainFrameWindows, The3dViewIsOnePageMadeOnDemandThatTakesItsCommands)
{
    EXPECT_EQ(BramlexGet3dView(), nullptr);
    wxAuiNotebook* client = m_frame->GetClient();
    const size_t pages = client->GetPageCount();
    b3dGLView* view = BramlexShow3dView();
    ASSERT_NE(view, nullptr);
    RunPendingEvents();
    EXPECT_EQ(client->GetPageCount(), pages + 1);
    EXPECT_EQ(client->GetCurrentPage(), view);
    EXPECT_EQ(client->GetPageText(client->GetPageIndex(view)), wxString(utGetString(111)));
    EXPECT_EQ(m_frame->GetTabColour(view), MainFrame::TabColour3d);
    EXPECT_EQ(BramlexShow3dView(), view);  // the one view, not a second page
    EXPECT_EQ(client->GetPageCount(), pages + 1);
    EXPECT_TRUE(view->IsGLReady());

    // The main frame hands the view its commands.
    Dispatch(32869);
    EXPECT_FALSE(view->AreSurfacesShown());
    Dispatch(32869);
    EXPECT_TRUE(view->AreSurfacesShown());
    CaptureWindow(m_frame, "MainFrame_3dView.png");
}

TEST_F(MainFrameWindows, TheAboutBoxShowsTheTitleVersionAndBuild)
{
    // The version is the project's, in the form the data folders count it; the build date is the
    // day the program was built, not one written into the code.
    EXPECT_STREQ(ZENTU_PROJECT_VERSION, "1.5.7") << "the version lines below follow the project's version";
    EXPECT_EQ(CAboutDlg::VersionText(), L"1.507   (Build 1.5.7)");
    EXPECT_EQ(CAboutDlg::VersionText(L" (OS OpenGL)"), L"1.507   (Build 1.5.7) (OS OpenGL)");
    EXPECT_EQ(utAppServices::VersionNumber, BramlexVersionMinor() * 100 + BramlexVersionPatch());
    const std::string built = BramlexBuildDate();
    {
        std::tm day{};
        std::istringstream in(built);
        in.imbue(std::locale::classic());
        in >> std::get_time(&day, "%b %d %Y");
        ASSERT_FALSE(in.fail()) << built;
        const double age = std::difftime(std::time(nullptr), timegm(&day)) / 86400.0;
        if (!std::getenv("SOURCE_DATE_EPOCH")) {
            EXPECT_TRUE(age > -1.0 && age < 60.0) << "built " << built << ", " << age << " days ago";
        }
    }
    EXPECT_EQ(CAboutDlg::BuildYear("Mar 28 2012"), 2012);
    EXPECT_EQ(CAboutDlg::BuildYear("2012"), 0);
    // Every occurrence, also at the very start.
    EXPECT_EQ(CAboutDlg::Retitle(L"Tessak Pro: about Tessak Pro", L"Zentu"), L"Zentu: about Zentu");

    const wxString title(GetApplicationTitle());
    {
        CAboutDlg about(m_frame);
        ASSERT_TRUE(about.IsLoaded());
        EXPECT_EQ(about.GetTitle(), "About " + title);
        const auto text = [&](int id) {
            wxWindow* control = wxWindow::FindWindowByName(wxString::Format("%d", id), &about);
            return control ? control->GetLabel() : wxString("(missing)");
        };
        EXPECT_EQ(text(CAboutDlg::IdVersion), "1.507   (Build 1.5.7)");
        EXPECT_EQ(text(CAboutDlg::IdDate), wxString(built));
        EXPECT_TRUE(text(CAboutDlg::IdYearFormat).Contains(wxString::Format("%d", CAboutDlg::BuildYear(built))));
        EXPECT_FALSE(text(CAboutDlg::IdYearFormat).Contains("%d"));
        EXPECT_EQ(text(CAboutDlg::IdTitle), title);
        EXPECT_EQ(text(CAboutDlg::IdHeading), title);
        for (int hidden : {CAboutDlg::IdRegistered, CAboutDlg::IdLicence})
            EXPECT_FALSE(wxWindow::FindWindowByName(wxString::Format("%d", hidden), &about)->IsShown()) << hidden;
        EXPECT_EQ(wxWindow::FindWindowByName("1129", &about)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        auto* icon = dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName("2079", &about));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->GetBitmap().IsOk());
    }

    // Help > About shows it modally; a picture, then OK.
    EXPECT_TRUE(m_frame->IsCommandEnabled(CAboutDlg::Command));
    bool shown = false;
    wxTheApp->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* about = dynamic_cast<CAboutDlg*>(window); about && about->IsModal()) {
                RunPendingEvents();
                CaptureFrame(about, "about_box.png");
                shown = true;
                about->EndModal(wxID_OK);
            }
    });
    Dispatch(CAboutDlg::Command);
    EXPECT_TRUE(shown);
}

TEST_F(MainFrameWindows, TheMaterialSizeFollowsTheJobWithoutBeingAsked)
{
    mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(StartJob());
    m_frame->SetSize(1200, 900);
    GetJobMaterialBlock().SetMetric(true);
    GetJobMaterialBlock().SetBox(0, 0, -18, 300, 200, 0);
    GetBramlexApp().LoadUnitLabels();
    BramlexTaskPanel* panel = m_frame->GetDrawingToolbox()->GetTaskPanel();
    auto& theme = static_cast<uiModelSizeTaskPanelPaintManager&>(panel->GetTheme());
    EXPECT_TRUE(RunEventsUntil([&] { return theme.GetPaintedLines()[0].find(L"(X): 300.0") != std::wstring::npos; }))
        << theme.GetPaintedLines()[0];
    // Only the job changes: the panel repaints by itself.
    GetJobMaterialBlock().SetBox(0, 0, -18, 450, 200, 0);
    EXPECT_TRUE(RunEventsUntil([&] { return theme.GetPaintedLines()[0].find(L"(X): 450.0") != std::wstring::npos; }))
        << theme.GetPaintedLines()[0];
    Dispatch(MainFrame::CmdClose);
    GetJobMaterialBlock() = saved;
}

TEST_F(MainFrameWindows, TheToolpathInformationFollowsTheCurrentToolpath)
{
    utScopedMessageResponder messages([](const utMessageRecord&) { return IDNO; });  // no saving at the end
    mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(StartJob());
    m_frame->SetSize(1200, 900);
    m_frame->ShowToolpathPane(true);
    m_frame->BuildToolboxGroups(true);
    RunPendingEvents();
    BramlexTaskPanel* panel = m_frame->GetToolpathToolbox()->GetTaskPanel();
    auto& theme = static_cast<uiToolpathInfoTaskPanelPaintManager&>(panel->GetTheme());
    const auto shows = [&](const std::wstring& name) {
        for (const BramlexInfoArea::Line& line : theme.GetPaintedLines())
            if (line.label == 0 && line.text == name)
                return true;
        return false;
    };
    auto* toolpath = new mcToolpath();
    toolpath->SetName(L"Pocket 1");
    ASSERT_TRUE(theToolpathManager.AddToolpath(toolpath));
    theToolpathManager.SetCurrentToolpath(theToolpathManager.IndexOfToolpath(toolpath), false);
    EXPECT_TRUE(RunEventsUntil([&] { return shows(L"Pocket 1"); }));
    theToolpathManager.SetToolpathName(toolpath->GetUUID(), L"Pocket 2");
    EXPECT_TRUE(RunEventsUntil([&] { return shows(L"Pocket 2"); }));
    // With its tool's feeds and speed every text stays inside the narrow pane, none cut off
    // ("18000 r.p." was all that showed of the speed).
    mcToolData data = tool_kit::Data(true, 6, "End Mill (6 mm)");
    data.SetSpindleSpeed(18000);
    mcEndMillTool tool(data);
    ASSERT_TRUE(toolpath->SetTool(&tool));
    theToolpathManager.SetToolpathName(toolpath->GetUUID(), L"Pocket 3");
    EXPECT_TRUE(RunEventsUntil([&] { return shows(L"Pocket 3"); }));
    const int width = panel->GetClientSize().x;
    ASSERT_FALSE(theme.GetPaintedRects().empty());
    bool speedShown = false;
    for (const BramlexInfoArea::Line& line : theme.GetPaintedLines())
        speedShown = speedShown || line.text.find(L"18000 r.p.m.") != std::wstring::npos;
    EXPECT_TRUE(speedShown);
    for (const wxRect& text : theme.GetPaintedRects())
        EXPECT_LE(text.GetRight(), width) << text.x << " + " << text.width << " in a pane " << width << " wide";
    theToolpathManager.DeleteAll();
    EXPECT_TRUE(RunEventsUntil([&] { return theme.GetPaintedLines().empty(); }));
    Dispatch(MainFrame::CmdClose);
    GetJobMaterialBlock() = saved;
}

TEST(ToolpathSummary, ShowsTheToolAndTheFeedsTheToolpathsGCodeUses)
{
    struct Case {
        const char* name;
        bool drill;
        std::wstring shownName;
        double feed;
    };
    // A drill has a feed rate in its data that neither its form nor its G-code uses: its summary
    // feeds at the plunge rate. Tool names are kept in the Windows code page: a degree sign shows.
    for (const Case& c : {Case{"Drill (6 mm)", true, L"Drill (6 mm)", 300.0},
                          Case{"V-Bit 60\xB0", false, L"V-Bit 60\u00B0", 936.9}}) {
        mcToolData data = tool_kit::Data(true, 6, c.name);
        data.SetFeedRate(936.9);
        data.SetPlungeRate(300.0);
        data.SetRateUnits(mcRateMmPerMin);
        std::unique_ptr<mcTool> tool = c.drill ? std::unique_ptr<mcTool>(std::make_unique<mcDrillTool>(data, 118.0))
                                               : std::unique_ptr<mcTool>(std::make_unique<mcEndMillTool>(data));
        mcToolpath toolpath;
        ASSERT_TRUE(toolpath.SetTool(tool.get()));
        const BramlexInfoArea::Toolpath shown = uiToolpathInfoTaskPanelPaintManager::Describe(toolpath, true);
        EXPECT_EQ(shown.toolName, c.shownName);
        EXPECT_DOUBLE_EQ(shown.feedRate, c.feed) << c.name;
        EXPECT_DOUBLE_EQ(shown.plungeRate, 300.0) << c.name;
        EXPECT_EQ(shown.rateUnits, mcToolData::GetRateUnitsLabel(mcRateMmPerMin));
        // The same tool in an inch job: its rates in in/min, beside the job's inches.
        const BramlexInfoArea::Toolpath inches = uiToolpathInfoTaskPanelPaintManager::Describe(toolpath, false);
        EXPECT_NEAR(inches.feedRate, c.feed / 25.4, 1e-9) << c.name;
        EXPECT_NEAR(inches.plungeRate, 300.0 / 25.4, 1e-9) << c.name;
        EXPECT_EQ(inches.rateUnits, mcToolData::GetRateUnitsLabel(mcRateInchPerMin));
    }
}

TEST_F(MainFrameWindows, TheViewsContextMenuFollowsTheMainWindowsRulesForThePostedCommands)
{
    mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(StartJob());
    vcCadViewWindow* view = View2d();
    ASSERT_TRUE(view);
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_TRUE(doc);
    auto* outline = new vdContour(0.001);
    outline->AddLine(gePoint2(0, 0), gePoint2(10, 0));
    outline->LineTo(gePoint2(10, 5));
    outline->LineTo(gePoint2(0, 5));
    outline->LineTo(gePoint2(0, 0));
    auto* rectangle = new vcCadContour(outline);
    doc->GetLayers().GetActiveLayer()->AddObject(rectangle, true);
    doc->GetSelectionList().Add(rectangle, true, false);
    doc->ActivateSelectTool(false, false);
    auto* tool = dynamic_cast<vcSelectTool*>(doc->GetCurrentTool());
    ASSERT_TRUE(tool);

    const vcContextMenu decided = tool->BuildContextMenu(&view->GetView(), {5, 2.5});
    std::map<int, int> commands;
    std::unique_ptr<wxMenu> menu = vcWxContextMenuHost::BuildMenu(decided, commands);
    ASSERT_TRUE(menu);
    {
        vcContextMenuStates states(view->GetCanvas(), commands, decided);
        menu->UpdateUI(view->GetCanvas()->GetEventHandler());
    }
    const auto enabled = [&](int command) {
        for (const auto& [item, id] : commands)
            if (id == command)
                return menu->FindItem(item)->IsEnabled();
        ADD_FAILURE() << command << " is not in the menu";
        return false;
    };
    // The tool's own items are not greyed by the main window, which does not know them.
    EXPECT_TRUE(enabled(33061));
    EXPECT_TRUE(enabled(33225));
    EXPECT_FALSE(enabled(33078));  // one object: nothing to group
    // The posted ones as the main window's menus show them.
    for (int posted : {57635, 57634, 57637, 57643, 57644, 32981, 32995})
        EXPECT_EQ(enabled(posted), m_frame->IsCommandEnabled(posted)) << posted;
    EXPECT_TRUE(enabled(57634));
    EXPECT_FALSE(enabled(57643));  // nothing to undo yet
    doc->GetSelectionList().Clear();
    doc->SetModifiedFlag(false);
    Dispatch(MainFrame::CmdClose);
    GetJobMaterialBlock() = saved;
}

namespace {
// The context menus as the window's host shows them, with the greying they have as they open,
// recorded instead of shown.
class RecordedMenus : public vcContextMenuHost {
public:
    explicit RecordedMenus(wxWindow* window) : m_window(window) {}
    int TrackMenu(const vcContextMenu& menu, const vcPixel&) override
    {
        std::map<int, int> commands;
        std::unique_ptr<wxMenu> popup = vcWxContextMenuHost::BuildMenu(menu, commands);
        std::map<int, bool>& items = shown.emplace_back(menu.menuId, std::map<int, bool>{}).second;
        if (popup) {
            vcContextMenuStates states(m_window, commands, menu);
            popup->UpdateUI(m_window->GetEventHandler());
            for (const auto& [item, command] : commands)
                items[command] = popup->FindItem(item)->IsEnabled();
        }
        return 0;
    }
    std::vector<std::pair<int, std::map<int, bool>>> shown;

private:
    wxWindow* m_window;
};
}  // namespace

// Each context menu of the drawing, opened by a right-click in each state: no item is greyed but
// those whose object is not there (a group, an open vector, text, a guide, a second object, ...)
// and the posted commands the main window's own menus grey; node editing is on both ways while
// something is selected, and beside the vector its menu offers the way out alone.
TEST_F(MainFrameWindows, EveryContextMenuOfTheDrawingGreysOnlyWhatItsStateLacks)
{
    const mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(StartJob());
    vcCadViewWindow* window = View2d();
    ASSERT_TRUE(window);
    vcCadView& view = window->GetView();
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_TRUE(doc);
    const auto rectangle = [&](double x, double y) {
        auto* object = new vcCadContour(EditSquare(x, y, 10, 5));
        doc->GetLayers().GetActiveLayer()->AddObject(object, true);
        return object;
    };
    vcCadContour* first = rectangle(0, 0);
    vcCadContour* second = rectangle(20, 0);
    view.ZoomToBox(geBox2(gePoint2(-5, -5), gePoint2(35, 10)), 0.05, true);
    RecordedMenus menus(window->GetCanvas());
    vcContextMenuHost* previous = vcSetContextMenuHost(&menus);
    const auto rightClick = [&](const gePoint2& at) {
        const vcPixel p = view.WorldToClient(at);
        menus.shown.clear();
        view.OnRButtonDown(MK_RBUTTON, p);
        view.OnRButtonUp(0, p);
        RunPendingEvents("the right-click");
    };
    const auto select = [&](std::initializer_list<vcCadContour*> objects) {
        doc->GetSelectionList().Clear();
        for (vcCadContour* o : objects)
            doc->GetSelectionList().Add(o, true, false);
    };
    // What no state here has: text, an envelope, a guide, a group, an open vector.
    const std::set<int> absent{33132, 33077, 33150, 33370, 33371, 33091, 33092, 33093, 33095, 33096, 33097};
    const struct {
        const char* state;
        std::function<void()> open;
        int menuId;
        std::set<int> alsoGrey;  // beyond the absent ones, what the state lacks
    } cases[] = {
        {"one vector", [&] { select({first}); rightClick({5, 0}); }, vcContextMenu::selectionMenu,
         {33078, 33220}},  // a vector has no properties of its own
        {"two vectors", [&] { select({first, second}); rightClick({5, 0}); }, vcContextMenu::selectionMenu,
         {33220, 33225, 33226}},  // the order changes one object at a time
        {"empty space", [&] { select({}); rightClick({15, 8}); }, vcContextMenu::selectionMenu,
         {57635, 57634, 33082, 33078, 33220, 33061, 33225, 33226, 33098}},
        {"node editing, a node",
         [&] {
             select({first});
             Dispatch(vcCadView::cmdNodeEditTool);
             rightClick({10, 0});
         },
         317, {}},
        {"node editing, a line", [&] { rightClick({10, 2.5}); }, 142, {32811}},
        {"node editing, beside the vector", [&] { rightClick({15, 8}); }, 142, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        c.open();
        ASSERT_EQ(menus.shown.size(), 1u);
        EXPECT_EQ(menus.shown[0].first, c.menuId);
        const std::map<int, bool>& items = menus.shown[0].second;
        ASSERT_FALSE(items.empty());
        ASSERT_TRUE(items.count(33098)) << "no node editing item";
        EXPECT_EQ(items.at(33098), !c.alsoGrey.count(33098)) << "node editing greyed or offered on nothing";
        for (const auto& [command, enabled] : items) {
            const int posted = vcContextMenu::PostedCommand(command);
            if (absent.count(command) || c.alsoGrey.count(command))
                continue;
            if (posted != 0 && posted != vcCadView::cmdToggleNodeEditing)
                EXPECT_EQ(enabled, m_frame->IsCommandEnabled(posted)) << command << " as the main menus show it";
            else
                EXPECT_TRUE(enabled) << command << " greyed";
        }
    }
    EXPECT_EQ(menus.shown[0].second.size(), 1u) << "beside the vector node editing offers more than its way out";
    // Leaving node editing from its menu returns to the select tool.
    EXPECT_TRUE(doc->IsToolActive(L"vcHandleEditTool"));
    vcSetContextMenuHost(previous);
    wxCommandEvent leave(wxEVT_MENU, vcCadView::cmdToggleNodeEditing);
    m_frame->ProcessWindowEvent(leave);
    RunPendingEvents("leaving node editing");
    EXPECT_FALSE(doc->IsToolActive(L"vcHandleEditTool"));

    doc->GetSelectionList().Clear();
    doc->SetModifiedFlag(false);
    Dispatch(MainFrame::CmdClose);
    GetJobMaterialBlock() = saved;
}

TEST_F(MainFrameWindows, TheViewsContextMenusShowTheMainMenusShortcuts)
{
    // Every item of the two context menus shows the shortcut its command has on the menu bar,
    // and none it does not have there.
    const std::set<int> edits{57643, 57644, 57635, 57634, 57637, 32981};  // Undo .. Select all
    for (int id : {vcContextMenu::selectionMenu, vcContextMenu::componentMenu}) {
        vcContextMenu whole;
        whole.menuId = id;
        whole.removeLastThree = false;
        std::map<int, int> commands;
        std::unique_ptr<wxMenu> menu = vcWxContextMenuHost::BuildMenu(whole, commands);
        ASSERT_TRUE(menu) << id;
        std::set<int> shown;
        for (const auto& [item, command] : commands) {
            const wxMenuItem* onBar = m_frame->FindMenuItem(command);
            const std::unique_ptr<wxAcceleratorEntry> wanted(onBar ? onBar->GetAccel() : nullptr);
            const std::unique_ptr<wxAcceleratorEntry> got(menu->FindItem(item)->GetAccel());
            const wxString label = menu->FindItem(item)->GetItemLabelText();
            EXPECT_EQ(got ? got->ToString().ToStdString() : std::string(),
                      wanted ? wanted->ToString().ToStdString() : std::string())
                << "menu " << id << ": " << label;
            if (got)
                shown.insert(command);
        }
        EXPECT_EQ(shown, edits) << "menu " << id;
    }
}
