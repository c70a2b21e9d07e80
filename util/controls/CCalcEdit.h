// The numeric field of every form: typing "=" at the end of an expression replaces the text by
// its value (2*3= leaves 6). An "=" typed anywhere else is only a character.
#pragma once
#include <wx/textctrl.h>

#include "util/controls/CFL_Calc.h"
#include "util/controls/FL_ControlDisp.h"

class CCalcEdit : public wxTextCtrl, public FLtextControl {
public:
    CCalcEdit();
    CCalcEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    ~CCalcEdit() override;

    std::wstring GetWindowText() const override;
    void SetWindowText(const std::wstring& text) override;

private:
    void Init();
    void OnChar(wxKeyEvent& event);
    void AfterChar();

    FL_ControlDisp m_disp;
    CFL_Calc m_calc;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CCalcEdit);
};
