// The application's own commands that concern the whole program: the tools and views of the open
// job, the simulation settings, the toolpath management window, the window layouts, the new job
// from the clipboard, the manuals and web pages, and the commands accepted here with no action.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/printdlg.h>
#include <wx/utils.h>

#include "app/Bramlex3dView.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexFrameLayout.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "components/BramlexModelManager.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "forms/SheetForm.h"
#include "operations/uiToolpathManagementDialog.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/utHyperLink.h"
#include "util/utAppDataFolder.h"
#include "util/utLanguageFiles.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utWorkingFlag.h"
#include "view3d/CSimulationForm.h"
#include "app/BramlexSimulationShell.h"
#include "util/controls/utCommandIds.h"

namespace {

// Whether the clipboard holds a job script (text that begins with the script marker).
bool IsScriptOnClipboard()
{
    if (!wxTheClipboard || !wxTheClipboard->Open())
        return false;
    bool script = false;
    if (wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            script = BramlexFrameLayout::IsJobScriptText(text.GetText().ToStdWstring());
    }
    wxTheClipboard->Close();
    return script;
}

// The 2D view of the open job: its page in front of the other views, titled with the job. The
// main window is restored when minimised but not raised over the windows in front of it (the
// document asks for this after every open, while a dialog may already be up).
void ActivateDrawingView()
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    MainFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return;
    frame->RestoreMainWindow();
    wxAuiNotebook* client = frame->GetClient();
    for (size_t i = 0; i < client->GetPageCount(); ++i)
        if (dynamic_cast<vcCadViewWindow*>(client->GetPage(i))) {
            client->SetSelection(i);
            client->SetPageText(i, wxString(doc->GetTitle()));
            return;
        }
}

void SetSimulationQuality(int quality)
{
    CSimulationForm::SetSimulationQuality(quality);
    // A simulation already made is made again at the new detail; not while a run cuts the block
    // (the next block takes the new detail).
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!doc || !doc->HasSimulation() || IsAppWorking() || CSimulationForm::IsRunning())
        return;
    // An open simulation form lets go of the old block's texture and run, and shows the new
    // block in its material at once.
    const bool formOpen = CSimulationForm::IsFormOpen();
    if (formOpen) {
        CSimulationForm::FreeRun();
        CSimulationForm::FreeTextures();
    }
    doc->ResetSimulation();
    doc->SimulateToolpath();
    if (formOpen) {
        CSimulationForm::CreateSimulationTexture();
        CSimulationForm::ShowSimulationModel();
        BramlexRedraw3dView();
    }
}

// Activates a drawing tool of the open job by its class name and redraws.
void ActivateNamedTool(const wchar_t* name)
{
    if (BramlexCadDoc* doc = GetActiveCadDoc()) {
        doc->ActivateTool(name);
        doc->RedrawView();
    }
}

// Opens a manual of the language folder; a missing one is named in a message, and so is one that
// no PDF viewer (this program does not count as one) is there to show.
void OpenManual(const std::wstring& path, const wchar_t* name)
{
    const std::wstring shown = path.empty() ? std::wstring(name) : path;
    const int opened = path.empty() ? utHyperLink::FileNotFound : utHyperLink::OpenLink(path);
    if (opened == utHyperLink::NoAssociation)
        utMessageBox(BramlexFrameLayout::NoPdfViewerText(shown), 0x80);
    else if (opened == utHyperLink::OnlyThisProgram)
        utMessageBox(BramlexFrameLayout::OnlyThisProgramForPdfText(shown), 0x80);
    else if (opened <= 32)
        utMessageBox(BramlexFrameLayout::MissingFileText(shown), 0x80);
}

// Opens a web address kept in the settings; none kept is said so.
void OpenWebPage(const wchar_t* entry)
{
    const std::wstring address = utGetProfileString(L"Settings", entry, L"");
    if (address.empty() || utHyperLink::OpenLink(address) <= 32)
        utMessageBox(BramlexFrameLayout::MissingAddressText(entry, address), 0x80);
}

