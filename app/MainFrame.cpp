/*
 * Builds the main window and arbitrates between its wxAUI panes, its notebook of views and the
 * running job. The constructor creates the panes hidden or shown as data, registers the frame with
 * the application's shells and observers, then applies the start-up layout; the destructor
 * withdraws those registrations. Clicks in a toolbox come back as posted menu events, so they run
 * later from the event loop. The flag m_startupLayout decides which pane calls have any effect,
 * and each side pane is paired with a narrow strip that stands in for it while it is collapsed.
 */
#include "app/MainFrame.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppDocShell.h"
#include "app/BramlexMachiningShell.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexFrameLayout.h"
#include "app/BramlexImportCommand.h"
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
#include "drawing/windows/vcCadViewWindow.h"
#include "forms/SheetForm.h"
#include "document/uiFormShell.h"
#include "tools/windows/mcToolDatabaseDialog.h"
#include "forms/uiPropertyDialogs.h"
#include "drawing/vcCadLayer.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/uiInputHold.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "geometry/b3dDrawableList.h"
#include "view3d/windows/b3dDesktopServices.h"
#include "util/controls/utCommandIds.h"

namespace {
// wxWidgets reads a negative width as a share of the space that is left: in a bar 1200 pixels
// wide, field 0 gets about 1200 - 260 - 300 = 640. Field 1 holds the drawing position, field 2 the
// selection or the 3D position.
const int kStatusWidths[] = {-1, 260, 300};
constexpr int kStripWidth = 26;
// Set at the start of the constructor and cleared in the destructor, so it is null outside the
// frame's life.
MainFrame* s_mainFrame = nullptr;

// The name is the pane's key in wxAUI and is also written into the saved layout string. Changing
// the number or the format would leave stored layouts with names that match no pane.
wxString PaneName(int pane)
{
    return wxString::Format("%d", pane);
}

// The suffix keeps the strip's key apart from its pane's: pane 12 would be "12" and its strip
// "12strip".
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
    // The art keeps a reference, not a copy, because the colours are looked up in the frame at
    // each drawing and views are added later.
    explicit BramlexTabArt(const MainFrame& frame) : m_frame(frame) {}
    // wxAuiNotebook hands clones of its art to the tab strips it makes, so the clone has to be of
    // this class; otherwise those tabs would be drawn in the generic style.
    wxAuiTabArt* Clone() override { return new BramlexTabArt(m_frame); }
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& rect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override
    {
        // The base class draws first because it works out the tab's rectangle, which the colouring
        // below needs. The fill then covers the generic tab.
        wxAuiGenericTabArt::DrawTab(dc, wnd, page, rect, closeButtonState, outTabRect, outButtonRect, xExtent);
        const wxColour colour = m_frame.GetTabColour(page.window);
        if (!colour.IsOk() || !outTabRect)
            return;
        // The view's own colour, lighter behind the tab that is not in front.
        wxRect body = *outTabRect;
        // Two pixels come off each side and the bottom is then given back: a 100 by 24 tab at (0,
        // 0) becomes 96 by 20 at (2, 2), then 96 by 22, so the colour still reaches the lower edge
        // at 24.
        body.Deflate(2, 2);
        body.height += 2;
        // In ChangeLightness 100 means unchanged and 200 means white, so 130 moves a tab that is
        // not in front 30 percent towards white. The gradient's top is lightened by another 15.
        const wxColour fill = page.active ? colour : colour.ChangeLightness(130);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.GradientFillLinear(body, fill.ChangeLightness(115), fill, wxSOUTH);
        // The fill has covered the caption and the picture, so both are drawn again here. The
        // notebook is created without a close button style, so there is no button to redraw.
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

// Null before the frame is constructed and after it is destroyed; callers that can run at those
// times must test it.
MainFrame* GetMainFrame()
{
    return s_mainFrame;
}

void BramlexRepaintNow()
{
    // Only the events that repaint are let through; clicks and keys wait until the work is over.
    uiPumpHoldingInput(false);
}

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(GetApplicationTitle()), wxDefaultPosition, wxSize(1200, 800))
{
    // Published before anything else, so that code called during construction can already reach
    // the frame through GetMainFrame().
    s_mainFrame = this;
    bool found = false;
    // This width must be known before CreatePanes, because GetPaneWidth derives both side panes'
    // widths from it.
    m_toolboxWidth = BramlexFrameLayout::ToolboxWidth(utGetString(WidthString), found);
    if (!found)
        utMessageBox(BramlexFrameLayout::MissingWidthTagText, MB_ICONERROR);

    // Ids above 32767 are event ids only, so the status bar has an ordinary window id.
    wxStatusBar* status = CreateStatusBar(3, wxSTB_DEFAULT_STYLE);
    status->SetStatusWidths(3, kStatusWidths);
    SetStatusText(" ", 1);
    SetStatusText(" ", 2);

    // The manager needs its window before the first AddPane. The matching UnInit is in the
    // destructor.
    m_manager.SetManagedWindow(this);
    CreateMenuAndToolbar();
    // The client: the views' notebook, or picture 224 in the middle while there is no view.
    m_clientHost = new wxPanel(this, wxID_ANY);
    m_client = new wxAuiNotebook(m_clientHost, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    // The notebook takes ownership of the art provider, so it is not deleted here.
    m_client->SetArtProvider(new BramlexTabArt(*this));
    m_emptyClient = new wxPanel(m_clientHost, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE);
    m_emptyClient->SetBackgroundColour(wxColour(96, 104, 116));
    // The buffered paint DC used in OnClientPaint requires this style. It also stops the system
    // from erasing the background, which is why the paint handler clears the whole area itself.
    m_emptyClient->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_emptyClient->Bind(wxEVT_PAINT, &MainFrame::OnClientPaint, this);
    auto* clientSizer = new wxBoxSizer(wxVERTICAL);
    clientSizer->Add(m_client, 1, wxEXPAND);
    clientSizer->Add(m_emptyClient, 1, wxEXPAND);
    m_clientHost->SetSizer(clientSizer);
    // The starting state has to agree with UpdateEmptyClient: no pages, notebook hidden, empty
    // panel shown.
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
    // The recent jobs are put in the File menu and the start-up panel as the list changes: GTK
    // measures a menu before the toolkit says it opens.
    GetBramlexApp().GetRecentFiles().SetChangeHandler([this] { ShowRecentFiles(); });
    Bind(wxEVT_DROP_FILES, &MainFrame::OnDropFiles, this);
    GetBramlexApp().SetJobFrame(this);
    GetBramlexApp().SetWorkingObserver(this);
    // One shell object serves both the document class and the forms. They hold plain pointers to
    // it, so the destructor takes it back from both before the unique_ptr frees it.
    m_docShell = std::make_unique<BramlexAppDocShell>(*this);
    BramlexCadDoc::SetShell(m_docShell.get());
    uiSetFormShell(m_docShell.get());
    // The tool database says a refused number's reason in the status bar as the forms do.
    mcToolDatabaseDialog::SetReasonShower([](const std::wstring& reason, bool again) { uiShowFormProblem(reason, again); });
    m_machiningShell = std::make_unique<BramlexMachiningShell>(*this);
    m_machiningShell->Install(true);
    BramlexImportCommand::Install(this);
    uiInstallPropertyDialogs();
    theDrawableList.SetPositionReadout(this);
    b3dInstallDesktopServices(theDrawableList);
    BramlexInstallSimulationShell(true);
    BindCommands();
    // AddPane only records a pane; the Update at the end of SwitchPanes is what first lays them
    // out. This therefore comes after every pane has been added.
    SwitchPanes(true);
    RestoreMainWindowPlacement();
}

void MainFrame::RestoreMainWindowPlacement()
{
    // Kept as a member because OnClose saves through the same object, and so under the same
    // section and key that were restored here.
    m_placement = std::make_unique<utMainWndPlacement>(L"Settings", L"MainWndPos");
    m_placement->Restore(this);
}

MainFrame::~MainFrame()
{
    // The registrations tested here are dropped only while they still point at this frame, so a
    // frame that has registered itself since keeps its own.
    if (GetBramlexApp().GetJobFrame() == this) {
        GetBramlexApp().GetRecentFiles().SetChangeHandler({});
        GetBramlexApp().SetJobFrame(nullptr);
    }
    if (GetBramlexApp().GetWorkingObserver() == this)
        GetBramlexApp().SetWorkingObserver(nullptr);
    // This has to happen in the destructor's body: m_docShell is a member and is freed right after
    // the body ends, which would leave the document class with a dangling shell.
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
    // wxAUI must let go of the managed window before that window is destroyed, as it hooks into
    // the window's event handling.
    m_manager.UnInit();
}

int MainFrame::GetPaneWidth(int pane) const
{
    // A window that reports no resolution is taken to be at 96 DPI. The toolpath pane's extra
    // width is added before scaling, so it grows with the resolution like the rest.
    const int dpi = GetDPI().x > 0 ? GetDPI().x : 96;
    return BramlexFrameLayout::ScaleWidth(pane == ToolpathPane ? m_toolboxWidth + BramlexFrameLayout::ToolpathPaneExtra
                                                               : m_toolboxWidth,
                                          dpi);
}

// The reference leads into the manager's own data, so changes made through it take effect at the
// next Update. For an unknown name wxAUI returns a shared null pane instead of failing, and a
// change to that one shows nowhere.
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
        // The setters return a reference to the by-value parameter, but the lambda's deduced
        // return type drops the reference, so the caller receives a copy and not a dangling
        // object.
        return info.TopDockable(false).BottomDockable(false).CloseButton(false).Floatable(false).Movable(false);
    };
    m_manager.AddPane(MakeStartupPanel(),
                      column(wxAuiPaneInfo().Name(PaneName(StartupPane)).Left().CaptionVisible(false))
                          .BestSize(drawing, 140).MinSize(drawing, 140));
    // The drawing pane may be widened by up to 35 pixels: with a width of 240 it runs from 240 to
    // 275. The toolpath pane below has equal minimum and maximum widths, so its width is fixed.
    m_manager.AddPane(MakeToolboxPanel(DrawingPane),
                      column(wxAuiPaneInfo().Name(PaneName(DrawingPane)).Left().Caption(FrameText(DrawingPane)))
                          .BestSize(drawing, 140).MinSize(drawing, 300).MaxSize(drawing + 35, 32000));
    m_manager.AddPane(MakeToolboxPanel(ToolpathPane),
                      column(wxAuiPaneInfo().Name(PaneName(ToolpathPane)).Right().Caption(FrameText(ToolpathPaneTitle)))
                          .BestSize(toolpath, 300).MinSize(toolpath, 300).MaxSize(toolpath, 32000));
    // wxAUI has no auto-hide: a collapsed pane is a strip with a button that brings it back.
    for (int pane : {DrawingPane, ToolpathPane}) {
        // Strips start hidden and do not resize. A strip is docked on the same side as its pane,
        // so it appears at the edge that the pane leaves.
        wxAuiPaneInfo strip = column(wxAuiPaneInfo().Name(StripName(pane)).CaptionVisible(false))
                                  .BestSize(kStripWidth, 100).MinSize(kStripWidth, 100).Resizable(false).Hide();
        m_manager.AddPane(MakeCollapsedStrip(pane), pane == DrawingPane ? strip.Left() : strip.Right());
    }
}

