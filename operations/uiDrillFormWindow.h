// The window of the drilling form in the toolpath toolbox, from layout 630: it moves values between
// its controls and the form (uiDrillForm) and passes the buttons on.
#pragma once
#include <memory>

#include "operations/uiDrillForm.h"
#include "operations/uiMachiningFormWindow.h"

class mcToolpath;

class uiDrillFormWindow : public uiMachiningFormWindow {
public:
    explicit uiDrillFormWindow(BramlexCadDoc& doc);
    ~uiDrillFormWindow() override;

    uiDrillForm& GetForm() { return *m_form; }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    // The tool database changed: the form's tool as it now holds it.
    void RefreshForm() override;
    const mcTool* GetTool(double& cutDepth) override;
    wxString GetToolTipText(int controlId) override;

    // Opens the form on a toolpath of its own (before the window is made).
    bool LoadToolpath(mcToolpath* toolpath);

    // Controls to form and back.
    void ReadControls();
    void ShowValues();

    void OnCalculate();

private:
    std::unique_ptr<uiDrillForm> m_form;
};

// Opens the drilling form on doc in the main frame's toolpath toolbox, on toolpath when one is
// given. False when it could not be shown.
bool OpenDrillForm(BramlexCadDoc& doc, mcToolpath* toolpath);