// The open job's name, file, units, material, objects and toolpaths in a message.
void ShowAboutThisJob()
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!doc)
        return;
    const mcMaterialBlock& block = GetJobMaterialBlock();
    BramlexFrameLayout::JobFacts facts;
    facts.name = doc->GetTitle();
    facts.path = doc->GetPathName();
    facts.metric = block.IsMetric();
    facts.width = block.GetWidth();
    facts.height = block.GetHeight();
    facts.thickness = block.GetThickness();
    facts.objects = doc->GetLayers().GetObjectCount();
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        if (const mcToolpath* toolpath = theToolpathManager.GetToolpath(i))
            facts.toolpaths.push_back(toolpath->GetName());
    utMessageBox(BramlexFrameLayout::AboutJobText(facts), 0x40);
}

bool HasDrawingDoc(const MainFrame&, int)
{
    return GetActiveCadDoc() != nullptr;
}

// A toolpath is current in the open job and the program is free.
bool ToolpathCurrent(const MainFrame&, int)
{
    return !IsAppWorking() && GetActiveCadDoc() && theToolpathManager.GetCurrentIndex() >= 0;
}

// The simulation's detail of an accuracy command: 1, 2 or 4 million points as 0, 1 or 2.
int QualityOf(int id)
{
    return id == cmd::AccuracyLow ? 0 : id == cmd::AccuracyMedium ? 1 : 2;
}

// The setting that keeps the address of a web page command.
const wchar_t* WebPageSetting(int id)
{
    if (id == cmd::SupportPage)
        return BramlexFrameLayout::SupportPageSetting;
    return id == cmd::Forum ? BramlexFrameLayout::ForumPageSetting : BramlexFrameLayout::TutorialsPageSetting;
}

void OpenManualOf(MainFrame&, int id)
{
    const utLanguageFiles& files = utLanguageFiles::Get();
    if (id == cmd::WhatsNew)
        OpenManual(files.GetWhatsNewPath(), L"Help/WhatsNew/WhatsNew.pdf");
    else if (id == cmd::PostProcessorGuide)
        OpenManual(files.GetPostProcessorGuidePath(), L"Help/Docs/Post_Processor_Guide.pdf");
    else
        OpenManual(files.GetHelpPath(), L"Help/Help.pdf");
}
}  // namespace

