// Reading and writing a form's controls by id: numbers in the job's decimals, whole numbers, radio
// groups, check boxes, texts, enabling and showing. Every call passes over an id the form's
// layout does not have.
#pragma once
#include <initializer_list>
#include <wx/string.h>

class wxTextCtrl;
class wxWindow;

class uiFormControls {
public:
    explicit uiFormControls(wxWindow* form) : m_form(form) {}

    wxWindow* Find(int id) const;
    wxTextCtrl* GetEdit(int id) const;
    // The number an edit holds as typed (signs kept); 0 when it is not a number.
    double GetDouble(int id) const;
    // decimals < 0: the default decimals of the units.
    void SetDouble(int id, double value, bool metric, int decimals = -1);
    int GetInt(int id) const;
    void SetInt(int id, int value);
    // The position in ids of the radio button that is set; -1 when none.
    int GetRadio(std::initializer_list<int> ids) const;
    void SetRadio(std::initializer_list<int> ids, int value);
    bool GetCheck(int id) const;
    void SetCheck(int id, bool on);
    wxString GetText(int id) const;
    // Edits take the text as their value (no change event); other controls as their label.
    void SetText(int id, const wxString& text);
    void Enable(int id, bool enable);
    void Show(int id, bool show);
    bool IsEnabled(int id) const;
    bool IsShown(int id) const;

private:
    wxWindow* m_form;
};
