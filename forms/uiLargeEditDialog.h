// The large text dialog: layout 343 of the language bundle, one big multi-line field (1003) in which
// a long text is typed or pasted for the text form. The caller sets the text, runs the dialog and on
// OK takes the text back.
#pragma once
#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

class uiLargeEditDialog : public wxDialog {
public:
    static constexpr int TemplateId = 343;
    static constexpr int TextId = 1003;

    explicit uiLargeEditDialog(wxWindow* parent);

    void SetText(const std::wstring& text);
    std::wstring GetText() const { return m_text; }
    wxTextCtrl* GetField() const { return m_field; }
    // OK: the field's text is taken, the dialog ends.
    void OnOK();

private:
    std::wstring m_text;
    wxTextCtrl* m_field = nullptr;
};

// Runs the dialog over text; true on OK, with text replaced by what was typed.
bool uiRunLargeEditDialog(wxWindow* parent, std::wstring& text);
