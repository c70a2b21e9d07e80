/*
 * Lets the user choose whether the objects of a layer about to be deleted move to another layer or
 * go with it. The constructor fills the controls from the presenter, OnOK writes the choice back,
 * and the presenter decides whether the dialog may end. Run goes on to the modal loop only after
 * IsReady confirms that the body was built.
 */
#include "forms/uiLayerDeleteDialog.h"

#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "drawing/vcCadLayer.h"
#include "forms/uiLayerDialogBody.h"
#include "forms/uiLayerManagementPresenter.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utStringTable.h"

uiLayerDeleteDialog::uiLayerDeleteDialog(wxWindow* parent, uiLayerDeletePresenter& presenter)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_presenter(presenter)
{
    // Leaving early keeps m_body null, so IsReady is false and Run returns false without showing
    // anything.
    if (!presenter.CanOpen())
        return;
    m_body = uiMakeLayerDialogBody(this, uiLayerDeletePresenter::TemplateId, [this] { EndModal(wxID_CANCEL); });
    if (!m_body)
        return;
    SetTitle(wxString(utGetString(uiLayerManagementPresenter::KindDelete)));
    if (wxWindow* name = Control(IdName))
        name->SetLabel(wxString(presenter.GetLayer()->GetName()));
    if (auto* targets = dynamic_cast<wxComboBox*>(Control(IdTargets))) {
        for (const vcCadLayer* layer : presenter.GetTargets())
            targets->Append(wxString(layer->GetName()));
        targets->SetSelection(presenter.GetProposedTarget());
    }
    if (auto* move = dynamic_cast<wxRadioButton*>(Control(IdMove)))
        move->SetValue(true);
    // SetValue sends no radio event, so the presenter's flag and the enabled state of the target
    // list are set by hand.
    OnMoveChosen(true);
    m_body->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnMoveChosen(true); }, IdMove);
    m_body->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnMoveChosen(false); }, IdDelete);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, IdOK);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, IdCancel);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(wxID_CANCEL); });
}

wxWindow* uiLayerDeleteDialog::Control(int id) const
{
    return m_body ? m_body->FindWindow(id) : nullptr;
}

void uiLayerDeleteDialog::OnMoveChosen(bool move)
{
    m_presenter.moveObjects = move;
    for (int id : {IdTargets, IdTargetLabel})
        if (wxWindow* control = Control(id))
            control->Enable(move);
}

void uiLayerDeleteDialog::OnOK()
{
    // The controls are read afresh, whatever the earlier events stored. An empty selection arrives
    // as -1, which the presenter refuses when moving is chosen.
    if (auto* move = dynamic_cast<wxRadioButton*>(Control(IdMove)))
        m_presenter.moveObjects = move->GetValue();
    if (auto* targets = dynamic_cast<wxComboBox*>(Control(IdTargets)))
        m_presenter.selectedTarget = targets->GetSelection();
    // On a refusal the dialog stays open for another choice.
    if (m_presenter.OnOK())
        EndModal(wxID_OK);
}

bool uiLayerDeleteDialog::Run(wxWindow* parent, uiLayerDeletePresenter& presenter)
{
    uiLayerDeleteDialog dialog(parent, presenter);
    if (!dialog.IsReady())
        return false;
    dialog.CentreOnParent();
    return dialog.ShowModal() == wxID_OK;
}
