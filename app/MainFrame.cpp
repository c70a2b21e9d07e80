#include "app/MainFrame.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/xrc/xh_menu.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <set>

#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppDocShell.h"
#include "app/BramlexMachiningShell.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexFrameLayout.h"
#include "app/BramlexImportCommand.h"
#include "app/BramlexMenuTrim.h"
#include "app/BramlexSimulationShell.h"
#include "app/BramlexWindowStates.h"
#include "app/bwmWindowLayoutList.h"
#include "app/utMainWndPlacement.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "app/CMySplashWnd.h"
#include "app/StartupTaskPanelPaintManager.h"
#include "app/uiModelSizeTaskPanelPaintManager.h"
#include "app/uiToolpathInfoTaskPanelPaintManager.h"
#include "app/uiBramlexSplitterWnd.h"
#include "operations/CToolpathListDialog.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "drawing/vcCadViewWindow.h"
#include "forms/SheetForm.h"
#include "document/uiFormShell.h"
#include "forms/uiPropertyDialogs.h"
#include "drawing/vcCadLayer.h"
#include "tools/mcMachineList.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "geometry/b3dDrawableList.h"
#include "view3d/windows/b3dDesktopServices.h"
#include "util/controls/utCommandIds.h"

namespace {
const int kStatusWidths[] = {-1, 260, 300};
constexpr int kStripWidth = 26;
MainFrame* s_mainFrame = nullptr;

wxString PaneName(int pane)
{
    return wxString::Format("%d", pane);
}

wxString StripName(int pane)
{
    return wxString::Format("%dstrip", pane);
}

wxString FrameText(unsigned id)
{
    return wxString(utGetString(id));
}

// The tab colour of each view: the page's own colour for both the active and the other tabs.
class BramlexTabArt : public wxAuiGenericTabArt {
public:
    explicit BramlexTabArt(const MainFrame& frame) : m_frame(frame) {}
    wxAuiTabArt* Clone() override { return new BramlexTabArt(m_frame); }
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& rect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override
    {
        wxAuiGenericTabArt::DrawTab(dc, wnd, page, rect, closeButtonState, outTabRect, outButtonRect, xExtent);
        const wxColour colour = m_frame.GetTabColour(page.window);
        if (!colour.IsOk() || !outTabRect)
            return;
        // The view's own colour, lighter behind the tab that is not in front.
        wxRect body = *outTabRect;
        body.Deflate(2, 2);
        body.height += 2;
        const wxColour fill = page.active ? colour : colour.ChangeLightness(130);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.GradientFillLinear(body, fill.ChangeLightness(115), fill, wxSOUTH);
        dc.SetFont(page.active ? m_selectedFont : m_normalFont);
        dc.SetTextForeground(wxColour(20, 30, 60));
        wxRect text = body;
        text.Deflate(6, 0);
        dc.DrawLabel(page.caption, page.bitmap.GetBitmap(wxDefaultSize), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }

private:
    const MainFrame& m_frame;
};

}  // namespace

MainFrame* GetMainFrame()
{
    return s_mainFrame;
}

void BramlexRepaintNow()
{
    // Only the events that repaint are let through; clicks and keys stay queued for later.
    if (wxTheApp)
        wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
}

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(GetApplicationTitle()), wxDefaultPosition, wxSize(1200, 800))
{
    s_mainFrame = this;
    bool found = false;
    m_toolboxWidth = BramlexFrameLayout::ToolboxWidth(utGetString(WidthString), found);
    if (!found)
        utMessageBox(BramlexFrameLayout::MissingWidthTagText, MB_ICONERROR);

    // Ids above 32767 are event ids only, so the status bar has an ordinary window id.
    wxStatusBar* status = CreateStatusBar(3, wxSTB_DEFAULT_STYLE);
    status->SetStatusWidths(3, kStatusWidths);
    SetStatusText(" ", 1);
    SetStatusText(" ", 2);

    m_manager.SetManagedWindow(this);
    CreateMenuAndToolbar();
    // The client: the views' notebook, or picture 224 in the middle while there is no view.
    m_clientHost = new wxPanel(this, wxID_ANY);
    m_client = new wxAuiNotebook(m_clientHost, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    m_client->SetArtProvider(new BramlexTabArt(*this));
    m_emptyClient = new wxPanel(m_clientHost, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE);
    m_emptyClient->SetBackgroundColour(wxColour(96, 104, 116));
    m_emptyClient->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_emptyClient->Bind(wxEVT_PAINT, &MainFrame::OnClientPaint, this);
    auto* clientSizer = new wxBoxSizer(wxVERTICAL);
    clientSizer->Add(m_client, 1, wxEXPAND);
    clientSizer->Add(m_emptyClient, 1, wxEXPAND);
    m_clientHost->SetSizer(clientSizer);
    m_client->Hide();
    // Views come and go with jobs: the picture shows whenever the notebook is empty.
    m_clientHost->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        UpdateEmptyClient();
        event.Skip();
    });
    wxImage picture;
    if (utLoadPicture(EmptyClientPicture, picture))
        m_clientPicture = wxBitmap(picture);
    m_manager.AddPane(m_clientHost, wxAuiPaneInfo().Name("client").CenterPane().PaneBorder(false));
    CreatePanes();
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        if (wxMenuBar* bar = GetMenuBar(); bar && bar->GetMenuCount() > 0 && event.GetMenu() == bar->GetMenu(0))
            FillRecentFilesMenu(event.GetMenu());
        event.Skip();
    });
    Bind(wxEVT_DROP_FILES, &MainFrame::OnDropFiles, this);
    GetBramlexApp().SetJobFrame(this);
    GetBramlexApp().SetWorkingObserver(this);
    m_docShell = std::make_unique<BramlexAppDocShell>(*this);
    BramlexCadDoc::SetShell(m_docShell.get());
    uiSetFormShell(m_docShell.get());
    m_machiningShell = std::make_unique<BramlexMachiningShell>(*this);
    m_machiningShell->Install(true);
    BramlexImportCommand::Install(this);
    uiInstallPropertyDialogs();
    theDrawableList.SetPositionReadout(this);
    b3dInstallDesktopServices(theDrawableList);
    BramlexInstallSimulationShell(true);
    BindCommands();
    SwitchPanes(true);
    RestoreMainWindowPlacement();
}

