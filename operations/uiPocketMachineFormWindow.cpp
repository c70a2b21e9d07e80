#include "operations/uiPocketMachineFormWindow.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "operations/ToolpathPosFormWindow.h"
#include "tools/mcTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utEditFields.h"
#include "util/utStringTable.h"

namespace {
using F = uiPocketMachineForm;
}  // namespace

uiPocketMachineFormWindow::uiPocketMachineFormWindow(int pocketMode, bool groupBoxes)
    : uiMachiningTemplateDialog(groupBoxes), m_form(std::make_unique<uiPocketMachineForm>(pocketMode))
{
}

uiPocketMachineFormWindow::~uiPocketMachineFormWindow() = default;

const mcTool* uiPocketMachineFormWindow::GetTool(double& cutDepth)
{
    cutDepth = m_form->GetSettings().record.m_cutDepth;
    return m_form->GetTool();
}

void uiPocketMachineFormWindow::SetText(int id, const wxString& text)
{
    if (wxWindow* w = FindWindow(id); w && w->GetLabel() != text)
        w->SetLabel(text);
}

void uiPocketMachineFormWindow::Enable(int id, bool on)
{
    if (wxWindow* w = FindWindow(id))
        w->Enable(on);
}

bool uiPocketMachineFormWindow::OnInitDialog()
{
    m_form->InitDialog();
    if (!uiMachiningTemplateDialog::OnInitDialog())
        return false;
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(F::IdProfilePass))) {
        const int selection = choice->GetSelection();
        choice->Clear();
        for (unsigned id : F::IdsProfilePass)
            choice->Append(utGetString(id));
        if (selection >= 0 && selection < 3)
            choice->SetSelection(selection);
    }
    if (wxWindow* project = FindWindow(F::IdProject))
        project->Hide();
    // The tool buttons: the tool database dialog, then the controls again.
    const std::pair<int, bool (uiPocketMachineForm::*)(wxWindow*)> tools[] = {
        {F::IdChooseTool, &uiPocketMachineForm::ChooseTool},
        {F::IdEditTool, &uiPocketMachineForm::EditTool},
        {F::IdChooseSecondTool, &uiPocketMachineForm::ChooseSecondTool},
        {F::IdEditSecondTool, &uiPocketMachineForm::EditSecondTool}};
    for (const auto& [id, action] : tools)
        Bind(
            wxEVT_BUTTON,
            [this, action = action](wxCommandEvent&) {
                if (!IsAppWorking() && ((*m_form).*action)(this))
                    UpdateControls();
            },
            id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::OnCalculate); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::Close); }, 2);
    for (int id : {F::IdUseAreaClearTool, F::IdRamp, F::IdKeepOrder})
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::ReadControls); }, id);
    for (int id : {F::IdOffsets, F::IdRaster, F::IdCutDirection0, F::IdCutDirection1})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::ReadControls); }, id);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::ReadControls); }, F::IdProfilePass);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Handle(&uiPocketMachineFormWindow::ReadControls); }, F::IdAllowance);
    ShowValues();
    ReadControls();
    const wxString unit = m_form->UnitLabel();
    for (int id : {F::IdStartUnit, F::IdCutUnit, F::IdAllowanceUnit, F::IdRampUnit})
        SetText(id, unit);
    m_ready = true;
    UpdateControls();
    return true;
}

void uiPocketMachineFormWindow::Handle(void (uiPocketMachineFormWindow::*action)())
{
    if (m_guard || IsAppWorking())
        return;
    if (action)
        (this->*action)();
    UpdateControls();
}

void uiPocketMachineFormWindow::ShowValues()
{
    const bool metric = GetBramlexApp().IsJobMetric();
    const PocketFormValues v = m_form->GetValues();
    m_guard = true;
    auto setDouble = [this](int id, double value, bool metricUnits, int decimals) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id)))
            utSetEditDouble(edit, value, metricUnits, decimals);
    };
    setDouble(F::IdStartDepth, v.startDepth, metric, -1);
    setDouble(F::IdCutDepth, v.cutDepth, metric, -1);
    setDouble(F::IdAllowance, v.allowance, metric, -1);
    setDouble(F::IdRampDistance, v.rampDistance, metric, -1);
    setDouble(F::IdRasterAngle, v.rasterAngle, metric, 1);
    auto check = [this](int id, bool on) {
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id)))
            box->SetValue(on);
    };
    check(F::IdUseAreaClearTool, v.useAreaClearTool);
    check(F::IdRamp, v.ramping);
    check(F::IdProject, v.project);
    check(F::IdKeepOrder, v.keepSelectionOrder);
    SetText(F::IdSafeZ, m_form->SafeZText());
    SetText(F::IdHome, m_form->HomeText());
    if (auto* name = dynamic_cast<wxTextCtrl*>(FindWindow(F::IdName)))
        name->ChangeValue(v.name);
    auto radio = [this](int id, bool on) {
        if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(id)); r && on)
            r->SetValue(true);
    };
    radio(F::IdCutDirection0, v.cutDirection == 0);
    radio(F::IdCutDirection1, v.cutDirection == 1);
    radio(F::IdOffsets, !v.raster);
    radio(F::IdRaster, v.raster);
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(F::IdProfilePass)); choice && v.profileType >= 0 &&
                                                                              v.profileType <= 2)
        choice->SetSelection(v.profileType);
    m_guard = false;
}

