#include "operations/uiPocketMachineFormWindow.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "util/utAppServices.h"
#include "operations/ToolpathPosFormWindow.h"
#include "operations/uiMachiningShell.h"
#include "tools/mcTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utStringTable.h"

namespace {
using F = uiPocketMachineForm;
}  // namespace

uiPocketMachineFormWindow::uiPocketMachineFormWindow(int pocketMode, bool groupBoxes)
    : uiMachiningFormWindow(groupBoxes), m_form(std::make_unique<uiPocketMachineForm>(pocketMode))
{
}

uiPocketMachineFormWindow::~uiPocketMachineFormWindow() = default;

const mcTool* uiPocketMachineFormWindow::GetTool(double& cutDepth)
{
    cutDepth = m_form->GetSettings().record.m_cutDepth;
    return m_form->GetTool();
}

bool uiPocketMachineFormWindow::OnInitDialog()
{
    m_form->InitDialog();
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(F::IdProfilePass))) {
        const int selection = choice->GetSelection();
        choice->Clear();
        for (unsigned id : F::IdsProfilePass)
            choice->Append(utGetString(id));
        if (selection >= 0 && selection < 3)
            choice->SetSelection(selection);
    }
    Controls().Show(F::IdProject, false);
    // The tool buttons: the tool database dialog, then the controls again.
    const std::pair<int, bool (uiPocketMachineForm::*)(wxWindow*)> tools[] = {
        {F::IdChooseTool, &uiPocketMachineForm::ChooseTool},
        {F::IdEditTool, &uiPocketMachineForm::EditTool},
        {F::IdChooseSecondTool, &uiPocketMachineForm::ChooseSecondTool},
        {F::IdEditSecondTool, &uiPocketMachineForm::EditSecondTool}};
    for (const auto& [id, action] : tools)
        OnClick(id, [this, action = action] {
            if (!IsAppWorking() && ((*m_form).*action)(this))
                UpdateControls();
        });
    OnClick(1, [this] { Handle(&uiPocketMachineFormWindow::OnCalculate); });
    OnClick(2, [this] { Handle(&uiPocketMachineFormWindow::Close); });
    for (int id : {F::IdUseAreaClearTool, F::IdRamp, F::IdKeepOrder, F::IdOffsets, F::IdRaster, F::IdCutDirection0,
                   F::IdCutDirection1})
        OnClick(id, [this] { Handle(&uiPocketMachineFormWindow::ReadControls); });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::ReadControls); }, F::IdProfilePass);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::ReadControls); }, F::IdAllowance);
    ShowValues();
    ReadControls();
    const wxString unit = m_form->UnitLabel();
    for (int id : {F::IdStartUnit, F::IdCutUnit, F::IdAllowanceUnit, F::IdRampUnit})
        Controls().SetText(id, unit);
    m_ready = true;
    UpdateControls();
    return true;
}

void uiPocketMachineFormWindow::Handle(void (uiPocketMachineFormWindow::*action)())
{
    if (m_guard || IsAppWorking())
        return;
    (this->*action)();
    if (m_ready)
        UpdateControls();
}

void uiPocketMachineFormWindow::ShowValues()
{
    const bool metric = GetAppServices().IsJobMetric();
    const PocketFormValues v = m_form->GetValues();
    uiFormControls& c = Controls();
    m_guard = true;
    c.SetDouble(F::IdStartDepth, v.startDepth, metric);
    c.SetDouble(F::IdCutDepth, v.cutDepth, metric);
    c.SetDouble(F::IdAllowance, v.allowance, metric);
    c.SetDouble(F::IdRampDistance, v.rampDistance, metric);
    c.SetDouble(F::IdRasterAngle, v.rasterAngle, metric, 1);
    c.SetCheck(F::IdUseAreaClearTool, v.useAreaClearTool);
    c.SetCheck(F::IdRamp, v.ramping);
    c.SetCheck(F::IdProject, v.project);
    c.SetCheck(F::IdKeepOrder, v.keepSelectionOrder);
    c.SetText(F::IdSafeZ, m_form->SafeZText());
    c.SetText(F::IdHome, m_form->HomeText());
    c.SetText(F::IdName, v.name);
    c.SetRadio({F::IdCutDirection0, F::IdCutDirection1}, v.cutDirection);
    c.SetRadio({F::IdOffsets, F::IdRaster}, v.raster ? 1 : 0);
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(F::IdProfilePass));
        choice && v.profileType >= 0 && v.profileType <= 2)
        choice->SetSelection(v.profileType);
    m_guard = false;
}