void MainFrame::RestoreMainWindowPlacement()
{
    m_placement = std::make_unique<utMainWndPlacement>(L"Settings", L"MainWndPos");
    m_placement->Restore(this);
}

MainFrame::~MainFrame()
{
    if (GetBramlexApp().GetJobFrame() == this)
        GetBramlexApp().SetJobFrame(nullptr);
    if (GetBramlexApp().GetWorkingObserver() == this)
        GetBramlexApp().SetWorkingObserver(nullptr);
    if (&BramlexCadDoc::GetShell() == m_docShell.get())
        BramlexCadDoc::SetShell(nullptr);
    BramlexImportCommand::Uninstall(this);
    if (theDrawableList.GetPositionReadout() == this) {
        theDrawableList.SetPositionReadout(nullptr);
        b3dUninstallDesktopServices(theDrawableList);
    }
    if (&uiGetFormShell() == static_cast<uiFormShell*>(m_docShell.get()))
        uiSetFormShell(nullptr);
    m_machiningShell->Install(false);
    if (s_mainFrame == this) {
        s_mainFrame = nullptr;
        BramlexInstallSimulationShell(false);
    }
    m_manager.UnInit();
}

void MainFrame::CreateMenuAndToolbar()
{
    // Menu 128 from the bundle; commands keep their numeric ids through the items' names.
    if (auto bundle = utLanguageBundle::Current()) {
        std::string bytes;
        const std::wstring entry = L"menus/" + std::to_wstring(MenuResource) + L".xrc";
        if (bundle->ReadEntry(entry, bytes)) {
            static std::set<std::wstring> loaded;
            static const bool handlers = [] {
                wxXmlResource::Get()->AddHandler(new wxMenuBarXmlHandler);
                wxXmlResource::Get()->AddHandler(new wxMenuXmlHandler);
                return true;
            }();
            (void)handlers;
            const std::wstring location = bundle->EntryLocation(entry);
            if (loaded.count(location) || wxXmlResource::Get()->Load(location)) {
                loaded.insert(location);
                if (wxMenuBar* bar = wxXmlResource::Get()->LoadMenuBar(PaneName(MenuResource))) {
                    // Menu items cannot carry ids above 32767: each item is named "cmd" and its
                    // command, and its events are given the command's id as they arrive.
                    const std::string xml(bytes);
                    for (size_t at = xml.find("name=\"cmd"); at != std::string::npos; at = xml.find("name=\"cmd", at + 1)) {
                        const size_t end = xml.find('"', at + 6);
                        const std::string name = xml.substr(at + 6, end - at - 6);
                        const int command = std::atoi(name.c_str() + 3);
                        if (command > 0)
                            m_menuCommands[wxXmlResource::GetXRCID(wxString(name))] = command;
                    }
                    // The placeholder product name becomes the program's title.
                    std::function<void(wxMenu*)> retitle = [&retitle](wxMenu* menu) {
                        for (wxMenuItem* item : menu->GetMenuItems()) {
                            if (item->GetSubMenu())
                                retitle(item->GetSubMenu());
                            wxString label = item->GetItemLabel();
                            if (label.Replace("Tessak Pro", wxString(GetApplicationTitle())) > 0)
                                item->SetItemLabel(label);
                        }
                    };
                    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                        retitle(bar->GetMenu(i));
                    SetMenuBar(bar);
                    // The menus take their one shape now, before any job, so that no item moves
                    // under the pointer when the first job opens.
                    AdaptMenuBar();
                }
            }
        }
    }

    // Toolbar 128: each icon grey until the mouse is over it.
    m_toolbar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
    std::vector<int> ids;
    std::vector<wxBitmap> icons;
    std::vector<int> order;
    if (BramlexAppToolbox::LoadToolbarIcons(ToolbarResource, ToolbarBitmap, ids, icons)) {
        size_t next = 0;
        // Separators from the toolbar resource, between the icons.
        std::vector<int> layout;
        BramlexAppToolbox::ReadToolbar(ToolbarResource, layout);
        for (int id : layout) {
            if (id == 0) {
                m_toolbar->AddSeparator();
                continue;
            }
            if (next >= ids.size() || ids[next] != id)
                continue;
            wxImage grey = icons[next].ConvertToImage();
            wxImage copy = grey.Copy();
            BramlexFrameLayout::GreyIcon(copy.GetData(), copy.GetWidth() * copy.GetHeight());
            wxString tooltip = FrameText(static_cast<unsigned>(id));
            tooltip = tooltip.AfterLast('\n');
            wxAuiToolBarItem* tool = m_toolbar->AddTool(id, tooltip, wxBitmap(copy), tooltip);
            if (tool)
                tool->SetHoverBitmap(icons[next]);
            ++next;
        }
    }
    m_toolbar->Realize();
    m_manager.AddPane(m_toolbar, wxAuiPaneInfo().Name("toolbar128").ToolbarPane().Top().Row(0).Gripper(false)
                                     .Floatable(false).Movable(false).CloseButton(false));
}

