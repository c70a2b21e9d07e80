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
#include "drawing/vcCadViewWindow.h"
#include "forms/SheetForm.h"
#include "operations/uiToolpathManagementDialog.h"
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
constexpr unsigned kIdsAboutThisJob = 870;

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

// Opens a manual of the language folder; a missing one is named in a message.
void OpenManual(const std::wstring& path, const wchar_t* name)
{
    const std::wstring shown = path.empty() ? std::wstring(name) : path;
    if (path.empty() || utHyperLink::OpenLink(path) <= 32)
        utMessageBox(BramlexFrameLayout::MissingFileText(shown), 0x80);
}

// Opens a web address kept in the settings; none kept is said so.
void OpenWebPage(const wchar_t* entry)
{
    const std::wstring address = utGetProfileString(L"Settings", entry, L"");
    if (address.empty() || utHyperLink::OpenLink(address) <= 32)
        utMessageBox(BramlexFrameLayout::MissingAddressText(entry, address), 0x80);
}
}  // namespace

void MainFrame::AddAppCommands()
{
    const auto jobOpen = [](int) { return GetActiveCadDoc() != nullptr; };
    const auto always = [](int) { return true; };

    // Accepted with no action at this level: the views and the document act on them when they do.
    static const int noAction[] = {32894, 32993, 33037, 33059, 33151, 33166, 33168, 33171, 33203,
                                   33213, 33239, 33241, 33243, 33259, 33340, 33603};
    const auto notInJobSetup = [](int) { return !IsAppWorking() && !SheetForm::IsOpen(); };
    for (int id : noAction)
        m_commands.Add(id, nullptr, (id == 33151 || id == 33340) ? BramlexCommandTable::Enabler(notInJobSetup)
                                                                 : BramlexCommandTable::Enabler());
    m_commands.AddRange(33500, 33530, nullptr);
    for (int id : {33175, 33179, 33182})
        m_commands.Add(id, nullptr, notInJobSetup);

    // Deletes the current toolpath; a beep without a job.
    m_commands.Add(
        cmd::DeleteToolpath,
        [](int) {
            if (!GetActiveCadDoc()) {
                wxBell();
                return;
            }
            if (theToolpathManager.GetCurrentIndex() >= 0)
                theToolpathManager.DeleteToolpathAt(theToolpathManager.GetCurrentIndex());
        },
        [](int) { return !IsAppWorking() && GetActiveCadDoc() && theToolpathManager.GetCurrentIndex() >= 0; }, true);

    // Duplicates the current toolpath with the toolpaths made with it, under new names; a beep
    // without a job.
    m_commands.Add(
        cmd::DuplicateToolpath,
        [](int) {
            if (!GetActiveCadDoc()) {
                wxBell();
                return;
            }
            if (!IsAppWorking() && theToolpathManager.GetCurrentIndex() >= 0)
                theToolpathManager.DuplicateToolpathAt(theToolpathManager.GetCurrentIndex());
        },
        [](int) { return !IsAppWorking() && GetActiveCadDoc() && theToolpathManager.GetCurrentIndex() >= 0; }, true);

    // The simulation's detail (1, 2 or 4 million points) and its display after every move.
    const int accuracy[] = {cmd::AccuracyLow, cmd::AccuracyMedium, cmd::AccuracyHigh};
    for (int quality = 0; quality < 3; ++quality)
        m_commands.Add(
            accuracy[quality], [quality](int) { SetSimulationQuality(quality); }, always, false,
            [quality](int) { return CSimulationForm::GetSimulationQuality() == quality; });
    m_commands.Add(
        cmd::IncrementalSimulationDisplay,
        [](int) { CSimulationForm::SetIncrementalDisplay(!CSimulationForm::IsIncrementalDisplay()); }, always, false,
        [](int) { return CSimulationForm::IsIncrementalDisplay(); });
    m_commands.Add(
        cmd::SwapTo3dWhenCalculating, [](int) { SetSwapTo3dWhenCalcToolpath(!GetSwapTo3dWhenCalcToolpath()); }, always,
        false, [](int) { return GetSwapTo3dWhenCalcToolpath(); });
    // The simulation form in the toolpath toolbox.
    m_commands.Add(cmd::PreviewToolpaths, [](int) { BramlexShowSimulationForm(); }, jobOpen, true);

    // The component model: the tint of its plane display, and a rebuild of the composite model.
    m_commands.Add(
        cmd::TintComponents,
        [](int) {
            BramlexCadDoc* doc = GetActiveCadDoc();
            if (BramlexModelManager* manager = doc ? doc->GetModelManager() : nullptr)
                manager->SetPlaneTint(!manager->GetPlaneTint());
        },
        [](int) { return GetActiveCadDoc() && GetActiveCadDoc()->GetModelManager(); }, false,
        [](int) {
            const BramlexCadDoc* doc = GetActiveCadDoc();
            return doc && doc->GetModelManager() && doc->GetModelManager()->GetPlaneTint();
        });
    m_commands.Add(
        cmd::UpdateCompositeModel,
        [](int) {
            BramlexCadDoc* doc = GetActiveCadDoc();
            if (!doc || !doc->GetModelManager())
                return;
            utWorkingFlag working;
            doc->GetModelManager()->UpdateCompositeModel(false, true);
            doc->SetModifiedFlag(true);
        },
        jobOpen);

    // The tools of the open job.
    m_commands.Add(
        cmd::TransformMode,
        [](int) {
            if (BramlexCadDoc* doc = GetActiveCadDoc()) {
                doc->ActivateSelectTool(false, false);
                doc->RedrawView();
            }
        },
        jobOpen);
    m_commands.Add(
        cmd::SelectVectors,
        [](int) {
            BramlexCadDoc* doc = GetActiveCadDoc();
            if (!doc)
                return;
            if (doc->IsSelectToolActive()) {
                doc->DeselectAll();
                doc->RedrawView();
            }
            doc->ActivateSelectTool(false, false);
        },
        jobOpen);
    m_commands.Add(
        cmd::NodeEditing,
        [](int) {
            if (BramlexCadDoc* doc = GetActiveCadDoc())
                doc->ActivateHandleEditTool();
        },
        jobOpen);
    m_commands.Add(cmd::TextEditing, [](int) { ActivateNamedTool(L"vcTextEditTool"); }, jobOpen);
    m_commands.Add(cmd::ZoomArea, [](int) { ActivateNamedTool(L"vcZoomTool"); }, jobOpen);
    m_commands.Add(cmd::Pan, [](int) { ActivateNamedTool(L"vcPanTool"); }, jobOpen);
    m_commands.Add(
        cmd::RedrawView,
        [](int) {
            if (BramlexCadDoc* doc = GetActiveCadDoc())
                doc->RedrawView();
        },
        jobOpen);

    // The views: the 2D view in front, the 3D view (made when there is none), the job's title.
    m_commands.Add(cmd::View2d, [](int) { ActivateDrawingView(); }, jobOpen);
    m_commands.Add(cmd::View3d, [](int) { BramlexShow3dView(); }, jobOpen);
    m_commands.Add(
        cmd::UpdateTitle,
        [this](int) {
            if (BramlexCadDoc* doc = GetActiveCadDoc())
                doc->UpdateTitleFromPath();
            FollowJobTitle();
        },
        jobOpen);

    // The toolpath management window, shown or hidden (its list's own button stays hidden).
    m_commands.Add(
        CmdToolpathsPanel,
        [](int) {
            const uiToolpathManagementDialog* dialog = uiGetToolpathManagementDialog();
            ShowToolpathManagementPanel(!(dialog && dialog->IsShown()), nullptr);
        },
        jobOpen, false,
        [](int) {
            const uiToolpathManagementDialog* dialog = uiGetToolpathManagementDialog();
            return dialog && dialog->IsShown();
        });

    // Printing: the job's 2D view takes the commands at the frame (the 3D view, when in front,
    // answers for itself first); offered while it exists.
    for (int id : {vcCadViewWindow::CmdPrint, vcCadViewWindow::CmdPrintPreview})
        m_commands.Add(id, nullptr, jobOpen);

    m_commands.Add(CmdRestoreWindowLayout, [this](int) { RestoreWindowLayout(); });
    m_commands.Add(cmd::AboutThisJob, [](int) { utMessageBoxId(kIdsAboutThisJob, 0x80); });
    m_commands.Add(cmd::PageSetup, [this](int) {
        static wxPageSetupDialogData setup;
        wxPageSetupDialog dialog(this, &setup);
        if (dialog.ShowModal() == wxID_OK)
            setup = dialog.GetPageSetupDialogData();
    });

    // A new job from a job script on the clipboard: the script is never run; the new job waits
    // without material in its setup form.
    m_commands.Add(
        881, [this](int) { NewJob(); }, [](int) { return !IsAppWorking() && IsScriptOnClipboard(); }, true);
}

