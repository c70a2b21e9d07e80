// The modal node properties dialog (layout 456): a node's X and Y in the job's units. OK stays
// disabled until a value is edited, so an untouched node is never moved.
#pragma once
#include <wx/dialog.h>

#include "drawing/vcDrawingForm.h"

class utTaskPanelDlg;

class uiNodePropertiesDialog : public wxDialog {
public:
    enum : int { IdX = 1511, IdUnitX = 1512, IdY = 1513, IdUnitY = 1514, IdOK = 1, IdCancel = 2 };

    uiNodePropertiesDialog(wxWindow* parent, const gePoint2& position);
    bool IsReady() const { return m_body != nullptr; }
    wxWindow* Control(int id) const;
    // What the dialog ended with: result 1 for OK, the values and whether one was edited.
    const vcNodeProperties& GetResult() const { return m_result; }

    // Runs it modally over the main window.
    static vcNodeProperties Run(const gePoint2& position);

private:
    void OnEdited();
    void End(int code);

    utTaskPanelDlg* m_body = nullptr;
    vcNodeProperties m_result;
};