void MainFrame::AddMachinesMenu(wxMenuBar* bar)
{
    // Only a choice of machines needs a menu.
    const std::vector<std::wstring>& names = GetMachineList().GetMachineNames();
    if (names.size() <= 1)
        return;
    auto* machines = new wxMenu;
    for (size_t i = 0; i < names.size(); ++i)
        machines->AppendCheckItem(mcMachineList::kMachineCommandBase + static_cast<int>(i), wxString(names[i]));
    const int help = bar->FindMenu("&Help");
    const wxString caption = FrameText(mcMachineList::kMachinesMenuCaptionId);
    if (help == wxNOT_FOUND)
        bar->Append(machines, caption);
    else
        bar->Insert(static_cast<size_t>(help), machines, caption);
}

int MainFrame::GetPaneWidth(int pane) const
{
    const int dpi = GetDPI().x > 0 ? GetDPI().x : 96;
    return BramlexFrameLayout::ScaleWidth(pane == ToolpathPane ? m_toolboxWidth + BramlexFrameLayout::ToolpathPaneExtra
                                                               : m_toolboxWidth,
                                          dpi);
}

wxAuiPaneInfo& MainFrame::GetPane(int pane)
{
    return m_manager.GetPane(PaneName(pane));
}

void MainFrame::CreatePanes()
{
    const int drawing = GetPaneWidth(DrawingPane);
    const int toolpath = GetPaneWidth(ToolpathPane);
    // The panes stay columns at the left and right edges and cannot be closed.
    auto column = [](wxAuiPaneInfo info) {
        return info.TopDockable(false).BottomDockable(false).CloseButton(false).Floatable(false).Movable(false);
    };
    m_manager.AddPane(MakeStartupPanel(),
                      column(wxAuiPaneInfo().Name(PaneName(StartupPane)).Left().CaptionVisible(false))
                          .BestSize(drawing, 140).MinSize(drawing, 140));
    m_manager.AddPane(MakeToolboxPanel(DrawingPane),
                      column(wxAuiPaneInfo().Name(PaneName(DrawingPane)).Left().Caption(FrameText(DrawingPane)))
                          .BestSize(drawing, 140).MinSize(drawing, 300).MaxSize(drawing + 35, 32000));
    m_manager.AddPane(MakeToolboxPanel(ToolpathPane),
                      column(wxAuiPaneInfo().Name(PaneName(ToolpathPane)).Right().Caption(FrameText(ToolpathPaneTitle)))
                          .BestSize(toolpath, 300).MinSize(toolpath, 300).MaxSize(toolpath, 32000));
    // wxAUI has no auto-hide: a collapsed pane is a strip with a button that brings it back.
    for (int pane : {DrawingPane, ToolpathPane}) {
        wxAuiPaneInfo strip = column(wxAuiPaneInfo().Name(StripName(pane)).CaptionVisible(false))
                                  .BestSize(kStripWidth, 100).MinSize(kStripWidth, 100).Resizable(false).Hide();
        m_manager.AddPane(MakeCollapsedStrip(pane), pane == DrawingPane ? strip.Left() : strip.Right());
    }
}

wxWindow* MainFrame::MakeStartupPanel()
{
    m_startupToolbox = new BramlexAppToolbox(this, false);
    m_startupToolbox->SetCommandHandler([this](int id) { OnToolboxCommand(m_startupToolbox, id); });
    m_startupToolbox->GetTaskPanel()->SetCommandEnabler([this](int id) { return IsCommandEnabled(id); });
    BuildStartupPanel();
    return m_startupToolbox;
}

void MainFrame::ShowStartupPanel(bool gradient, int top)
{
    m_startupToolbox->CloseForm();
    m_startupToolbox->SetPanelTheme(std::make_unique<StartupTaskPanelPaintManager>(
        StartupTaskPanelPaintManager::Picture{119, 223, 90}, 20, gradient,
        StartupTaskPanelPaintManager::Picture{259, 240, 351}));
    m_startupToolbox->GetTaskPanel()->SetMargins(10, top < 0 ? 132 : top, 10, 20, 10);
    // The product's pictures come from the option library; a missing one is left out.
    m_startupToolbox->AddPicture32(223, BramlexPictureSource::ProductOptions, 119);
    m_startupToolbox->AddPicture32(259, BramlexPictureSource::ProductOptions, 259);
    m_startupToolbox->AddPicture(211, 208);
}

bool MainFrame::BuildStartupPanel()
{
    ShowStartupPanel(true, -1);
    const wxSize icon(20, 20);
    if (!m_startupToolbox->AddGroup(ToolbarResource, 153, {CmdNew, CmdOpen}, icon, ToolbarBitmap))
        return false;
    // The recent files' and samples' pictures come with their groups' toolbars.
    if (!m_startupToolbox->AddGroup(221, 155, {}, icon, -1) || !m_startupToolbox->AddGroup(269, 268, {}, icon, -1))
        return false;
    FillRecentFilesGroup();
    FillSampleFilesGroup();
    return true;
}

void MainFrame::FillRecentFilesMenu(wxMenu* menu)
{
    // The recent jobs stand in the File menu above Exit, numbered for the keyboard, as they do in
    // the start-up panel.
    for (wxMenuItem* item : m_recentMenuItems) {
        m_menuCommands.erase(item->GetId());
        menu->Destroy(item);
    }
    m_recentMenuItems.clear();
    const std::vector<std::wstring>& paths = GetBramlexApp().GetRecentFiles().GetPaths();
    size_t at = menu->GetMenuItemCount();
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i)
        if (m_menuCommands.count(menu->FindItemByPosition(i)->GetId()) &&
            m_menuCommands[menu->FindItemByPosition(i)->GetId()] == cmd::Exit)
            at = i;
    if (at > 0 && at < menu->GetMenuItemCount() && menu->FindItemByPosition(at - 1)->IsSeparator())
        --at;
    const size_t count = std::min(paths.size(), static_cast<size_t>(BramlexRecentFileList::LastCommand -
                                                                    BramlexRecentFileList::FirstCommand + 1));
    // The items' ids are taken once and used again each time the menu opens.
    while (m_recentMenuIds.size() < count)
        m_recentMenuIds.push_back(wxWindow::NewControlId());
    for (size_t i = 0; i < count; ++i) {
        const wxString label = wxString::Format("&%zu %s", i + 1, wxFileName(wxString(paths[i])).GetFullName());
        wxMenuItem* item = menu->Insert(at++, m_recentMenuIds[i], label, wxString(paths[i]));
        m_menuCommands[item->GetId()] = BramlexRecentFileList::FirstCommand + static_cast<int>(i);
        m_recentMenuItems.push_back(item);
    }
    if (count > 0)
        m_recentMenuItems.push_back(menu->InsertSeparator(at));
}

