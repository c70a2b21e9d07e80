/*
 * Joins the controls of the pocket dialog to a uiPocketMachineForm that the window owns. Most
 * events pass through Handle, which runs an action, usually ReadControls to copy the controls into
 * the form, and then UpdateControls to set pictures, texts and enabled states from the result.
 * ShowValues goes the other way, from form to controls, and raises m_guard so that the events it
 * causes are ignored. m_ready holds UpdateControls back until OnInitDialog has filled everything.
 * The functions at the end create the window and load a toolpath into it before it is shown.
 */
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
using PocketForm = uiPocketMachineForm;
}  // namespace

uiPocketMachineFormWindow::uiPocketMachineFormWindow(BramlexCadDoc& doc, int pocketMode, bool groupBoxes)
    : uiMachiningFormWindow(&doc, groupBoxes), m_form(std::make_unique<uiPocketMachineForm>(doc, pocketMode))
{
}

uiPocketMachineFormWindow::~uiPocketMachineFormWindow() = default;

// The depth is the one in the record, so text typed since the last ReadControls is not in it. The
// tool stays owned by the form and is null while none is chosen.
const mcTool* uiPocketMachineFormWindow::GetTool(double& cutDepth)
{
    cutDepth = m_form->GetSettings().record.m_cutDepth;
    return m_form->GetTool();
}

bool uiPocketMachineFormWindow::OnInitDialog()
{
    // The form needs its values and tools before the controls are filled from them further down.
    m_form->InitDialog();
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(PocketForm::IdProfilePass))) {
        // Clear also drops the selection, so it is remembered and set again once the three strings
        // are in. With nothing selected the value is -1 and is not restored.
        const int selection = choice->GetSelection();
        choice->Clear();
        for (unsigned id : PocketForm::IdsProfilePass)
            choice->Append(utGetString(id));
        if (selection >= 0 && selection < 3)
            choice->SetSelection(selection);
    }
    // The hidden box is still filled by ShowValues and read by ReadControls, so the stored setting
    // passes through unchanged.
    Controls().Show(PocketForm::IdProject, false);
    SetNumberField(PocketForm::IdStartDepth, uiNumberKind::SignedSize, uiFieldName::StartDepth);
    SetNumberField(PocketForm::IdCutDepth, uiNumberKind::Depth, uiFieldName::CutDepth);
    SetNumberField(PocketForm::IdAllowance, uiNumberKind::SignedSize, uiFieldName::Allowance);
    SetNumberField(PocketForm::IdRampDistance, uiNumberKind::SizeOrZero, uiFieldName::RampDistance);
    SetNumberField(PocketForm::IdRasterAngle, uiNumberKind::Angle, uiFieldName::RasterAngle);
    // The tool buttons: the tool database dialog, then the controls again.
    const std::pair<int, bool (uiPocketMachineForm::*)(wxWindow*)> tools[] = {
        {PocketForm::IdChooseTool, &uiPocketMachineForm::ChooseTool},
        {PocketForm::IdEditTool, &uiPocketMachineForm::EditTool},
        {PocketForm::IdChooseSecondTool, &uiPocketMachineForm::ChooseSecondTool},
        {PocketForm::IdEditSecondTool, &uiPocketMachineForm::EditSecondTool}};
    // The method pointer is copied into the lambda because the array is gone by the time a button
    // is clicked. These handlers bypass Handle, so they test for a running job themselves, and
    // they refresh the controls only when a tool has changed.
    for (const auto& [id, action] : tools)
        OnClick(id, [this, action = action] {
            if (!IsAppWorking() && ((*m_form).*action)(this))
                UpdateControls();
        });
    OnClick(1, [this] { Handle(&uiPocketMachineFormWindow::OnCalculate); });
    OnClick(2, [this] { Handle(&uiPocketMachineFormWindow::Close); });
    for (int id : {PocketForm::IdUseAreaClearTool, PocketForm::IdRamp, PocketForm::IdKeepOrder, PocketForm::IdOffsets,
                   PocketForm::IdRaster, PocketForm::IdCutDirection0, PocketForm::IdCutDirection1})
        OnClick(id, [this] { Handle(&uiPocketMachineFormWindow::ReadControls); });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::ReadControls); },
         PocketForm::IdProfilePass);
    // The allowance is taken over at each change of its text. The other number fields have no such
    // handler here and are read with the next click or by Calculate.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::ReadControls); },
         PocketForm::IdAllowance);
    // The controls are filled and read back at once, so the form starts with the values just as
    // the controls hold them.
    ShowValues();
    ReadControls();
    const wxString unit = m_form->UnitLabel();
    for (int id : {PocketForm::IdStartUnit, PocketForm::IdCutUnit, PocketForm::IdAllowanceUnit, PocketForm::IdRampUnit})
        Controls().SetText(id, unit);
    // Set only now, because UpdateControls returns early until then; the call that follows is the
    // first to take effect.
    m_ready = true;
    UpdateControls();
    return true;
}

