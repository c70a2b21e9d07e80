// The program's one top-level window: the tabbed client with the views in the middle, the
// start-up, drawing and toolpath panes on the left and right edges, and a three-field status bar
// that also carries the progress bar of long operations. The frame shows either the start-up
// layout (no job: the start-up pane only, no status bar) or the working layout (drawing pane in
// front on the left, toolpath pane collapsed to a strip on the right, status bar).
#pragma once
#include <wx/aui/aui.h>
#include <wx/frame.h>

#include <memory>

#include "app/BramlexApp.h"

class BramlexAppToolbox;
class MainFrameFormShell;
class uiBramlexSplitterWnd;
class utTaskPanelDlg;

class MainFrame : public wxFrame, public BramlexJobFrame, public BramlexWorkingObserver {
public:
    static constexpr int StartupPane = 154;
    static constexpr int DrawingPane = 4000;
    static constexpr int ToolpathPane = 4003;
    static constexpr int WidthString = 406;
    static constexpr int ToolpathPaneTitle = 4003;
    static constexpr int EmptyClientPicture = 224;
    // The 2D view's tab colour.
    static inline const wxColour TabColour2d{138, 168, 228};

    MainFrame();
    ~MainFrame() override;

    // True: the start-up layout; false: the working layout.
    void SwitchPanes(bool startup);
    bool IsStartupLayout() const { return m_startupLayout; }
    // Collapses the toolpath pane to its strip at the right edge, or brings it back.
    void SetToolpathCollapsed(bool collapsed);
    bool IsToolpathCollapsed() const;
    // Enables or disables the panes and the client while the program works; the status bar
    // (with the progress bar and its cancel button) stays enabled.
    void EnablePanes(bool enable);
    void SetSelectionStatusText(const std::wstring& text);
    void SetCursorPositionText(bool show, double x, double y, double z, bool withZ);

    // The toolbox width at 96 dots per inch and the pane widths on this screen.
    int GetToolboxWidth() const { return m_toolboxWidth; }
    int GetPaneWidth(int pane) const;
    wxAuiPaneInfo& GetPane(int pane);
    wxAuiManager& GetManager() { return m_manager; }
    wxAuiNotebook* GetClient() const { return m_client; }

    // The toolboxes of the panes (see BramlexAppToolbox.h for showing a form in one).
    BramlexAppToolbox* GetStartupToolbox() const { return m_startupToolbox; }
    BramlexAppToolbox* GetDrawingToolbox() const { return m_drawingToolbox; }
    BramlexAppToolbox* GetToolpathToolbox() const { return m_toolpathToolbox; }
    // Where the drawing forms open: always the drawing toolbox.
    BramlexAppToolbox* GetActiveToolbox() const { return m_drawingToolbox; }
    uiBramlexSplitterWnd* GetToolpathSplitter() const { return m_splitter; }
    // A form closes itself: unless the program is working, the toolbox showing it removes it and
    // shows its icon groups again; with a job open the select tool becomes active and the view
    // gets the focus.
    void CloseForm(utTaskPanelDlg* form);
    // The start-up panel: "Start a job" with New and Open.
    bool BuildStartupPanel();

    // The pane layout under "AppPaneLayoutV1.5" when "WindowPreserveTabLayout" is on.
    void SavePaneLayout();
    bool LoadPaneLayout();

    // BramlexJobFrame
    void PostCommand(int id) override;
    void RestoreMainWindow() override;
    // BramlexWorkingObserver
    void OnWorkingStarted() override { EnablePanes(false); }
    void OnWorkingEnded() override { EnablePanes(true); }

    static constexpr int CmdNew = 57600;
    static constexpr int CmdClose = 57602;
    static constexpr int CmdSave = 57603;
    static constexpr int CmdSaveAs = 57604;
    // Whether a command of the frame is enabled now (its update rule).
    bool IsCommandEnabled(int id) const;
    // Starts a new drawing job in the working layout, after offering to save and closing the open
    // one; false when the user kept the open job or the program is working.
    bool NewJob();
    // Asks for a job file or drawing and opens it as the job (the open one is offered for saving
    // and closed first); false when nothing was opened.
    bool OpenJob();
    bool OpenFile(const std::wstring& path);

private:
    void BindCommands();
    void CreatePanes();
    wxWindow* MakeStartupPanel();
    wxWindow* MakeToolboxPanel(int pane);
    void OnToolboxCommand(BramlexAppToolbox* toolbox, int id);
    wxWindow* MakeCollapsedStrip();
    void OnClose(wxCloseEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);

    class DocShell;
    std::unique_ptr<DocShell> m_docShell;
    std::unique_ptr<MainFrameFormShell> m_formShell;
    wxAuiManager m_manager;
    wxAuiNotebook* m_client = nullptr;
    BramlexAppToolbox* m_startupToolbox = nullptr;
    BramlexAppToolbox* m_drawingToolbox = nullptr;
    BramlexAppToolbox* m_toolpathToolbox = nullptr;
    BramlexAppToolbox* m_lastClickedToolbox = nullptr;
    uiBramlexSplitterWnd* m_splitter = nullptr;
    wxWindow* m_toolpathList = nullptr;
    int m_toolboxWidth = 0;
    bool m_startupLayout = true;
};
