/*
 * Puts the arc form in a wxWidgets window: it owns the uiArcForm, passes it what is typed or
 * clicked, and shows the values it calculates. Text events copy fields into the form, whose
 * handlers recalculate the arc; ShowValues then writes the results back to the fields. Two guards
 * keep this from running in circles: m_ready holds everything back until the controls are set up,
 * and HasFocus lets only the field being typed into act as input.
 */
#include "forms/uiArcFormDialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "util/utAppServices.h"
#include "util/utStringTable.h"

namespace {
// These ids must match the controls of the template named by uiArcForm::TemplateId, since fields,
// radios and event bindings are all found through them.
constexpr int afStartX = 2041, afStartY = 2042, afEndX = 1513, afEndY = 1514;
constexpr int afRadius = 1008, afHeight = 1097, afPointX = 2053, afPointY = 2054;
constexpr int afModeRadius = 1009, afModeHeight = 2055, afModePoint = 2056;
constexpr int afUnitStart = 1123, afUnitEnd = 1124, afUnitSize = 1125, afUnitPoint = 1126;
// The mode radios in mode order (their ids are not consecutive).
constexpr int kModeIds[3] = {afModeRadius, afModeHeight, afModePoint};
}  // namespace

uiArcFormDialog::uiArcFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<uiArcForm>(job))
{
    SetFullHeight(m_form->IsFullHeight());
}

uiArcFormDialog::~uiArcFormDialog()
{
    // The form outlives this body and its destructor still switches tools, so it is cut off from
    // the window first.
    m_form->SetView(nullptr);
}

bool uiArcFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, uiArcForm::TemplateId);
}

bool uiArcFormDialog::HasFocus(int id) const
{
    const wxWindow* focus = wxWindow::FindFocus();
    // Without the null test, a missing control and no focused window would compare equal.
    return focus && focus == FindWindow(id);
}

bool uiArcFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    const wxString unit = utGetString(uiArcForm::GetUnitLabelId());
    for (int id : {afUnitStart, afUnitEnd, afUnitSize, afUnitPoint})
        SetControlText(id, unit);
    SetNumberField(afStartX, uiNumberKind::Position, uiFieldName::StartX);
    SetNumberField(afStartY, uiNumberKind::Position, uiFieldName::StartY);
    SetNumberField(afEndX, uiNumberKind::Position, uiFieldName::EndX);
    SetNumberField(afEndY, uiNumberKind::Position, uiFieldName::EndY);
    SetNumberField(afRadius, uiNumberKind::SignedSize, uiFieldName::Radius);
    SetNumberField(afHeight, uiNumberKind::SignedSize, uiFieldName::ArcHeight);
    SetNumberField(afPointX, uiNumberKind::Position, uiFieldName::ThirdPointX);
    SetNumberField(afPointY, uiNumberKind::Position, uiFieldName::ThirdPointY);
    // Command events travel up from the control to its parent, so they are bound on the dialog and
    // told apart by the id given last.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Apply(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnClose(); }, 2);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetMode(uiArcForm::ByRadius); }, afModeRadius);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetMode(uiArcForm::ByHeight); }, afModeHeight);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetMode(uiArcForm::ByPoint); }, afModePoint);
    // The id is captured by value because the loop variable is gone by the time an event arrives.
    // All four fields are read together, whichever changed, as the arc depends on the whole chord.
    for (int id : {afStartX, afStartY, afEndX, afEndY})
        Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) {
            if (!m_ready || !HasFocus(id))
                return;
            uiArcForm& f = *m_form;
            f.start.x = GetDouble(afStartX);
            f.start.y = GetDouble(afStartY);
            f.end.x = GetDouble(afEndX);
            f.end.y = GetDouble(afEndY);
            f.StartOrEndTyped();
        }, id);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (m_ready && HasFocus(afRadius))
            m_form->RadiusTyped(GetDouble(afRadius));
    }, afRadius);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (m_ready && HasFocus(afHeight))
            m_form->HeightTyped(GetDouble(afHeight));
    }, afHeight);
    for (int id : {afPointX, afPointY})
        Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) {
            if (m_ready && HasFocus(id))
                m_form->ThirdPointTyped({GetDouble(afPointX), GetDouble(afPointY)});
        }, id);
    // The order matters: ShowValues and UpdateControls return at once until m_ready is set, and
    // the form needs its view before Start, which may load a selected arc and refresh the window.
    m_ready = true;
    m_form->SetView(&m_adapter);
    ShowValues();
    m_form->Start();
    UpdateControls();
    return true;
}

void uiArcFormDialog::ReadControls()
{
    if (!m_ready)
        return;
    uiArcForm& f = *m_form;
    // If no radio is on, the form keeps its mode. The start and end fields are not read here; they
    // reach the form through their text events.
    for (int mode = 0; mode < 3; ++mode)
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kModeIds[mode])); radio && radio->GetValue())
            f.mode = mode;
    f.typedRadius = GetDouble(afRadius);
    f.typedHeight = GetDouble(afHeight);
    f.typedPoint = {GetDouble(afPointX), GetDouble(afPointY)};
}

void uiArcFormDialog::SetField(int id, double value)
{
    // The field being typed into keeps what was typed.
    if (!HasFocus(id))
        SetDouble(id, value, GetAppServices().IsJobMetric());
}

void uiArcFormDialog::ShowValues()
{
    if (!m_ready)
        return;
    const uiArcForm& f = *m_form;
    SetField(afStartX, f.start.x);
    SetField(afStartY, f.start.y);
    SetField(afEndX, f.end.x);
    SetField(afEndY, f.end.y);
    // Shown from the arc, not from typedRadius, so a typed radius that fits no arc survives only
    // in the focused field, which SetField skips.
    SetField(afRadius, f.GetRadius());
    SetField(afHeight, f.GetHeight());
    const gePoint2 p = f.GetThirdPoint();
    SetField(afPointX, p.x);
    SetField(afPointY, p.y);
    for (int mode = 0; mode < 3; ++mode)
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kModeIds[mode])); radio && mode == f.mode)
            radio->SetValue(true);
}

bool uiArcFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    uiArcForm& f = *m_form;
    // Only the current mode's field accepts typing; the others serve as read-outs of the same arc.
    EnableControl(afRadius, f.mode == uiArcForm::ByRadius);
    EnableControl(afHeight, f.mode == uiArcForm::ByHeight);
    EnableControl(afPointX, f.mode == uiArcForm::ByPoint);
    EnableControl(afPointY, f.mode == uiArcForm::ByPoint);
    SetControlText(1, utGetString(f.GetApplyCaptionId()));
    // Evaluated on each refresh, which is why StartOrEndTyped asks for one: typing a second,
    // different point is what makes the problem text go away.
    uiShowApplyState(this, 1, f.GetProblem().empty(), f.GetProblem());
    return true;
}
