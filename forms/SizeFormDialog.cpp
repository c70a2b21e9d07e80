/*
 * Carries values between the size window's controls and SizeForm. Each change of text is read and
 * passed on together with whether the field takes it; the form answers through the adapter by
 * writing the linked size, showing its values or updating what is enabled. The form decides on
 * sizes and scaling, while the window sets the limits of the number fields and marks the one at
 * fault.
 */
#include "forms/SizeFormDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "document/uiFormShell.h"
#include "util/controls/CCalcEdit.h"
#include "util/utAppServices.h"

#include <tuple>

namespace {
constexpr int sfWidth = 1096, sfHeight = 1097, sfKeep = 1000, sfAnchorHeading = 1095;
}  // namespace

bool SizeFormDialog::OnInitDialog()
{
    if (!InitTransformDialog())
        return false;
    // A size of 0 leaves that direction as it is; below 0 the form's own messages say why.
    for (auto [id, name, reason] : {std::tuple{sfWidth, unsigned(uiFieldName::Width), SizeForm::IdsWidthNotPositive},
                                    std::tuple{sfHeight, unsigned(uiFieldName::Height), SizeForm::IdsHeightNotPositive}}) {
        utNumberRange range = utNumberRange::Size(uiFieldName::Get(name), GetAppServices().IsJobMetric(), true);
        range.lowReasonId = reason;
        SetNumberRange(id, range);
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Apply(); }, 1);
    BindAnchors([this](int anchor) { m_form->SetAnchor(anchor); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_form->SetKeepProportions(GetCheck(sfKeep)); }, sfKeep);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        // Whether the text is taken travels with the value, as a refused text still yields a
        // number, which must not be linked.
        const utEditNumber typed = utReadNumberField(this, sfWidth);
        m_form->OnWidthChanged(typed.value, typed.IsTaken());
    }, sfWidth);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        const utEditNumber typed = utReadNumberField(this, sfHeight);
        m_form->OnHeightChanged(typed.value, typed.IsTaken());
    }, sfHeight);
    SetReady();
    m_form->SetSizeView(&m_adapter);
    // Has to come before Start, which refreshes the fields and so first reads the controls and
    // saves the anchor and the keep-proportions choice for the run. Controls not yet filled would
    // overwrite both with whatever the layout starts with.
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
    // Enabled fields alone are not enough: until a box has been measured there is no size to edit.
    EnableControl(sfWidth, on && !f.fieldsEmpty);
    EnableControl(sfHeight, on && !f.fieldsEmpty);
    // GetProblem looks at the width before the height, and so does the choice of field below,
    // which puts the mark on the field the message is about.
    const std::wstring problem = f.GetProblem();
    uiShowApplyState(this, 1, f.applyEnabled, problem);
    // A size the field takes but the form cannot ("0" or "-0" for a box's width) is marked in its
    // field as a refused one is.
    if (!problem.empty())
        if (auto* field = dynamic_cast<CCalcEdit*>(FindWindow(!(f.width > 0.0) ? sfWidth : sfHeight)))
            field->ShowRefusal(problem);
    return true;
}
