// The window of the machining time summary in the toolpath toolbox, from layout 231: the rapid
// rate, its units and the scale factor, the time of every toolpath and the total.
#pragma once
#include <memory>

#include "forms/uiDrawingPanelDialog.h"
#include "operations/ToolpathSummaryForm.h"

class BramlexCadDoc;
class uiMachiningShell;

class ToolpathSummaryFormWindow : public uiDrawingPanelDialog {
public:
    explicit ToolpathSummaryFormWindow(std::unique_ptr<ToolpathSummaryForm> form) : m_form(std::move(form)) {}

    ToolpathSummaryForm& GetForm() { return *m_form; }
    bool OnInitDialog() override;
    void OnOK() override;
    // A change of 1039, 1101 or 1100: the settings from the controls, the summary again.
    void OnSettingsChanged(bool fromControls);

private:
    void ShowValues(const ToolpathSummaryForm::Values& values, bool withSettings);
    std::wstring Text(int id) const;
    int UnitsSelection() const;

    std::unique_ptr<ToolpathSummaryForm> m_form;
    bool m_guard = false;
};

// Command 32957: the summary for doc, the open job, in the frame's toolpath toolbox. False (after
// a beep) without a job, or when it could not be shown.
bool OpenToolpathSummaryForm(uiMachiningShell& shell, const BramlexCadDoc* doc);
