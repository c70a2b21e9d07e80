/*
 * Connects the controls of the guide form to the public values of the presenter. Most handlers
 * make the same round: TakeValues reads the fields, the presenter acts, ShowValues writes the
 * results back and UpdateControls opens or closes controls to match. The order matters, because
 * the presenter works on its own values and never sees the controls. Spacing and copies are static
 * in the presenter, so they carry over to the next dialog.
 */
#include "forms/uiGuidePropertiesDialog.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "forms/uiLayerDialogBody.h"
#include "util/controls/utEditFields.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utAppServices.h"
#include "util/utNumberFormat.h"

uiGuidePropertiesDialog::uiGuidePropertiesDialog(wxWindow* parent, uiGuidePropertiesPresenter& presenter)
    : wxDialog(parent, wxID_ANY, "Guide Properties", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_presenter(presenter)
{
    // Without a body the constructor stops here with nothing bound; IsReady is then false and Run
    // returns wxID_CANCEL without showing the dialog.
    m_body = uiMakeLayerDialogBody(this, uiGuidePropertiesPresenter::TemplateId, [this] { End(wxID_CANCEL); });
    if (!m_body)
        return;
    const wxString unit(GetAppServices().GetUnitLabel());
    for (int id : {IdUnit, IdUnit2})
        if (auto* label = dynamic_cast<wxStaticText*>(Control(id)))
            label->SetLabel(unit);
    // The range reaches to both sides of 0 because the handler puts the button back to 0 after
    // each click; a range starting at 0 would block one of the directions.
    if (auto* spin = dynamic_cast<wxSpinButton*>(Control(IdCopiesSpin)))
        spin->SetRange(-1000, 1000);
    // The fields are filled before any handler is bound, so text events from the filling cannot
    // make TakeValues read a half-filled form.
    ShowValues();
    UpdateControls();

    m_body->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        TakeValues();
        UpdateControls();
    }, IdTyped);
    m_body->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        TakeValues();
        m_presenter.oneGuide = true;
        ShowValues();
        UpdateControls();
    }, IdOneGuide);
    m_body->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        TakeValues();
        m_presenter.oneGuide = false;
        ShowValues();
        UpdateControls();
    }, IdCopiesMode);
    m_body->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        // TakeValues does not read the lock box, so this handler is the only way its state reaches
        // the presenter.
        m_presenter.SetLocked(event.IsChecked());
        TakeValues();
        UpdateControls();
    }, IdLocked);
    m_body->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        // The spin counts up while it reports no more than 0.
        TakeValues();
        const int step = event.GetPosition() <= 0 ? 1 : -1;
        if (auto* spin = dynamic_cast<wxSpinButton*>(Control(IdCopiesSpin)))
            spin->SetValue(0);
        // The clamp holds the count at the ends: 999 and a step of 1 stays 999, 1 and a step of -1
        // stays 1.
        uiGuidePropertiesPresenter::copies = uiGuidePropertiesPresenter::ClampCopies(uiGuidePropertiesPresenter::copies + step);
        if (auto* edit = dynamic_cast<wxTextCtrl*>(Control(IdCopies)))
            utSetEditInt(edit, uiGuidePropertiesPresenter::copies);
    }, IdCopiesSpin);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Reads the fields first so that Move uses the latest number. Afterwards typed equals
        // current, and UpdateControls closes the Move button again.
        TakeValues();
        m_presenter.Move();
        ShowValues();
        UpdateControls();
    }, IdMove);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // After one new guide the presenter edits that guide, so ShowValues then shows its
        // position and the next Move or Delete applies to it. After copies the same guide stays in
        // the dialog.
        TakeValues();
        m_presenter.Create();
        ShowValues();
        UpdateControls();
    }, IdCreate);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The presenter holds no guide after Delete, so the dialog has to end here. No fields are
        // read, as their values are no longer needed.
        m_presenter.Delete();
        End(uiGuidePropertiesPresenter::EndDeleted);
    }, IdDelete);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { End(wxID_CANCEL); }, IdClose);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { End(wxID_CANCEL); });
}

