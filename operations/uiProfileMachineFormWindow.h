// The profile form's window in the toolpath toolbox, from layout 598: the controls of the profile
// form's presenter. It shows the picture of the cut side and direction, opens the tool database,
// the pass depth editor and the holding-tab form, and closes (or gives way to the simulation)
// after a Calculate.
#pragma once
#include <memory>

#include "operations/uiMachiningFormWindow.h"
#include "operations/uiProfileMachineForm.h"

class mcToolpath;
class uiProfileAdvancedTabs;

class uiProfileMachineFormWindow : public uiMachiningFormWindow {
public:
    // The inlay step depth has an edit of its own (1005 is the ramp distance).
    static constexpr int IdInlayStepDepth = 1008;

    explicit uiProfileMachineFormWindow(std::unique_ptr<uiProfileMachineForm> form);
    ~uiProfileMachineFormWindow() override;

    uiProfileMachineForm& GetForm() { return *m_form; }
    bool OnInitDialog() override;
    bool UpdateControls() override;
    // The tool database changed: the form's tool as it now holds it.
    void RefreshForm() override;
    const mcTool* GetTool(double& cutDepth) override { return m_form->GetTool(cutDepth); }
    wxString GetToolTipText(int controlId) override;
    void SetTaskPanelGroup(utTaskPanelGroup* group) override;
    // A selection the form did not make itself: the toolpath no longer follows its filter.
    void SelectionChanged() override;

    uiProfileFormFields ReadFields() const;
    void ShowFields(const uiProfileFormFields& fields);
    // Controls into the presenter.
    void ReadControls();

    void OnCalculate();
    void OnClose();
    void EditTabs();
    void EditPassDepths();

private:
    void Refresh2dView();
    uiProfileAdvancedTabs* Tabs() const;

    std::unique_ptr<uiProfileMachineForm> m_form;
    bool m_ready = false;
    bool m_guard = false;
};

// Shows the form in the toolpath toolbox with its template, caption and icon; false when it could
// not be shown.
bool OpenProfileMachineForm(std::unique_ptr<uiProfileMachineForm> form);
// The profile command on doc: mode 0, a new toolpath.
bool OpenNewProfileMachineForm(BramlexCadDoc& doc);
// Opens the form on a profile toolpath of doc to edit it; false when nothing opened.
bool EditProfileToolpath(BramlexCadDoc& doc, mcToolpath& toolpath);
