/*
 * Carries values between the circle window's controls and its form, converting between the shown
 * size and the stored radius on the way. The size field is pushed to the form on each edit, while
 * the centre is read when the form asks through the adapter. Until OnInitDialog sets m_ready,
 * reading, showing and updating do nothing.
 */
#include "forms/CCircleFormDialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "util/utAppServices.h"
#include "util/utStringTable.h"

namespace {
constexpr int cfCentreX = 1006, cfCentreY = 1007, cfSize = 1008, cfRadius = 1009, cfDiameter = 1010;
constexpr int cfSizeLabel = 1011, cfUnit = 1123;
}  // namespace

CCircleFormDialog::CCircleFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<CCircleForm>(job))
{
    SetFullHeight(m_form->IsFullHeight());
}

CCircleFormDialog::~CCircleFormDialog()
{
    // The adapter is declared after the form and so is destroyed before it. Detaching it here
    // keeps the form's destructor, which may still switch tools, from holding a dangling view.
    m_form->SetView(nullptr);
}

bool CCircleFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, CCircleForm::TemplateId);
}

bool CCircleFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    SetControlText(cfUnit, utGetString(CCircleForm::GetUnitLabelId()));
    SetNumberField(cfCentreX, uiNumberKind::Position, uiFieldName::CentreX);
    SetNumberField(cfCentreY, uiNumberKind::Position, uiFieldName::CentreY);
    if (wxWindow* w = FindWindow(cfRadius))
        m_radiusCaption = w->GetLabel();
    if (wxWindow* w = FindWindow(cfDiameter))
        m_diameterCaption = w->GetLabel();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Apply(false); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnClose(); }, 2);
    // The typed size becomes the radius at once (Apply's state follows it); the field keeps what
    // was typed.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        // Text events raised during set-up must not overwrite the radius the form loaded from its
        // settings.
        if (!m_ready)
            return;
        const double size = GetDouble(cfSize);
        m_form->radius = m_form->useDiameter ? size / 2 : size;
        UpdateControls();
    }, cfSize);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetUseDiameter(false); }, cfRadius);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetUseDiameter(true); }, cfDiameter);
    // Set before the calls below, which would otherwise return at once. Start comes after
    // ShowValues so that a selected circle replaces the stored values on screen.
    m_ready = true;
    m_form->SetView(&m_adapter);
    ShowValues();
    m_form->Start();
    UpdateControls();
    return true;
}

void CCircleFormDialog::ReadControls()
{
    if (!m_ready)
        return;
    CCircleForm& f = *m_form;
    // A field of blanks counts as empty. The flag is only raised here; Apply clears it before
    // asking for a read.
    for (int id : {cfCentreX, cfCentreY, cfSize})
        if (wxTextCtrl* edit = GetEdit(id); edit && edit->GetValue().Trim().Trim(false).empty())
            f.fieldEmpty = true;
    f.centre = {GetDouble(cfCentreX), GetDouble(cfCentreY)};
    const double size = GetDouble(cfSize);
    f.radius = f.useDiameter ? size / 2 : size;
}

void CCircleFormDialog::ShowSizeLabel()
{
    SetNumberField(cfSize, uiNumberKind::Size, m_form->useDiameter ? uiFieldName::Diameter : uiFieldName::Radius);
    const wxString& caption = m_form->useDiameter ? m_diameterCaption : m_radiusCaption;
    // The label is the first letter of the chosen radio button's caption, so "Radius" gives "R:";
    // without a caption just the colon remains.
    SetControlText(cfSizeLabel, caption.empty() ? wxString(":") : caption.Left(1) + ":");
}

void CCircleFormDialog::ShowValues()
{
    if (!m_ready)
        return;
    const CCircleForm& f = *m_form;
    const bool metric = GetAppServices().IsJobMetric();
    SetDouble(cfCentreX, f.centre.x, metric);
    SetDouble(cfCentreY, f.centre.y, metric);
    // A negative radius is shown as an empty field. ChangeValue sends no text event, so the
    // handler above does not write a new radius back.
    if (f.radius < 0.0) {
        if (wxTextCtrl* edit = GetEdit(cfSize))
            edit->ChangeValue("");
    } else {
        SetDouble(cfSize, f.useDiameter ? 2 * f.radius : f.radius, metric);
    }
    // Index 0 is the radius button and 1 the diameter button, in the order of their ids.
    SetRadio(cfRadius, 2, f.useDiameter ? 1 : 0);
    ShowSizeLabel();
}

bool CCircleFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    CCircleForm& f = *m_form;
    for (int picture : {CCircleForm::PictureDiameter, CCircleForm::PictureRadius})
        SetImageIndex(picture, f.GetPictureIndex(picture));
    ShowSizeLabel();
    SetControlText(1, utGetString(f.GetApplyCaptionId()));
    uiShowApplyState(this, 1, f.IsApplyEnabled());
    return true;
}
