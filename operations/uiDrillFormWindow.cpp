#include "operations/uiDrillFormWindow.h"

#include <wx/checkbox.h>

#include "util/utAppServices.h"
#include "toolpath/mcToolpathManager.h"
#include "operations/uiMachiningShell.h"

namespace {
using F = uiDrillForm;
}  // namespace

uiDrillFormWindow::uiDrillFormWindow() : uiMachiningFormWindow(true), m_form(std::make_unique<uiDrillForm>()) {}

uiDrillFormWindow::~uiDrillFormWindow() = default;

bool uiDrillFormWindow::LoadToolpath(mcToolpath* toolpath)
{
    if (!m_form->LoadToolpath(toolpath))
        return false;
    GetFilter() = m_form->Filter();
    return true;
}

bool uiDrillFormWindow::OnInitDialog()
{
    m_form->Init();
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    const wxString unit = m_form->UnitLabel();
    for (int id : {F::IdStartUnit, F::IdCutUnit, F::IdRetractUnit})
        Controls().SetText(id, unit);
    if (auto* peck = dynamic_cast<wxCheckBox*>(FindWindow(F::IdPeck))) {
        wxFont font = peck->GetFont();
        font.SetWeight(wxFONTWEIGHT_BOLD);
        peck->SetFont(font);
    }
    OnClick(F::IdCalculate, [this] { OnCalculate(); });
    // After a Calculate the simulation form takes the form's place in front of the 3D view.
    m_form->SetShowSimulation([](mcToolpath*) {
        uiGetMachiningShell().BringUp3dView();
        uiGetMachiningShell().ShowSimulationForm();
    });
    OnClick(F::IdClose, [this] {
        if (!IsAppWorking())
            CloseForm();
    });
    // Choosing or editing the tool keeps what was typed and shows the new tool.
    for (const int id : {F::IdChooseTool, F::IdEditTool}) {
        OnClick(id, [this, id] {
            if (IsAppWorking())
                return;
            ReadControls();
            if (id == F::IdChooseTool ? m_form->ChooseTool(this) : m_form->EditTool(this))
                UpdateControls();
        });
    }
    OnClick(F::IdPeck, [this] {
        m_form->SetPeck(Controls().GetCheck(F::IdPeck));
        UpdateControls();
    });
    ShowValues();
    ReadControls();
    UpdateControls();
    return true;
}

void uiDrillFormWindow::ShowValues()
{
    const bool metric = GetAppServices().IsJobMetric();
    const mcDrillParameterData& r = m_form->Record();
    uiFormControls& c = Controls();
    c.SetDouble(F::IdStartDepth, r.m_startDepth, metric);
    c.SetDouble(F::IdCutDepth, r.m_cutDepth, metric);
    c.SetDouble(F::IdRetractGap, r.m_retractGap, metric);
    c.SetCheck(F::IdPeck, r.m_peckDrill);
    c.SetText(F::IdSafeZ, m_form->SafeZText());
    c.SetText(F::IdHome, m_form->HomeText());
    c.SetText(F::IdName, r.m_toolpathName);
    c.SetText(F::IdPeckStep, m_form->PeckStepText());
}

void uiDrillFormWindow::ReadControls()
{
    const uiFormControls& c = Controls();
    m_form->ReadControls(c.GetDouble(F::IdStartDepth), c.GetDouble(F::IdCutDepth), c.GetCheck(F::IdPeck),
                         c.GetDouble(F::IdRetractGap), c.GetText(F::IdName).ToStdWstring());
}

bool uiDrillFormWindow::UpdateControls()
{
    uiMachiningFormWindow::UpdateControls();
    const uiDrillForm::ControlState s = m_form->GetControlState();
    uiFormControls& c = Controls();
    c.SetText(F::IdToolName, m_form->ToolNameText());
    c.Enable(F::IdToolName, s.toolName);
    c.Enable(F::IdChooseTool, s.chooseTool);
    c.Enable(F::IdEditTool, s.editTool);
    for (int id : {F::IdPeckLabel1, F::IdRetractGap, F::IdPeckLabel2, F::IdRetractUnit, F::IdPeckStep, F::IdPeckLabel3})
        c.Enable(id, s.peckControls);
    c.SetText(F::IdPeckStep, m_form->PeckStepText());
    c.Enable(F::IdCalculate, s.calculate);
    return s.calculate;
}

const mcTool* uiDrillFormWindow::GetTool(double& cutDepth)
{
    return m_form->GetTool(cutDepth);
}

wxString uiDrillFormWindow::GetToolTipText(int controlId)
{
    if (controlId == F::IdToolName)
        return m_form->ToolTipText();
    return uiMachiningFormWindow::GetToolTipText(controlId);
}

void uiDrillFormWindow::OnCalculate()
{
    if (IsAppWorking())
        return;
    ReadControls();
    m_form->Filter() = GetFilter();
    m_form->Calculate();
}

bool OpenDrillForm(mcToolpath* toolpath)
{
    auto* window = new uiDrillFormWindow();
    if (toolpath && !window->LoadToolpath(toolpath)) {
        delete window;
        return false;
    }
    return ShowToolpathForm(window, uiDrillForm::TemplateId, uiDrillForm::CaptionId, uiDrillForm::IconId);
}

namespace {
// A drilling toolpath reopens in this form.
const bool s_drillEditor = [] {
    mcToolpathManager::RegisterEditor(L"uiDrillForm", [](mcToolpath& toolpath) { return OpenDrillForm(&toolpath); });
    return true;
}();
}  // namespace
