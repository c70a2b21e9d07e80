/*
 * Connects the drilling form's controls to a uiDrillForm, which holds the values and does the
 * work. Values go out through ShowValues and come back through ReadControls, while UpdateControls
 * refreshes only the tool read-outs and the enabled states, so it never overwrites typed numbers.
 * Handlers that act on the form's values read the controls first. The vector filter exists both
 * here and in the form and is copied across on loading and on calculating.
 */
#include "operations/uiDrillFormWindow.h"

#include <wx/checkbox.h>

#include "util/utAppServices.h"
#include "toolpath/mcToolpathManager.h"
#include "operations/uiMachiningShell.h"

namespace {
using DrillForm = uiDrillForm;
}  // namespace

// The form object exists from construction on, so a toolpath can be loaded into it before there
// are any controls.
uiDrillFormWindow::uiDrillFormWindow(BramlexCadDoc& doc)
    : uiMachiningFormWindow(&doc, true), m_form(std::make_unique<uiDrillForm>(doc))
{
}

uiDrillFormWindow::~uiDrillFormWindow() = default;

bool uiDrillFormWindow::LoadToolpath(mcToolpath* toolpath)
{
    if (!m_form->LoadToolpath(toolpath))
        return false;
    // Loading fills the form's filter; the window needs the same one, since OnCalculate copies the
    // window's filter back over it.
    GetFilter() = m_form->Filter();
    return true;
}

bool uiDrillFormWindow::OnInitDialog()
{
    // The remembered values have to be in the record before ShowValues copies it to the controls.
    m_form->Init();
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    const wxString unit = m_form->UnitLabel();
    for (int id : {DrillForm::IdStartUnit, DrillForm::IdCutUnit, DrillForm::IdRetractUnit})
        Controls().SetText(id, unit);
    if (auto* peck = dynamic_cast<wxCheckBox*>(FindWindow(DrillForm::IdPeck))) {
        wxFont font = peck->GetFont();
        font.SetWeight(wxFONTWEIGHT_BOLD);
        peck->SetFont(font);
    }
    SetNumberField(DrillForm::IdStartDepth, uiNumberKind::SignedSize, uiFieldName::StartDepth);
    SetNumberField(DrillForm::IdCutDepth, uiNumberKind::Depth, uiFieldName::CutDepth);
    SetNumberField(DrillForm::IdRetractGap, uiNumberKind::SizeOrZero, uiFieldName::RetractGap);
    OnClick(DrillForm::IdCalculate, [this] { OnCalculate(); });
    // After a Calculate the simulation form takes the form's place in front of the 3D view.
    m_form->SetShowSimulation([](mcToolpath*) {
        // The handler captures nothing of this window, whose place the simulation form is about to
        // take.
        uiGetMachiningShell().BringUp3dView();
        uiGetMachiningShell().ShowSimulationForm();
    });
    OnClick(DrillForm::IdClose, [this] {
        // Closing is ignored during a calculation, which is still using the form.
        if (!IsAppWorking())
            CloseForm();
    });
    // Choosing or editing the tool keeps what was typed and shows the new tool.
    for (const int id : {DrillForm::IdChooseTool, DrillForm::IdEditTool}) {
        // The id is captured by value because the handler outlives the loop; it later tells
        // choosing from editing.
        OnClick(id, [this, id] {
            if (IsAppWorking())
                return;
            ReadControls();
            if (id == DrillForm::IdChooseTool ? m_form->ChooseTool(this) : m_form->EditTool(this))
                UpdateControls();
        });
    }
    OnClick(DrillForm::IdPeck, [this] {
        // Only the flag is passed on here; the other typed values stay in their controls until the
        // next full read.
        m_form->SetPeck(Controls().GetCheck(DrillForm::IdPeck));
        UpdateControls();
    });
    // The order matters: the record fills the controls, reading them back also sets the form's
    // fixed ordering options, and the enabled states then follow from the result.
    ShowValues();
    ReadControls();
    UpdateControls();
    return true;
}

