/*
 * Lets the user edit a longer text in a resizable modal dialog. The form comes from a stored
 * layout or, failing that, is built in code, and both end in the same field and button ids. The
 * text goes in through SetText and comes back only after OK.
 */
#include "forms/uiLargeEditDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "forms/uiModalLayout.h"

uiLargeEditDialog::uiLargeEditDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Text", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* form = new uiModalLayout(*this, TemplateId);
    if (form->Load()) {
        m_field = dynamic_cast<wxTextCtrl*>(form->FindWindow(TextId));
        sizer->Add(form, 1, wxEXPAND);
    } else {
        delete form;
    }
    // Also covers a layout that loads without the text field. From here on m_field is never null,
    // which SetText and OnOK rely on.
    if (!m_field) {
        m_field = new wxTextCtrl(this, TextId, wxEmptyString, wxDefaultPosition, wxSize(460, 320), wxTE_MULTILINE);
        sizer->Add(m_field, 1, wxEXPAND | wxALL, 6);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->Add(new wxButton(this, 1, "OK"), 0, wxALL, 4);
        buttons->Add(new wxButton(this, 2, "Cancel"), 0, wxALL, 4);
        sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 2);
    }
    SetSizerAndFit(sizer);
    CentreOnParent();
    // Button events rise from the child windows to the dialog, so binding ids 1 and 2 here serves
    // both forms.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (IsModal())
            EndModal(wxID_CANCEL);
    }, 2);
    SetEscapeId(wxID_CANCEL);
}

void uiLargeEditDialog::SetText(const std::wstring& text)
{
    m_text = text;
    m_field->ChangeValue(text);
}

void uiLargeEditDialog::OnOK()
{
    // The field is read only on OK; after a cancel m_text is still what SetText stored.
    m_text = m_field->GetValue().ToStdWstring();
    if (IsModal())
        EndModal(wxID_OK);
}

bool uiRunLargeEditDialog(wxWindow* parent, std::wstring& text)
{
    uiLargeEditDialog dialog(parent);
    dialog.SetText(text);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    text = dialog.GetText();
    return true;
}