// The application's own commands: the toolpaths, the simulation, the component model, the tools
// and views of the open job, the management window, printing, the window layout and the new job
// from the clipboard; and the commands accepted here with no action (the views and the document
// act on them when they do).
// Columns: the command, what it does, when it is offered, refused while working, its check mark.
MainFrame::CommandRows MainFrame::AppCommands()
{
    static const CommandRow rows[] = {
        {cmd::Retired32894},
        {cmd::Retired32993},
        {cmd::Retired33037},
        {cmd::Retired33059},
        {cmd::Retired33151, nullptr, NotWorkingNorSettingUp},
        {cmd::Retired33166},
        {cmd::Retired33168},
        {cmd::Retired33171},
        {cmd::Retired33203},
        {cmd::Retired33213},
        {cmd::Retired33239},
        {cmd::Retired33241},
        {cmd::Retired33243},
        {cmd::Retired33259},
        {cmd::Retired33340, nullptr, NotWorkingNorSettingUp},
        {cmd::Retired33603},
        {.id = cmd::RetiredRangeFirst, .last = cmd::RetiredRangeLast},
        {cmd::Retired33175, nullptr, NotWorkingNorSettingUp},
        {cmd::Retired33179, nullptr, NotWorkingNorSettingUp},
        {cmd::Retired33182, nullptr, NotWorkingNorSettingUp},

        // Deletes the current toolpath; a beep without a job.
        {cmd::DeleteToolpath,
         [](MainFrame&, int) {
             if (!GetActiveCadDoc()) {
                 wxBell();
                 return;
             }
             if (theToolpathManager.GetCurrentIndex() >= 0)
                 theToolpathManager.DeleteToolpathAt(theToolpathManager.GetCurrentIndex());
         },
         ToolpathCurrent, true},
        // Duplicates the current toolpath with the toolpaths made with it, under new names; a beep
        // without a job.
        {cmd::DuplicateToolpath,
         [](MainFrame&, int) {
             if (!GetActiveCadDoc()) {
                 wxBell();
                 return;
             }
             if (!IsAppWorking() && theToolpathManager.GetCurrentIndex() >= 0)
                 theToolpathManager.DuplicateToolpathAt(theToolpathManager.GetCurrentIndex());
         },
         ToolpathCurrent, true},

        // The simulation's detail and its display after every move.
        {cmd::AccuracyLow, [](MainFrame&, int id) { SetSimulationQuality(QualityOf(id)); }, nullptr, false,
         [](const MainFrame&, int id) { return CSimulationForm::GetSimulationQuality() == QualityOf(id); }},
        {cmd::AccuracyMedium, [](MainFrame&, int id) { SetSimulationQuality(QualityOf(id)); }, nullptr, false,
         [](const MainFrame&, int id) { return CSimulationForm::GetSimulationQuality() == QualityOf(id); }},
        {cmd::AccuracyHigh, [](MainFrame&, int id) { SetSimulationQuality(QualityOf(id)); }, nullptr, false,
         [](const MainFrame&, int id) { return CSimulationForm::GetSimulationQuality() == QualityOf(id); }},
        {cmd::IncrementalSimulationDisplay,
         [](MainFrame&, int) { CSimulationForm::SetIncrementalDisplay(!CSimulationForm::IsIncrementalDisplay()); },
         nullptr, false, [](const MainFrame&, int) { return CSimulationForm::IsIncrementalDisplay(); }},
        {cmd::SwapTo3dWhenCalculating,
         [](MainFrame&, int) { SetSwapTo3dWhenCalcToolpath(!GetSwapTo3dWhenCalcToolpath()); }, nullptr, false,
         [](const MainFrame&, int) { return GetSwapTo3dWhenCalcToolpath(); }},
        // The simulation form in the toolpath toolbox.
        {cmd::PreviewToolpaths, [](MainFrame&, int) { BramlexShowSimulationForm(); }, HasDrawingDoc, true},

        // The component model: the tint of its plane display, and a rebuild of the composite model.
        {cmd::TintComponents,
         [](MainFrame&, int) {
             BramlexCadDoc* doc = GetActiveCadDoc();
             if (BramlexModelManager* manager = doc ? doc->GetModelManager() : nullptr)
                 manager->SetPlaneTint(!manager->GetPlaneTint());
         },
         [](const MainFrame&, int) { return GetActiveCadDoc() && GetActiveCadDoc()->GetModelManager(); }, false,
         [](const MainFrame&, int) {
             const BramlexCadDoc* doc = GetActiveCadDoc();
             return doc && doc->GetModelManager() && doc->GetModelManager()->GetPlaneTint();
         }},
        {cmd::UpdateCompositeModel,
         [](MainFrame&, int) {
             BramlexCadDoc* doc = GetActiveCadDoc();
             if (!doc || !doc->GetModelManager())
                 return;
             utWorkingFlag working;
             doc->GetModelManager()->UpdateCompositeModel(false, true);
             doc->SetModifiedFlag(true);
         },
         HasDrawingDoc},

        // The tools of the open job.
        {cmd::TransformMode,
         [](MainFrame&, int) {
             if (BramlexCadDoc* doc = GetActiveCadDoc()) {
                 doc->ActivateSelectTool(false, false);
                 doc->RedrawView();
             }
         },
         HasDrawingDoc},
        {cmd::SelectVectors,
         [](MainFrame&, int) {
             BramlexCadDoc* doc = GetActiveCadDoc();
             if (!doc)
                 return;
             if (doc->IsSelectToolActive()) {
                 doc->DeselectAll();
                 doc->RedrawView();
             }
             doc->ActivateSelectTool(false, false);
         },
         HasDrawingDoc},
        {cmd::NodeEditing,
         [](MainFrame&, int) {
             if (BramlexCadDoc* doc = GetActiveCadDoc())
                 doc->ActivateHandleEditTool();
         },
         HasDrawingDoc},
        {cmd::TextEditing, [](MainFrame&, int) { ActivateNamedTool(L"vcTextEditTool"); }, HasDrawingDoc},
        {cmd::ZoomArea, [](MainFrame&, int) { ActivateNamedTool(L"vcZoomTool"); }, HasDrawingDoc},
        {cmd::Pan, [](MainFrame&, int) { ActivateNamedTool(L"vcPanTool"); }, HasDrawingDoc},
        {cmd::RedrawView,
         [](MainFrame&, int) {
             if (BramlexCadDoc* doc = GetActiveCadDoc())
                 doc->RedrawView();
         },
         HasDrawingDoc},

        // The views: the 2D view in front, the 3D view (made when there is none), the job's title.
        {cmd::View2d, [](MainFrame&, int) { ActivateDrawingView(); }, HasDrawingDoc},
        {cmd::View3d, [](MainFrame&, int) { BramlexShow3dView(); }, HasDrawingDoc},
        {cmd::UpdateTitle,
         [](MainFrame& frame, int) {
             if (BramlexCadDoc* doc = GetActiveCadDoc())
                 doc->UpdateTitleFromPath();
             frame.FollowJobTitle();
         },
         HasDrawingDoc},

        // The toolpath management window, shown or hidden (its list's own button stays hidden).
        {CmdToolpathsPanel,
         [](MainFrame&, int) {
             const uiToolpathManagementDialog* dialog = uiGetToolpathManagementDialog();
             ShowToolpathManagementPanel(!(dialog && dialog->IsShown()), nullptr);
         },
         HasDrawingDoc, false,
         [](const MainFrame&, int) {
             const uiToolpathManagementDialog* dialog = uiGetToolpathManagementDialog();
             return dialog && dialog->IsShown();
         }},

        // Printing: the job's 2D view takes the commands at the frame (the 3D view, when in front,
        // answers for itself first); offered while it exists.
        {vcCadViewWindow::CmdPrint, nullptr, HasDrawingDoc},
        {vcCadViewWindow::CmdPrintPreview, nullptr, HasDrawingDoc},

        {CmdRestoreWindowLayout, [](MainFrame& frame, int) { frame.RestoreWindowLayout(); }},
        {cmd::AboutThisJob, [](MainFrame&, int) { ShowAboutThisJob(); }, HasDrawingDoc},
        {cmd::PageSetup,
         [](MainFrame& frame, int) {
             static wxPageSetupDialogData setup;
             wxPageSetupDialog dialog(&frame, &setup);
             if (dialog.ShowModal() == wxID_OK)
                 setup = dialog.GetPageSetupDialogData();
         }},

        // A new job from a job script on the clipboard: the script is never run; the new job waits
        // without material in its setup form.
        {cmd::NewJobFromClipboard, [](MainFrame& frame, int) { frame.NewJob(); },
         [](const MainFrame&, int) { return !IsAppWorking() && IsScriptOnClipboard(); }, true},
    };
    return rows;
}

