// The program's one top-level window: the tabbed client with the views in the middle, the
// start-up, drawing and toolpath panes on the left and right edges, the menu bar and toolbar from
// the language bundle, and a three-field status bar that also carries the progress bar of long
// operations. The frame shows either the start-up layout (no job: the start-up pane only, no
// status bar) or the working layout (drawing pane in front on the left, toolpath pane collapsed
// to a strip on the right, status bar).
//
// Commands (menu, toolbar, toolbox icons, posted ids) are routed as the program expects: the
// active view first, then the open drawing document's command table, then the frame's own
// handlers, then the application's command table (GetCommands(); add a command there with
// GetCommands().Add(id, handler, enableRule, refusedWhileWorking)). A command nobody offers shows
// disabled.
#pragma once
#include <wx/aui/aui.h>
#include <wx/frame.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "app/BramlexApp.h"
#include "app/BramlexCommandTable.h"
#include "app/BramlexInfoAreaWatcher.h"
#include "geometry/b3dPositionReadout.h"
#include "util/controls/utCommandIds.h"

class BramlexAppDocShell;
class BramlexMachiningShell;
class BramlexAppToolbox;
class uiBramlexSplitterWnd;
class utMainWndPlacement;
class utTaskPanelDlg;
class wxAuiToolBar;
class wxMenu;
class wxMenuItem;

class MainFrame : public wxFrame, public BramlexJobFrame, public BramlexWorkingObserver, public b3dPositionReadout {
public:
    static constexpr int StartupPane = 154;
    static constexpr int DrawingPane = 4000;
    static constexpr int ToolpathPane = 4003;
    static constexpr int WidthString = 406;
    static constexpr int ToolpathPaneTitle = 4003;
    static constexpr int EmptyClientPicture = 224;
    // The File menu's submenu of the sample jobs: its caption, and its one line without samples.
    static constexpr unsigned SamplesMenuText = 830;
    static constexpr unsigned SamplesNoneText = 831;
    static constexpr int MenuResource = 128;
    static constexpr int ToolbarResource = 128;
    static constexpr int ToolbarBitmap = 161;
    // The components' icons in the drawing toolbox: their toolbar and the group's caption string.
    static constexpr int ComponentToolbar = 390;
    // The 2D view's tab colour.
    static inline const wxColour TabColour2d{138, 168, 228};
    static inline const wxColour TabColour3d{255, 219, 117};

    MainFrame();
    ~MainFrame() override;

    // True: the start-up layout; false: the working layout.
    void SwitchPanes(bool startup);
    bool IsStartupLayout() const { return m_startupLayout; }
    // Collapses the toolpath (or drawing) pane to its strip at the edge, or brings it back.
    void SetToolpathCollapsed(bool collapsed);
    bool IsToolpathCollapsed() const;
    void SetDrawingCollapsed(bool collapsed);
    bool IsDrawingCollapsed() const;
    // Enables or disables the panes and the client while the program works; the status bar
    // (with the progress bar and its cancel button) stays enabled.
    void EnablePanes(bool enable);
    void SetSelectionStatusText(const std::wstring& text);
    void SetCursorPositionText(bool show, double x, double y, double z, bool withZ);
    // The 3D view's read-out: pane 1 blank, pane 2 the point (X and Y only when asked); hiding
    // blanks pane 2 alone.
    void Set3dPositionText(bool show, double x, double y, double z, bool xyOnly) override;
    // Status pane 2 from the open job's selection: size and layer, or size and count.
    void UpdateSelectionStatus();

    // The toolbox width at 96 dots per inch and the pane widths on this screen.
    int GetToolboxWidth() const { return m_toolboxWidth; }
    int GetPaneWidth(int pane) const;
    wxAuiPaneInfo& GetPane(int pane);
    wxAuiManager& GetManager() { return m_manager; }
    wxAuiNotebook* GetClient() const { return m_client; }