void MainFrame::AddHelpCommands()
{
    const auto manual = [](int id) {
        const utLanguageFiles& files = utLanguageFiles::Get();
        if (id == cmd::WhatsNew)
            OpenManual(files.GetWhatsNewPath(), L"Help/WhatsNew/WhatsNew.pdf");
        else if (id == cmd::PostProcessorGuide)
            OpenManual(files.GetPostProcessorGuidePath(), L"Help/Docs/Post_Processor_Guide.pdf");
        else
            OpenManual(files.GetHelpPath(), L"Help/Help.pdf");
    };
    for (int id : {cmd::HelpIndex, cmd::HelpUsing, cmd::UserManual, cmd::WhatsNew, cmd::PostProcessorGuide})
        m_commands.Add(id, manual);
    // A web page is offered only with an address kept in the settings (the menu leaves the others
    // out when it is made).
    for (const auto& page : {std::pair{cmd::SupportPage, BramlexFrameLayout::SupportPageSetting},
                             std::pair{cmd::Forum, BramlexFrameLayout::ForumPageSetting},
                             std::pair{cmd::Tutorials, BramlexFrameLayout::TutorialsPageSetting}}) {
        const wchar_t* setting = page.second;
        m_commands.Add(
            page.first, [setting](int) { OpenWebPage(setting); },
            [setting](int) {
                return utGetProfileString(L"Settings", setting, L"").find_first_not_of(L" \t") != std::wstring::npos;
            });
    }
    m_commands.Add(cmd::OpenDataFolder, [](int) {
        const std::wstring folder = utGetAppDataFolder();
        if (utHyperLink::OpenLink(folder) <= 32)
            utMessageBox(BramlexFrameLayout::MissingFileText(folder), 0x80);
    });
}