void MainFrame::AddSampleFilesMenu(wxMenuBar* bar)
{
    // The sample jobs beside the program, under Open in the File menu, as the start-up panel lists
    // them; without any the submenu says so, so that the menu keeps its shape.
    wxMenu* file = bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
    if (!file)
        return;
    size_t at = 0;
    for (size_t i = 0; i < file->GetMenuItemCount(); ++i) {
        auto it = m_menuCommands.find(file->FindItemByPosition(i)->GetId());
        if (it != m_menuCommands.end() && it->second == CmdOpen)
            at = i + 1;
    }
    auto* samples = new wxMenu;
    const utFileList& files = GetBramlexApp().GetSampleFiles();
    for (int i = 0; i < files.GetSize(); ++i) {
        const utFFL_FileData& sample = files.GetAt(i);
        const int id = wxWindow::NewControlId();
        samples->Append(id, wxString(sample.m_title), wxString(sample.m_path));
        m_menuCommands[id] = sample.m_id;
    }
    // An item needs a text of its own: without one the toolkit looks for a stock text of its id.
    const auto text = [](unsigned id, const char* fallback) {
        const wxString shown = FrameText(id);
        return shown.empty() ? wxString(fallback) : shown;
    };
    if (files.GetSize() == 0)
        samples->Append(wxWindow::NewControlId(), text(SamplesNoneText, "(no sample jobs)"))->Enable(false);
    m_sampleMenu = file->Insert(at, wxWindow::NewControlId(), text(SamplesMenuText, "Open a sample job"), samples);
}

void MainFrame::FillRecentFilesGroup()
{
    BramlexTaskPanelGroup* group = m_startupToolbox->FindPanelGroup(155);
    if (!group)
        return;
    group->RemoveAllItems();
    const BramlexRecentFileList& recent = GetBramlexApp().GetRecentFiles();
    if (recent.GetSize() == 0 || recent.GetPaths().empty()) {
        group->AddTextItem(FrameText(156));
    } else {
        for (size_t i = 0; i < recent.GetPaths().size(); ++i) {
            const wxFileName name(wxString(recent.GetPaths()[i]));
            group->AddLinkItem(BramlexRecentFileList::FirstCommand + static_cast<int>(i), name.GetFullName(),
                               name.GetFullPath(), BramlexRecentFileList::FirstCommand);
        }
    }
    m_startupToolbox->GetTaskPanel()->Reposition();
}

void MainFrame::FillSampleFilesGroup()
{
    BramlexTaskPanelGroup* group = m_startupToolbox->FindPanelGroup(268);
    if (!group)
        return;
    group->RemoveAllItems();
    const utFileList& samples = GetBramlexApp().GetSampleFiles();
    for (int i = 0; i < samples.GetSize(); ++i) {
        const utFFL_FileData& sample = samples.GetAt(i);
        group->AddLinkItem(sample.m_id, wxString(sample.m_title), wxString(sample.m_path), BramlexRecentFileList::FirstCommand);
    }
    // No samples: no group.
    group->SetExpanded(samples.GetSize() > 0);
    group->SetExpandable(samples.GetSize() > 0);
    m_startupToolbox->GetTaskPanel()->Reposition();
}

wxWindow* MainFrame::MakeToolboxPanel(int pane)
{
    auto* toolbox = new BramlexAppToolbox(this, true);
    toolbox->SetCommandHandler([this, toolbox](int id) { OnToolboxCommand(toolbox, id); });
    toolbox->GetTaskPanel()->SetCommandEnabler([this](int id) { return IsCommandEnabled(id); });
    if (pane == DrawingPane) {
        m_drawingToolbox = toolbox;
        m_lastClickedToolbox = toolbox;
        toolbox->SetPanelTheme(std::make_unique<uiModelSizeTaskPanelPaintManager>(1, true, 460, true));
        // A double-click on the panel's background posts nothing: no command of this program
        // answers the one it used to post (33189).
        CreateToolBars();
        return toolbox;
    }
    // The toolpath pane: the toolpath list above the toolpath toolbox.
    m_toolpathToolbox = toolbox;
    toolbox->SetPanelTheme(std::make_unique<uiToolpathInfoTaskPanelPaintManager>(1, true, 130, true));
    m_splitter = new uiBramlexSplitterWnd(this);
    auto* list = new CToolpathListDialog(theToolpathManager);
    if (list->CreateFromTemplate(m_splitter, CToolpathListDialog::TemplateId)) {
        m_toolpathList = list;
    } else {
        // Without its layout the row stays an empty panel.
        if (list->GetHandle())
            list->Destroy();
        else
            delete list;
        m_toolpathList = new wxPanel(m_splitter, wxID_ANY);
    }
    m_toolpathList->SetBackgroundColour(toolbox->GetTaskPanel()->GetTheme().GetClientColour());
    m_splitter->Attach(m_toolpathList, toolbox, FrameText(ToolpathPaneTitle));
    BuildToolboxGroups(true);
    return m_splitter;
}