    // Views: a page of the tabbed client with its tab colour (TabColour2d for the 2D view); the
    // active view receives commands first.
    void AddViewPage(wxWindow* view, const wxString& title, const wxColour& tabColour);
    wxColour GetTabColour(const wxWindow* view) const;
    // The menu item of a command, or null.
    wxMenuItem* FindMenuItem(int command) const;
    wxWindow* GetActiveMdiView() const;
    // Picture 224 shows in the middle of the client while there is no view.
    bool IsClientPictureShown() const;

    // The toolboxes of the panes (see BramlexAppToolbox.h for showing a form in one).
    BramlexAppToolbox* GetStartupToolbox() const { return m_startupToolbox; }
    BramlexAppToolbox* GetDrawingToolbox() const { return m_drawingToolbox; }
    BramlexAppToolbox* GetToolpathToolbox() const { return m_toolpathToolbox; }
    // The file and edit toolbar above the client.
    wxAuiToolBar* GetMainToolbar() const { return m_toolbar; }
    // Where the drawing forms open: always the drawing toolbox.
    BramlexAppToolbox* GetActiveToolbox() const { return m_drawingToolbox; }
    uiBramlexSplitterWnd* GetToolpathSplitter() const { return m_splitter; }
    wxWindow* GetToolpathList() const { return m_toolpathList; }
    // A form closes itself: unless the program is working, the toolbox showing it removes it and
    // shows its icon groups again; with a job open the select tool becomes active and the view
    // gets the focus.
    void CloseForm(utTaskPanelDlg* form);
    // Removes the drawing toolbox's form (rebuilding its icon groups when asked) and focuses the
    // view.
    void CloseFormAndFocusView(bool rebuildGroups);
    // Removes the toolpath toolbox's form and rebuilds its groups when it has fewer than two.
    void CloseTaskPanelForm();
    // Prepares the start-up toolbox: no form or groups, the start-up theme (gradient: the
    // start-up panel itself; clear: the new job's form) and the groups' top (negative: below
    // the top picture).
    void ShowStartupPanel(bool gradient, int top);
    // The start-up panel: "Start a job" with New and Open, the recent files and the samples.
    bool BuildStartupPanel();
    // The drawing toolbox's icon groups (made when it has none, else shown again).
    bool CreateToolBars() override;
    // The toolpath toolbox's icon groups likewise; false without the toolbox.
    bool BuildToolboxGroups(bool build);
    // Optionally collapses the toolpath pane, rebuilds the drawing groups unless kept, and brings
    // the drawing pane forward.
    void RefreshPanes(bool hideToolpathPane, bool keepGroups);
    void RefreshToolbox() { RefreshPanes(false, false); }
    // The toolpath pane in front, the drawing pane collapsed when asked.
    void ShowToolpathPane(bool hideDrawingPane);
    // Before a toolpath opens in its form from the drawing: the toolpath toolbox becomes the
    // active one and its pane comes forward.
    void PrepareToolpathPane();
    // Shows a pane (taking it out of its collapsed strip).
    void ActivatePane(int pane);
    void RedrawDrawingToolbox();
    void RedrawToolpathToolbox();
    // The toolpath pane and its toolbox on or off (a simulation run keeps them usable while the
    // program works).
    bool EnableToolpathToolbox(bool enable);

    // Window arrangement (57649 arrange, 57650 cascade: the views in one set of tabs; 57651 tile
    // horizontally, 57652 vertically: each view in its own part of the client): the 2D view comes
    // to the front and is zoomed to the extents.
    static constexpr int CmdArrangeIcons = cmd::ArrangeViews;
    static constexpr int CmdCascade = cmd::Cascade;
    static constexpr int CmdTileHorizontally = cmd::TileHorizontally;
    static constexpr int CmdTileVertically = cmd::TileVertically;
    void ArrangeViews(int command);
    // The view whose tab is in front after arranging: with Ctrl or Shift held the 3D view when
    // there is one, otherwise the 2D view.
    void ArrangeViews(int command, bool bring3dForward);

    // Once, at the first drawing view: the machines popup when there is a choice of machines, and
    // the product's removed commands taken out of the menu bar.
    void AdaptMenuBar();
    bool IsMenuBarAdapted() const { return m_menuAdapted; }

