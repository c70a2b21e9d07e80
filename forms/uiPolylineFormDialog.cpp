/*
 * Connects the polyline layout to a uiPolylineForm. Focus or typing in one of six fields selects
 * the entry mode of its pair; ReadControls copies that pair into the form, ShowValues writes it
 * back and empties the other pairs, and UpdateControls sets the enabled states and read-outs. The
 * form reaches these methods through the adapter. Two flags hold this together: m_ready blocks
 * work before the form is attached, and m_guard keeps the dialog's own writes from being taken for
 * typing.
 */
#include "forms/uiPolylineFormDialog.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <cmath>

#include "util/utAppServices.h"
#include "util/utStringTable.h"

namespace {
constexpr int pfAbsX = 1513, pfAbsY = 1514, pfAngle = 1005, pfLength = 1204, pfRelX = 1515, pfRelY = 1516;
constexpr int pfAdd = 1134, pfFinish = 1135, pfRemove = 1136;
constexpr int pfCursorX = 1522, pfCursorY = 1523, pfReadAngle = 1524, pfReadLength = 1525, pfReadDx = 1528,
              pfReadDy = 1529;
// Ordered in pairs by mode: index i belongs to mode i / 2 + 1, and a mode's pair starts at (mode -
// 1) * 2. ModeAngle, 2, therefore owns indexes 2 and 3, pfAngle and pfLength. The values array in
// ShowValues follows the same order and must change along with it.
constexpr int kEdits[6] = {pfAbsX, pfAbsY, pfAngle, pfLength, pfRelX, pfRelY};
}  // namespace

uiPolylineFormDialog::uiPolylineFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<uiPolylineForm>(job))
{
    SetFullHeight(m_form->IsFullHeight());
}

uiPolylineFormDialog::~uiPolylineFormDialog()
{
    // The adapter is destroyed before the form, and the form's destructor can still finish a
    // polyline, so the view is detached first.
    m_form->SetView(nullptr);
}

bool uiPolylineFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, uiPolylineForm::TemplateId);
}

bool uiPolylineFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    SetNumberField(pfAbsX, uiNumberKind::Position, uiFieldName::X);
    SetNumberField(pfAbsY, uiNumberKind::Position, uiFieldName::Y);
    SetNumberField(pfAngle, uiNumberKind::Angle, uiFieldName::Angle);
    SetNumberField(pfLength, uiNumberKind::SignedSize, uiFieldName::Length);
    SetNumberField(pfRelX, uiNumberKind::SignedSize, uiFieldName::X);
    SetNumberField(pfRelY, uiNumberKind::SignedSize, uiFieldName::Y);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->AddTypedPoint(); }, pfAdd);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Finish(); }, pfFinish);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->RemoveLast(); }, pfRemove);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnClose(); }, 2);
    for (int i = 0; i < 6; ++i) {
        const int id = kEdits[i];
        const int mode = i / 2 + 1;
        if (wxTextCtrl* edit = GetEdit(id))
            edit->Bind(wxEVT_SET_FOCUS, [this, mode](wxFocusEvent& event) {
                // Lets the text control do its own focus handling, which it needs to show the
                // caret.
                event.Skip();
                if (m_ready && m_form->mode != mode)
                    m_form->EnterMode(mode);
            });
        Bind(wxEVT_TEXT, [this, id, mode](wxCommandEvent&) {
            if (!m_ready || m_guard)
                return;
            // Typing into a pair that had the focus before the form was ready chooses it too.
            const bool entered = m_form->mode != mode && wxWindow::FindFocus() == FindWindow(id);
            // Entered without loading, so that the form's old values don't replace the character
            // just typed. ReadControls then takes the new text, and only after that does
            // ShowValues fill in the rest of the pair and empty the others.
            if (entered)
                m_form->EnterMode(mode, false);
            m_guard = true;
            ReadControls();
            if (entered)
                ShowValues();
            UpdateControls();
            m_guard = false;
        }, id);
    }
    m_form->SetView(&m_adapter);
    // Must precede Start, whose ShowValues and UpdateControls calls would otherwise be ignored;
    // the guard covers the field writes they make.
    m_ready = true;
    m_guard = true;
    m_form->Start();
    m_guard = false;
    return true;
}

