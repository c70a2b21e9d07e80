// The modal new-layer dialog (layout 420): name, colour, visible and make-active, over its
// presenter, which checks OK and creates the layer.
#pragma once
#include <wx/dialog.h>

#include <string>

#include "forms/uiLayerNewPresenter.h"

class utTaskPanelDlg;

class uiLayerNewDialog : public wxDialog {
public:
    enum : int { IdName = 1408, IdColour = 1402, IdVisible = 1000, IdMakeActive = 1001, IdOK = 1, IdCancel = 2 };

    uiLayerNewDialog(wxWindow* parent, uiLayerNewPresenter& presenter);
    bool IsReady() const { return m_body != nullptr; }
    wxWindow* Control(int id) const;

    static std::wstring MakeUniqueLayerName(BramlexCadDoc* doc) { return uiLayerNewPresenter::MakeUniqueLayerName(doc); }
    // Shows the dialog modally; true when it ended with OK. The presenter keeps the make-active
    // choice the dialog ended with either way.
    static bool Run(wxWindow* parent, uiLayerNewPresenter& presenter);

private:
    // The controls into the presenter.
    void ReadControls();
    void OnOK();
    // Ends with the code after reading the controls (Cancel keeps the make-active choice too).
    void Finish(int code);
    void End(int code);

    uiLayerNewPresenter& m_presenter;
    utTaskPanelDlg* m_body = nullptr;
};