bool MainFrame::CreateToolBars()
{
    if (!m_drawingToolbox)
        return false;
    if (!m_drawingToolbox->HasNoGroups()) {
        m_drawingToolbox->ShowAllGroups();
        return true;
    }
    struct Row {
        int toolbar;
        int caption;
        std::vector<int> commands;
        int bitmap;
    };
    static const Row rows[] = {
        {128,
         130,
         {cmd::NewJob, cmd::Open, cmd::Save, cmd::Print, cmd::PrintPreview, cmd::PageSetup, cmd::ImportVectors,
          cmd::ImportPicture},
         161},
        {128,
         130,
         {0, cmd::JobSetup, cmd::Notes, cmd::Options, cmd::Cut, cmd::Copy, cmd::Paste, cmd::Undo, cmd::Redo},
         161},
        {140,
         131,
         {cmd::Pan, cmd::ZoomArea, cmd::ZoomToExtentsMaximized, cmd::ZoomToSelection, cmd::ZoomToMachineBed,
          cmd::DeleteGuides},
         159},
        {202, 131, {cmd::ToolpathPane}, 201},
        {156,
         132,
         {cmd::Circle, cmd::Ellipse, cmd::Rectangle, cmd::Polyline, 0, cmd::Text, cmd::TextInABox, 0, cmd::TracePicture},
         160},
        {226, 132, {cmd::TextEditing}, 225},
        {226,
         133,
         {cmd::SelectVectors, cmd::NodeEditing, cmd::TransformMode, cmd::SelectLayer, cmd::SelectByGeometry},
         225},
        {156, 133, {cmd::Group, cmd::Ungroup, cmd::Measure, 0}, 160},
        {226, 133, {cmd::Move, cmd::Size, cmd::Rotate, cmd::Mirror, 0}, 225},
        {156, 133, {cmd::Join}, 160},
        {350, 133, {cmd::JoinWithALine, cmd::JoinWithACurve, cmd::JoinByMovingTheEnds}, 349},
        {177, 133, {cmd::Weld}, 175},
        {261,
         375,
         {cmd::CentreOnMaterial, cmd::CentreInX, cmd::CentreInY, 0, cmd::AlignCentres, cmd::AlignLeft, cmd::AlignRight,
          cmd::AlignTop, cmd::AlignBottom, cmd::AlignCentresInX, cmd::AlignCentresInY},
         229},
        {ComponentToolbar,
         ComponentToolbar,
         {cmd::TraceComponentOutline, cmd::MergeComponents, cmd::SplitComponent, cmd::ComponentFromSimulation,
          cmd::DistortComponent, cmd::ModelVolume, 0, cmd::TintComponents},
         391},
    };
    bool ok = true;
    for (const Row& row : rows)
        ok = m_drawingToolbox->AddGroup(row.toolbar, row.caption, &row.commands, wxSize(20, 20), false, row.bitmap) && ok;
    // The form captions' pictures: (bundle bitmap, picture id). A picture id is not a command id:
    // 32829 is the ellipse form's picture (not a command).
    static const int pictures[][2] = {{166, 236}, {183, 166}, {211, 208}, {234, 230}, {235, 229}, {236, 232}, {237, 233},
                                      {247, 234}, {246, 32829}, {250, 249}, {344, 279}, {347, 344}, {377, 347},
                                      {378, 348}, {426, 424}, {447, 426}, {458, 457}, {461, 458}, {478, 478},
                                      {479, 479}, {482, 480}, {908, 894}, {567, 561}, {593, 543}, {608, 607},
                                      {655, 623}};
    for (const auto& picture : pictures)
        m_drawingToolbox->AddPicture(picture[0], picture[1]);  // a picture the bundle lacks is left out
    return ok;
}

bool MainFrame::BuildToolboxGroups(bool build)
{
    if (!m_toolpathToolbox)
        return false;
    if (build) {
        if (!m_toolpathToolbox->HasNoGroups()) {
            m_toolpathToolbox->ShowAllGroups();
        } else {
            const wxSize icon(20, 20);
            m_toolpathToolbox->AddGroup(202, 135,
                                        {cmd::JobPosition, cmd::ProfileToolpath, cmd::PocketToolpath,
                                         cmd::DrillingToolpath, cmd::QuickEngraving, 0, cmd::EditToolpath,
                                         cmd::EditImportedToolpath, cmd::DeleteToolpath, cmd::RecalculateAllToolpaths,
                                         cmd::ToolDatabase, cmd::SaveToolpaths, 0, cmd::PreviewToolpaths},
                                        icon, 201);
            m_toolpathToolbox->AddGroup(140, 135, {cmd::ZoomToExtentsMaximized}, icon, 159);
            m_toolpathToolbox->AddGroup(242, 135,
                                        {cmd::TopView, cmd::IsometricView, cmd::DrawingPane, 0, cmd::LightOnTheModel,
                                         cmd::FlatView, cmd::WrappedAlongX, cmd::WrappedAlongY},
                                        icon, 241);
            static const int pictures[][2] = {{206, 250}, {212, 601}, {211, 205}, {220, 207}, {232, 231},
                                              {329, 274}, {330, 276}, {331, 600}, {333, 278}, {332, 599},
                                              {455, 427}, {533, 531}, {539, 530}, {569, 562}, {577, 577},
                                              {579, 579}, {578, 578}, {582, 564}, {583, 565}, {655, 623}};
            for (const auto& picture : pictures)
                m_toolpathToolbox->AddPicture(picture[0], picture[1]);
        }
    }
    theToolpathManager.NotifyMonitors();
    return true;
}

