// The application's commands: files, recent files and samples, the panes, the options, the job's
// setup and position, the machining forms, the machines and the accelerators. How a command
// reaches them is in MainFrameRouting.cpp.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cwchar>
#include <memory>
#include <filesystem>

#include "app/Bramlex3dView.h"
#include "util/controls/BramlexAccelerators.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexImportCommand.h"
#include "app/BramlexMachiningShell.h"
#include "app/BramlexOptions.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayerMonitor.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "forms/SheetForm.h"
#include "document/uiFormShell.h"
#include "document/uiLayerPanelHost.h"
#include "operations/ToolpathPosFormWindow.h"
#include "operations/uiProfileMachineFormWindow.h"
#include "operations/uiTabFormWindow.h"
#include "operations/uiPocketMachineFormWindow.h"
#include "operations/uiDrillFormWindow.h"
#include "operations/uiImportedToolpathForm.h"
#include "operations/uiQuickEngraveDialogWindow.h"
#include "toolpath/mcRotaryWrap.h"
#include "operations/uiToolpathListModel.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathManagerEditing.h"
#include "toolpath/mcWrappedDisplayQuestion.h"
#include "operations/ToolpathSaveFormWindow.h"
#include "operations/ToolpathSummaryFormWindow.h"
#include "tools/windows/mcToolDatabaseDialog.h"
#include "tools/mcMachineList.h"
#include "tools/mcToolListModel.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "util/controls/utCommandIds.h"

namespace {
constexpr unsigned kOpenFilter = 210;
constexpr int kSampleFirst = cmd::SampleFirst;
constexpr int kSampleLast = cmd::SampleLast;
// Recalculating every toolpath, and what it says.
constexpr int kCmdRecalculateAll = cmd::RecalculateAllToolpaths;
constexpr unsigned kIdsRecalculated = 489, kIdsNotRecalculated = 488, kIdsNoToolpathsToRecalculate = 632,
                   kIdsKeptAsTheyWere = 839;
constexpr unsigned kIdsMachineWithoutRotary = 529;

// A drawing job as the application's document list sees it; it owns the drawing document and
// goes with it when the job is closed.
class NewCadJob : public BramlexDocument {
public:
    bool IsModified() const override { return m_doc.IsModified(); }
    void SetModifiedFlag(bool modified) override { m_doc.SetModifiedFlag(modified); }
    std::wstring GetTitle() const override { return m_doc.GetTitle(); }
    std::wstring GetPathName() const override { return m_doc.GetPathName(); }
    bool SaveFile() override { return m_doc.SaveFile(); }
    bool SaveFileAs() override { return m_doc.SaveFileAs(); }
    std::wstring GetNotes() const override { return m_doc.GetNotes(); }
    bool IsWrapped() const override { return m_doc.IsWrapped(); }
    bool GetWrapParameters(double& diameter, bool& zOnSurface, bool& wrapX, bool& userCanChange) const override
    {
        return m_doc.GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange);
    }
    void OnCloseDocument() override
    {
        // The job's views go with it: the 3D view now, the 2D view once the job has gone.
        BramlexClose3dView();
        delete this;
    }
    void AttachMonitors() override
    {
        m_doc.AttachModelTreeMonitors();
        AttachLayerMonitors(&m_doc.GetLayers());
    }
    BramlexCadDoc& GetDoc() { return m_doc; }

private:
    BramlexCadDoc m_doc;
};

// The job's 2D view in front in the client; the page goes when the job closes.
void ShowJobView(NewCadJob& job)
{
    if (MainFrame* frame = GetMainFrame())
        frame->AddViewPage(new vcCadViewWindow(frame->GetClient(), &job.GetDoc()), wxString(job.GetDoc().GetTitle()),
                           MainFrame::TabColour2d);
}

// A job file or drawing opened into a new job; none when it could not be read (the document has
// said why).
BramlexDocument* OpenJobFile(const std::wstring& path)
{
    auto job = std::make_unique<NewCadJob>();
    if (!job->GetDoc().OnOpenDocument(path))
        return nullptr;
    ShowJobView(*job);
    return job.release();
}

