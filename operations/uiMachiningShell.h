// What the machining forms ask of the desktop shell: the toolpath toolbox they open in, the main
// window that owns their dialogs and chooses their files, the 3D view and the simulation form that
// take a form's place after a calculation. The main frame installs its implementation
// (uiSetMachiningShell) while it exists; without one every request does nothing and answers no.
#pragma once
#include <string>

class utTaskPanelDlg;
class wxWindow;

class uiMachiningShell {
public:
    virtual ~uiMachiningShell() = default;

    // The main window: the owner of the forms' dialogs.
    virtual wxWindow* GetFormOwner() { return nullptr; }
    // Whether the toolpath toolbox, where the machining forms open, exists.
    virtual bool HasToolpathToolbox() { return false; }
    // Shows form in the toolpath toolbox in place of the form there (its layout, caption and
    // picture ids); false when the toolbox did not take it (the caller still owns it then).
    virtual bool ShowToolpathToolboxForm(utTaskPanelDlg* /*form*/, int /*templateId*/, int /*captionId*/,
                                         int /*iconId*/)
    {
        return false;
    }
    // Removes the toolpath toolbox's form; false without a toolbox or when the form may not go.
    virtual bool RemoveToolpathToolboxForm() { return false; }
    // Shows the operation icons of the toolpath toolbox again (a form shown before may have
    // cleared them).
    virtual void RebuildToolpathToolboxGroups() {}
    // Brings the toolpath pane out of its strip, so that a form is seen where it opened.
    virtual void BringOutToolpathPane() {}
    // Removes form from the toolbox that shows it (from the form's own handlers).
    virtual void CloseToolboxForm(utTaskPanelDlg* /*form*/) {}
    // Closes whatever form the task panels show.
    virtual void CloseShownTaskForm() {}
    // Posts a command to the main window.
    virtual void PostFrameCommand(int /*id*/) {}
    // The main window's save-file chooser: filter ("text|pattern|..."), the proposed name, the
    // default extension and the dialog's title; the chosen path or empty for Cancel.
    virtual std::wstring ChooseSaveFile(const std::wstring& /*filter*/, const std::wstring& /*proposed*/,
                                        const std::wstring& /*extension*/, const std::wstring& /*title*/)
    {
        return {};
    }
    // The 3D view in front (made when there is none).
    virtual void BringUp3dView() {}
    // The simulation form in the toolpath toolbox in place of the form shown there; false without
    // a job or when that form may not go.
    virtual bool ShowSimulationForm() { return false; }
};

// Null puts back the shell that does nothing.
void uiSetMachiningShell(uiMachiningShell* shell);
uiMachiningShell& uiGetMachiningShell();
// Whether a shell other than the one that does nothing is installed.
bool uiHasMachiningShell();
