#include "operations/uiDrillFormWindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utEditFields.h"

namespace {
using F = uiDrillForm;

wxTextCtrl* Edit(wxWindow* form, int id)
{
    return dynamic_cast<wxTextCtrl*>(form->FindWindow(id));
}

void EnableControl(wxWindow* form, int id, bool on)
{
    if (wxWindow* w = form->FindWindow(id))
        w->Enable(on);
}
}  // namespace

uiDrillFormWindow::uiDrillFormWindow() : uiMachiningTemplateDialog(true), m_form(std::make_unique<uiDrillForm>()) {}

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
    if (!uiMachiningTemplateDialog::OnInitDialog())
        return false;
    const wxString unit = m_form->UnitLabel();
    for (int id : {F::IdStartUnit, F::IdCutUnit, F::IdRetractUnit})
        SetText(id, unit);
    if (auto* peck = dynamic_cast<wxCheckBox*>(FindWindow(F::IdPeck))) {
        wxFont font = peck->GetFont();
        font.SetWeight(wxFONTWEIGHT_BOLD);
        peck->SetFont(font);
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCalculate(); }, F::IdCalculate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); }, F::IdClose);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (IsAppWorking())
                return;
            ReadControls();
            if (m_form->ChooseTool(this))
                UpdateControls();
        },
        F::IdChooseTool);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (IsAppWorking())
                return;
            ReadControls();
            if (m_form->EditTool(this))
                UpdateControls();
        },
        F::IdEditTool);
    Bind(
        wxEVT_CHECKBOX,
        [this](wxCommandEvent&) {
            if (auto* peck = dynamic_cast<wxCheckBox*>(FindWindow(F::IdPeck)))
                m_form->SetPeck(peck->GetValue());
            UpdateControls();
        },
        F::IdPeck);
    ShowValues();
    ReadControls();
    UpdateControls();
    return true;
}

void uiDrillFormWindow::SetText(int id, const wxString& text)
{
    if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(id)))
        label->SetLabel(text);
    else if (wxTextCtrl* edit = Edit(this, id))
        edit->ChangeValue(text);
}

void uiDrillFormWindow::ShowValues()
{
    const bool metric = GetBramlexApp().IsJobMetric();
    const mcDrillParameterData& r = m_form->Record();
    if (wxTextCtrl* e = Edit(this, F::IdStartDepth))
        utSetEditDouble(e, r.m_startDepth, metric, -1);
    if (wxTextCtrl* e = Edit(this, F::IdCutDepth))
        utSetEditDouble(e, r.m_cutDepth, metric, -1);
    if (wxTextCtrl* e = Edit(this, F::IdRetractGap))
        utSetEditDouble(e, r.m_retractGap, metric, -1);
    if (auto* peck = dynamic_cast<wxCheckBox*>(FindWindow(F::IdPeck)))
        peck->SetValue(r.m_peckDrill);
    SetText(F::IdSafeZ, m_form->SafeZText());
    SetText(F::IdHome, m_form->HomeText());
    SetText(F::IdName, r.m_toolpathName);
    SetText(F::IdPeckStep, m_form->PeckStepText());
}

void uiDrillFormWindow::ReadControls()
{
    auto number = [this](int id) {
        wxTextCtrl* e = Edit(this, id);
        return e ? utGetEditDouble(e) : 0.0;
    };
    auto* peck = dynamic_cast<wxCheckBox*>(FindWindow(F::IdPeck));
    wxTextCtrl* name = Edit(this, F::IdName);
    m_form->ReadControls(number(F::IdStartDepth), number(F::IdCutDepth), peck && peck->GetValue(),
                         number(F::IdRetractGap), name ? name->GetValue().ToStdWstring() : std::wstring());
}

bool uiDrillFormWindow::UpdateControls()
{
    uiMachiningTemplateDialog::UpdateControls();
    const uiDrillForm::ControlState s = m_form->GetControlState();
    SetText(F::IdToolName, m_form->ToolNameText());
    EnableControl(this, F::IdToolName, s.toolName);
    EnableControl(this, F::IdChooseTool, s.chooseTool);
    EnableControl(this, F::IdEditTool, s.editTool);
    for (int id : {F::IdPeckLabel1, F::IdRetractGap, F::IdPeckLabel2, F::IdRetractUnit, F::IdPeckStep, F::IdPeckLabel3})
        EnableControl(this, id, s.peckControls);
    SetText(F::IdPeckStep, m_form->PeckStepText());
    EnableControl(this, F::IdCalculate, s.calculate);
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
    return uiMachiningTemplateDialog::GetToolTipText(controlId);
}

void uiDrillFormWindow::OnCalculate()
{
    if (IsAppWorking())
        return;
    ReadControls();
    m_form->Filter() = GetFilter();
    m_form->Calculate();
}

void uiDrillFormWindow::OnClose()
{
    if (IsAppWorking())
        return;
    if (m_closer)
        m_closer(this);
}

bool OpenDrillForm(MainFrame& frame, mcToolpath* toolpath)
{
    BramlexAppToolbox* toolbox = frame.GetToolpathToolbox();
    if (!toolbox)
        return false;
    auto* window = new uiDrillFormWindow();
    if (toolpath && !window->LoadToolpath(toolpath)) {
        delete window;
        return false;
    }
    MainFrame* owner = &frame;
    window->SetCloser([owner](uiDrillFormWindow* form) { owner->CloseForm(form); });
    toolbox->CloseForm();
    if (!window->IsFullHeight())
        frame.BuildToolboxGroups(true);
    if (!toolbox->ShowForm(window, uiDrillForm::TemplateId, uiDrillForm::CaptionId, uiDrillForm::IconId)) {
        delete window;
        return false;
    }
    return true;
}

namespace {
// A drilling toolpath reopens in this form.
const bool s_drillEditor = [] {
    mcToolpathManager::RegisterEditor(L"uiDrillForm", [](mcToolpath& toolpath) {
        MainFrame* frame = GetMainFrame();
        return frame && OpenDrillForm(*frame, &toolpath);
    });
    return true;
}();
}  // namespace
