/*
 * Joins the rotate layout's controls to a RotateForm, whose calls come back here to read the
 * anchor and angle, show them and enable or grey the controls.
 */
#include "forms/RotateFormDialog.h"

#include <wx/button.h>

namespace {
constexpr int rfAngle = 1107, rfAngleLabel = 1108, rfAnchorHeading = 1095;
}  // namespace

bool RotateFormDialog::OnInitDialog()
{
    if (!InitTransformDialog())
        return false;
    SetNumberField(rfAngle, uiNumberKind::Angle, uiFieldName::Angle);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Apply(); }, 1);
    BindAnchors([this](int anchor) { m_form->SetAnchor(anchor); });
    // UpdateControls returns false until this is set, so it precedes Start, which refreshes the
    // controls.
    SetReady();
    m_form->SetView(&m_adapter);
    // Start begins by reading the anchor back from the buttons, so they must show the form's value
    // first.
    ShowAnchor(m_form->anchor);
    m_form->Start();
    return true;
}

void RotateFormDialog::ReadControls()
{
    RotateForm& f = *m_form;
    f.anchor = ReadAnchor(f.anchor);
    f.angle = GetDouble(rfAngle);
}

void RotateFormDialog::ShowValues()
{
    ShowAnchor(m_form->anchor);
    ShowField(rfAngle, false, m_form->angle);
}

bool RotateFormDialog::UpdateControls()
{
    if (!IsReady())
        return false;
    const bool on = m_form->AreControlsEnabled();
    for (int id : {rfAnchorHeading, rfAngleLabel, rfAngle})
        EnableControl(id, on);
    EnableAnchors(on);
    uiShowApplyState(this, 1, on);
    return true;
}
