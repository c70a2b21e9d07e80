// The desktop side of what the machining forms ask: the main frame's toolpath toolbox, its file
// chooser and commands, the 3D view and the simulation form, and the program and product options
// the forms follow. The main frame installs it while it exists.
#pragma once
#include "operations/uiMachiningOptions.h"
#include "operations/uiMachiningShell.h"

class MainFrame;

class BramlexMachiningShell : public uiMachiningShell, public uiMachiningOptions {
public:
    explicit BramlexMachiningShell(MainFrame& frame) : m_frame(frame) {}
    ~BramlexMachiningShell() override;
    BramlexMachiningShell(const BramlexMachiningShell&) = delete;
    BramlexMachiningShell& operator=(const BramlexMachiningShell&) = delete;

    // Installs both roles (true) or takes them back when they are still this object's (false).
    void Install(bool install);

    // uiMachiningShell
    wxWindow* GetFormOwner() override;
    bool HasToolpathToolbox() override;
    bool ShowToolpathToolboxForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId) override;
    bool RemoveToolpathToolboxForm() override;
    void RebuildToolpathToolboxGroups() override;
    void BringOutToolpathPane() override;
    void CloseToolboxForm(utTaskPanelDlg* form) override;
    void CloseShownTaskForm() override;
    void PostFrameCommand(int id) override;
    std::wstring ChooseSaveFile(const std::wstring& filter, const std::wstring& proposed,
                                const std::wstring& extension, const std::wstring& title) override;
    void BringUp3dView() override;
    bool ShowSimulationForm() override;

    // uiMachiningOptions
    bool Create2dToolpathPreviews() const override;
    bool SwapTo3dWhenCalcToolpath() const override;
    bool GetProductOptionBool(const std::wstring& name, bool defaultValue) const override;

private:
    MainFrame& m_frame;
};