    // The pane layout under "AppPaneLayoutV1.5" when "WindowPreserveTabLayout" is on.
    void SavePaneLayout();
    bool LoadPaneLayout();

    // Before a job closes: with the job set up and its setup form closed, the pane layout, the
    // job's window states and the monitors go to the settings ("WindowLayout").
    void SaveWindowLayout() override;
    // 33250: the stored layout when it was made on these monitors; otherwise the panes are only
    // reset. True when the stored layout was restored.
    bool RestoreWindowLayout();

    // BramlexJobFrame
    void PostCommand(int id) override;
    bool ForwardMouseWheel(unsigned flags, int delta, int x, int y) override;
    void RestoreMainWindow() override;
    void CloseMainToolboxForm() override { CloseFormAndFocusView(false); }
    // BramlexWorkingObserver
    void OnWorkingStarted() override { EnablePanes(false); }
    void OnWorkingEnded() override;

    static constexpr int CmdNew = cmd::NewJob;
    static constexpr int CmdOpen = cmd::Open;
    static constexpr int CmdClose = cmd::Close;
    static constexpr int CmdSave = cmd::Save;
    static constexpr int CmdSaveAs = cmd::SaveAs;
    static constexpr int CmdUndo = cmd::Undo;
    static constexpr int CmdRedo = cmd::Redo;
    static constexpr int CmdOptions = cmd::Options;
    static constexpr int CmdToolDatabase = cmd::ToolDatabase;
    static constexpr int CmdDrilling = cmd::DrillingToolpath;
    static constexpr unsigned IdsLeaveRotaryPreview = 863;
    static constexpr int CmdToolpathPane = cmd::ToolpathPane;
    static constexpr int CmdDrawingPane = cmd::DrawingPane;
    static constexpr int CmdCustomize = cmd::Customize;
    static constexpr int CmdEditToolpath = cmd::EditToolpath;
    // View > Layers: shows or hides the layer management panel (an id of ours).
    static constexpr int CmdLayersPanel = cmd::LayersPanel;
    // View > Toolpaths: shows or hides the toolpath management window (an id of ours).
    static constexpr int CmdToolpathsPanel = cmd::ToolpathsPanel;
    static constexpr int CmdRestoreWindowLayout = cmd::RestoreWindowLayout;
    // The application's commands (the last stage of the routing).
    BramlexCommandTable& GetCommands() { return m_commands; }
    // Whether a command is enabled now, by the routing's update rules (a command nobody offers
    // is not).
    bool IsCommandEnabled(int id) const;
    // Runs a command through the routing at once; false when nobody handled it.
    bool RouteCommand(int id);
    // Starts a new drawing job in the working layout, after offering to save and closing the open
    // one; false when the user kept the open job or the program is working.
    bool NewJob();
    // Open (57601): asks for a job file or drawing and opens it as the job (the open one is
    // offered for saving and closed first); false when nothing was opened. A drawing form shown
    // closes first and the command comes again.
    bool OpenJob();
    bool OpenFile(const std::wstring& path);
    // Save As (57604): the job asks for the name; false when cancelled or not saved.
    bool SaveFileAs();