wxWindow* MainFrame::MakeCollapsedStrip(int pane)
{
    // A narrow bar with an arrow and the pane's title; a click brings the pane back.
    auto* strip = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(kStripWidth, 100), wxFULL_REPAINT_ON_RESIZE);
    strip->SetBackgroundStyle(wxBG_STYLE_PAINT);
    strip->SetToolTip(FrameText(static_cast<unsigned>(pane)));
    strip->SetCursor(wxCursor(wxCURSOR_HAND));
    strip->Bind(wxEVT_PAINT, [strip, pane](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(strip);
        const wxSize size = strip->GetClientSize();
        dc.GradientFillLinear(wxRect(size), wxColour(215, 222, 249), wxColour(170, 186, 236), wxEAST);
        dc.SetPen(wxPen(wxColour(128, 156, 185)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(size));
        dc.SetBrush(wxBrush(wxColour(40, 60, 110)));
        const int cx = size.x / 2;
        const wxPoint left[] = {{cx + 4, 8}, {cx + 4, 18}, {cx - 3, 13}};
        const wxPoint right[] = {{cx - 4, 8}, {cx - 4, 18}, {cx + 3, 13}};
        dc.DrawPolygon(3, pane == ToolpathPane ? left : right);
        dc.SetTextForeground(wxColour(40, 60, 110));
        dc.DrawRotatedText(FrameText(static_cast<unsigned>(pane)), (size.x - dc.GetCharHeight()) / 2, 28, -90);
    });
    strip->Bind(wxEVT_LEFT_UP, [this, pane](wxMouseEvent&) {
        if (!IsAppWorking())
            ActivatePane(pane);
    });
    return strip;
}

void MainFrame::OnToolboxCommand(BramlexAppToolbox* toolbox, int id)
{
    if (IsAppWorking())
        return;
    m_lastClickedToolbox = toolbox;
    PostCommand(id);
}

void MainFrame::CloseForm(utTaskPanelDlg* form)
{
    if (!form || IsAppWorking())
        return;
    for (BramlexAppToolbox* toolbox : {m_drawingToolbox, m_startupToolbox, m_toolpathToolbox}) {
        if (!toolbox || toolbox->GetForm() != form)
            continue;
        toolbox->RemoveForm();
        toolbox->ShowAllGroups();
        if (BramlexCadDoc* doc = GetActiveCadDoc()) {
            doc->ActivateSelectTool(false, false);
            doc->RedrawView();
        }
        if (wxWindow* view = GetActiveMdiView())
            view->SetFocus();
        return;
    }
}

void MainFrame::CloseFormAndFocusView(bool rebuildGroups)
{
    m_drawingToolbox->RemoveForm();
    if (rebuildGroups)
        CreateToolBars();
    if (wxWindow* view = GetActiveMdiView())
        view->SetFocus();
}

void MainFrame::CloseTaskPanelForm()
{
    m_toolpathToolbox->RemoveForm();
    if (m_toolpathToolbox->GetModel().GetGroups().size() < 2 && m_toolpathToolbox->HasNoGroups())
        BuildToolboxGroups(true);
    else
        m_toolpathToolbox->ShowAllGroups();
    if (wxWindow* view = GetActiveMdiView())
        view->SetFocus();
}

void MainFrame::SwitchPanes(bool startup)
{
    m_startupLayout = startup;
    if (startup) {
        BuildStartupPanel();
        GetPane(StartupPane).Show();
        GetPane(DrawingPane).Hide();
        GetPane(ToolpathPane).Hide();
        m_manager.GetPane(StripName(DrawingPane)).Hide();
        m_manager.GetPane(StripName(ToolpathPane)).Hide();
        GetStatusBar()->Hide();
    } else {
        if (m_drawingToolbox->HasNoGroups())
            CreateToolBars();
        GetPane(StartupPane).Hide();
        GetPane(DrawingPane).Show();
        m_manager.GetPane(StripName(DrawingPane)).Hide();
        // The toolpath pane waits collapsed at the right edge.
        GetPane(ToolpathPane).Hide();
        m_manager.GetPane(StripName(ToolpathPane)).Show();
        GetStatusBar()->Show();
    }
    m_manager.Update();
    SendSizeEvent();
    if (!startup)
        PostCommand(cmd::ZoomToExtentsMaximized);  // zoom to the extents
}

void MainFrame::SetToolpathCollapsed(bool collapsed)
{
    if (m_startupLayout)
        return;
    GetPane(ToolpathPane).Show(!collapsed);
    m_manager.GetPane(StripName(ToolpathPane)).Show(collapsed);
    m_manager.Update();
}

bool MainFrame::IsToolpathCollapsed() const
{
    auto& manager = const_cast<wxAuiManager&>(m_manager);
    return !manager.GetPane(PaneName(ToolpathPane)).IsShown() && manager.GetPane(StripName(ToolpathPane)).IsShown();
}

void MainFrame::SetDrawingCollapsed(bool collapsed)
{
    if (m_startupLayout)
        return;
    GetPane(DrawingPane).Show(!collapsed);
    m_manager.GetPane(StripName(DrawingPane)).Show(collapsed);
    m_manager.Update();
}

bool MainFrame::IsDrawingCollapsed() const
{
    auto& manager = const_cast<wxAuiManager&>(m_manager);
    return !manager.GetPane(PaneName(DrawingPane)).IsShown() && manager.GetPane(StripName(DrawingPane)).IsShown();
}

void MainFrame::RefreshPanes(bool hideToolpathPane, bool keepGroups)
{
    if (m_startupLayout)
        return;
    // The toolpath pane goes to its strip at the edge; one already there stays there.
    if (hideToolpathPane)
        SetToolpathCollapsed(true);
    if (!keepGroups && m_drawingToolbox->HasNoGroups())
        CreateToolBars();
    ActivatePane(DrawingPane);
}

void MainFrame::ShowToolpathPane(bool hideDrawingPane)
{
    if (m_startupLayout)
        return;
    if (hideDrawingPane)
        SetDrawingCollapsed(true);
    ActivatePane(ToolpathPane);
}

void MainFrame::PrepareToolpathPane()
{
    m_lastClickedToolbox = m_toolpathToolbox;
    ShowToolpathPane(false);
}