// Help: the manuals, the web pages and the data folder.
MainFrame::CommandRows MainFrame::HelpCommands()
{
    // A web page is offered only with an address kept in the settings (the menu leaves the others
    // out when it is made).
    static constexpr auto openWebPage = [](MainFrame&, int id) { OpenWebPage(WebPageSetting(id)); };
    static constexpr auto hasAddress = [](const MainFrame&, int id) {
        return utGetProfileString(L"Settings", WebPageSetting(id), L"").find_first_not_of(L" \t") != std::wstring::npos;
    };
    static const CommandRow rows[] = {
        {cmd::HelpIndex, OpenManualOf},
        {cmd::HelpUsing, OpenManualOf},
        {cmd::UserManual, OpenManualOf},
        {cmd::WhatsNew, OpenManualOf},
        {cmd::PostProcessorGuide, OpenManualOf},
        {cmd::SupportPage, openWebPage, hasAddress},
        {cmd::Forum, openWebPage, hasAddress},
        {cmd::Tutorials, openWebPage, hasAddress},
        {cmd::OpenDataFolder,
         [](MainFrame&, int) {
             const std::wstring folder = utGetAppDataFolder();
             if (utHyperLink::OpenLink(folder) <= 32)
                 utMessageBox(BramlexFrameLayout::MissingFolderText(folder), 0x80);
         }},
    };
    return rows;
}
