// The holding-tab form's window in the toolpath toolbox, from layout 599: the controls of the tab
// form's presenter. Opened from the profile form, its Close brings the profile form back.
#pragma once
#include <memory>

#include "operations/uiMachiningFormWindow.h"
#include "operations/uiTabForm.h"

class uiTabFormWindow : public uiMachiningFormWindow {
public:
    explicit uiTabFormWindow(std::unique_ptr<uiTabForm> form);
    ~uiTabFormWindow() override;

    uiTabForm& GetForm() { return *m_form; }
    bool OnInitDialog() override;
    bool UpdateControls() override;
    const mcTool* GetTool(double& cutDepth) override
    {
        cutDepth = 0.0;
        return nullptr;
    }
    void OnCancel() override { Close(); }

    uiTabFormFields ReadFields() const;
    void ShowFields(const uiTabFormFields& fields);
    void AddTabs();
    void DeleteAllTabs();
    // Back to the profile form when opened from it, else closed.
    void Close();

private:
    void Spin(int spinId, bool up);

    std::unique_ptr<uiTabForm> m_form;
    bool m_ready = false;  // the controls hold the form's values
};

// The tab command: the form on its own, on doc's selection.
bool OpenTabForm(BramlexCadDoc& doc);
