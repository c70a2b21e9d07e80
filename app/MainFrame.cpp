#include "app/MainFrame.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexFrameLayout.h"
#include "app/BramlexImportCommand.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "app/uiBramlexSplitterWnd.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadViewWindow.h"
#include "forms/SheetForm.h"
#include "forms/uiFormShell.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace {
const int kStatusWidths[] = {-1, 260, 300};
constexpr int kOpenCommand = 57601;
constexpr int kStripWidth = 26;
const char* const kStripName = "4003strip";

wxString PaneName(int pane)
{
    return wxString::Format("%d", pane);
}

wxString FrameText(unsigned id)
{
    return wxString(utGetString(id));
}

// A new drawing job as the application's document list sees it; it owns the drawing document
// and goes with it when the job is closed.
class NewCadJob : public BramlexDocument {
public:
    bool IsModified() const override { return m_doc.IsModified(); }
    void SetModifiedFlag(bool modified) override { m_doc.SetModifiedFlag(modified); }
    std::wstring GetTitle() const override { return m_doc.GetTitle(); }
    bool SaveFile() override { return m_doc.SaveFile(); }
    bool SaveFileAs() { return m_doc.SaveFileAs(); }
    std::wstring GetNotes() const override { return const_cast<BramlexCadDoc&>(m_doc).GetString(L"Notes", L""); }
    void OnCloseDocument() override { delete this; }
    BramlexCadDoc& GetDoc() { return m_doc; }

private:
    BramlexCadDoc m_doc;
};

NewCadJob* ActiveJob()
{
    return dynamic_cast<NewCadJob*>(GetBramlexApp().GetActiveCadDoc());
}

// A job file or drawing opened into a new job; none when it could not be read (the document has
// said why).
BramlexDocument* OpenJobFile(const std::wstring& path)
{
    auto job = std::make_unique<NewCadJob>();
    if (!job->GetDoc().OnOpenDocument(path))
        return nullptr;
    return job.release();
}
}  // namespace

// What the document asks of the main window: posted commands and the file dialog.
class MainFrame::DocShell : public BramlexDocShell {
public:
    explicit DocShell(MainFrame& frame) : m_frame(frame) {}
    void PostCommand(int id) override { m_frame.PostCommand(id); }
    bool AskSaveFileName(const std::wstring& proposed, const std::wstring& filter, const std::wstring& extension,
                         std::wstring& chosen) override
    {
        const wxFileName name(proposed);
        wxFileDialog dialog(&m_frame, "Save Job As", name.GetPath(), name.GetFullName(), wxString(filter),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        wxFileName picked(dialog.GetPath());
        if (!picked.HasExt())
            picked.SetExt(wxString(extension));
        chosen = picked.GetFullPath().ToStdWstring();
        return true;
    }

private:
    MainFrame& m_frame;
};

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(GetApplicationTitle()), wxDefaultPosition, wxSize(1200, 800))
{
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
    m_client = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    m_client->SetBackgroundColour(wxColour(96, 104, 116));
    m_manager.AddPane(m_client, wxAuiPaneInfo().Name("client").CenterPane().PaneBorder(false));
    CreatePanes();
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_DROP_FILES, &MainFrame::OnDropFiles, this);
    GetBramlexApp().SetJobFrame(this);
    GetBramlexApp().SetWorkingObserver(this);
    m_docShell = std::make_unique<DocShell>(*this);
    BramlexCadDoc::SetShell(m_docShell.get());
    BramlexImportCommand::Install(this);
    GetBramlexApp().SetDocumentOpener(OpenJobFile);
    BindCommands();
    SwitchPanes(true);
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
    m_manager.UnInit();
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
    m_manager.AddPane(MakeCollapsedStrip(), column(wxAuiPaneInfo().Name(kStripName).Right().CaptionVisible(false))
                                                .BestSize(kStripWidth, 100).MinSize(kStripWidth, 100)
                                                .Resizable(false).Hide());
}

