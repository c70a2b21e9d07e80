#include "operations/uiImportedToolpathFormWindow.h"

#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "operations/uiMachiningShell.h"

namespace {
using F = uiImportedToolpathForm;
}  // namespace

uiImportedToolpathFormWindow::uiImportedToolpathFormWindow(std::unique_ptr<uiImportedToolpathForm> form)
    : uiMachiningFormWindow(true), m_form(std::move(form))
{
}

uiImportedToolpathFormWindow::~uiImportedToolpathFormWindow() = default;

bool uiImportedToolpathFormWindow::OnInitDialog()
{
    if (!m_form->HasToolpath()) {
        utMessageBox(F::NoToolpathText, 0x80);
        return false;
    }
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    const wxString unit = m_form->UnitLabel();
    for (int id : {F::IdStartUnit, F::IdCutUnit})
        Controls().SetText(id, unit);
    OnClick(F::IdEditTool, [this] {
        if (IsAppWorking())
            return;
        ReadControls();
        if (m_form->EditTool(this))
            UpdateControls();
    });
    OnClick(F::IdCalculate, [this] {
        if (IsAppWorking())
            return;
        ReadControls();
        m_form->Calculate();
    });
    OnClick(F::IdClose, [this] {
        if (!IsAppWorking())
            CloseForm();
    });
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (m_showing)
            return;
        m_form->OnNameChanged();
        UpdateControls();
    }, F::IdName);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (m_showing)
            return;
        m_form->OnStartDepthChanged();
        UpdateControls();
    }, F::IdStartDepth);
    // Once the toolpath has changed, the simulation form takes this form's place in the toolpath
    // toolbox; should it not come, the form closes all the same.
    m_form->SetShowSimulation([this] {
        if (!uiGetMachiningShell().ShowSimulationForm())
            CloseForm();
    });
    ShowValues();
    UpdateControls();
    return true;
}

void uiImportedToolpathFormWindow::ShowValues()
{
    m_showing = true;
    const bool metric = GetAppServices().IsJobMetric();
    uiFormControls& c = Controls();
    c.SetDouble(F::IdStartDepth, m_form->GetStartDepth(), metric);
    c.SetDouble(F::IdCutDepth, m_form->GetCutDepth(), metric);
    c.SetText(F::IdSafeZ, m_form->SafeZText());
    c.SetText(F::IdHome, m_form->HomeText());
    c.SetText(F::IdName, m_form->GetName());
    m_showing = false;
}

void uiImportedToolpathFormWindow::ReadControls()
{
    const uiFormControls& c = Controls();
    m_form->ReadControls(c.GetDouble(F::IdStartDepth), c.GetDouble(F::IdCutDepth), c.GetText(F::IdName).ToStdWstring());
}

bool uiImportedToolpathFormWindow::UpdateControls()
{
    uiMachiningFormWindow::UpdateControls();
    const F::ControlState s = m_form->GetControlState();
    uiFormControls& c = Controls();
    c.SetText(F::IdToolName, m_form->ToolNameText());
    c.Enable(F::IdToolName, s.tool);
    c.Enable(F::IdEditTool, s.tool);
    c.Enable(F::IdCalculate, s.calculate);
    return s.tool;
}

const mcTool* uiImportedToolpathFormWindow::GetTool(double& cutDepth)
{
    cutDepth = m_form->GetCutDepth();
    return m_form->GetTool();
}

bool OpenImportedToolpathForm(mcToolpath& toolpath)
{
    auto form = std::make_unique<uiImportedToolpathForm>();
    if (!form->LoadToolpath(&toolpath))
        return false;
    auto* window = new uiImportedToolpathFormWindow(std::move(form));
    return ShowToolpathForm(window, F::TemplateId, F::CaptionId, F::IconId);
}

namespace {
// Imported toolpaths, and any toolpath opened with Shift and Ctrl held, open in this form.
const bool s_importedEditor = [] {
    mcToolpathManager::RegisterEditor(L"uiImportedToolpathForm",
                                      [](mcToolpath& toolpath) { return OpenImportedToolpathForm(toolpath); });
    return true;
}();
}  // namespace
