#include "util/controls/CCalcEdit.h"

wxIMPLEMENT_DYNAMIC_CLASS(CCalcEdit, wxTextCtrl);

CCalcEdit::CCalcEdit()
{
    Init();
}

CCalcEdit::CCalcEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                     long style)
    : wxTextCtrl(parent, id, value, pos, size, style)
{
    Init();
}

CCalcEdit::~CCalcEdit() = default;

void CCalcEdit::Init()
{
    m_disp.SetControl(this);
    m_disp.AddController(&m_calc);
    Bind(wxEVT_CHAR, &CCalcEdit::OnChar, this);
}

std::wstring CCalcEdit::GetWindowText() const
{
    return GetValue().ToStdWstring();
}

void CCalcEdit::SetWindowText(const std::wstring& text)
{
    ChangeValue(text);
    SetInsertionPointEnd();  // the caret after the result, ready for more typing
}

void CCalcEdit::OnChar(wxKeyEvent& event)
{
    event.Skip();  // the field takes the character first
    if (event.GetUnicodeKey() == L'=')
        CallAfter(&CCalcEdit::AfterChar);
}

void CCalcEdit::AfterChar()
{
    const wxString text = GetValue();
    if (!text.empty() && text.Last() == L'=')
        m_disp.Dispatch(CFL_Calc::kKind, 1);
}