// The filter of a file dialog from its string ("Zentu files (*.tsk)|*.tsk|All files (*.*)|*.*||").
std::wstring FileFilter(unsigned id)
{
    std::wstring filter = utGetString(id);
    while (!filter.empty() && filter.back() == L'|')
        filter.pop_back();
    return filter;
}
}  // namespace

namespace {
// The first steps of every machining form command: a beep without a job, then the rotary question.
// The job the form then works on, or none.
BramlexCadDoc* MachiningCommandMayStart()
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!doc) {
        wxBell();
        return nullptr;
    }
    return mcIsBlockedByWrappedDisplay(true) ? nullptr : doc;
}

// A message of the string table with one text put in (the text alone when the table's text does
// not take exactly one).
std::wstring FormatNames(unsigned id, const std::wstring& names)
{
    std::wstring format;
    if (!utLoadFormatString(id, "%ls", format))
        return names;
    std::wstring out(format.size() + names.size() + 16, L'\0');
    const int n = std::swprintf(out.data(), out.size(), format.c_str(), names.c_str());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// Recalculates every toolpath from its stored settings and says which were rebuilt, which failed
// and which were kept as they were.
void RecalculateAllToolpaths()
{
    const std::wstring passedOver = mcPassedOverToolpathNames(theToolpathManager);
    std::wstring succeeded, failed;
    bool cancelled = false;
    const bool ok = theToolpathManager.RecalculateAll(succeeded, failed, cancelled);
    std::wstring text = ok ? FormatNames(kIdsRecalculated, succeeded)
                           : FormatNames(kIdsNotRecalculated, failed);
    if (!ok && !succeeded.empty())
        text += L"\n" + FormatNames(kIdsRecalculated, succeeded);
    if (!passedOver.empty())
        text += L"\n" + FormatNames(kIdsKeptAsTheyWere, passedOver);
    utMessageBox(text, 0x80);
}
}  // namespace

bool BramlexRegisterViewMakers()
{
    GetBramlexApp().SetDocumentOpener(OpenJobFile);
    return true;
}

bool MainFrame::NotWorking(const MainFrame&, int)
{
    return !IsAppWorking();
}

bool MainFrame::NotWorkingNorSettingUp(const MainFrame&, int)
{
    return !IsAppWorking() && !SheetForm::IsOpen();
}

namespace {
bool NotWorkingWithJob(const MainFrame&, int)
{
    return !IsAppWorking() && GetActiveCadDoc() != nullptr;
}

bool JobOpen(const MainFrame&, int)
{
    return GetBramlexApp().HasOpenCadDoc();
}

// Saving waits while the job is being set up.
bool JobToSave(const MainFrame&, int)
{
    return !IsAppWorking() && GetBramlexApp().HasOpenCadDoc() && !SheetForm::IsOpen();
}

// A machine without a rotary axis cannot cut a wrapped job: the job becomes flat.
void SelectMachine(MainFrame& frame, int id)
{
    const BramlexApp::MachineSelection chosen = GetBramlexApp().SelectMachineCommand(id);
    if (!chosen.selected)
        return;
    if (chosen.rotaryChanged && !chosen.supportsRotary && !SheetForm::IsOpen() && GetBramlexApp().IsActiveDocWrapped()) {
        utMessageBoxId(kIdsMachineWithoutRotary, 0x80);
        if (BramlexCadDoc* doc = GetActiveCadDoc())
            doc->ClearWrapAxis();
    }
    if (GetActiveCadDoc())
        frame.CloseTaskPanelForm();
}
}  // namespace