wxWindow* MainFrame::MakeStartupPanel()
{
    m_startupToolbox = new BramlexAppToolbox(this, false);
    m_startupToolbox->SetCommandHandler([this](int id) { OnToolboxCommand(m_startupToolbox, id); });
    // The panel asks the frame whether a command is available, so toolbox links follow the frame's
    // own enabling rule.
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
    // A negative top selects the default of 132, which is what BuildStartupPanel gets by passing
    // -1; any other value, zero included, is used as given.
    m_startupToolbox->GetTaskPanel()->SetMargins(10, top < 0 ? 132 : top, 10, 20, 10);
    // The product's pictures come from the option library; a missing one is left out.
    m_startupToolbox->AddPicture32(223, BramlexPictureSource::ProductOptions, 119);
    m_startupToolbox->AddPicture32(259, BramlexPictureSource::ProductOptions, 259);
    m_startupToolbox->AddPicture(211, 208);
}

bool MainFrame::BuildStartupPanel()
{
    // The panel is reset before the groups are added, and groups 155 and 268 must exist before the
    // two fill methods run, since those look them up by number and return quietly when they find
    // none.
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

void MainFrame::ShowRecentFiles()
{
    // The File menu is taken to be the first one in the bar. The list can change while there is no
    // menu bar or start-up panel, so each is tested on its own.
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->GetMenuCount() > 0)
        FillRecentFilesMenu(bar->GetMenu(0));
    if (m_startupToolbox)
        FillRecentFilesGroup();
}

