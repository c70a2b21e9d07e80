/*
 * Connects the move layout's controls to a MoveForm. Clicks on anchors and mode radios make the
 * form reload the position fields, and button 1 applies them.
 */
#include "forms/MoveFormDialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>

namespace {
constexpr int mfX = 1096, mfY = 1097, mfAbsolute = 1567, mfRelative = 1568, mfModeHeading = 1569;
constexpr int mfAnchorHeading = 1095;
}  // namespace

bool MoveFormDialog::OnInitDialog()
{
    if (!InitTransformDialog())
        return false;
    SetNumberField(mfX, uiNumberKind::Position, uiFieldName::X);
    SetNumberField(mfY, uiNumberKind::Position, uiFieldName::Y);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Apply(); }, 1);
    // The number is not needed here: RefreshFields reads the clicked anchor through ReadControls.
    BindAnchors([this](int) { m_form->RefreshFields(); });
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetAbsolute(true); }, mfAbsolute);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetAbsolute(false); }, mfRelative);
    SetReady();
    m_form->SetView(&m_adapter);
    // Start reads the controls before it fills them, so they must already show the run's anchor
    // and mode, or the layout's initial state would replace both.
    ShowValues();
    m_form->Start();
    return true;
}

void MoveFormDialog::ReadControls()
{
    MoveForm& f = *m_form;
    f.anchor = ReadAnchor(f.anchor);
    // Any answer other than 1 counts as absolute.
    f.absolute = GetRadio(mfAbsolute, 2) != 1;
    f.x = GetDouble(mfX);
    f.y = GetDouble(mfY);
}

void MoveFormDialog::ShowValues()
{
    const MoveForm& f = *m_form;
    ShowAnchor(f.anchor);
    SetRadio(mfAbsolute, 2, f.absolute ? 0 : 1);
    ShowField(mfX, f.fieldsEmpty, f.x);
    ShowField(mfY, f.fieldsEmpty, f.y);
}

bool MoveFormDialog::UpdateControls()
{
    if (!IsReady())
        return false;
    const MoveForm& f = *m_form;
    const bool on = f.AreFieldsEnabled();
    for (int id : {mfModeHeading, mfAbsolute, mfRelative, 1076, 1077, UnitLabels[0], UnitLabels[1]})
        EnableControl(id, on);
    // The fields also need a loaded position, so they can stay disabled while the labels are
    // enabled.
    EnableControl(mfX, on && !f.fieldsEmpty);
    EnableControl(mfY, on && !f.fieldsEmpty);
    EnableControl(mfAnchorHeading, f.AreAnchorsEnabled());
    EnableAnchors(f.AreAnchorsEnabled());
    uiShowApplyState(this, 1, f.applyEnabled);
    return true;
}