// The common gate for events: they are dropped while ShowValues is writing or the application is
// working. Otherwise the action runs first, so that UpdateControls sees its result.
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
    const bool metric = m_form->GetJob().IsMetric();
    const PocketFormValues v = m_form->GetValues();
    uiFormControls& c = Controls();
    // Without the guard, a text event from setting the allowance would run ReadControls halfway
    // through. The ramp distance field would still hold its old text, and that would replace the
    // value in the form.
    m_guard = true;
    c.SetDouble(PocketForm::IdStartDepth, v.startDepth, metric);
    c.SetDouble(PocketForm::IdCutDepth, v.cutDepth, metric);
    c.SetDouble(PocketForm::IdAllowance, v.allowance, metric);
    c.SetDouble(PocketForm::IdRampDistance, v.rampDistance, metric);
    c.SetDouble(PocketForm::IdRasterAngle, v.rasterAngle, metric, 1);
    c.SetCheck(PocketForm::IdUseAreaClearTool, v.useAreaClearTool);
    c.SetCheck(PocketForm::IdRamp, v.ramping);
    c.SetCheck(PocketForm::IdProject, v.project);
    c.SetCheck(PocketForm::IdKeepOrder, v.keepSelectionOrder);
    c.SetText(PocketForm::IdSafeZ, m_form->SafeZText());
    c.SetText(PocketForm::IdHome, m_form->HomeText());
    c.SetText(PocketForm::IdName, v.name);
    c.SetRadio({PocketForm::IdCutDirection0, PocketForm::IdCutDirection1}, v.cutDirection);
    c.SetRadio({PocketForm::IdOffsets, PocketForm::IdRaster}, v.raster ? 1 : 0);
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(PocketForm::IdProfilePass));
        choice && v.profileType >= 0 && v.profileType <= 2)
        choice->SetSelection(v.profileType);
    m_guard = false;
}

void uiPocketMachineFormWindow::ReadControls()
{
    const uiFormControls& c = Controls();
    // Starting from the form's present values keeps those for which a control gives no answer.
    PocketFormValues v = m_form->GetValues();
    v.startDepth = c.GetDouble(PocketForm::IdStartDepth);
    v.cutDepth = c.GetDouble(PocketForm::IdCutDepth);
    v.useAreaClearTool = c.GetCheck(PocketForm::IdUseAreaClearTool);
    v.name = c.GetText(PocketForm::IdName).ToStdWstring();
    // A negative result means that neither button is set, and the direction stays as it was.
    if (const int direction = c.GetRadio({PocketForm::IdCutDirection0, PocketForm::IdCutDirection1}); direction >= 0)
        v.cutDirection = direction;
    // Here no button set counts as offsets, since only index 1 means raster.
    v.raster = c.GetRadio({PocketForm::IdOffsets, PocketForm::IdRaster}) == 1;
    v.rasterAngle = c.GetDouble(PocketForm::IdRasterAngle);
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(PocketForm::IdProfilePass));
        choice && choice->GetSelection() >= 0)
        v.profileType = choice->GetSelection();
    v.allowance = c.GetDouble(PocketForm::IdAllowance);
    v.ramping = c.GetCheck(PocketForm::IdRamp);
    v.rampDistance = c.GetDouble(PocketForm::IdRampDistance);
    v.project = c.GetCheck(PocketForm::IdProject);
    v.keepSelectionOrder = c.GetCheck(PocketForm::IdKeepOrder);
    // SetValues may change what was typed: a depth of -5 is kept as 5, while the field goes on
    // showing -5 until ShowValues runs.
    m_form->SetValues(v);
}