void MainFrame::AddCommands(CommandRows rows)
{
    for (const CommandRow& row : rows) {
        BramlexCommandTable::Handler run;
        BramlexCommandTable::Enabler enabled;
        BramlexCommandTable::Checker checked;
        if (row.run)
            run = [this, f = row.run](int id) { f(*this, id); };
        if (row.enabled)
            enabled = [this, f = row.enabled](int id) { return f(*this, id); };
        if (row.checked)
            checked = [this, f = row.checked](int id) { return f(*this, id); };
        if (row.last)
            m_commands.AddRange(row.id, row.last, run, enabled, row.refusedWhileWorking, checked);
        else
            m_commands.Add(row.id, run, enabled, row.refusedWhileWorking, checked);
    }
}

void MainFrame::BindCommands()
{
    BramlexRegisterViewMakers();
    // An id of a later table takes the place it had in an earlier one: the application's own
    // commands first.
    for (CommandRows rows : {AppCommands(), HelpCommands(), FileCommands(), PaneCommands(), WindowCommands(),
                             FrameCommands()})
        AddCommands(rows);
    BramlexBind3dViewCommands(this);
    WatchInfoAreas();
    SetAcceleratorTable(BramlexFrameAccelerators());
}

// The frame's commands: options, panels, the job's setup and position, the machining forms and
// the toolpaths, the tool database, import and the machines.
// Columns: the command, what it does, when it is offered, refused while working, its check mark.
MainFrame::CommandRows MainFrame::FrameCommands()
{
    static const CommandRow rows[] = {
        {CmdOptions, [](MainFrame& frame, int) { RunOptionsDialog(&frame); }, NotWorking},
        // The layer management panel of the open job, shown or hidden.
        {CmdLayersPanel,
         [](MainFrame&, int) {
             if (BramlexCadDoc* doc = GetActiveCadDoc())
                 ShowLayerManagementPanel(*doc, !IsLayerManagementPanelShown());
         },
         [](const MainFrame&, int) { return GetActiveCadDoc() != nullptr; }, false,
         [](const MainFrame&, int) { return IsLayerManagementPanelShown(); }},
        {cmd::Exit, [](MainFrame& frame, int) { frame.Close(); }},
        {SheetForm::CmdJobSetup, [](MainFrame&, int id) { uiGetFormShell().OpenForm(id, GetActiveCadDoc()); },
         [](const MainFrame&, int) { return !IsAppWorking() && !SheetForm::IsOpen(); }, true},
        // Where Z zero lies, the material thickness, the safe gap and home, in the toolpath toolbox.
        {ToolpathPosForm::CommandId,
         [](MainFrame& frame, int) {
             // On a wrapped job the rotary display is left first (or nothing opens).
             BramlexCadDoc* doc = GetActiveCadDoc();
             if (doc && !mcIsBlockedByWrappedDisplay(true))
                 OpenToolpathPosForm(*frame.m_machiningShell, *doc, 0);
         },
         NotWorkingWithJob, true},
        // The profile form, or the position form first while the job has no material thickness.
        {uiProfileMachineForm::CommandId,
         [](MainFrame& frame, int id) {
             BramlexCadDoc* doc = MachiningCommandMayStart();
             if (!doc)
                 return;
             if (OpenToolpathPosFormIfNoMaterial(*frame.m_machiningShell, *doc, id))
                 return;
             OpenNewProfileMachineForm(*doc);
         },
         NotWorkingWithJob, true},
        // Holding tabs on the selected vectors.
        {uiTabForm::CommandId,
         [](MainFrame&, int) {
             if (BramlexCadDoc* doc = GetActiveCadDoc())
                 OpenTabForm(*doc);
         },
         NotWorkingWithJob, true},
        // The pocket form, after the position form while the job has no material.
        {uiPocketMachineFormWindow::CommandId,
         [](MainFrame& frame, int) {
             if (BramlexCadDoc* doc = MachiningCommandMayStart())
                 RunPocketCommand(*frame.m_machiningShell, *doc);
         },
         NotWorkingWithJob, true},
        // Reopens the current toolpath in the form that made it; a beep without a job.
        {CmdEditToolpath,
         [](MainFrame&, int) {
             if (!EditSelectedToolpath(theToolpathManager))
                 wxBell();
         },
         NotWorking, true},
        // Reopens the current toolpath in the imported-toolpath form (start depth, tool, name).
        {uiImportedToolpathForm::CommandId,
         [](MainFrame&, int) {
             if (!GetActiveCadDoc() || !mcEditImportedToolpath(theToolpathManager, theToolpathManager.GetCurrentIndex()))
                 wxBell();
         },
         NotWorking, true},
        // Recalculates every toolpath; the position form first while the job's material is not set.
        {kCmdRecalculateAll,
         [](MainFrame& frame, int id) {
             BramlexCadDoc* doc = GetActiveCadDoc();
             if (!doc || mcIsBlockedByWrappedDisplay(true) || SheetForm::IsOpen())
                 return;
             if (theToolpathManager.GetCount() == 0) {
                 utMessageBoxId(kIdsNoToolpathsToRecalculate, 0x80);
                 return;
             }
             if (!OpenToolpathPosFormIfNoMaterial(*frame.m_machiningShell, *doc, id))
                 RecalculateAllToolpaths();
         },
         NotWorkingNorSettingUp, true},
        // Writing the toolpaths as a machine file, and the machining time summary, in the toolpath toolbox.
        {ToolpathSaveForm::CommandId,
         [](MainFrame& frame, int) { OpenToolpathSaveForm(*frame.m_machiningShell, GetActiveCadDoc()); }, NotWorking,
         true},
        {ToolpathSummaryForm::CommandId,
         [](MainFrame& frame, int) { OpenToolpathSummaryForm(*frame.m_machiningShell, GetActiveCadDoc()); }, NotWorking,
         true},
        // The tool database, browsed for its own sake: every kind a toolpath can use, and groups.
        {CmdToolDatabase,
         [](MainFrame& frame, int) {
             mcToolDatabaseDialog dialog(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, nullptr, nullptr, true, true);
             const unsigned long saves = mcToolListModel::SavedCount();
             dialog.DoModal(&frame);
             // A machining form open beside it takes its tool as the database now holds it.
             if (mcToolListModel::SavedCount() != saves && frame.GetToolpathToolbox())
                 if (utTaskPanelDlg* form = frame.GetToolpathToolbox()->GetForm())
                     form->RefreshForm();
         },
         NotWorkingNorSettingUp, true},
        {BramlexImportCommand::CmdImport,
         [](MainFrame& frame, int id) {
             // The drawing form closes first; the command comes again.
             if (frame.m_drawingToolbox->HasForm()) {
                 if (frame.m_drawingToolbox->RemoveForm())
                     frame.PostCommand(id);
                 return;
             }
             if (BramlexCadDoc* doc = GetActiveCadDoc())
                 BramlexImportCommand::Run(&frame, *doc);
         },
         [](const MainFrame&, int) {
             return !IsAppWorking() && !SheetForm::IsOpen() && GetBramlexApp().HasOpenCadDoc();
         },
         true},
        // The toolpaths of the sibling products' files.
        {BramlexImportCommand::CmdImportSiblingFile,
         [](MainFrame&, int) {
             if (BramlexCadDoc* doc = GetActiveCadDoc())
                 doc->ImportSiblingFile();
         },
         JobOpen},
        // Drilling: the drilling form in the toolpath toolbox; the position form first while the
        // job's material is not set, which then issues the command again.
        {CmdDrilling,
         [](MainFrame& frame, int id) {
             BramlexCadDoc* doc = MachiningCommandMayStart();
             if (!doc)
                 return;
             if (!OpenToolpathPosFormIfNoMaterial(*frame.m_machiningShell, *doc, id))
                 OpenDrillForm(*doc, nullptr);
         },
         NotWorking, true},
        // Quick engraving: its form in the toolpath toolbox, after the position form while the
        // job's material is not set.
        {uiQuickEngraveDialog::CommandId,
         [](MainFrame& frame, int id) {
             BramlexCadDoc* doc = MachiningCommandMayStart();
             if (!doc)
                 return;
             if (!OpenToolpathPosFormIfNoMaterial(*frame.m_machiningShell, *doc, id))
                 OpenQuickEngraveForm(*doc, nullptr);
         },
         NotWorking, true},
        // Machines: 32100 and up, the selected one checked.
        {.id = mcMachineList::kMachineCommandBase,
         .run = SelectMachine,
         .enabled = NotWorking,
         .checked = [](const MainFrame&, int id) { return GetBramlexApp().IsMachineCommandSelected(id); },
         .last = mcMachineList::kMachineCommandBase + 99},
    };
    return rows;
}

