// The numeric field of every form: typing "=" at the end of an expression replaces the text by
// its value (2*3= leaves 6). An "=" typed anywhere else is only a character. The field knows what
// it takes (its range) and reads its text with the reason it refuses it; a field that refuses its
// text shows so itself (a pale red ground and the reason as its tooltip).
#pragma once
#include <functional>
#include <initializer_list>
#include <string>

#include <wx/textctrl.h>

#include "util/controls/CFL_Calc.h"
#include "util/controls/FL_ControlDisp.h"
#include "util/utEditDouble.h"

class CCalcEdit : public wxTextCtrl, public FLtextControl {
public:
    CCalcEdit();
    CCalcEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    ~CCalcEdit() override;

    std::wstring GetWindowText() const override;
    void SetWindowText(const std::wstring& text) override;

    // What the field takes; without one, any number (utNumberRange::Any).
    void SetNumberRange(const utNumberRange& range) { m_range = range; }
    const utNumberRange& GetNumberRange() const { return m_range; }
    // The text read through the range.
    utEditNumber ReadNumber() const;
    // Marks the field as refusing its text with the reason (empty: takes it, the mark goes).
    void ShowRefusal(const std::wstring& reason);
    bool IsShowingRefusal() const { return !m_refusal.empty(); }

private:
    void Init();
    void OnChar(wxKeyEvent& event);
    void AfterChar();

    FL_ControlDisp m_disp;
    CFL_Calc m_calc;
    utNumberRange m_range;
    std::wstring m_refusal;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CCalcEdit);
};

// The number a form's field holds and whether it takes it: a CCalcEdit through its range, any
// other text field as a plain number; no field at all reads as 0 and refuses nothing.
utEditNumber utReadNumberField(wxWindow* form, int id);

// The reason the first of a form's number fields that counts refuses its text; empty when all take
// theirs. A field counts while it is shown and enabled and, when ids are given, is among them.
// Every field that counts is marked or unmarked as it stands (ShowRefusal); fields that do not
// count lose their mark.
std::wstring utCheckNumberFields(wxWindow* form, std::initializer_list<int> ids = {});

// Calls refresh after every change of the text of any of the form's number fields (after the
// handlers bound before), so a form can grey its buttons and say why as a person types.
void utOnNumberFieldChange(wxWindow* form, std::function<void()> refresh);
