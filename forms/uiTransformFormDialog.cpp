/*
 * Connects the controls the transform forms share to their presenter, with anchor indices 0 to 4
 * standing for the control ids from FirstAnchor on.
 */
#include "forms/uiTransformFormDialog.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "util/utAppServices.h"
#include "util/utStringTable.h"

bool uiTransformFormDialog::InitTransformDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    for (int id : UnitLabels)
        SetControlText(id, utGetString(uiDrawingPanelPresenter::GetUnitLabelId()));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { GetPresenter().OnClose(); }, 2);
    GetPresenter().SetWindow(this);
    return true;
}

int uiTransformFormDialog::ReadAnchor(int current) const
{
    const int chosen = GetRadio(FirstAnchor, uiTransformForm::AnchorCount);
    // A negative answer means no button is chosen, so a current anchor of 4 stays 4.
    return chosen < 0 ? current : chosen;
}

void uiTransformFormDialog::EnableAnchors(bool enable)
{
    for (int i = 0; i < uiTransformForm::AnchorCount; ++i)
        EnableControl(FirstAnchor + i, enable);
}

void uiTransformFormDialog::BindAnchors(std::function<void(int)> clicked)
{
    // Each handler holds its own copies of clicked and i, so button 1092 reports 2 long after the
    // loop has ended.
    for (int i = 0; i < uiTransformForm::AnchorCount; ++i)
        Bind(wxEVT_RADIOBUTTON, [clicked, i](wxCommandEvent&) { clicked(i); }, FirstAnchor + i);
}

void uiTransformFormDialog::ShowField(int id, bool empty, double value)
{
    if (empty) {
        // ChangeValue sends no text event, unlike SetValue, so emptying the field is not taken for
        // typing.
        if (wxTextCtrl* edit = GetEdit(id))
            edit->ChangeValue("");
    } else {
        SetDouble(id, value, GetAppServices().IsJobMetric());
    }
}
