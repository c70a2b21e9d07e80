/*
 * Moves values and events between the window's controls and a RectangleEllipseForm. Button clicks
 * go straight to the form, and the form can reach back through m_adapter to ReadControls,
 * ShowValues and UpdateControls. Those three return at once until OnInitDialog has set m_ready, so
 * an early call touches no control. Corner type and radius are read and shown in rectangle mode
 * only.
 */
#include "forms/RectangleEllipseFormDialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cmath>

#include "util/utAppServices.h"
#include "util/utStringTable.h"

namespace {
constexpr int reWidth = 1096, reHeight = 1097, reAnchorX = 1100, reAnchorY = 1101;
// First ids of consecutive runs: the five anchor buttons take 1090 to 1094 and the three corner
// buttons 1450 to 1452, so 1453 is already the radius field.
constexpr int reAnchorFirst = 1090, reCornerFirst = 1450, reRadius = 1453;
constexpr int reRadiusLabel = 1011, reRadiusUnit = 1061, reUnitAnchor = 1069, reUnitSize = 1070;
}  // namespace

RectangleEllipseFormDialog::RectangleEllipseFormDialog(BramlexCadDoc& job, bool rectangle)
    : m_form(std::make_unique<RectangleEllipseForm>(job, rectangle))
{
    SetFullHeight(m_form->IsFullHeight());
}

RectangleEllipseFormDialog::~RectangleEllipseFormDialog()
{
    // m_adapter is declared after m_form and so is destroyed before it; dropping the view here
    // keeps the form from holding a pointer to a dead adapter while it is itself destroyed.
    m_form->SetView(nullptr);
}

int RectangleEllipseFormDialog::GetTemplateId() const
{
    return m_form->IsRectangleMode() ? RectangleEllipseForm::RectangleTemplate : RectangleEllipseForm::EllipseTemplate;
}

unsigned RectangleEllipseFormDialog::GetCaptionId() const
{
    return m_form->IsRectangleMode() ? RectangleEllipseForm::IdsRectangleCaption : RectangleEllipseForm::IdsEllipseCaption;
}

int RectangleEllipseFormDialog::GetIconId() const
{
    return m_form->IsRectangleMode() ? RectangleEllipseForm::RectangleIcon : RectangleEllipseForm::EllipseIcon;
}

bool RectangleEllipseFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, GetTemplateId());
}

bool RectangleEllipseFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    const wxString unit = utGetString(RectangleEllipseForm::GetUnitLabelId());
    // The unit labels are written here only; ShowValues and UpdateControls leave them as they are.
    SetControlText(reUnitAnchor, unit);
    SetControlText(reUnitSize, unit);
    SetControlText(reRadiusUnit, unit);
    SetNumberField(reWidth, uiNumberKind::Size, uiFieldName::Width);
    SetNumberField(reHeight, uiNumberKind::Size, uiFieldName::Height);
    SetNumberField(reAnchorX, uiNumberKind::Position, uiFieldName::AnchorX);
    SetNumberField(reAnchorY, uiNumberKind::Position, uiFieldName::AnchorY);
    SetNumberField(reRadius, uiNumberKind::SizeOrZero, uiFieldName::CornerRadius);
    BindControls();
    // Set before the form gets its view, because ShowValues, called next, returns at once without
    // it. The fields then already hold the form's values when Start runs.
    m_ready = true;
    m_form->SetView(&m_adapter);
    ShowValues();
    m_form->Start();
    UpdateControls();
    return true;
}

void RectangleEllipseFormDialog::BindControls()
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnApply(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnClose(); }, 2);
    for (int id : {reWidth, reHeight})
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnSizeTyped(); }, id);
    // The same handler serves the whole group: the index is not passed on, since ReadControls
    // finds the chosen button itself.
    for (int i = 0; i < 5; ++i)
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnAnchorClicked(); }, reAnchorFirst + i);
    for (int i = 0; i < 3; ++i)
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnCornerClicked(); }, reCornerFirst + i);
}

void RectangleEllipseFormDialog::OnSizeTyped()
{
    // Apply follows the typed sizes (the form's own are those of the last Apply).
    UpdateControls();
}

void RectangleEllipseFormDialog::ReadControls()
{
    if (!m_ready)
        return;
    RectangleEllipseForm& f = *m_form;
    f.width = GetDouble(reWidth);
    f.height = GetDouble(reHeight);
    f.anchor = {GetDouble(reAnchorX), GetDouble(reAnchorY)};
    // A negative result keeps the form's anchorIndex instead of storing an index that names no
    // button.
    if (const int anchor = GetRadio(reAnchorFirst, 5); anchor >= 0)
        f.anchorIndex = anchor;
    if (f.IsRectangleMode()) {
        if (const int corner = GetRadio(reCornerFirst, 3); corner >= 0)
            f.cornerType = corner;
        // The sign is dropped, so a typed -5 reaches the form as 5.
        f.cornerRadius = std::fabs(GetDouble(reRadius));
    }
}

void RectangleEllipseFormDialog::ShowValues()
{
    if (!m_ready)
        return;
    const RectangleEllipseForm& f = *m_form;
    // Asked on each call, so the numbers follow the job's units at that moment.
    const bool metric = GetAppServices().IsJobMetric();
    SetDouble(reWidth, f.width, metric);
    SetDouble(reHeight, f.height, metric);
    SetDouble(reAnchorX, f.anchor.x, metric);
    SetDouble(reAnchorY, f.anchor.y, metric);
    SetRadio(reAnchorFirst, 5, f.anchorIndex);
    if (f.IsRectangleMode()) {
        SetRadio(reCornerFirst, 3, f.cornerType);
        SetDouble(reRadius, f.cornerRadius, metric);
    }
}

bool RectangleEllipseFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    RectangleEllipseForm& f = *m_form;
    if (f.IsRectangleMode()) {
        for (int id : {reRadiusLabel, reRadius, reRadiusUnit})
            EnableControl(id, f.IsCornerRadiusEnabled());
        for (int picture : {RectangleEllipseForm::PictureSquare, RectangleEllipseForm::PictureRounded,
                            RectangleEllipseForm::PictureInverted})
            SetImageIndex(picture, f.GetCornerPictureIndex(picture));
    }
    SetControlText(1, utGetString(f.GetApplyCaptionId()));
    // The sizes as typed: the fields refuse what is not above 0, with the reason.
    uiShowApplyState(this, 1, true);
    return true;
}