void MainFrame::ActivatePane(int pane)
{
    if (pane != StartupPane && m_startupLayout)
        return;
    GetPane(pane).Show();
    if (pane != StartupPane)
        m_manager.GetPane(StripName(pane)).Hide();
    m_manager.Update();
    if (wxWindow* window = GetPane(pane).window)
        window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void MainFrame::RedrawDrawingToolbox()
{
    if (m_drawingToolbox && m_drawingToolbox->GetTaskPanel() && !IsBeingDeleted())
        m_drawingToolbox->GetTaskPanel()->Refresh(true);
}

void MainFrame::RedrawToolpathToolbox()
{
    if (m_toolpathToolbox && m_toolpathToolbox->GetTaskPanel() && !IsBeingDeleted())
        m_toolpathToolbox->GetTaskPanel()->Refresh(true);
}

void MainFrame::EnablePanes(bool enable)
{
    for (int pane : {StartupPane, DrawingPane, ToolpathPane})
        GetPane(pane).window->Enable(enable);
    for (int pane : {DrawingPane, ToolpathPane})
        m_manager.GetPane(StripName(pane)).window->Enable(enable);
    m_client->Enable(enable);
    if (m_toolbar)
        m_toolbar->Enable(enable);
    if (wxMenuBar* menu = GetMenuBar())
        for (size_t i = 0; i < menu->GetMenuCount(); ++i)
            menu->EnableTop(i, enable);
}

void MainFrame::SetSelectionStatusText(const std::wstring& text)
{
    SetStatusText(text.empty() ? wxString(" ") : wxString(text), 2);
}

void MainFrame::SetCursorPositionText(bool show, double x, double y, double z, bool withZ)
{
    if (!show)
        SetStatusText(" ", 1);
    else if (withZ)
        SetStatusText(wxString::Format("X:%8.4f Y:%8.4f Z:%8.4f ", x, y, z), 1);
    else
        SetStatusText(wxString::Format("X:%8.4f Y:%8.4f ", x, y), 1);
}

void MainFrame::Set3dPositionText(bool show, double x, double y, double z, bool xyOnly)
{
    if (!show) {
        SetStatusText(" ", 2);
        return;
    }
    SetStatusText(" ", 1);
    if (xyOnly)
        SetStatusText(wxString::Format("X:%8.4f Y:%8.4f ", x, y), 2);
    else
        SetStatusText(wxString::Format("X:%8.4f Y:%8.4f Z:%8.4f", x, y, z), 2);
}

void MainFrame::UpdateSelectionStatus()
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!doc) {
        SetStatusText("", 2);
        SetStatusText("", 1);
        return;
    }
    vcSelectionList* selection = doc->GetSelection();
    if (!selection || selection->IsEmpty()) {
        SetStatusText("", 2);
        return;
    }
    const geBox2 box = selection->GetBounds();
    std::wstring layerName;
    const std::wstring* layer = nullptr;
    if (selection->GetCount() == 1)
        if (vcCadLayer* found = doc->GetLayerManager()->FindLayerByGuid(selection->GetHead()->GetLayerId())) {
            layerName = found->GetName();
            layer = &layerName;
        }
    SetStatusText(wxString(BramlexFrameLayout::SelectionStatusText(GetBramlexApp().IsJobMetric(), box.IsEmpty(),
                                                                   box.GetWidth(), box.GetHeight(),
                                                                   selection->GetCount(), layer)),
                  2);
}

void MainFrame::AddViewPage(wxWindow* view, const wxString& title, const wxColour& tabColour)
{
    m_tabColours[view] = tabColour;
    if (view->GetParent() != m_client)
        view->Reparent(m_client);
    m_client->AddPage(view, title, true);
    m_client->SetPageToolTip(m_client->GetPageIndex(view), wxString(BramlexFrameLayout::TabTooltip(title.ToStdWstring())));
    UpdateEmptyClient();
}

namespace {
// The menu bar and its menus as command bars: a menu of the bar is a popup with its own bar; in a
// menu an item with a submenu is a popup, a separator is a control of no command.
class MenuControls : public BramlexMenuTrim::CommandBar {
public:
    MenuControls(wxMenu* menu, const std::map<int, int>& commands) : m_menu(menu), m_commands(commands) {}
    int GetCount() const override { return static_cast<int>(m_menu->GetMenuItemCount()); }
    bool IsPopup(int index) const override { return Item(index)->GetSubMenu() != nullptr; }
    std::unique_ptr<CommandBar> GetPopupBar(int index) override
    {
        return std::make_unique<MenuControls>(Item(index)->GetSubMenu(), m_commands);
    }
    int GetCommand(int index) const override
    {
        const wxMenuItem* item = Item(index);
        if (item->IsSeparator())
            return 0;
        auto it = m_commands.find(item->GetId());
        return it == m_commands.end() ? item->GetId() : it->second;
    }
    void Remove(int index) override { m_menu->Destroy(Item(index)); }

private:
    wxMenuItem* Item(int index) const { return m_menu->FindItemByPosition(static_cast<size_t>(index)); }
    wxMenu* m_menu;
    const std::map<int, int>& m_commands;
};

class MenuBarControls : public BramlexMenuTrim::CommandBar {
public:
    MenuBarControls(wxMenuBar* bar, const std::map<int, int>& commands) : m_bar(bar), m_commands(commands) {}
    int GetCount() const override { return static_cast<int>(m_bar->GetMenuCount()); }
    bool IsPopup(int) const override { return true; }
    std::unique_ptr<CommandBar> GetPopupBar(int index) override
    {
        return std::make_unique<MenuControls>(m_bar->GetMenu(static_cast<size_t>(index)), m_commands);
    }
    int GetCommand(int) const override { return 0; }
    void Remove(int index) override { delete m_bar->Remove(static_cast<size_t>(index)); }

private:
    wxMenuBar* m_bar;
    const std::map<int, int>& m_commands;
};

// Separators left at either end of a menu or next to each other by the trimming go too.
void TidySeparators(wxMenu* menu)
{
    bool previousSeparator = true;  // a separator at the top goes
    for (size_t i = 0; i < menu->GetMenuItemCount();) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (item->GetSubMenu())
            TidySeparators(item->GetSubMenu());
        if (item->IsSeparator() && (previousSeparator || i + 1 == menu->GetMenuItemCount())) {
            menu->Destroy(item);
            if (i > 0 && i == menu->GetMenuItemCount())
                --i;  // the one before may now end the menu
            continue;
        }
        previousSeparator = item->IsSeparator();
        ++i;
    }
    while (menu->GetMenuItemCount() > 0 && menu->FindItemByPosition(menu->GetMenuItemCount() - 1)->IsSeparator())
        menu->Destroy(menu->FindItemByPosition(menu->GetMenuItemCount() - 1));
}
}  // namespace

