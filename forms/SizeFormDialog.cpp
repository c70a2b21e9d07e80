#include "forms/SizeFormDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "document/uiFormShell.h"

namespace {
constexpr int sfWidth = 1096, sfHeight = 1097, sfKeep = 1000, sfAnchorHeading = 1095;
}  // namespace

bool SizeFormDialog::OnInitDialog()
{
    if (!InitTransformDialog())
        return false;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Apply(); }, 1);
    BindAnchors([this](int anchor) { m_form->SetAnchor(anchor); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_form->SetKeepProportions(GetCheck(sfKeep)); }, sfKeep);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_form->OnWidthChanged(GetDouble(sfWidth)); }, sfWidth);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_form->OnHeightChanged(GetDouble(sfHeight)); }, sfHeight);
    SetReady();
    m_form->SetSizeView(&m_adapter);
    ShowValues();
    m_form->Start();
    return true;
}

void SizeFormDialog::ReadControls()
{
    SizeForm& f = *m_form;
    f.anchor = ReadAnchor(f.anchor);
    f.keepProportions = GetCheck(sfKeep);
    f.width = GetDouble(sfWidth);
    f.height = GetDouble(sfHeight);
}

void SizeFormDialog::ShowValues()
{
    const SizeForm& f = *m_form;
    ShowAnchor(f.anchor);
    SetCheck(sfKeep, f.keepProportions);
    ShowField(sfWidth, f.fieldsEmpty, f.width);
    ShowField(sfHeight, f.fieldsEmpty, f.height);
}

void SizeFormDialog::ShowLinkedSize(bool width, double value)
{
    ShowField(width ? sfWidth : sfHeight, false, value);
}

bool SizeFormDialog::UpdateControls()
{
    if (!IsReady())
        return false;
    const SizeForm& f = *m_form;
    const bool on = f.AreFieldsEnabled();
    for (int id : {sfAnchorHeading, 1076, 1077, UnitLabels[0], UnitLabels[1]})
        EnableControl(id, on);
    EnableAnchors(on);
    EnableControl(sfWidth, on && !f.fieldsEmpty);
    EnableControl(sfHeight, on && !f.fieldsEmpty);
    EnableControl(1, f.applyEnabled);
    uiShowFormProblem(f.GetProblem());
    return true;
}