// The files: new, open, close, save, the recent jobs and the samples.
MainFrame::CommandRows MainFrame::FileCommands()
{
    static const CommandRow rows[] = {
        {CmdNew, [](MainFrame& frame, int) { frame.NewJob(); }, NotWorking, true},
        {CmdOpen, [](MainFrame& frame, int) { frame.OpenJob(); }, NotWorking, true},
        {CmdClose,
         [](MainFrame& frame, int) {
             // The drawing form closes first; the command comes again.
             if (frame.m_drawingToolbox->HasForm()) {
                 if (frame.m_drawingToolbox->RemoveForm())
                     frame.PostCommand(CmdClose);
                 return;
             }
             if (GetBramlexApp().QuerySaveActiveDoc(true))
                 frame.SwitchPanes(!GetBramlexApp().HasOpenCadDoc());
         },
         [](const MainFrame&, int) { return !IsAppWorking() && GetBramlexApp().HasOpenCadDoc(); }, true},
        {CmdSave, [](MainFrame&, int) { GetBramlexApp().GetActiveCadDoc()->SaveFile(); }, JobToSave, true},
        {CmdSaveAs, [](MainFrame& frame, int) { frame.SaveFileAs(); }, JobToSave, true},
        {.id = BramlexRecentFileList::FirstCommand,
         .run =
             [](MainFrame& frame, int id) {
                 BramlexRecentFileList& recent = GetBramlexApp().GetRecentFiles();
                 const std::wstring path = recent.GetPath(id);
                 if (path.empty())
                     return;
                 std::error_code error;
                 if (!std::filesystem::exists(utFsPath(path), error)) {
                     // A file that is gone leaves the list.
                     recent.Remove(path);
                     return;
                 }
                 frame.OpenFile(path);
             },
         .enabled =
             [](const MainFrame&, int id) {
                 return !IsAppWorking() && !GetBramlexApp().GetRecentFiles().GetPath(id).empty();
             },
         .refusedWhileWorking = true,
         .last = BramlexRecentFileList::LastCommand},
        {.id = kSampleFirst,
         .run =
             [](MainFrame& frame, int id) {
                 const std::wstring* path = GetBramlexApp().GetSampleFiles().FindPath(id);
                 if (path && !path->empty())
                     frame.OpenFile(*path);
             },
         .enabled =
             [](const MainFrame&, int id) {
                 return !IsAppWorking() && GetBramlexApp().HasDocumentOpener() &&
                        GetBramlexApp().GetSampleFiles().FindPath(id);
             },
         .refusedWhileWorking = true,
         .last = kSampleLast},
    };
    return rows;
}