void MainFrame::AdaptMenuBar()
{
    if (m_menuAdapted)
        return;
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;  // tried again at the next drawing view
    AddMachinesMenu(bar);
    AddSampleFilesMenu(bar);
    MenuBarControls controls(bar, m_menuCommands);
    BramlexMenuTrim::TrimCommandBars(controls, BramlexMenuTrim::WebCommandsWithoutAddress([](const wchar_t* setting) {
                                         return utGetProfileString(L"Settings", setting, L"");
                                     }));
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        TidySeparators(bar->GetMenu(i));
    bar->Refresh();
    m_menuAdapted = true;
}

void MainFrame::SaveWindowLayout()
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    // A job whose setup was cancelled, or is still going on, keeps the layout as it was stored.
    if (!doc || SheetForm::IsOpen() || !doc->HasSetUpFlag())
        return;
    SavePaneLayout();
    doc->SaveWindowLayout();
    GetWindowLayoutList().Save(WindowLayoutSection);
}

bool MainFrame::RestoreWindowLayout()
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (doc && GetWindowLayoutList().Load(WindowLayoutSection) && LoadPaneLayout()) {
        doc->RestoreWindowLayout();
        if (vcCadView* view = doc->GetView())
            view->zoomOnNextSize = true;
        return true;
    }
    // Another screen, or nothing stored: the panes are only reset. A job being set up (a drawing
    // opened as a job) keeps its setup form.
    if (!SheetForm::IsOpen())
        m_drawingToolbox->RemoveForm();
    RefreshPanes(false, false);
    return false;
}

wxMenuItem* MainFrame::FindMenuItem(int command) const
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return nullptr;
    for (const auto& [item, id] : m_menuCommands)
        if (id == command)
            return bar->FindItem(item);
    return bar->FindItem(command);  // items made in code keep their command ids
}

wxColour MainFrame::GetTabColour(const wxWindow* view) const
{
    auto it = m_tabColours.find(view);
    return it == m_tabColours.end() ? wxColour() : it->second;
}

wxWindow* MainFrame::GetActiveMdiView() const
{
    return m_client->GetPageCount() > 0 ? m_client->GetCurrentPage() : nullptr;
}

void MainFrame::UpdateEmptyClient()
{
    const bool empty = m_client->GetPageCount() == 0;
    if (m_emptyClient->IsShown() == empty)
        return;
    m_client->Show(!empty);
    m_emptyClient->Show(empty);
    m_clientHost->Layout();
}

bool MainFrame::IsClientPictureShown() const
{
    return m_emptyClient->IsShown() && m_clientPicture.IsOk();
}

void MainFrame::OnClientPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(m_emptyClient);
    dc.SetBackground(wxBrush(m_emptyClient->GetBackgroundColour()));
    dc.Clear();
    // The picture in the middle of the empty client, at its own size (never while the splash
    // window is up).
    const wxSize client = m_emptyClient->GetClientSize();
    if (m_clientPicture.IsOk() && client.x > 0 && client.y > 0 && !IsSplashUp()) {
        const auto at = BramlexFrameLayout::CentredPicture(client.x, client.y, m_clientPicture.GetWidth(),
                                                          m_clientPicture.GetHeight());
        dc.DrawBitmap(m_clientPicture, at.x, at.y, true);
    }
}

void MainFrame::SavePaneLayout()
{
    if (GetWindowPreserveTabLayout())
        utWriteProfileString(L"", L"AppPaneLayoutV1.5", m_manager.SavePerspective().ToStdWstring());
}

bool MainFrame::LoadPaneLayout()
{
    if (!GetWindowPreserveTabLayout())
        return true;
    const std::wstring layout = utGetProfileString(L"", L"AppPaneLayoutV1.5", L"");
    if (!layout.empty())
        m_manager.LoadPerspective(layout, true);
    GetPane(DrawingPane).Show();
    m_manager.Update();
    return true;
}

void MainFrame::PostCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    wxPostEvent(this, event);
}

void MainFrame::RestoreMainWindow()
{
    if (IsIconized())
        Iconize(false);
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // An animated simulation ends its run and asks for the close again once it has returned.
    if (event.CanVeto() && BramlexCloseDuringSimulation()) {
        event.Veto();
        return;
    }
    // Closing while the program works is ignored.
    if (IsAppWorking() && event.CanVeto()) {
        event.Veto();
        return;
    }
    // An open job is offered for saving and closed with the window; cancelling keeps both.
    if (!GetBramlexApp().SaveAllModified() && event.CanVeto()) {
        event.Veto();
        return;
    }
    SavePaneLayout();
    m_placement->Save();
    event.Skip();
}

void MainFrame::OnDropFiles(wxDropFilesEvent& event)
{
    // With a job open the views take dropped files.
    if (GetBramlexApp().HasOpenCadDoc() || !GetBramlexApp().HasDocumentOpener())
        return;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        GetBramlexApp().OpenDocumentFile(event.GetFiles()[i].ToStdWstring());
}