// The controls are refreshed only if rereading changed one of the tools.
void uiPocketMachineFormWindow::RefreshForm()
{
    if (m_form->RereadTools())
        UpdateControls();
}

bool uiPocketMachineFormWindow::UpdateControls()
{
    uiMachiningFormWindow::UpdateControls();
    if (!m_ready)
        return false;
    const PocketFormControls s = m_form->UpdateControls();
    uiFormControls& c = Controls();
    // At most one picture is visible at a time. The form does not pick 440 or 441, so these two
    // stay hidden.
    for (int picture : PocketForm::Pictures)
        ShowImage(picture, picture == s.picture, true);
    c.SetText(PocketForm::IdToolName, s.toolText);
    c.Enable(PocketForm::IdToolName, s.toolTextEnabled);
    c.Enable(PocketForm::IdChooseTool, s.chooseTool);
    c.Enable(PocketForm::IdEditTool, s.editTool);
    c.SetText(PocketForm::IdSecondToolName, s.secondToolText);
    c.Enable(PocketForm::IdSecondToolName, s.secondToolTextEnabled);
    c.Enable(PocketForm::IdChooseSecondTool, s.chooseSecondTool);
    c.Enable(PocketForm::IdEditSecondTool, s.editSecondTool);
    for (int id : {PocketForm::IdCutDirectionLabel, PocketForm::IdCutDirection0, PocketForm::IdCutDirection1})
        c.Enable(id, s.cutDirection);
    for (int id : {PocketForm::IdRasterAngleLabel, PocketForm::IdRasterAngle, PocketForm::IdRasterAngleUnit,
                   PocketForm::IdProfilePassLabel, PocketForm::IdProfilePass})
        c.Enable(id, s.rasterControls);
    for (int id : {PocketForm::IdRampLabel, PocketForm::IdRampDistance, PocketForm::IdRampUnit})
        c.Enable(id, s.rampControls);
    c.Show(PocketForm::IdProject, false);
    // Id 1 is the button that OnInitDialog ties to OnCalculate.
    return ShowCalculateState(1, s.calculate);
}

wxString uiPocketMachineFormWindow::GetToolTipText(int controlId)
{
    // Only the two tool names get their tip from the form; it is empty when the slot is.
    if (controlId == PocketForm::IdToolName || controlId == PocketForm::IdSecondToolName)
        return m_form->GetValueForControl(controlId);
    return uiMachiningFormWindow::GetToolTipText(controlId);
}

void uiPocketMachineFormWindow::OnCalculate()
{
    // Checked before the controls are read, so a refused number ends the run here.
    if (RefusesTypedNumber())
        return;
    // Picks up name, depths, ramp distance and angle typed since the last click, as typing in them
    // triggers no reading.
    ReadControls();
    // The simulation form takes the form's place in front of the 3D view.
    if (m_form->OnCalculate() == uiPocketMachineForm::Outcome::ShowSimulation) {
        // The view is brought up before the simulation form is asked for. This form closes itself
        // only if that form could not be shown, and returns without touching its own controls
        // again.
        uiGetMachiningShell().BringUp3dView();
        if (!uiGetMachiningShell().ShowSimulationForm())
            CloseForm();
        return;
    }
    // Reached both after a build that keeps the form open and after one that gave nothing, so the
    // fields show the values as the form keeps them.
    ShowValues();
}

bool OpenPocketForm(BramlexCadDoc& doc, mcToolpath* toolpath)
{
    auto* window = new uiPocketMachineFormWindow(doc, 0, true);
    // Must come before the window is shown: InitDialog runs from OnInitDialog and would load the
    // defaults for a record without a toolpath id.
    if (toolpath)
        window->GetForm().LoadToolpath(toolpath);
    const uiPocketMachineForm& form = window->GetForm();
    // Caption and icon are asked for after loading, so they follow the pocket mode the record then
    // holds, not the 0 passed above.
    return ShowToolpathForm(window, uiPocketMachineForm::TemplateId, static_cast<int>(form.GetCaptionId()),
                            form.GetIconId());
}

void RunPocketCommand(uiMachiningShell& shell, BramlexCadDoc& doc)
{
    // When the position form is opened instead, the pocket form is not opened from here.
    if (OpenToolpathPosFormIfNoMaterial(shell, doc, uiPocketMachineFormWindow::CommandId))
        return;
    OpenPocketForm(doc);
}
