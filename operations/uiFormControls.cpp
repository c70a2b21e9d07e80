/*
 * Reaches a form's controls by id through one lookup, Find, which gives null when there is no form
 * or no such window. The typed accessors cast what Find gives, so a control of another kind is
 * treated like a missing one: getters then answer 0, -1, false or an empty text, and setters do
 * nothing. GetDouble alone skips Find and hands the form and id to the number field reader.
 */
#include "operations/uiFormControls.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "util/controls/CCalcEdit.h"
#include "util/controls/utEditFields.h"
#include "util/utNumberFormat.h"

wxWindow* uiFormControls::Find(int id) const
{
    return m_form ? m_form->FindWindow(id) : nullptr;
}

wxTextCtrl* uiFormControls::GetEdit(int id) const
{
    return dynamic_cast<wxTextCtrl*>(Find(id));
}

double uiFormControls::GetDouble(int id) const
{
    return utReadNumberField(m_form, id).value;
}

void uiFormControls::SetDouble(int id, double value, bool metric, int decimals)
{
    if (wxTextCtrl* edit = GetEdit(id))
        utSetEditDouble(edit, value, metric, decimals);
}

int uiFormControls::GetInt(int id) const
{
    // A missing edit reads as 0, the same as a typed 0.
    wxTextCtrl* edit = GetEdit(id);
    return edit ? utParseEditInt(edit->GetValue().ToStdWstring()) : 0;
}

void uiFormControls::SetInt(int id, int value)
{
    // ChangeValue sends no text event, so a value set here does not look like typing.
    if (wxTextCtrl* edit = GetEdit(id))
        edit->ChangeValue(wxString::Format("%d", value));
}

// The position counts ids, not buttons found: with ids {10, 11, 12}, 11 missing and 12 set, the
// answer is still 2.
int uiFormControls::GetRadio(std::initializer_list<int> ids) const
{
    int i = 0;
    for (int id : ids) {
        if (auto* radio = dynamic_cast<wxRadioButton*>(Find(id)); radio && radio->GetValue())
            return i;
        ++i;
    }
    return -1;
}

void uiFormControls::SetRadio(std::initializer_list<int> ids, int value)
{
    // GetRadio's -1 written back lands here and leaves the group as it is.
    if (value < 0 || value >= static_cast<int>(ids.size()))
        return;
    if (auto* radio = dynamic_cast<wxRadioButton*>(Find(*(ids.begin() + value))))
        radio->SetValue(true);
}

bool uiFormControls::GetCheck(int id) const
{
    auto* box = dynamic_cast<wxCheckBox*>(Find(id));
    return box && box->GetValue();
}

void uiFormControls::SetCheck(int id, bool on)
{
    if (auto* box = dynamic_cast<wxCheckBox*>(Find(id)))
        box->SetValue(on);
}

wxString uiFormControls::GetText(int id) const
{
    if (wxTextCtrl* edit = GetEdit(id))
        return edit->GetValue();
    wxWindow* control = Find(id);
    return control ? control->GetLabel() : wxString();
}

void uiFormControls::SetText(int id, const wxString& text)
{
    if (wxTextCtrl* edit = GetEdit(id))
        edit->ChangeValue(text);
    else if (wxWindow* control = Find(id))
        control->SetLabel(text);
}

void uiFormControls::Enable(int id, bool enable)
{
    if (wxWindow* control = Find(id))
        control->Enable(enable);
}

void uiFormControls::Show(int id, bool show)
{
    if (wxWindow* control = Find(id))
        control->Show(show);
}

bool uiFormControls::IsEnabled(int id) const
{
    wxWindow* control = Find(id);
    return control && control->IsEnabled();
}

bool uiFormControls::IsShown(int id) const
{
    wxWindow* control = Find(id);
    return control && control->IsShown();
}