// The panes: the layout follows whether a job is open.
MainFrame::CommandRows MainFrame::PaneCommands()
{
    static const CommandRow rows[] = {
        {BramlexApp::CmdStartupLayout,
         [](MainFrame& frame, int) { frame.SwitchPanes(!GetBramlexApp().HasOpenCadDoc()); }},
        {CmdToolpathPane,
         [](MainFrame& frame, int) {
             if (!GetBramlexApp().HasOpenCadDoc())
                 return;
             frame.m_lastClickedToolbox = frame.m_toolpathToolbox;
             frame.ShowToolpathPane(true);
         },
         JobOpen},
        {CmdDrawingPane,
         [](MainFrame& frame, int) {
             if (!GetBramlexApp().HasOpenCadDoc())
                 return;
             frame.SetToolpathCollapsed(true);
             frame.SetDrawingCollapsed(false);
             frame.RefreshPanes(false, false);
         },
         JobOpen},
    };
    return rows;
}

bool MainFrame::NewJob()
{
    BramlexApp& app = GetBramlexApp();
    if (IsAppWorking() || !app.QuerySaveActiveDoc(true))
        return false;
    auto job = std::make_unique<NewCadJob>();
    job->GetDoc().OnNewDocument();
    ShowJobView(*job);
    app.AddOpenDocument(job.release());
    // The new job's setup form waits in the start-up pane; its OK brings the working layout.
    if (!m_startupToolbox->HasForm())
        SwitchPanes(false);
    return true;
}

