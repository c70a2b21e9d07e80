// The modal delete-layer dialog (layout 421): whether the objects of the layer go to another
// layer (which) or are deleted with it, over its presenter.
#pragma once
#include <wx/dialog.h>

#include "forms/uiLayerDeletePresenter.h"

class utTaskPanelDlg;

class uiLayerDeleteDialog : public wxDialog {
public:
    enum : int { IdName = 1411, IdMove = 1001, IdDelete = 1002, IdTargets = 1410, IdTargetLabel = 1407, IdOK = 1, IdCancel = 2 };

    uiLayerDeleteDialog(wxWindow* parent, uiLayerDeletePresenter& presenter);
    bool IsReady() const { return m_body != nullptr; }
    wxWindow* Control(int id) const;

    // Shows the dialog modally; true when it ended with OK. Nothing opens (false) when the
    // presenter has no layer or layer manager.
    static bool Run(wxWindow* parent, uiLayerDeletePresenter& presenter);

private:
    void OnMoveChosen(bool move);
    void OnOK();

    uiLayerDeletePresenter& m_presenter;
    utTaskPanelDlg* m_body = nullptr;
};