void uiPocketMachineFormWindow::ReadControls()
{
    PocketFormValues v = m_form->GetValues();
    auto getDouble = [this](int id, double fallback) {
        auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
        return edit ? utGetEditDouble(edit) : fallback;
    };
    auto checked = [this](int id, bool fallback) {
        auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
        return box ? box->GetValue() : fallback;
    };
    auto chosen = [this](int id) {
        auto* r = dynamic_cast<wxRadioButton*>(FindWindow(id));
        return r && r->GetValue();
    };
    v.startDepth = getDouble(F::IdStartDepth, v.startDepth);
    v.cutDepth = getDouble(F::IdCutDepth, v.cutDepth);
    v.useAreaClearTool = checked(F::IdUseAreaClearTool, v.useAreaClearTool);
    if (auto* name = dynamic_cast<wxTextCtrl*>(FindWindow(F::IdName)))
        v.name = name->GetValue().ToStdWstring();
    if (chosen(F::IdCutDirection0))
        v.cutDirection = 0;
    else if (chosen(F::IdCutDirection1))
        v.cutDirection = 1;
    v.raster = chosen(F::IdRaster);
    v.rasterAngle = getDouble(F::IdRasterAngle, v.rasterAngle);
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(F::IdProfilePass)))
        v.profileType = choice->GetSelection() >= 0 ? choice->GetSelection() : v.profileType;
    v.allowance = getDouble(F::IdAllowance, v.allowance);
    v.ramping = checked(F::IdRamp, v.ramping);
    v.rampDistance = getDouble(F::IdRampDistance, v.rampDistance);
    v.project = checked(F::IdProject, v.project);
    v.keepSelectionOrder = checked(F::IdKeepOrder, v.keepSelectionOrder);
    m_form->SetValues(v);
}

bool uiPocketMachineFormWindow::UpdateControls()
{
    uiMachiningTemplateDialog::UpdateControls();
    if (!m_ready)
        return false;
    const PocketFormControls c = m_form->UpdateControls();
    for (int picture : F::Pictures)
        ShowImage(picture, picture == c.picture, true);
    SetText(F::IdToolName, c.toolText);
    Enable(F::IdToolName, c.toolTextEnabled);
    Enable(F::IdChooseTool, c.chooseTool);
    Enable(F::IdEditTool, c.editTool);
    SetText(F::IdSecondToolName, c.secondToolText);
    Enable(F::IdSecondToolName, c.secondToolTextEnabled);
    Enable(F::IdChooseSecondTool, c.chooseSecondTool);
    Enable(F::IdEditSecondTool, c.editSecondTool);
    for (int id : {F::IdCutDirectionLabel, F::IdCutDirection0, F::IdCutDirection1})
        Enable(id, c.cutDirection);
    for (int id : {F::IdRasterAngleLabel, F::IdRasterAngle, F::IdRasterAngleUnit, F::IdProfilePassLabel,
                   F::IdProfilePass})
        Enable(id, c.rasterControls);
    for (int id : {F::IdRampLabel, F::IdRampDistance, F::IdRampUnit})
        Enable(id, c.rampControls);
    if (wxWindow* project = FindWindow(F::IdProject))
        project->Hide();
    Enable(1, c.calculate);
    return c.calculate;
}

wxString uiPocketMachineFormWindow::GetToolTipText(int controlId)
{
    if (controlId == F::IdToolName || controlId == F::IdSecondToolName)
        return m_form->GetValueForControl(controlId);
    return uiMachiningTemplateDialog::GetToolTipText(controlId);
}

void uiPocketMachineFormWindow::OnCalculate()
{
    ReadControls();
    const uiPocketMachineForm::Outcome outcome = m_form->OnCalculate();
    if (outcome == uiPocketMachineForm::Outcome::ShowSimulation) {
        Close();
        return;
    }
    ShowValues();
}

void uiPocketMachineFormWindow::Close()
{
    if (m_closer)
        m_closer(this);
}

bool OpenPocketForm(MainFrame& frame, mcToolpath* toolpath)
{
    BramlexAppToolbox* toolbox = frame.GetToolpathToolbox();
    if (!toolbox)
        return false;
    auto* window = new uiPocketMachineFormWindow(0, true);
    if (toolpath)
        window->GetForm().LoadToolpath(toolpath);
    MainFrame* owner = &frame;
    window->SetCloser([owner](uiPocketMachineFormWindow* form) { owner->CloseForm(form); });
    const uiPocketMachineForm& form = window->GetForm();
    if (!toolbox->ShowForm(window, uiPocketMachineForm::TemplateId, static_cast<int>(form.GetCaptionId()),
                           form.GetIconId())) {
        delete window;
        return false;
    }
    return true;
}

void RunPocketCommand(MainFrame& frame)
{
    if (OpenToolpathPosFormIfNoMaterial(frame, uiPocketMachineFormWindow::CommandId))
        return;
    OpenPocketForm(frame);
}

namespace {
// Editing a pocket toolpath reopens this form on it.
const bool s_pocketEditor = [] {
    mcToolpathManager::RegisterEditor(L"uiPocketMachineForm", [](mcToolpath& toolpath) {
        MainFrame* frame = GetMainFrame();
        return frame && OpenPocketForm(*frame, &toolpath);
    });
    return true;
}();
}  // namespace