std::wstring MainFrame::AskFileName(bool save, const std::wstring& filter, const std::wstring& proposedName,
                                    const std::wstring& extension, const std::wstring& title)
{
    // A file saved for the open job (its G-code, a picture of it) is proposed in the job's
    // folder; the chooser would otherwise open wherever the last chooser was left.
    std::wstring proposed = proposedName;
    if (save && !proposed.empty() && wxFileName(wxString(proposed)).GetPath().empty())
        if (const BramlexCadDoc* doc = GetActiveCadDoc(); doc && !doc->GetPathName().empty())
            proposed = wxFileName(wxFileName(wxString(doc->GetPathName())).GetPath(), wxString(proposed))
                           .GetFullPath()
                           .ToStdWstring();
    // GTK selects the proposed name without its extension: "sign1.tsk" typed over it leaves
    // "sign1.tsk.tsk" in the field, which is saved with the extension once (the job's title, the
    // recent list and the file on disk then agree).
    if (m_filePicker) {
        const std::wstring chosen = m_filePicker(save, filter, proposed);
        return save && !chosen.empty() ? utSaveFileName(chosen, extension) : chosen;
    }
    const wxString wildcard = filter.empty() ? wxString("*." + extension) : wxString(filter);
    const wxString caption = !title.empty() ? wxString(title) : wxString(save ? "Save the job as" : "Open a job or drawing");
    wxFileDialog dialog(this, caption, wxString(wxFileName(proposed).GetPath()),
                        wxString(wxFileName(proposed).GetFullName()), wildcard,
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    const int answer = dialog.ShowModal();
    dialog.Hide();
    BramlexRepaintNow();
    if (answer != wxID_OK)
        return {};
    const std::wstring chosen = dialog.GetPath().ToStdWstring();
    return save ? utSaveFileName(chosen, extension) : chosen;
}

bool MainFrame::OpenJob()
{
    if (IsAppWorking())
        return false;
    // A drawing form closes first; the command comes again.
    if (m_drawingToolbox->HasForm()) {
        if (m_drawingToolbox->RemoveForm())
            PostCommand(CmdOpen);
        return false;
    }
    const std::wstring path = AskFileName(false, FileFilter(kOpenFilter), L"");
    if (path.empty()) {
        if (GetBramlexApp().HasOpenCadDoc()) {
            m_drawingToolbox->RemoveForm();
            SwitchPanes(false);
        }
        return false;
    }
    return OpenFile(path);
}

bool MainFrame::OpenFile(const std::wstring& path)
{
    if (!GetBramlexApp().HasDocumentOpener())
        return false;
    // A file of the wrong kind or a job file that cannot be read leaves the open job as it is,
    // rather than closing it first; so does a read cancelled. The probe reads only the header;
    // the job is then read once, and what was read is what the new job takes.
    if (BramlexCadDoc* open = GetActiveCadDoc();
        open && (!open->ProbeProjectFile(path) || !open->PreloadProjectFile(path)))
        return false;
    const bool opened = GetBramlexApp().OpenDocumentFile(path) != nullptr;
    BramlexCadDoc::ForgetPreloadedJob();
    if (!opened)
        return false;
    SwitchPanes(false);
    return true;
}

bool MainFrame::SaveFileAs()
{
    BramlexDocument* job = GetBramlexApp().GetActiveCadDoc();
    if (!job || IsAppWorking() || !job->SaveFileAs())
        return false;
    FollowJobTitle();
    return true;
}