wxWindow* MainFrame::MakeStartupPanel()
{
    m_startupToolbox = new BramlexAppToolbox(this, false);
    m_startupToolbox->SetCommandHandler([this](int id) { OnToolboxCommand(m_startupToolbox, id); });
    m_startupToolbox->GetTaskPanel()->SetCommandEnabler([this](int id) { return IsCommandEnabled(id); });
    BuildStartupPanel();
    return m_startupToolbox;
}

bool MainFrame::BuildStartupPanel()
{
    m_startupToolbox->CloseForm();
    BramlexTaskPanel* panel = m_startupToolbox->GetTaskPanel();
    panel->SetMargins(10, 20, 10, 20, 10);
    BramlexTaskPanelGroup* group = panel->AddGroup(153);
    for (int command : {int(CmdNew), kOpenCommand})
        group->AddLinkItem(command, FrameText(command), FrameText(command), command);
    panel->Reposition();
    return true;
}

wxWindow* MainFrame::MakeToolboxPanel(int pane)
{
    auto* toolbox = new BramlexAppToolbox(this, true);
    toolbox->SetCommandHandler([this, toolbox](int id) { OnToolboxCommand(toolbox, id); });
    toolbox->GetTaskPanel()->SetCommandEnabler([this](int id) { return IsCommandEnabled(id); });
    if (pane == DrawingPane) {
        m_drawingToolbox = toolbox;
        m_lastClickedToolbox = toolbox;
        toolbox->GetTaskPanel()->SetDoubleClickCommand(33189);
        return toolbox;
    }
    // The toolpath pane: the toolpath list above the toolpath toolbox.
    m_toolpathToolbox = toolbox;
    m_splitter = new uiBramlexSplitterWnd(this);
    m_toolpathList = new wxPanel(m_splitter, wxID_ANY);
    m_toolpathList->SetBackgroundColour(wxColour(232, 236, 240));
    m_splitter->Attach(m_toolpathList, toolbox, FrameText(ToolpathPaneTitle));
    return m_splitter;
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
        return;
    }
}

wxWindow* MainFrame::MakeCollapsedStrip()
{
    auto* strip = new wxPanel(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* restore = new wxButton(strip, wxID_ANY, "<", wxDefaultPosition, wxSize(kStripWidth - 4, 60));
    restore->SetToolTip(FrameText(ToolpathPaneTitle));
    restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetToolpathCollapsed(false); });
    sizer->Add(restore, 0, wxALL, 2);
    strip->SetSizer(sizer);
    return strip;
}

void MainFrame::SwitchPanes(bool startup)
{
    m_startupLayout = startup;
    GetPane(StartupPane).Show(startup);
    GetPane(DrawingPane).Show(!startup);
    GetPane(ToolpathPane).Show(false);
    m_manager.GetPane(kStripName).Show(!startup);
    GetStatusBar()->Show(!startup);
    m_manager.Update();
    SendSizeEvent();
    if (!startup)
        PostCommand(32800);  // zoom to the extents
}

void MainFrame::SetToolpathCollapsed(bool collapsed)
{
    if (m_startupLayout)
        return;
    GetPane(ToolpathPane).Show(!collapsed);
    m_manager.GetPane(kStripName).Show(collapsed);
    m_manager.Update();
}

bool MainFrame::IsToolpathCollapsed() const
{
    auto& manager = const_cast<wxAuiManager&>(m_manager);
    return !manager.GetPane(PaneName(ToolpathPane)).IsShown() && manager.GetPane(kStripName).IsShown();
}

