/*
 * Gives the drawing forms their common frame and access to controls by id. The helpers look a
 * control up and cast it to the kind they need; a missing or different control is skipped or read
 * as a default, so forms can share them with differing layouts. Edits in number fields lead to the
 * virtual UpdateControls. The two free functions do the same work for any window passed to them.
 */
#include "forms/uiDrawingPanelDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "util/controls/CCalcEdit.h"
#include "util/controls/utXPGroupBox.h"
#include "util/controls/utEditFields.h"
#include "document/uiFormShell.h"
#include "util/utAppServices.h"
#include "util/utStringTable.h"

std::wstring uiFieldName::Get(unsigned id)
{
    return utGetString(id);
}

uiDrawingPanelDialog::uiDrawingPanelDialog()
{
    // The group box paints the form; buttons take the panel's second brush.
    SetTransparent(true);
}

uiDrawingPanelDialog::~uiDrawingPanelDialog()
{
    uiShowFormProblem({});
}

bool uiDrawingPanelDialog::OnInitDialog()
{
    if (!utTaskPanelDlg::OnInitDialog())
        return false;
    // The call reaches the derived form's UpdateControls and may come before its own OnInitDialog
    // has finished, so an override has to cope with controls that are not set up yet.
    utOnNumberFieldChange(this, [this] { UpdateControls(); });
    if (utXPGroupBox* box = GetGroupBox()) {
        box->SetStyle(utXPGroupBox::StyleWindowSquareHeader);
        box->SetBackgroundColours(wxColour(240, 240, 240), wxColour(255, 255, 255));
        box->SetBold(true);
    }
    return true;
}

utXPGroupBox* uiDrawingPanelDialog::GetGroupBox() const
{
    return dynamic_cast<utXPGroupBox*>(FindWindow(GroupBoxId));
}

void uiDrawingPanelDialog::SetImageIndex(int pictureId, int index)
{
    utTaskPanelDlgImage* image = FindImage(pictureId);
    if (!image)
        return;
    auto it = m_pictures.find(pictureId);
    // The loaded picture is stored on the first call only. Later calls start from that copy,
    // because image->image may already hold the dimmed version, from which the colours cannot be
    // recovered.
    if (it == m_pictures.end())
        it = m_pictures.emplace(pictureId, image->image).first;
    // An invalid bitmap cannot be converted to an image.
    if (!it->second.IsOk())
        return;
    image->image = index == 1 ? it->second : wxBitmap(it->second.ConvertToImage().ConvertToDisabled());
    RefreshRect(image->rect);
}

wxTextCtrl* uiDrawingPanelDialog::GetEdit(int id) const
{
    return dynamic_cast<wxTextCtrl*>(FindWindow(id));
}

void uiDrawingPanelDialog::SetNumberRange(int id, const utNumberRange& range)
{
    if (auto* field = dynamic_cast<CCalcEdit*>(FindWindow(id)))
        field->SetNumberRange(range);
}

void uiDrawingPanelDialog::SetNumberField(int id, uiNumberKind kind, unsigned nameId)
{
    uiSetNumberField(this, id, kind, nameId, GetAppServices().IsJobMetric());
}

void uiSetNumberField(wxWindow* form, int id, uiNumberKind kind, unsigned nameId, bool metric)
{
    auto* field = form ? dynamic_cast<CCalcEdit*>(form->FindWindow(id)) : nullptr;
    if (!field)
        return;
    const std::wstring name = uiFieldName::Get(nameId);
    // Angle and Any take no unit system, so metric has no effect on them.
    switch (kind) {
    case uiNumberKind::Size: field->SetNumberRange(utNumberRange::Size(name, metric)); break;
    case uiNumberKind::SizeOrZero: field->SetNumberRange(utNumberRange::Size(name, metric, true)); break;
    case uiNumberKind::Position: field->SetNumberRange(utNumberRange::Position(name, metric)); break;
    case uiNumberKind::SignedSize: field->SetNumberRange(utNumberRange::SignedSize(name, metric)); break;
    case uiNumberKind::Depth: field->SetNumberRange(utNumberRange::Depth(name, metric)); break;
    case uiNumberKind::Angle: field->SetNumberRange(utNumberRange::Angle(name)); break;
    case uiNumberKind::Any: field->SetNumberRange(utNumberRange::Any(name)); break;
    }
}

double uiDrawingPanelDialog::GetDouble(int id) const
{
    // The cast only satisfies the reader's parameter type. Just the value is kept, so a caller
    // that must know of a refusal asks GetNumberProblem.
    return utReadNumberField(const_cast<uiDrawingPanelDialog*>(this), id).value;
}

std::wstring uiDrawingPanelDialog::GetNumberProblem(std::initializer_list<int> ids)
{
    return utCheckNumberFields(this, ids);
}

void uiDrawingPanelDialog::SetDouble(int id, double value, bool metric)
{
    if (wxTextCtrl* edit = GetEdit(id))
        utSetEditDouble(edit, value, metric, -1);
}

int uiDrawingPanelDialog::GetRadio(int first, int count) const
{
    // The ids must be consecutive and the result is an index, not an id: with first 2000 and count
    // 3, a set button 2001 gives 1.
    for (int i = 0; i < count; ++i)
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(first + i)); radio && radio->GetValue())
            return i;
    return -1;
}

void uiDrawingPanelDialog::SetRadio(int first, int count, int value)
{
    // A value outside the group changes nothing, so the -1 of GetRadio can be passed back.
    // wxWidgets clears the group's other buttons itself and sends no event.
    if (value < 0 || value >= count)
        return;
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(first + value)))
        radio->SetValue(true);
}

bool uiDrawingPanelDialog::GetCheck(int id) const
{
    auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
    // A missing box reads as unchecked.
    return box && box->GetValue();
}

void uiDrawingPanelDialog::SetCheck(int id, bool on)
{
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id)))
        box->SetValue(on);
}

void uiDrawingPanelDialog::EnableControl(int id, bool enable)
{
    if (wxWindow* control = FindWindow(id))
        control->Enable(enable);
}

void uiDrawingPanelDialog::SetControlText(int id, const wxString& text)
{
    if (wxWindow* control = FindWindow(id))
        control->SetLabel(text);
}

bool uiShowApplyState(wxWindow* form, int buttonId, bool allowed, const std::wstring& formProblem,
                      std::initializer_list<int> ids)
{
    if (!form)
        return false;
    // Checked even when allowed is false, so the fields' marks and the reason stay current.
    const std::wstring refused = utCheckNumberFields(form, ids);
    const bool enable = allowed && refused.empty();
    if (wxWindow* button = form->FindWindow(buttonId))
        button->Enable(enable);
    // A refused number outranks the form's own problem. When both are empty, the empty text clears
    // an earlier message.
    uiShowFormProblem(refused.empty() ? formProblem : refused);
    // Reflects the decision even if the form has no such button.
    return enable;
}