    // How files are chosen (tests replace it): save, the filter ("text|pattern|..."), the
    // proposed name; the chosen path or empty for Cancel.
    using FilePicker = std::function<std::wstring(bool save, const std::wstring& filter, const std::wstring& proposed)>;
    void SetFilePicker(FilePicker picker) { m_filePicker = std::move(picker); }
    // title: the dialog's, when it is not the job file's.
    std::wstring AskFileName(bool save, const std::wstring& filter, const std::wstring& proposed,
                             const std::wstring& extension = L"tsk", const std::wstring& title = {});

protected:
    bool TryBefore(wxEvent& event) override;
    bool TryAfter(wxEvent& event) override;

private:
    // One row of the frame's command tables: a command (or the range from id to last), what it
    // does (none: accepted with no action), when it is offered (none: always), whether it is
    // refused while the program works, and its check mark (none: no mark).
    struct CommandRow {
        int id = 0;
        void (*run)(MainFrame& frame, int id) = nullptr;
        bool (*enabled)(const MainFrame& frame, int id) = nullptr;
        bool refusedWhileWorking = false;
        bool (*checked)(const MainFrame& frame, int id) = nullptr;
        int last = 0;  // a range's last id; 0: the id alone
    };
    using CommandRows = std::span<const CommandRow>;
    // The tables, as BindCommands adds them to the application's commands.
    static CommandRows AppCommands();
    static CommandRows HelpCommands();
    static CommandRows FileCommands();
    static CommandRows PaneCommands();
    static CommandRows WindowCommands();
    static CommandRows FrameCommands();
    void AddCommands(CommandRows rows);
    // Enable rules the tables share.
    static bool NotWorking(const MainFrame& frame, int id);
    static bool NotWorkingNorSettingUp(const MainFrame& frame, int id);
    void BindCommands();
    // The information areas of the toolboxes follow the job's material and the toolpaths.
    void WatchInfoAreas();
    void CreateMenuAndToolbar();
    void AddMachinesMenu(wxMenuBar* bar);
    void CreatePanes();
    wxWindow* MakeStartupPanel();
    wxWindow* MakeToolboxPanel(int pane);
    wxWindow* MakeCollapsedStrip(int pane);
    // The recent jobs into the File menu and the start-up panel.
    void ShowRecentFiles();
    void FillRecentFilesGroup();
    void FillRecentFilesMenu(wxMenu* fileMenu);
    // The File menu's submenu of the sample jobs, under Open.
    void AddSampleFilesMenu(wxMenuBar* bar);
    void FillSampleFilesGroup();
    void OnToolboxCommand(BramlexAppToolbox* toolbox, int id);
    void OnClose(wxCloseEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnClientPaint(wxPaintEvent& event);
    void UpdateEmptyClient();
    void FollowJobTitle();
    // The Edit menu's undo and redo items name the next step, with their shortcuts.
    void FollowUndoLabels();
    // The window's size and place as the last run left them ("Settings", "MainWndPos").
    void RestoreMainWindowPlacement();
    wxAuiManager m_manager;
    wxWindow* m_clientHost = nullptr;
    wxAuiNotebook* m_client = nullptr;
    wxWindow* m_emptyClient = nullptr;
    wxAuiToolBar* m_toolbar = nullptr;
    std::map<const wxWindow*, wxColour> m_tabColours;
    std::map<int, int> m_menuCommands;  // menu item id -> command id
    std::vector<wxMenuItem*> m_recentMenuItems;  // the File menu's recent jobs and their separator
    std::vector<int> m_recentMenuIds;
    wxMenuItem* m_sampleMenu = nullptr;  // the File menu's sample jobs
    wxBitmap m_clientPicture;
    BramlexAppToolbox* m_startupToolbox = nullptr;
    BramlexAppToolbox* m_drawingToolbox = nullptr;
    BramlexAppToolbox* m_toolpathToolbox = nullptr;
    BramlexAppToolbox* m_lastClickedToolbox = nullptr;
    uiBramlexSplitterWnd* m_splitter = nullptr;
    wxWindow* m_toolpathList = nullptr;
    std::unique_ptr<BramlexAppDocShell> m_docShell;
    std::unique_ptr<BramlexMachiningShell> m_machiningShell;
    BramlexCommandTable m_commands;
    FilePicker m_filePicker;
    bool m_routing = false;
    int m_toolboxWidth = 0;
    bool m_startupLayout = true;
    bool m_menuAdapted = false;
    std::unique_ptr<utMainWndPlacement> m_placement;
    std::wstring m_jobPath;  // the open job's file as last seen, to notice Save As
    std::unique_ptr<BramlexInfoAreaWatcher> m_infoWatcher;
};

// The main frame, or null before it exists.
MainFrame* GetMainFrame();
// Gives the application the maker of a job's drawing view (a page of the main frame's client);
// the 3D view is made by BramlexShow3dView when first asked for.
bool BramlexRegisterViewMakers();
// Repaints what a closed dialog uncovered before the work that follows it (an import, the next
// question) holds the event loop; input waits meanwhile.
void BramlexRepaintNow();
