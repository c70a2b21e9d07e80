// The window of the pocket form in the toolpath toolbox, from layout 600: the controls of the
// pocket form's presenter, with the picture of the chosen clearance and cut direction.
#pragma once
#include <memory>

#include "operations/uiMachiningFormWindow.h"
#include "operations/uiPocketMachineForm.h"
#include "util/controls/utCommandIds.h"

class uiMachiningShell;
class mcToolpath;

class uiPocketMachineFormWindow : public uiMachiningFormWindow {
public:
    static constexpr int CommandId = cmd::PocketToolpath;

    explicit uiPocketMachineFormWindow(BramlexCadDoc& doc, int pocketMode = 0, bool groupBoxes = true);
    ~uiPocketMachineFormWindow() override;

    uiPocketMachineForm& GetForm() { return *m_form; }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    // The tool database changed: the form's tools as it now holds them.
    void RefreshForm() override;
    wxString GetToolTipText(int controlId) override;
    const mcTool* GetTool(double& cutDepth) override;

    // Form to controls and back.
    void ShowValues();
    void ReadControls();
    void OnCalculate();

private:
    void Handle(void (uiPocketMachineFormWindow::*action)());
    void Close() { CloseForm(); }

    std::unique_ptr<uiPocketMachineForm> m_form;
    bool m_ready = false;
    bool m_guard = false;
};

// Opens the pocket form on doc in the toolpath toolbox, filled from toolpath when one is given.
// False when it could not be shown.
bool OpenPocketForm(BramlexCadDoc& doc, mcToolpath* toolpath = nullptr);
// The pocket command on doc: the position form first while the job has no material.
void RunPocketCommand(uiMachiningShell& shell, BramlexCadDoc& doc);