void MainFrame::EnablePanes(bool enable)
{
    for (int pane : {StartupPane, DrawingPane, ToolpathPane})
        GetPane(pane).window->Enable(enable);
    m_manager.GetPane(kStripName).window->Enable(enable);
    m_client->Enable(enable);
    if (wxMenuBar* menu = GetMenuBar())
        menu->EnableTop(0, enable && menu->GetMenuCount() > 0);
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

bool MainFrame::IsCommandEnabled(int id) const
{
    switch (id) {
    case CmdClose:
    case CmdSave:
    case CmdSaveAs: return !IsAppWorking() && GetBramlexApp().HasOpenCadDoc();
    case kOpenCommand: return !IsAppWorking() && GetBramlexApp().HasDocumentOpener();
    // With a job open, New first offers to save it and closes it.
    case CmdNew: return !IsAppWorking();
    case BramlexApp::CmdStartupLayout: return true;
    case SheetForm::CmdJobSetup: return !IsAppWorking() && !SheetForm::IsOpen();
    case BramlexImportCommand::CmdImport:
        return !IsAppWorking() && !SheetForm::IsOpen() && GetBramlexApp().HasOpenCadDoc();
    default: return false;
    }
}

void MainFrame::BindCommands()
{
    // The layout follows whether a job is open.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SwitchPanes(!GetBramlexApp().HasOpenCadDoc()); },
         BramlexApp::CmdStartupLayout);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { NewJob(); }, CmdNew);
    Bind(wxEVT_MENU,
         [this](wxCommandEvent&) {
             if (IsCommandEnabled(CmdClose) && GetBramlexApp().QuerySaveActiveDoc(true))
                 SwitchPanes(!GetBramlexApp().HasOpenCadDoc());
         },
         CmdClose);
    Bind(wxEVT_MENU,
         [this](wxCommandEvent&) {
             if (IsCommandEnabled(CmdSave))
                 GetBramlexApp().GetActiveCadDoc()->SaveFile();
         },
         CmdSave);
    Bind(wxEVT_MENU,
         [this](wxCommandEvent&) {
             if (NewCadJob* job = ActiveJob(); job && IsCommandEnabled(CmdSaveAs))
                 job->SaveFileAs();
         },
         CmdSaveAs);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenJob(); }, kOpenCommand);
    Bind(wxEVT_MENU,
         [this](wxCommandEvent&) {
             if (IsCommandEnabled(SheetForm::CmdJobSetup))
                 uiGetFormShell().OpenForm(SheetForm::CmdJobSetup);
         },
         SheetForm::CmdJobSetup);
    Bind(wxEVT_MENU,
         [this](wxCommandEvent&) {
             if (BramlexCadDoc* doc = GetActiveCadDoc(); doc && IsCommandEnabled(BramlexImportCommand::CmdImport))
                 BramlexImportCommand::Run(this, *doc);
         },
         BramlexImportCommand::CmdImport);
    for (int id : {CmdNew, CmdClose, CmdSave, CmdSaveAs, kOpenCommand, SheetForm::CmdJobSetup,
                   BramlexImportCommand::CmdImport})
        Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& event) { event.Enable(IsCommandEnabled(id)); }, id);
}

bool MainFrame::NewJob()
{
    BramlexApp& app = GetBramlexApp();
    if (!IsCommandEnabled(CmdNew) || !app.QuerySaveActiveDoc(true))
        return false;
    auto job = std::make_unique<NewCadJob>();
    job->GetDoc().OnNewDocument();
    // The job's 2D view in front in the client; the page goes when the job closes.
    m_client->AddPage(new vcCadViewWindow(m_client, &job->GetDoc()), wxString(job->GetDoc().GetTitle()), true);
    app.AddOpenDocument(job.release());
    SwitchPanes(false);
    return true;
}

bool MainFrame::OpenJob()
{
    if (!IsCommandEnabled(kOpenCommand))
        return false;
    wxFileDialog dialog(this, wxString(utGetString(kOpenCommand)), wxEmptyString, wxEmptyString,
                        "Zentu jobs (*.tsk)|*.tsk;*.TSK|DXF drawings (*.dxf)|*.dxf;*.DXF|All files (*)|*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    return OpenFile(dialog.GetPath().ToStdWstring());
}

bool MainFrame::OpenFile(const std::wstring& path)
{
    // A job file that cannot be read leaves the open job as it is, rather than closing it first.
    if (BramlexCadDoc* open = GetActiveCadDoc(); open && !open->ProbeProjectFile(path))
        return false;
    if (!GetBramlexApp().OpenDocumentFile(path))
        return false;
    SwitchPanes(false);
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
