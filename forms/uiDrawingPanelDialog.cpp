#include "forms/uiDrawingPanelDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "util/controls/utXPGroupBox.h"
#include "util/controls/utEditFields.h"

uiDrawingPanelDialog::uiDrawingPanelDialog()
{
    // The group box paints the form; buttons take the panel's second brush.
    SetTransparent(true);
}

bool uiDrawingPanelDialog::OnInitDialog()
{
    if (!utTaskPanelDlg::OnInitDialog())
        return false;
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
    if (it == m_pictures.end())
        it = m_pictures.emplace(pictureId, image->image).first;
    if (!it->second.IsOk())
        return;
    image->image = index == 1 ? it->second : wxBitmap(it->second.ConvertToImage().ConvertToDisabled());
    RefreshRect(image->rect);
}

wxTextCtrl* uiDrawingPanelDialog::GetEdit(int id) const
{
    return dynamic_cast<wxTextCtrl*>(FindWindow(id));
}

double uiDrawingPanelDialog::GetDouble(int id) const
{
    wxTextCtrl* edit = GetEdit(id);
    return edit ? utGetEditDouble(edit) : 0.0;
}

void uiDrawingPanelDialog::SetDouble(int id, double value, bool metric)
{
    if (wxTextCtrl* edit = GetEdit(id))
        utSetEditDouble(edit, value, metric, -1);
}

int uiDrawingPanelDialog::GetRadio(int first, int count) const
{
    for (int i = 0; i < count; ++i)
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(first + i)); radio && radio->GetValue())
            return i;
    return -1;
}

void uiDrawingPanelDialog::SetRadio(int first, int count, int value)
{
    if (value < 0 || value >= count)
        return;
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(first + value)))
        radio->SetValue(true);
}

bool uiDrawingPanelDialog::GetCheck(int id) const
{
    auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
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
