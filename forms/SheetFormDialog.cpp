#include "forms/SheetFormDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "util/utStringTable.h"

namespace {
constexpr int idWidth = 1073, idHeight = 1074, idThickness = 1050, idOffsetX = 1082, idOffsetY = 1084;
constexpr int idUseOffset = 1119, idCentre = 1118, idScale = 1120;
constexpr int idInches = 1075, idMillimetres = 1086, idUnitsLabel = 1085;
constexpr int idSurface = 1048, idTable = 1049, idDatumFirst = 1090;
}  // namespace

SheetFormDialog::SheetFormDialog(mcMaterialBlock* block, const SheetForm::Options& options)
    : m_form(std::make_unique<SheetForm>(block, options)), m_timer(this, SheetForm::TimerId)
{
}

SheetFormDialog::~SheetFormDialog()
{
    m_timer.Stop();
    m_form->SetView(nullptr);
}

bool SheetFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, SheetForm::TemplateId);
}

void SheetFormDialog::Adapter::FocusWidth()
{
    if (wxWindow* width = m_dialog.FindWindow(idWidth))
        width->SetFocus();
}

bool SheetFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    BindControls();
    m_ready = true;
    m_form->SetView(&m_adapter);
    const SheetForm::Options& options = m_form->GetOptions();
    if (!options.unitsMayChange)
        for (int id : {idUnitsLabel, idInches, idMillimetres})
            EnableControl(id, false);
    if (!options.cancelAllowed)
        EnableControl(2, false);
    m_form->Start();
    return true;
}

void SheetFormDialog::BindControls()
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_form->OnTimer(); }, SheetForm::TimerId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnOK(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnCancel(); }, 2);
    for (int id : {idWidth, idHeight, idOffsetX, idOffsetY})
        Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { m_form->OnEditChanged(id); }, id);
    for (int id : {idSurface, idTable})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnZZeroClicked(); }, id);
    for (int i = 0; i < 5; ++i)
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnDatumClicked(); }, idDatumFirst + i);
    for (int id : {idInches, idMillimetres})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnUnitsClicked(); }, id);
    for (int id : {idCentre, idScale})
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_form->OnFitClicked(); }, id);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_form->OnOffsetClicked(); }, idUseOffset);
}

void SheetFormDialog::ReadControls()
{
    if (!m_ready)
        return;
    SheetForm& f = *m_form;
    f.units = GetRadio(idInches, 1) == 0 ? 0 : 1;
    f.zZero = GetRadio(idTable, 1) == 0 ? 1 : 0;
    if (const int datum = GetRadio(idDatumFirst, 5); datum >= 0)
        f.xyDatum = datum;
    f.width = GetDouble(idWidth);
    f.height = GetDouble(idHeight);
    f.thickness = GetDouble(idThickness);
    f.useOffset = GetCheck(idUseOffset);
    f.offsetX = GetDouble(idOffsetX);
    f.offsetY = GetDouble(idOffsetY);
    f.centreDrawing = GetCheck(idCentre);
    f.scaleDrawing = GetCheck(idScale);
}

void SheetFormDialog::ShowValues()
{
    if (!m_ready)
        return;
    const SheetForm& f = *m_form;
    const bool metric = f.GetEditedBlock().IsMetric();
    SetRadio(f.units == 0 ? idInches : idMillimetres, 1, 0);
    SetRadio(f.zZero == 0 ? idSurface : idTable, 1, 0);
    SetRadio(idDatumFirst, 5, f.xyDatum);
    SetDouble(idWidth, f.width, metric);
    SetDouble(idHeight, f.height, metric);
    SetDouble(idThickness, f.thickness, metric);
    SetCheck(idUseOffset, f.useOffset);
    SetDouble(idOffsetX, f.offsetX, metric);
    SetDouble(idOffsetY, f.offsetY, metric);
    SetCheck(idCentre, f.centreDrawing);
    SetCheck(idScale, f.scaleDrawing);
    const wxString unit = utGetString(f.GetUnitLabelId());
    for (int id : {1069, 1071, 1072})
        SetControlText(id, unit);
    ShowImage(SheetForm::PictureSurface, f.zZero == 0, false);
    ShowImage(SheetForm::PictureTable, f.zZero != 0, false);
    Refresh();
}

bool SheetFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    const SheetForm& f = *m_form;
    for (int id : {idCentre, idScale})
        EnableControl(id, f.GetOptions().fitOptions);
    for (int id : {idOffsetX, idOffsetY})
        EnableControl(id, f.AreOffsetsEnabled());
    EnableControl(1, f.IsOkEnabled());
    ShowImage(SheetForm::PictureSurface, f.zZero == 0, false);
    ShowImage(SheetForm::PictureTable, f.zZero != 0, false);
    Refresh();
    return true;
}