void uiPocketMachineFormWindow::ReadControls()
{
    const uiFormControls& c = Controls();
    PocketFormValues v = m_form->GetValues();
    v.startDepth = c.GetDouble(F::IdStartDepth);
    v.cutDepth = c.GetDouble(F::IdCutDepth);
    v.useAreaClearTool = c.GetCheck(F::IdUseAreaClearTool);
    v.name = c.GetText(F::IdName).ToStdWstring();
    if (const int direction = c.GetRadio({F::IdCutDirection0, F::IdCutDirection1}); direction >= 0)
        v.cutDirection = direction;
    v.raster = c.GetRadio({F::IdOffsets, F::IdRaster}) == 1;
    v.rasterAngle = c.GetDouble(F::IdRasterAngle);
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(F::IdProfilePass)); choice && choice->GetSelection() >= 0)
        v.profileType = choice->GetSelection();
    v.allowance = c.GetDouble(F::IdAllowance);
    v.ramping = c.GetCheck(F::IdRamp);
    v.rampDistance = c.GetDouble(F::IdRampDistance);
    v.project = c.GetCheck(F::IdProject);
    v.keepSelectionOrder = c.GetCheck(F::IdKeepOrder);
    m_form->SetValues(v);
}

bool uiPocketMachineFormWindow::UpdateControls()
{
    uiMachiningFormWindow::UpdateControls();
    if (!m_ready)
        return false;
    const PocketFormControls s = m_form->UpdateControls();
    uiFormControls& c = Controls();
    for (int picture : F::Pictures)
        ShowImage(picture, picture == s.picture, true);
    c.SetText(F::IdToolName, s.toolText);
    c.Enable(F::IdToolName, s.toolTextEnabled);
    c.Enable(F::IdChooseTool, s.chooseTool);
    c.Enable(F::IdEditTool, s.editTool);
    c.SetText(F::IdSecondToolName, s.secondToolText);
    c.Enable(F::IdSecondToolName, s.secondToolTextEnabled);
    c.Enable(F::IdChooseSecondTool, s.chooseSecondTool);
    c.Enable(F::IdEditSecondTool, s.editSecondTool);
    for (int id : {F::IdCutDirectionLabel, F::IdCutDirection0, F::IdCutDirection1})
        c.Enable(id, s.cutDirection);
    for (int id : {F::IdRasterAngleLabel, F::IdRasterAngle, F::IdRasterAngleUnit, F::IdProfilePassLabel,
                   F::IdProfilePass})
        c.Enable(id, s.rasterControls);
    for (int id : {F::IdRampLabel, F::IdRampDistance, F::IdRampUnit})
        c.Enable(id, s.rampControls);
    c.Show(F::IdProject, false);
    c.Enable(1, s.calculate);
    return s.calculate;
}

wxString uiPocketMachineFormWindow::GetToolTipText(int controlId)
{
    if (controlId == F::IdToolName || controlId == F::IdSecondToolName)
        return m_form->GetValueForControl(controlId);
    return uiMachiningFormWindow::GetToolTipText(controlId);
}

void uiPocketMachineFormWindow::OnCalculate()
{
    ReadControls();
    // The simulation form takes the form's place in front of the 3D view.
    if (m_form->OnCalculate() == uiPocketMachineForm::Outcome::ShowSimulation) {
        uiGetMachiningShell().BringUp3dView();
        if (!uiGetMachiningShell().ShowSimulationForm())
            CloseForm();
        return;
    }
    ShowValues();
}

bool OpenPocketForm(mcToolpath* toolpath)
{
    auto* window = new uiPocketMachineFormWindow(0, true);
    if (toolpath)
        window->GetForm().LoadToolpath(toolpath);
    const uiPocketMachineForm& form = window->GetForm();
    return ShowToolpathForm(window, uiPocketMachineForm::TemplateId, static_cast<int>(form.GetCaptionId()),
                            form.GetIconId());
}

void RunPocketCommand(uiMachiningShell& shell)
{
    if (OpenToolpathPosFormIfNoMaterial(shell, uiPocketMachineFormWindow::CommandId))
        return;
    OpenPocketForm();
}

namespace {
// Editing a pocket toolpath reopens this form on it.
const bool s_pocketEditor = [] {
    mcToolpathManager::RegisterEditor(L"uiPocketMachineForm", [](mcToolpath& toolpath) {
        return OpenPocketForm(&toolpath);
    });
    return true;
}();
}  // namespace