void MainFrame::FillRecentFilesGroup()
{
    BramlexTaskPanelGroup* group = m_startupToolbox->FindPanelGroup(155);
    if (!group)
        return;
    // Emptied first, because the method runs again at each change of the list and would otherwise
    // add the same files twice.
    group->RemoveAllItems();
    const BramlexRecentFileList& recent = GetBramlexApp().GetRecentFiles();
    if (recent.GetSize() == 0 || recent.GetPaths().empty()) {
        group->AddTextItem(FrameText(156));
    } else {
        for (size_t i = 0; i < recent.GetPaths().size(); ++i) {
            const wxFileName name(wxString(recent.GetPaths()[i]));
            // The command id carries the position in the list: the third file gets FirstCommand +
            // 2. The entries must therefore be added in the list's order, without skipping any.
            // The link shows only the file name, with the full path passed beside it.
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

// Returns the window that is docked: the toolbox itself for the drawing pane, but for the toolpath
// pane a splitter that holds the list and the toolbox. It also sets the member pointers that much
// of this class uses without a test.
wxWindow* MainFrame::MakeToolboxPanel(int pane)
{
    auto* toolbox = new BramlexAppToolbox(this, true);
    toolbox->SetCommandHandler([this, toolbox](int id) { OnToolboxCommand(toolbox, id); });
    toolbox->GetTaskPanel()->SetCommandEnabler([this](int id) { return IsCommandEnabled(id); });
    // A form may open while its pane is collapsed to a strip; activating the pane brings it into
    // view.
    toolbox->SetFormShownHandler([this, pane] { ActivatePane(pane); });
    if (pane == DrawingPane) {
        // Assigned before CreateToolBars, which returns false and builds nothing while this
        // pointer is null.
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
    // Creation can fail with or without a native window behind it. With a handle the object has to
    // go through Destroy(), as wxWidgets windows do; without one a plain delete is enough.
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

// Builds the groups once. Later calls find them and only show them again, so it can be called
// whenever the toolbox may have lost sight of them. False means that there is no toolbox or that
// some row could not be added.
bool MainFrame::CreateToolBars()
{
    if (!m_drawingToolbox)
        return false;
    if (!m_drawingToolbox->HasNoGroups()) {
        m_drawingToolbox->ShowAllGroups();
        return true;
    }
    // A row is one AddGroup call, which takes one toolbar and one bitmap. A caption whose commands
    // come from several is spread over rows: caption 131 takes commands from toolbar 140 with
    // bitmap 159, then from toolbar 202 with bitmap 201.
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
    // The call stands to the left of "&& ok", so it is made even after an earlier row has failed.
    // With the operands swapped, one failure would drop all the rows that follow.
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

// With build false the groups are left as they are and only the toolpath monitors are notified.
// The result is false only when the toolbox does not exist; a group that could not be added does
// not change it.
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
    // Sent on both paths, whether the groups were just built, shown again or left alone.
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
        // The arrow points the way the pane will open. In a strip 26 wide cx is 13, so the left
        // arrow has its base at x = 17 and its tip at x = 10; it serves the toolpath pane, which
        // opens leftwards from the right edge.
        const wxPoint left[] = {{cx + 4, 8}, {cx + 4, 18}, {cx - 3, 13}};
        const wxPoint right[] = {{cx - 4, 8}, {cx - 4, 18}, {cx + 3, 13}};
        dc.DrawPolygon(3, pane == ToolpathPane ? left : right);
        dc.SetTextForeground(wxColour(40, 60, 110));
        // A negative angle turns the text clockwise, so the title reads downwards. It starts at y
        // = 28, clear of the arrow, which ends at 18.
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
    // Recorded before the command is posted, because the command runs later and could not tell by
    // then which toolbox was clicked. Clicks made during work are dropped before this, so they
    // leave the record unchanged.
    m_lastClickedToolbox = toolbox;
    PostCommand(id);
}

void MainFrame::CloseForm(utTaskPanelDlg* form)
{
    if (!form || IsAppWorking())
        return;
    // The caller does not say where its form lives, so the toolboxes are searched for it. Each
    // pointer is tested, and a form found in none of them changes nothing. The search ends at the
    // first match.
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
    // CreateToolBars shows the existing groups or builds them when there are none. With
    // rebuildGroups false nothing here brings them back.
    if (rebuildGroups)
        CreateToolBars();
    if (wxWindow* view = GetActiveMdiView())
        view->SetFocus();
}

void MainFrame::CloseTaskPanelForm()
{
    m_toolpathToolbox->RemoveForm();
    // Only a toolbox without groups is filled; otherwise the groups are still there behind the
    // form and just need showing.
    if (m_toolpathToolbox->GetModel().GetGroups().size() < 2 && m_toolpathToolbox->HasNoGroups())
        BuildToolboxGroups(true);
    else
        m_toolpathToolbox->ShowAllGroups();
    if (wxWindow* view = GetActiveMdiView())
        view->SetFocus();
}

void MainFrame::SwitchPanes(bool startup)
{
    // Set before the panes change, because the collapse, refresh and activate methods return early
    // while it is true. This method works on the pane data directly and so is not held back by it.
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
        // The toolbox may have had its groups removed while no job was open, so they are made sure
        // of before the pane is shown.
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
    // Show and Hide above only mark the panes; this applies them all in a single layout pass.
    m_manager.Update();
    // Showing or hiding the status bar changes the room left for the client, and the size event
    // makes the frame lay itself out again.
    SendSizeEvent();
    // Posted and not called directly, so the zoom runs from the event loop, after the new layout
    // has been applied.
    if (!startup)
        PostCommand(cmd::ZoomToExtentsMaximized);  // zoom to the extents
}

void MainFrame::SetToolpathCollapsed(bool collapsed)
{
    if (m_startupLayout)
        return;
    // Pane and strip always get opposite states here, so exactly one of the two is visible.
    // Changing one without the other would leave either both on screen or no way to bring the pane
    // back.
    GetPane(ToolpathPane).Show(!collapsed);
    m_manager.GetPane(StripName(ToolpathPane)).Show(collapsed);
    m_manager.Update();
}

bool MainFrame::IsToolpathCollapsed() const
{
    // wxAuiManager::GetPane has no const form; the cast is used only to read.
    auto& manager = const_cast<wxAuiManager&>(m_manager);
    // Both conditions matter: in the start-up layout pane and strip are both hidden, and that must
    // not count as collapsed.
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
    // With keepGroups true an empty toolbox stays empty, even though the pane is activated below.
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
    // Makes the toolpath toolbox count as the last one clicked, as if the command had come from
    // it. This is set even in the start-up layout, where ShowToolpathPane then does nothing.
    m_lastClickedToolbox = m_toolpathToolbox;
    ShowToolpathPane(false);
}

void MainFrame::ActivatePane(int pane)
{
    // Outside the start-up pane nothing may be activated during the start-up layout; otherwise a
    // job pane would appear beside the start-up panel.
    if (pane != StartupPane && m_startupLayout)
        return;
    GetPane(pane).Show();
    if (pane != StartupPane)
        m_manager.GetPane(StripName(pane)).Hide();
    m_manager.Update();
    // Refreshes the enabled state of the controls inside at once, so a pane that was hidden does
    // not show stale states until the next idle time.
    if (wxWindow* window = GetPane(pane).window)
        window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void MainFrame::RedrawDrawingToolbox()
{
    // Redraw requests can come before the toolbox exists or while the frame is being torn down, so
    // both cases are filtered out.
    if (m_drawingToolbox && m_drawingToolbox->GetTaskPanel() && !IsBeingDeleted())
        m_drawingToolbox->GetTaskPanel()->Refresh(true);
}

void MainFrame::RedrawToolpathToolbox()
{
    if (m_toolpathToolbox && m_toolpathToolbox->GetTaskPanel() && !IsBeingDeleted())
        m_toolpathToolbox->GetTaskPanel()->Refresh(true);
}

void MainFrame::OnWorkingEnded()
{
    // The panes must be enabled before the held input is released; clicks and keys delivered to
    // disabled windows would be lost.
    EnablePanes(true);
    // What the person typed or clicked while the work ran now reaches the menus and panes, in order.
    uiReleaseHeldInput();
}

void MainFrame::EnablePanes(bool enable)
{
    // The windows are used without a test, so CreatePanes must have run. The strips below are
    // included because a click on one also changes the layout.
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
    // This field is shared with Set3dPositionText, so whichever wrote last is what shows.
    SetStatusText(text.empty() ? wxString(" ") : wxString(text), 2);
}

void MainFrame::SetCursorPositionText(bool show, double x, double y, double z, bool withZ)
{
    // Each number is padded to eight characters: 1.5 gives "X:  1.5000". From -99.9999 to 999.9999
    // the text keeps its length; larger values make it longer but are not cut.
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
    // The 3D position goes in field 2, so the drawing position in field 1 is blanked to avoid
    // showing two positions. Hiding the 3D position clears field 2 only.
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
    // With nothing selected only field 2 is cleared and the cursor position stays; without a
    // document both fields are cleared.
    if (!selection || selection->IsEmpty()) {
        SetStatusText("", 2);
        return;
    }
    const geBox2 box = selection->GetBounds();
    std::wstring layerName;
    const std::wstring* layer = nullptr;
    // A layer is named only for a single object, as several may lie on different layers. The name
    // is copied into a local that outlives the call below, and the pointer stays null when the
    // layer is not found.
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
    // Stored before the page is added, because the tab art asks for the colour as soon as the tab
    // is drawn.
    m_tabColours[view] = tabColour;
    if (view->GetParent() != m_client)
        view->Reparent(m_client);
    m_client->AddPage(view, title, true);
    // The tooltip is set by page index, which exists only once the page has been added.
    m_client->SetPageToolTip(m_client->GetPageIndex(view), wxString(BramlexFrameLayout::TabTooltip(title.ToStdWstring())));
    // Swaps the empty panel for the notebook at once instead of waiting for the next interface
    // update.
    UpdateEmptyClient();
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
    // The order of the tests matters: the panes are touched only when there is a document and the
    // window list has loaded. LoadPaneLayout itself returns true on every path, so it never causes
    // the reset below.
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

wxColour MainFrame::GetTabColour(const wxWindow* view) const
{
    auto it = m_tabColours.find(view);
    // A view without an entry gives an invalid colour, which DrawTab takes as the sign to leave
    // the generic tab as it is.
    return it == m_tabColours.end() ? wxColour() : it->second;
}

wxWindow* MainFrame::GetActiveMdiView() const
{
    return m_client->GetPageCount() > 0 ? m_client->GetCurrentPage() : nullptr;
}

void MainFrame::UpdateEmptyClient()
{
    const bool empty = m_client->GetPageCount() == 0;
    // The panel is visible exactly when there are no pages, so equal values mean nothing has
    // changed. Adding the first page makes empty false while the panel is still shown, and the two
    // are swapped. Since this runs at each interface update, returning early avoids constant new
    // layouts.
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
    // The size test covers a client squeezed to nothing. While the splash is up only the plain
    // background is drawn; the splash's destructor asks for a repaint.
    if (m_clientPicture.IsOk() && client.x > 0 && client.y > 0 && !IsSplashUp()) {
        const auto at = BramlexFrameLayout::CentredPicture(client.x, client.y, m_clientPicture.GetWidth(),
                                                          m_clientPicture.GetHeight());
        dc.DrawBitmap(m_clientPicture, at.x, at.y, true);
    }
}

void MainFrame::SavePaneLayout()
{
    // The key must be the same one that LoadPaneLayout reads. The string also holds the names from
    // PaneName and StripName.
    if (GetWindowPreserveTabLayout())
        utWriteProfileString(L"", L"AppPaneLayoutV1.5", m_manager.SavePerspective().ToStdWstring());
}

bool MainFrame::LoadPaneLayout()
{
    // With the option off the panes are left as they stand, and this still counts as success, so
    // RestoreWindowLayout goes on with the document's windows.
    if (!GetWindowPreserveTabLayout())
        return true;
    const std::wstring layout = utGetProfileString(L"", L"AppPaneLayoutV1.5", L"");
    if (!layout.empty())
        m_manager.LoadPerspective(layout, true);
    // The drawing pane is shown whatever the stored layout says. LoadPerspective has already laid
    // the panes out, so a second Update is needed.
    GetPane(DrawingPane).Show();
    m_manager.Update();
    return true;
}

void MainFrame::PostCommand(int id)
{
    // The event has the same type as a menu choice, so menus and toolboxes reach the same
    // handlers. wxPostEvent queues a copy, which is why a local event will do.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    wxPostEvent(this, event);
}

void MainFrame::RestoreMainWindow()
{
    if (IsIconized())
        Iconize(false);
}

// Three checks can refuse the close: a running simulation, other work, and a cancelled save. A
// forced close, where CanVeto is false, gets past all of them, but SaveAllModified still runs then
// because it stands before the CanVeto test.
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
    // Saved only once the close is certain, while the panes and the window still exist to be
    // measured.
    SavePaneLayout();
    m_placement->Save();
    // Passes the event on to the default handler, which destroys the frame; without it the window
    // would stay open.
    event.Skip();
}

void MainFrame::OnDropFiles(wxDropFilesEvent& event)
{
    // With a job open the views take dropped files; while a job closes (its bar up, no job open)
    // nothing is opened.
    if (IsAppWorking() || GetBramlexApp().HasOpenCadDoc() || !GetBramlexApp().HasDocumentOpener())
        return;
    // The conditions above are tested once for the whole drop, and the files are then handed over
    // in the order in which the event lists them.
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        GetBramlexApp().OpenDocumentFile(event.GetFiles()[i].ToStdWstring());
}
