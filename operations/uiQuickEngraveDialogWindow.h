// The window of the quick engrave form in the toolpath toolbox, from layout 427: it moves values
// between its controls and the form (uiQuickEngraveDialog), shows the form's state and the
// saver's post list and Save button, and passes the user's actions on.
#pragma once
#include <memory>

#include "operations/uiMachiningFormWindow.h"
#include "operations/uiQuickEngraveDialog.h"

class mcSaverDialogs;
class mcToolpath;

class uiQuickEngraveDialogWindow : public uiMachiningFormWindow, public mcToolpathSaverView {
public:
    // The presenter is built by the caller (it holds the services); the window takes it over.
    explicit uiQuickEngraveDialogWindow(std::unique_ptr<uiQuickEngraveDialog> form);
    ~uiQuickEngraveDialogWindow() override;

    uiQuickEngraveDialog& GetForm() { return *m_form; }
    // The dialogs the saver opens live as long as the window.
    void KeepDialogs(std::unique_ptr<mcSaverDialogs> dialogs) { m_dialogs = std::move(dialogs); }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    // The tool database changed: the form's tool as it now holds it.
    void RefreshForm() override;
    const mcTool* GetTool(double& cutDepth) override;
    wxString GetToolTipText(int controlId) override;
    void SelectionChanged() override { m_form->SelectionChanged(); }
    void ControlsChanged() override;

    // Controls to form and back.
    void ReadControls();
    void ShowValues();

private:
    std::unique_ptr<uiQuickEngraveDialog> m_form;
    std::unique_ptr<mcSaverDialogs> m_dialogs;
    bool m_showing = false;
    bool m_ready = false;
};

// The quick engrave form on doc in the main frame's toolpath toolbox, on toolpath when one is
// given (editing). False when it could not be shown.
bool OpenQuickEngraveForm(BramlexCadDoc& doc, mcToolpath* toolpath);