// Null without a body or when the layout lacks the id, which is why callers test the result before
// using it.
wxWindow* uiGuidePropertiesDialog::Control(int id) const
{
    return m_body ? m_body->FindWindow(id) : nullptr;
}

void uiGuidePropertiesDialog::ShowValues()
{
    const bool metric = GetAppServices().IsJobMetric();
    if (auto* current = dynamic_cast<wxStaticText*>(Control(IdCurrent)))
        current->SetLabel(wxString(utFormatLength(m_presenter.current, metric)));
    if (auto* typed = dynamic_cast<wxTextCtrl*>(Control(IdTyped)))
        utSetEditDouble(typed, m_presenter.typed, metric, -1);
    if (auto* locked = dynamic_cast<wxCheckBox*>(Control(IdLocked)))
        locked->SetValue(m_presenter.locked);
    if (auto* one = dynamic_cast<wxRadioButton*>(Control(IdOneGuide)))
        one->SetValue(m_presenter.oneGuide);
    if (auto* copiesMode = dynamic_cast<wxRadioButton*>(Control(IdCopiesMode)))
        copiesMode->SetValue(!m_presenter.oneGuide);
    if (auto* copies = dynamic_cast<wxTextCtrl*>(Control(IdCopies)))
        utSetEditInt(copies, uiGuidePropertiesPresenter::copies);
    // One field serves both modes: with target 12.5 and spacing 2 it shows 12.5 for one guide and
    // 2 for copies.
    if (auto* value = dynamic_cast<wxTextCtrl*>(Control(IdValue)))
        utSetEditDouble(value, m_presenter.oneGuide ? m_presenter.target : uiGuidePropertiesPresenter::spacing,
                        metric, -1);
}

void uiGuidePropertiesDialog::TakeValues()
{
    if (auto* typed = dynamic_cast<wxTextCtrl*>(Control(IdTyped)))
        m_presenter.typed = utGetEditDouble(typed);
    if (auto* copies = dynamic_cast<wxTextCtrl*>(Control(IdCopies))) {
        const int typedCopies = utGetEditInt(copies);
        uiGuidePropertiesPresenter::copies = uiGuidePropertiesPresenter::ClampCopies(typedCopies);
        // Writes back only a corrected count: 0 turns into 1 and 5000 into 999, while a number in
        // range leaves the field as typed.
        if (typedCopies != uiGuidePropertiesPresenter::copies)
            utSetEditInt(copies, uiGuidePropertiesPresenter::copies);
    }
    if (auto* one = dynamic_cast<wxRadioButton*>(Control(IdOneGuide)))
        m_presenter.oneGuide = one->GetValue();
    // Relies on oneGuide having just been set from the radio button, since it decides which of the
    // two values receives the number.
    if (auto* value = dynamic_cast<wxTextCtrl*>(Control(IdValue))) {
        if (m_presenter.oneGuide)
            m_presenter.target = utGetEditDouble(value);
        else
            uiGuidePropertiesPresenter::spacing = utGetEditDouble(value);
    }
}

// Works from the presenter's values, not the fields, so it belongs after TakeValues or an action.
void uiGuidePropertiesDialog::UpdateControls()
{
    for (int id : {IdCopiesLabel, IdCopies, IdCopiesSpin})
        if (wxWindow* control = Control(id))
            control->Enable(!m_presenter.oneGuide);
    if (wxWindow* move = Control(IdMove))
        move->Enable(m_presenter.CanMove());
}

void uiGuidePropertiesDialog::End(int code)
{
    // EndModal is valid only while the modal loop runs; a dialog shown in another way is just
    // hidden.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

int uiGuidePropertiesDialog::Run(wxWindow* parent, vcGuideLine& guide, vcCadView* view, vcGuideHost& guides)
{
    // The presenter is declared first so that it outlives the dialog, which keeps a reference to
    // it.
    uiGuidePropertiesPresenter presenter(&guide, view, &guides);
    uiGuidePropertiesDialog dialog(parent, presenter);
    if (!dialog.IsReady())
        return wxID_CANCEL;
    dialog.CentreOnParent();
    return dialog.ShowModal();
}
