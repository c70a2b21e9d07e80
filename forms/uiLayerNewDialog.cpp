/*
 * Runs the modal new-layer dialog over a presenter it holds by reference, so the presenter must
 * outlive it. The constructor fills the controls from the presenter, and each way out copies them
 * back before the dialog ends. Return and the OK button go through OnOK, which ends the dialog
 * only if the presenter accepts; Cancel and closing the window go through Finish.
 */
#include "forms/uiLayerNewDialog.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/textctrl.h>

#include "forms/uiLayerDialogBody.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utStringTable.h"

uiLayerNewDialog::uiLayerNewDialog(wxWindow* parent, uiLayerNewPresenter& presenter)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_presenter(presenter)
{
    m_body = uiMakeLayerDialogBody(this, uiLayerNewPresenter::TemplateId, [this] { Finish(wxID_CANCEL); });
    // Without a body nothing is bound or filled; IsReady then answers false and Run returns before
    // showing anything.
    if (!m_body)
        return;
    SetTitle(wxString(utGetString(uiLayerNewPresenter::KindCreate)));
    if (auto* name = dynamic_cast<wxTextCtrl*>(Control(IdName)); name && !presenter.GetProposedName().empty())
        name->ChangeValue(wxString(presenter.GetProposedName()));
    if (auto* colour = dynamic_cast<wxColourPickerCtrl*>(Control(IdColour)))
        colour->SetColour(*wxBLACK);
    // Matches the black just set in the picker, so the two agree even if the layout has no colour
    // control to read back.
    presenter.colour = 0;
    if (auto* visible = dynamic_cast<wxCheckBox*>(Control(IdVisible)))
        visible->SetValue(true);
    if (auto* active = dynamic_cast<wxCheckBox*>(Control(IdMakeActive)))
        active->SetValue(presenter.GetProposedMakeActive());
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, IdOK);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, IdCancel);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Finish(wxID_CANCEL); });
    // The hook sees keys before the focused control does. Keys other than Return must be skipped
    // on, or typing in the name box would stop working.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
            OnOK();
        else
            event.Skip();
    });
    if (wxWindow* name = Control(IdName))
        name->SetFocus();
}

wxWindow* uiLayerNewDialog::Control(int id) const
{
    return m_body ? m_body->FindWindow(id) : nullptr;
}

// A control that is absent or of another type leaves its presenter field as it was.
void uiLayerNewDialog::ReadControls()
{
    if (auto* name = dynamic_cast<wxTextCtrl*>(Control(IdName)))
        m_presenter.name = name->GetValue().ToStdWstring();
    if (auto* colour = dynamic_cast<wxColourPickerCtrl*>(Control(IdColour)))
        m_presenter.colour = uiValueFromColour(colour->GetColour());
    if (auto* visible = dynamic_cast<wxCheckBox*>(Control(IdVisible)))
        m_presenter.visible = visible->GetValue();
    if (auto* active = dynamic_cast<wxCheckBox*>(Control(IdMakeActive)))
        m_presenter.makeActive = active->GetValue();
}

void uiLayerNewDialog::OnOK()
{
    ReadControls();
    // When the presenter refuses, the dialog stays open with what was typed.
    if (m_presenter.OnOK())
        End(wxID_OK);
}

void uiLayerNewDialog::Finish(int code)
{
    ReadControls();
    End(code);
}

void uiLayerNewDialog::End(int code)
{
    // EndModal is only valid while the modal loop runs, so a dialog shown otherwise is just
    // hidden.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

bool uiLayerNewDialog::Run(wxWindow* parent, uiLayerNewPresenter& presenter)
{
    uiLayerNewDialog dialog(parent, presenter);
    if (!dialog.IsReady())
        return false;
    dialog.CentreOnParent();
    return dialog.ShowModal() == wxID_OK;
}
