/*
 * Wires the six mirror buttons and the copy box to a MirrorForm, which asks for control updates
 * through the adapter.
 */
#include "forms/MirrorFormDialog.h"

#include <wx/button.h>

bool MirrorFormDialog::OnInitDialog()
{
    if (!InitTransformDialog())
        return false;
    // The type is captured by value, so button 1110 passes 0 and button 1116 passes 5.
    for (int type = 0; type < 6; ++type)
        Bind(wxEVT_BUTTON, [this, type](wxCommandEvent&) { m_form->Mirror(type); }, MirrorForm::TypeButtons[type]);
    // UpdateControls does nothing before this, so it precedes Start.
    SetReady();
    m_form->SetView(&m_adapter);
    ShowValues();
    m_form->Start();
    return true;
}

void MirrorFormDialog::ReadControls()
{
    m_form->copy = GetCheck(MirrorForm::CopyCheck);
}

void MirrorFormDialog::ShowValues()
{
    SetCheck(MirrorForm::CopyCheck, m_form->copy);
}

bool MirrorFormDialog::UpdateControls()
{
    if (!IsReady())
        return false;
    const bool on = m_form->AreButtonsEnabled();
    for (int id : MirrorForm::TypeButtons)
        EnableControl(id, on);
    EnableControl(1095, on);
    EnableControl(MirrorForm::CopyCheck, m_form->IsCopyEnabled());
    return true;
}
