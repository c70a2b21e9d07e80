#include "util/controls/utEditFields.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include "util/controls/CCalcEdit.h"
#include "util/utAppServices.h"
#include "util/utNumberFormat.h"

namespace {
void CaretToEnd(wxTextCtrl* control)
{
    const long end = control->GetLastPosition();
    control->SetInsertionPoint(end);
    control->ShowPosition(end);
}
}  // namespace

double utGetEditDouble(wxTextCtrl* control, bool* trimmed)
{
    if (trimmed) *trimmed = false;
    if (!control) return 0.0;
    return utParseEditDouble(control->GetValue().ToStdWstring(), trimmed);
}

int utGetEditInt(wxTextCtrl* control)
{
    return control ? utParseEditInt(control->GetValue().ToStdWstring()) : 0;
}

void utSetEditInt(wxTextCtrl* control, int value)
{
    if (control) control->ChangeValue(wxString::Format("%d", value));
}

void utTrimEditText(wxTextCtrl* control, bool moveCaret)
{
    if (!control) return;
    wxString text = control->GetValue();
    text.Trim(true).Trim(false);
    if (text != control->GetValue()) control->ChangeValue(text);
    if (moveCaret) CaretToEnd(control);
}

void utSetEditDouble(wxTextCtrl* control, double value, bool metric, int decimals)
{
    if (!control) return;
    auto* field = dynamic_cast<CCalcEdit*>(control);
    if (field) {
        // A form writing back what it read from a refused text ("abc" read as 0) keeps the text
        // as typed beside its reason, not a number nobody typed. An empty field takes the number.
        const utEditNumber typed = field->ReadNumber();
        if (!typed.IsTaken() && typed.refusal != utNumberRefusal::Empty && typed.value == value) {
            field->ShowRefusal(typed.reason);
            return;
        }
    }
    control->ChangeValue(wxString(utEditDoubleText(value, metric, decimals)));
    if (wxWindow::FindFocus() == control) CaretToEnd(control);
    // A mark the field showed for its earlier text goes when the number written is taken.
    if (field && field->IsShowingRefusal()) field->ShowRefusal(field->ReadNumber().reason);
}

void utSetEditDoubleWithUnits(wxTextCtrl* control, double value, bool metric, int decimals, bool units)
{
    if (!control) return;
    std::wstring text = utEditDoubleText(value, metric, decimals);
    if (units) text += L" " + GetAppServices().GetUnitLabel();
    control->ChangeValue(wxString(text));
}
