#include "util/controls/CCalcEdit.h"

#include <algorithm>
#include <vector>

#include <wx/tooltip.h>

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
    // A worked-out result is a change the form hears of, as typing is.
    SetValue(text);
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

utEditNumber CCalcEdit::ReadNumber() const
{
    return utReadEditNumber(GetValue().ToStdWstring(), m_range);
}

void CCalcEdit::ShowRefusal(const std::wstring& reason)
{
    if (reason == m_refusal)
        return;
    m_refusal = reason;
    // A pale red ground says which field is meant; the tooltip says why.
    SetBackgroundColour(reason.empty() ? wxNullColour : wxColour(255, 214, 214));
    if (reason.empty())
        UnsetToolTip();
    else
        SetToolTip(wxString(reason));
    Refresh();
}

namespace {
// The form's text fields in the order of its window tree (the layout's order).
void CollectFields(wxWindow* window, std::vector<wxTextCtrl*>& fields)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(field);
        else if (!child->IsTopLevel())
            CollectFields(child, fields);
    }
}

bool Counts(wxTextCtrl* field, wxWindow* form, std::initializer_list<int> ids)
{
    if (ids.size() != 0 && std::find(ids.begin(), ids.end(), field->GetId()) == ids.end())
        return false;
    // Shown and enabled along the way up to the form (a hidden page hides its fields).
    for (wxWindow* w = field; w && w != form; w = w->GetParent())
        if (!w->IsShown() || !w->IsThisEnabled())
            return false;
    return true;
}
}  // namespace

utEditNumber utReadNumberField(wxWindow* form, int id)
{
    wxWindow* window = form ? form->FindWindow(id) : nullptr;
    if (auto* calc = dynamic_cast<CCalcEdit*>(window))
        return calc->ReadNumber();
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return utReadEditNumber(text->GetValue().ToStdWstring(), utNumberRange::Any());
    return {};
}

std::wstring utCheckNumberFields(wxWindow* form, std::initializer_list<int> ids)
{
    std::wstring first;
    if (!form)
        return first;
    std::vector<wxTextCtrl*> fields;
    CollectFields(form, fields);
    for (wxTextCtrl* field : fields) {
        auto* calc = dynamic_cast<CCalcEdit*>(field);
        if (!calc)
            continue;
        std::wstring reason;
        if (Counts(field, form, ids))
            reason = calc->ReadNumber().reason;
        calc->ShowRefusal(reason);
        if (first.empty())
            first = reason;
    }
    return first;
}

void utOnNumberFieldChange(wxWindow* form, std::function<void()> refresh)
{
    if (!form || !refresh)
        return;
    // Bound on the form before the form binds its own handlers: the handlers bound last run
    // first, so the refresh sees what they made of the text.
    form->Bind(wxEVT_TEXT, [form, refresh](wxCommandEvent& event) {
        event.Skip();
        if (dynamic_cast<CCalcEdit*>(event.GetEventObject()) && event.GetEventObject() != form)
            refresh();
    });
}
