// A layout of the language bundle as the content of a modal dialog: Escape (which a task-panel
// form never lets close anything) cancels the dialog, and the layout's hidden label "title" names
// it.
#pragma once
#include "util/controls/utTaskPanelDlg.h"

class wxDialog;

class uiModalLayout : public utTaskPanelDlg {
public:
    uiModalLayout(wxDialog& dialog, int templateId)
        : utTaskPanelDlg(nullptr, templateId), m_dialog(dialog), m_templateId(templateId)
    {
    }
    // Creates the layout in the dialog and titles the dialog; false when the bundle has none.
    bool Load();
    void OnCancel() override;

private:
    wxDialog& m_dialog;
    int m_templateId;
};
