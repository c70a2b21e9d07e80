/*
 * Connects the controls of the layout to the form object it owns. OnInitDialog binds the handlers,
 * then ShowValues fills the controls and UpdateControls sets their state. Typing in the name or
 * start depth only marks a change; the values themselves travel to the form in ReadControls, just
 * before a button acts on them. A successful Calculate comes back through the simulation callback,
 * which replaces or closes this window.
 */
#include "operations/uiImportedToolpathFormWindow.h"

#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "operations/uiMachiningShell.h"

namespace {
using ImportedForm = uiImportedToolpathForm;
}  // namespace

// The base is built before m_form, so the document is read from the argument while it still holds
// the form; the move comes after.
uiImportedToolpathFormWindow::uiImportedToolpathFormWindow(std::unique_ptr<uiImportedToolpathForm> form)
    : uiMachiningFormWindow(form->GetDocument(), true), m_form(std::move(form))
{
}

uiImportedToolpathFormWindow::~uiImportedToolpathFormWindow() = default;

bool uiImportedToolpathFormWindow::OnInitDialog()
{
    // Checked before the base initialises, so a form without a toolpath ends with the message
    // alone.
    if (!m_form->HasToolpath()) {
        utMessageBox(ImportedForm::NoToolpathText, 0x80);
        return false;
    }
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    const wxString unit = m_form->UnitLabel();
    for (int id : {ImportedForm::IdStartUnit, ImportedForm::IdCutUnit})
        Controls().SetText(id, unit);
    SetNumberField(ImportedForm::IdStartDepth, uiNumberKind::SignedSize, uiFieldName::StartDepth);
    SetNumberField(ImportedForm::IdCutDepth, uiNumberKind::SignedSize, uiFieldName::CutDepth);
    OnClick(ImportedForm::IdEditTool, [this] {
        if (IsAppWorking())
            return;
        // Brings the typed values over first, so that GetTool reports the cut depth now in the
        // field.
        ReadControls();
        if (m_form->EditTool(this))
            UpdateControls();
    });
    OnClick(ImportedForm::IdCalculate, [this] {
        // The typed numbers must pass before ReadControls, because text that is not a number would
        // be read as 0 and taken as a depth.
        if (IsAppWorking() || RefusesTypedNumber())
            return;
        ReadControls();
        // The result is not needed: success continues in the simulation callback, and after a
        // refusal the form stays open for correction.
        m_form->Calculate();
    });
    OnClick(ImportedForm::IdClose, [this] {
        if (!IsAppWorking())
            CloseForm();
    });
    // The flag is set before UpdateControls, which asks the form whether Calculate is allowed. The
    // cut depth has no such handler, since it only feeds the material check and changing it alone
    // gives nothing to apply.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (m_showing)
            return;
        m_form->OnNameChanged();
        UpdateControls();
    }, ImportedForm::IdName);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (m_showing)
            return;
        m_form->OnStartDepthChanged();
        UpdateControls();
    }, ImportedForm::IdStartDepth);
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
    // While this is set the text handlers return at once; otherwise filling the fields could count
    // as typing and enable Calculate on an untouched toolpath.
    m_showing = true;
    const bool metric = m_form->GetJob().IsMetric();
    uiFormControls& c = Controls();
    c.SetDouble(ImportedForm::IdStartDepth, m_form->GetStartDepth(), metric);
    c.SetDouble(ImportedForm::IdCutDepth, m_form->GetCutDepth(), metric);
    c.SetText(ImportedForm::IdSafeZ, m_form->SafeZText());
    c.SetText(ImportedForm::IdHome, m_form->HomeText());
    c.SetText(ImportedForm::IdName, m_form->GetName());
    m_showing = false;
}

void uiImportedToolpathFormWindow::ReadControls()
{
    const uiFormControls& c = Controls();
    m_form->ReadControls(c.GetDouble(ImportedForm::IdStartDepth), c.GetDouble(ImportedForm::IdCutDepth),
                         c.GetText(ImportedForm::IdName).ToStdWstring());
}

bool uiImportedToolpathFormWindow::UpdateControls()
{
    uiMachiningFormWindow::UpdateControls();
    const ImportedForm::ControlState s = m_form->GetControlState();
    uiFormControls& c = Controls();
    c.SetText(ImportedForm::IdToolName, m_form->ToolNameText());
    c.Enable(ImportedForm::IdToolName, s.tool);
    c.Enable(ImportedForm::IdEditTool, s.tool);
    // The button also depends on the number fields, so s.calculate is only the form's side of the
    // decision.
    ShowCalculateState(ImportedForm::IdCalculate, s.calculate);
    return s.tool;
}

// The tool stays the form's property, and a successful EditTool replaces it, so the pointer must
// not be kept across that call.
const mcTool* uiImportedToolpathFormWindow::GetTool(double& cutDepth)
{
    cutDepth = m_form->GetCutDepth();
    return m_form->GetTool();
}

bool OpenImportedToolpathForm(BramlexCadDoc& doc, mcToolpath& toolpath)
{
    auto form = std::make_unique<uiImportedToolpathForm>(doc);
    if (!form->LoadToolpath(&toolpath))
        return false;
    // No delete is needed here on failure, as ShowToolpathForm deletes a window it could not show.
    auto* window = new uiImportedToolpathFormWindow(std::move(form));
    return ShowToolpathForm(window, ImportedForm::TemplateId, ImportedForm::CaptionId, ImportedForm::IconId);
}
