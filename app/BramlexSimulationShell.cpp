// The simulation form in the main frame: the form's services (the 3D view, the toolpath toolbox
// kept usable during a run, the message pump between the moves of an animation), the model
// manager's link to the form's texture, showing the form (32913, and after a Calculate), and the
// document's request for a simulation block.
#include "app/BramlexSimulationShell.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include "app/Bramlex3dView.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppDocShell.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "geometry/b3dDrawableList.h"
#include "view3d/CSimulationForm.h"
#include "document/CSimulationFormLink.h"
#include "view3d/CSimulationFormShell.h"
#include "view3d/windows/b3dGLView.h"
#include "view3d/windows/CSimulationFormWindow.h"

namespace {
class SimulationShell : public CSimulationFormShell {
public:
    b3dGraphicsView* Get3dView(bool show) override
    {
        if (show)
            BramlexShow3dView();
        return BramlexGet3dView();
    }
    bool IsActiveView3d() override { return BramlexIsActiveView3d(); }
    void Focus3dView() override
    {
        if (b3dGLView* view = BramlexGet3dView())
            view->SetFocus();
    }
    void Save3dViewImage() override
    {
        if (b3dGLView* view = BramlexGet3dView())
            view->OnSaveImage();
    }
    void EnableToolpathToolbox(bool enable) override
    {
        if (MainFrame* frame = GetMainFrame())
            frame->EnableToolpathToolbox(enable);
    }
    bool PumpMessages() override
    {
        MainFrame* frame = GetMainFrame();
        if (!frame || frame->IsBeingDeleted())
            return false;
        // Everything waiting runs (repaints, the form's buttons, the view's navigation); the
        // working state keeps the commands that would disturb the run refused meanwhile.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        if (GetMainFrame() != frame || frame->IsBeingDeleted())
            return false;
        if (!m_closeAsked)
            return true;
        // A close came in the meantime: it is asked for again once the animation has ended its
        // run and returned, outside this yield, where nothing keeps the program working.
        AskCloseAgain(frame);
        return false;
    }
    void RunEnded() override
    {
        // The close came during a yield of the run's last steps, after the last pump above.
        if (MainFrame* frame = GetMainFrame(); m_closeAsked && frame && !frame->IsBeingDeleted())
            AskCloseAgain(frame);
    }
    void AskCloseAgain(MainFrame* frame)
    {
        m_closeAsked = false;
        frame->CallAfter([] {
            if (MainFrame* f = GetMainFrame(); f && !f->IsBeingDeleted())
                f->Close();
        });
    }
    bool TakeClose()
    {
        if (!CSimulationForm::IsRunning())
            return false;
        m_closeAsked = true;
        return true;
    }
    void CloseForm() override
    {
        if (MainFrame* frame = GetMainFrame())
            frame->CloseTaskPanelForm();
    }
    void Beep(int, int) override { wxBell(); }
    void SimulateActiveDoc() override { BramlexSimulateActiveDoc(); }

private:
    bool m_closeAsked = false;
};

// What the model manager asks of the form.
class SimulationLink : public CSimulationFormLink {
public:
    void FreeTextures() override { CSimulationForm::FreeTextures(); }
    void ApplyMaterialShading(rlfDrawableRelief* relief) override { CSimulationForm::ApplyMaterialShading(relief); }
};

SimulationShell g_shell;
SimulationLink g_link;
}  // namespace

void BramlexInstallSimulationShell(bool install)
{
    CSimulationFormShell::Install(install ? &g_shell : nullptr);
    CSimulationFormLink::Install(install ? &g_link : nullptr);
}

bool BramlexCloseDuringSimulation()
{
    return g_shell.TakeClose();
}

bool BramlexShowSimulationForm()
{
    MainFrame* frame = GetMainFrame();
    BramlexAppToolbox* toolbox = frame ? frame->GetToolpathToolbox() : nullptr;
    if (!toolbox || !GetActiveCadDoc() || !toolbox->RemoveForm())
        return false;
    // The operation icons stay above the form when the options ask for them.
    if (GetToolpathOpsVisibleWithPreview())
        frame->BuildToolboxGroups(true);
    else
        toolbox->CloseForm();
    auto* form = new CSimulationFormWindow(true);
    if (!toolbox->ShowForm(form, CSimulationForm::TemplateId, CSimulationForm::IdsCaption, CSimulationForm::IconId)) {
        delete form;
        frame->BuildToolboxGroups(true);
        return false;
    }
    frame->ShowToolpathPane(false);
    return true;
}

bool BramlexSimulateActiveDoc()
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    return doc && doc->SimulateToolpath();
}

bool BramlexAppDocShell::HasSimulationModel()
{
    return CSimulationForm::HasModel();
}

void BramlexAppDocShell::SimulateActiveDoc()
{
    BramlexSimulateActiveDoc();
}

bool MainFrame::EnableToolpathToolbox(bool enable)
{
    // The toolbox sits in the toolpath pane, which the working state disables as a whole.
    if (wxWindow* pane = GetPane(ToolpathPane).window) {
        pane->Enable(enable);
        // GTK keeps showing the controls greyed as they were last drawn while the pane was off.
        pane->Refresh();
    }
    if (m_toolpathToolbox)
        m_toolpathToolbox->Enable(enable);
    return true;
}