// The tool name is not set here but in UpdateControls, so both are needed to fill the form
// completely.
void uiDrillFormWindow::ShowValues()
{
    const bool metric = m_form->GetJob().IsMetric();
    const mcDrillParameterData& r = m_form->Record();
    uiFormControls& c = Controls();
    c.SetDouble(DrillForm::IdStartDepth, r.m_startDepth, metric);
    c.SetDouble(DrillForm::IdCutDepth, r.m_cutDepth, metric);
    c.SetDouble(DrillForm::IdRetractGap, r.m_retractGap, metric);
    c.SetCheck(DrillForm::IdPeck, r.m_peckDrill);
    c.SetText(DrillForm::IdSafeZ, m_form->SafeZText());
    c.SetText(DrillForm::IdHome, m_form->HomeText());
    c.SetText(DrillForm::IdName, r.m_toolpathName);
    c.SetText(DrillForm::IdPeckStep, m_form->PeckStepText());
}

void uiDrillFormWindow::ReadControls()
{
    const uiFormControls& c = Controls();
    m_form->ReadControls(c.GetDouble(DrillForm::IdStartDepth), c.GetDouble(DrillForm::IdCutDepth),
                         c.GetCheck(DrillForm::IdPeck), c.GetDouble(DrillForm::IdRetractGap),
                         c.GetText(DrillForm::IdName).ToStdWstring());
}

void uiDrillFormWindow::RefreshForm()
{
    // Typed values are stored first, and the controls are refreshed only if the database really
    // changed the tool.
    ReadControls();
    if (m_form->RereadTool())
        UpdateControls();
}

bool uiDrillFormWindow::UpdateControls()
{
    uiMachiningFormWindow::UpdateControls();
    const uiDrillForm::ControlState s = m_form->GetControlState();
    uiFormControls& c = Controls();
    c.SetText(DrillForm::IdToolName, m_form->ToolNameText());
    c.Enable(DrillForm::IdToolName, s.toolName);
    c.Enable(DrillForm::IdChooseTool, s.chooseTool);
    c.Enable(DrillForm::IdEditTool, s.editTool);
    for (int id : {DrillForm::IdPeckLabel1, DrillForm::IdRetractGap, DrillForm::IdPeckLabel2, DrillForm::IdRetractUnit,
                   DrillForm::IdPeckStep, DrillForm::IdPeckLabel3})
        c.Enable(id, s.peckControls);
    // The step depends on the tool, so it is written again after a tool change and becomes a blank
    // without one.
    c.SetText(DrillForm::IdPeckStep, m_form->PeckStepText());
    return ShowCalculateState(DrillForm::IdCalculate, s.calculate);
}

const mcTool* uiDrillFormWindow::GetTool(double& cutDepth)
{
    return m_form->GetTool(cutDepth);
}

wxString uiDrillFormWindow::GetToolTipText(int controlId)
{
    if (controlId == DrillForm::IdToolName)
        return m_form->ToolTipText();
    return uiMachiningFormWindow::GetToolTipText(controlId);
}

void uiDrillFormWindow::OnCalculate()
{
    if (IsAppWorking() || RefusesTypedNumber())
        return;
    // Values and filter must both reach the form before the build. Calculate stays last, as it may
    // hand over to the simulation form and this window may then be gone.
    ReadControls();
    m_form->Filter() = GetFilter();
    m_form->Calculate();
}

bool OpenDrillForm(BramlexCadDoc& doc, mcToolpath* toolpath)
{
    auto* window = new uiDrillFormWindow(doc);
    // The toolpath is loaded before the window is shown, so that Init finds its id and leaves its
    // values alone. If loading fails, the window has not been handed on yet and is deleted here.
    if (toolpath && !window->LoadToolpath(toolpath)) {
        delete window;
        return false;
    }
    return ShowToolpathForm(window, uiDrillForm::TemplateId, uiDrillForm::CaptionId, uiDrillForm::IconId);
}
