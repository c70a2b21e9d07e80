/*
 * Passes the machining forms' requests on to the main frame, the 3D view, the simulation form and
 * the stored options. One object fills two globally registered roles, shell and options, and
 * Install sets or withdraws both. It holds the frame by reference, so the frame must outlive it.
 */
#include "app/BramlexMachiningShell.h"

#include "app/Bramlex3dView.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexProductOptions.h"
#include "app/BramlexSimulationShell.h"
#include "app/MainFrame.h"

BramlexMachiningShell::~BramlexMachiningShell()
{
    // Keeps the two global registrations from pointing at a destroyed object.
    Install(false);
}

void BramlexMachiningShell::Install(bool install)
{
    if (install) {
        uiSetMachiningShell(this);
        uiSetMachiningOptions(this);
        return;
    }
    // Each role is tested on its own, because another object may have taken over just one of them;
    // that one must stay installed.
    if (&uiGetMachiningShell() == this)
        uiSetMachiningShell(nullptr);
    if (&uiGetMachiningOptions() == this)
        uiSetMachiningOptions(nullptr);
}

wxWindow* BramlexMachiningShell::GetFormOwner()
{
    return &m_frame;
}

bool BramlexMachiningShell::HasToolpathToolbox()
{
    return m_frame.GetToolpathToolbox() != nullptr;
}

bool BramlexMachiningShell::ShowToolpathToolboxForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId)
{
    BramlexAppToolbox* toolbox = m_frame.GetToolpathToolbox();
    // False both when the frame has no toolpath toolbox and when the toolbox returns null for the
    // form.
    return toolbox && toolbox->ShowForm(form, templateId, captionId, iconId) != nullptr;
}

bool BramlexMachiningShell::RemoveToolpathToolboxForm()
{
    BramlexAppToolbox* toolbox = m_frame.GetToolpathToolbox();
    // Without a toolbox there is nothing to remove, and the answer is false.
    return toolbox && toolbox->RemoveForm();
}

void BramlexMachiningShell::RebuildToolpathToolboxGroups()
{
    m_frame.BuildToolboxGroups(true);
}

void BramlexMachiningShell::BringOutToolpathPane()
{
    m_frame.ShowToolpathPane(false);
}

void BramlexMachiningShell::CloseToolboxForm(utTaskPanelDlg* form)
{
    m_frame.CloseForm(form);
}

void BramlexMachiningShell::CloseShownTaskForm()
{
    m_frame.CloseTaskPanelForm();
}

void BramlexMachiningShell::PostFrameCommand(int id)
{
    m_frame.PostCommand(id);
}

std::wstring BramlexMachiningShell::ChooseSaveFile(const std::wstring& filter, const std::wstring& proposed,
                                                   const std::wstring& extension, const std::wstring& title)
{
    return m_frame.AskFileName(true, filter, proposed, extension, title);
}

void BramlexMachiningShell::BringUp3dView()
{
    BramlexShow3dView();
}

bool BramlexMachiningShell::ShowSimulationForm()
{
    return BramlexShowSimulationForm();
}

bool BramlexMachiningShell::Create2dToolpathPreviews() const
{
    return GetCreate2dToolpathPreviews();
}

bool BramlexMachiningShell::SwapTo3dWhenCalcToolpath() const
{
    return GetSwapTo3dWhenCalcToolpath();
}

bool BramlexMachiningShell::GetProductOptionBool(const std::wstring& name, bool defaultValue) const
{
    // The leading :: is needed: the unqualified name would find this member function and call
    // itself without end.
    return ::GetProductOptionBool(name, defaultValue);
}
