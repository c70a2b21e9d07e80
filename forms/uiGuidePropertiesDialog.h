// The modal guide properties dialog (layout 476) over its presenter: the guide's position, Move,
// the lock, one new guide or copies at a spacing, Delete (the dialog then ends with 8).
#pragma once
#include <wx/dialog.h>

#include "forms/uiGuidePropertiesPresenter.h"

class utTaskPanelDlg;

class uiGuidePropertiesDialog : public wxDialog {
public:
    enum : int {
        IdCurrent = 1543, IdTyped = 1531, IdUnit = 1540, IdUnit2 = 1062, IdMove = 1139, IdLocked = 1000,
        IdOneGuide = 1534, IdCopiesMode = 1535, IdValue = 1005, IdCopiesLabel = 1536, IdCopies = 1537,
        IdCopiesSpin = 1538, IdCreate = 1026, IdDelete = 1532, IdClose = 2
    };

    uiGuidePropertiesDialog(wxWindow* parent, uiGuidePropertiesPresenter& presenter);
    bool IsReady() const { return m_body != nullptr; }
    wxWindow* Control(int id) const;

    // Runs the dialog modally on the guide; the dialog's end code (8 after Delete).
    static int Run(wxWindow* parent, vcGuideLine& guide, vcCadView* view, vcGuideHost& guides);

private:
    // The presenter's values into the controls, and back (copies kept within 1 to 999).
    void ShowValues();
    void TakeValues();
    void UpdateControls();
    void End(int code);

    uiGuidePropertiesPresenter& m_presenter;
    utTaskPanelDlg* m_body = nullptr;
};