void uiPolylineFormDialog::ReadControls()
{
    if (!m_ready)
        return;
    uiPolylineForm& f = *m_form;
    // Only the current pair is read. The other fields have been emptied by ShowValues, and reading
    // them would overwrite the values the form keeps for a later return to that mode.
    switch (f.mode) {
    case uiPolylineForm::ModeAbsolute: f.absolute = {GetDouble(pfAbsX), GetDouble(pfAbsY)}; break;
    case uiPolylineForm::ModeAngle:
        f.angle = GetDouble(pfAngle);
        f.length = GetDouble(pfLength);
        break;
    case uiPolylineForm::ModeRelative: f.relative = {GetDouble(pfRelX), GetDouble(pfRelY)}; break;
    default: break;
    }
}

std::wstring uiPolylineFormDialog::GetModeNumberProblem()
{
    // ModeRelative, 3, gives first = 4 and so checks pfRelX and pfRelY; without a mode there is
    // nothing to check and the problem text is empty.
    const int first = m_form->mode == uiPolylineForm::ModeNone ? -1 : (m_form->mode - 1) * 2;
    return first < 0 ? std::wstring() : GetNumberProblem({kEdits[first], kEdits[first + 1]});
}

void uiPolylineFormDialog::ShowIfChanged(int id, double value)
{
    // An empty field is written even if the numbers compare equal, so that a value of 0 appears as
    // text.
    if (std::fabs(GetDouble(id) - value) > 1e-12 || !GetEdit(id) || GetEdit(id)->GetValue().empty())
        SetDouble(id, value, GetAppServices().IsJobMetric());
}

void uiPolylineFormDialog::Empty(int id)
{
    if (wxTextCtrl* edit = GetEdit(id); edit && !edit->GetValue().empty())
        edit->ChangeValue("");
}

void uiPolylineFormDialog::ShowValues()
{
    if (!m_ready)
        return;
    const uiPolylineForm& f = *m_form;
    // The earlier state is restored at the end instead of false, because the text handler calls
    // this with the guard already up and still has work to do under it.
    const bool guard = m_guard;
    m_guard = true;
    const int first = f.mode == uiPolylineForm::ModeNone ? -1 : (f.mode - 1) * 2;
    const double values[6] = {f.absolute.x, f.absolute.y, f.angle, f.length, f.relative.x, f.relative.y};
    for (int i = 0; i < 6; ++i) {
        if (i == first || i == first + 1)
            ShowIfChanged(kEdits[i], values[i]);
        else
            Empty(kEdits[i]);
    }
    m_guard = guard;
}

bool uiPolylineFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    const uiPolylineForm& f = *m_form;
    const bool active = f.IsToolActive();
    // Without the active tool the fields are cleared and locked, but the form's own values stay as
    // they are.
    if (!active) {
        const bool guard = m_guard;
        m_guard = true;
        for (int id : kEdits) {
            EnableControl(id, false);
            Empty(id);
        }
        m_guard = guard;
    } else {
        EnableControl(pfAbsX, true);
        EnableControl(pfAbsY, true);
        // Angle, length and offsets are measured from the last point, so these fields stay
        // disabled until the polyline has one.
        for (int id : {pfAngle, pfLength, pfRelX, pfRelY})
            EnableControl(id, f.CanUseRelativePairs());
    }
    const int first = f.mode == uiPolylineForm::ModeNone ? -1 : (f.mode - 1) * 2;
    if (first < 0)
        uiShowApplyState(this, pfAdd, false, {}, {0});
    else
        uiShowApplyState(this, pfAdd, active && f.CanAdd(), {}, {kEdits[first], kEdits[first + 1]});
    EnableControl(pfFinish, active && f.CanFinish());
    EnableControl(pfRemove, active && f.CanRemoveLast());
    const uiPolylineForm::Readouts r = f.GetReadouts();
    SetControlText(pfCursorX, r.x);
    SetControlText(pfCursorY, r.y);
    SetControlText(pfReadAngle, r.angle);
    SetControlText(pfReadLength, r.length);
    SetControlText(pfReadDx, r.dx);
    SetControlText(pfReadDy, r.dy);
    return true;
}
