#include "forms/RectangleEllipseFormDialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cmath>

#include "app/BramlexApp.h"
#include "util/utStringTable.h"

namespace {
constexpr int idWidth = 1096, idHeight = 1097, idAnchorX = 1100, idAnchorY = 1101;
constexpr int idAnchorFirst = 1090, idCornerFirst = 1450, idRadius = 1453;
constexpr int idRadiusLabel = 1011, idRadiusUnit = 1061, idUnitAnchor = 1069, idUnitSize = 1070;
}  // namespace

RectangleEllipseFormDialog::RectangleEllipseFormDialog(bool rectangle)
    : m_form(std::make_unique<RectangleEllipseForm>(rectangle))
{
}

RectangleEllipseFormDialog::~RectangleEllipseFormDialog()
{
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
    SetControlText(idUnitAnchor, unit);
    SetControlText(idUnitSize, unit);
    SetControlText(idRadiusUnit, unit);
    BindControls();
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
    for (int id : {idWidth, idHeight})
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnSizeTyped(); }, id);
    for (int i = 0; i < 5; ++i)
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnAnchorClicked(); }, idAnchorFirst + i);
    for (int i = 0; i < 3; ++i)
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnCornerClicked(); }, idCornerFirst + i);
}

void RectangleEllipseFormDialog::OnSizeTyped()
{
    EnableControl(1, GetDouble(idWidth) > 0.0 && GetDouble(idHeight) > 0.0);
}

void RectangleEllipseFormDialog::ReadControls()
{
    if (!m_ready)
        return;
    RectangleEllipseForm& f = *m_form;
    f.width = GetDouble(idWidth);
    f.height = GetDouble(idHeight);
    f.anchor = {GetDouble(idAnchorX), GetDouble(idAnchorY)};
    if (const int anchor = GetRadio(idAnchorFirst, 5); anchor >= 0)
        f.anchorIndex = anchor;
    if (f.IsRectangleMode()) {
        if (const int corner = GetRadio(idCornerFirst, 3); corner >= 0)
            f.cornerType = corner;
        f.cornerRadius = std::fabs(GetDouble(idRadius));
    }
}

void RectangleEllipseFormDialog::ShowValues()
{
    if (!m_ready)
        return;
    const RectangleEllipseForm& f = *m_form;
    const bool metric = GetBramlexApp().IsJobMetric();
    SetDouble(idWidth, f.width, metric);
    SetDouble(idHeight, f.height, metric);
    SetDouble(idAnchorX, f.anchor.x, metric);
    SetDouble(idAnchorY, f.anchor.y, metric);
    SetRadio(idAnchorFirst, 5, f.anchorIndex);
    if (f.IsRectangleMode()) {
        SetRadio(idCornerFirst, 3, f.cornerType);
        SetDouble(idRadius, f.cornerRadius, metric);
    }
}

bool RectangleEllipseFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    const RectangleEllipseForm& f = *m_form;
    if (f.IsRectangleMode()) {
        for (int id : {idRadiusLabel, idRadius, idRadiusUnit})
            EnableControl(id, f.IsCornerRadiusEnabled());
        for (int picture : {RectangleEllipseForm::PictureSquare, RectangleEllipseForm::PictureRounded,
                            RectangleEllipseForm::PictureInverted})
            SetImageIndex(picture, f.GetCornerPictureIndex(picture));
    }
    SetControlText(1, utGetString(f.GetApplyCaptionId()));
    EnableControl(1, f.IsApplyEnabled());
    return true;
}
