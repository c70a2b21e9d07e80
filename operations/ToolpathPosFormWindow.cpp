/*
 * Connects the controls of the position form to a ToolpathPosForm and opens that window in the
 * toolbox. Values travel from the controls to the form through ReadControls and back through
 * ShowValues, and handlers read before they show so that typed text is not lost. Two flags hold
 * the event handlers back: one until the dialog is set up, one while the code itself writes to the
 * controls. Closing goes through a callback, which also passes on the command waiting for OK.
 */
#include "operations/ToolpathPosFormWindow.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cmath>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "util/controls/utEditFields.h"
#include "operations/uiMachiningShell.h"
#include "document/uiFormShell.h"
#include "forms/uiFormBeep.h"
#include "util/controls/CCalcEdit.h"

namespace {
constexpr int idSurface = 1048, idThickness = 1050, idSafeGap = 1046, idStartGap = 1894;
constexpr int idHomeX = 1043, idHomeY = 1044, idHomeZ = 1045;
constexpr int idThicknessUnit = 1069, idSafeUnit = 1070, idStartUnit = 1073, idStartLabel = 1896;
constexpr int idPictureSurface = 208, idPictureTable = 209;
}  // namespace

ToolpathPosFormWindow::ToolpathPosFormWindow(BramlexCadDoc& doc) : m_form(std::make_unique<ToolpathPosForm>(doc)) {}

ToolpathPosFormWindow::~ToolpathPosFormWindow() = default;

bool ToolpathPosFormWindow::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    const wxString unit = m_form->GetJob().GetUnitLabel();
    for (int id : {idThicknessUnit, idSafeUnit, idStartUnit})
        SetControlText(id, unit);
    // The start gap always equals the safe gap here, so its field, label and unit are hidden.
    for (int id : {idStartGap, idStartLabel, idStartUnit})
        if (wxWindow* w = FindWindow(id))
            w->Hide();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, 2);
    // The two radio buttons have consecutive ids, surface first and table second, matching the
    // order of the ZZero values.
    for (int id : {idSurface, idSurface + 1})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnZZeroClicked(); }, id);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        OnThicknessTyped();
        e.Skip();  // on to the refresh of the number fields
    }, idThickness);
    // Focus events do not travel up to the parent window, so this one is bound on the edit itself.
    // Skipping it lets the control finish its own focus handling.
    if (wxTextCtrl* edit = GetEdit(idThickness))
        edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            OnThicknessLeft();
            e.Skip();
        });
    SetNumberField(idThickness, uiNumberKind::Size, uiFieldName::Thickness);
    SetNumberField(idSafeGap, uiNumberKind::Size, uiFieldName::SafeZGap);
    // Only the message for a value that is too low is replaced; the rest of the range stays as set
    // above.
    if (auto* gap = dynamic_cast<CCalcEdit*>(FindWindow(idSafeGap))) {
        utNumberRange range = gap->GetNumberRange();
        range.lowReasonId = ToolpathPosForm::IdsSafeGapNotPositive;
        gap->SetNumberRange(range);
    }
    SetNumberField(idHomeX, uiNumberKind::Position, uiFieldName::HomeX);
    SetNumberField(idHomeY, uiNumberKind::Position, uiFieldName::HomeY);
    SetNumberField(idHomeZ, uiNumberKind::Position, uiFieldName::HomeZ);
    ShowValues();
    m_form->ShowMaterialAndOrigin();
    // Set after the fields are filled, so that events raised by the filling do not reach the
    // material.
    m_ready = true;
    UpdateControls();
    return true;
}

bool ToolpathPosFormWindow::UpdateControls()
{
    return uiShowApplyState(this, 1, true);
}

void ToolpathPosFormWindow::ShowValues()
{
    const bool metric = m_form->GetJob().IsMetric();
    // Writing the thickness can raise a text event, which OnThicknessTyped would otherwise take
    // for typing.
    m_guard = true;
    SetRadio(idSurface, 2, m_form->m_zZeroChoice);
    SetDouble(idThickness, m_form->m_thickness, metric);
    SetDouble(idSafeGap, m_form->m_posData.m_safeZGap, metric);
    SetDouble(idStartGap, m_form->m_posData.m_safeZGap, metric);
    SetDouble(idHomeX, m_form->m_posData.m_homeX, metric);
    SetDouble(idHomeY, m_form->m_posData.m_homeY, metric);
    SetDouble(idHomeZ, m_form->m_posData.m_homeZ, metric);
    m_guard = false;
    const bool surface = m_form->m_zZeroChoice == ToolpathPosForm::ZZeroSurface;
    SetImageIndex(idPictureSurface, surface ? 1 : 0);
    SetImageIndex(idPictureTable, surface ? 0 : 1);
}

void ToolpathPosFormWindow::ReadControls()
{
    const int choice = GetRadio(idSurface, 2);
    // A negative index means no button is set, and the form then keeps its earlier choice.
    if (choice >= 0)
        m_form->m_zZeroChoice = choice;
    m_form->m_thickness = GetDouble(idThickness);
    mcToolpathPosData& pos = m_form->m_posData;
    pos.m_safeZGap = std::fabs(GetDouble(idSafeGap));
    pos.m_startZGap = pos.m_safeZGap;
    pos.m_homeX = static_cast<float>(GetDouble(idHomeX));
    pos.m_homeY = static_cast<float>(GetDouble(idHomeY));
    pos.m_homeZ = static_cast<float>(GetDouble(idHomeZ));
}

void ToolpathPosFormWindow::OnZZeroClicked()
{
    if (!m_ready)
        return;
    // All fields are read first, because ShowValues below rewrites them all. A home point typed
    // just before the click would otherwise fall back to its old value.
    ReadControls();
    m_form->SetZZeroChoice(m_form->m_zZeroChoice);
    ShowValues();
    if (wxWindow* top = wxGetTopLevelParent(this))
        top->Refresh();
    Refresh();
}

void ToolpathPosFormWindow::OnThicknessTyped()
{
    if (!m_ready || m_guard)
        return;
    wxTextCtrl* edit = GetEdit(idThickness);
    if (!edit)
        return;
    // Only a thickness the field takes reaches the material ("2,5" is 2.5, "abc" nothing).
    const utEditNumber typed = utReadNumberField(this, idThickness);
    const double value = typed.value;
    if (!typed.IsTaken() || !(value > 0.0))
        return;
    // Surrounding blanks are removed in the field as well, so " 18" becomes "18". ChangeValue
    // raises no text event, unlike SetValue, so this does not start the handler again.
    if (edit->GetValue() != edit->GetValue().Strip(wxString::both)) {
        m_guard = true;
        edit->ChangeValue(edit->GetValue().Strip(wxString::both));
        m_guard = false;
    }
    m_form->OnThicknessChanged(value);
    if (wxWindow* top = wxGetTopLevelParent(this))
        top->Refresh();
}

void ToolpathPosFormWindow::OnThicknessLeft()
{
    // Typing has normally passed the value on already; the form's tolerance then makes this call
    // do nothing.
    if (m_ready && utReadNumberField(this, idThickness).IsTaken())
        m_form->OnThicknessFocusLost(GetDouble(idThickness));
}

void ToolpathPosFormWindow::OnOK()
{
    // A number the form cannot take: its reason again, nothing kept.
    if (const std::wstring problem = GetNumberProblem(); !problem.empty()) {
        uiShowFormProblem(problem, true);
        uiFormBeep(2000, 250);
        return;
    }
    ReadControls();
    if (!m_form->Ok()) {
        // The form may have altered its values before refusing, such as a negative gap made
        // positive, so the fields are shown again.
        ShowValues();
        return;
    }
    // The closer comes last because it closes this window. The command is read out before the
    // closer runs.
    if (m_closer)
        m_closer(this, m_form->GetPendingCommand());
}

void ToolpathPosFormWindow::OnCancel()
{
    if (IsAppWorking())
        return;
    // Cancel compares the form with its opening values, so the form first needs what the controls
    // hold now.
    ReadControls();
    m_form->Cancel();
    if (m_closer)
        m_closer(this, 0);
}

bool OpenToolpathPosFormIfNoMaterial(uiMachiningShell& shell, BramlexCadDoc& doc, int command)
{
    if (doc.IsMaterialDefined() && doc.GetJob().GetMaterialThickness() > 0.0)
        return false;
    // The result is not looked at: without a material the calling command has to stop, whether or
    // not the form could be shown.
    OpenToolpathPosForm(shell, doc, command);
    return true;
}

bool OpenToolpathPosForm(uiMachiningShell& shell, BramlexCadDoc& doc, int pendingCommand)
{
    if (!shell.HasToolpathToolbox())
        return false;
    auto* window = new ToolpathPosFormWindow(doc);
    window->GetForm().SetPendingCommand(pendingCommand);
    // The callback holds the shell by pointer, so the shell must outlive the window.
    uiMachiningShell* owner = &shell;
    window->SetCloser([owner](ToolpathPosFormWindow* form, int command) {
        // The form is closed before the command is posted, so the command does not start with this
        // form still in the toolbox. The command number is a copy and does not depend on the
        // window any more.
        owner->CloseToolboxForm(form);
        if (command != 0)
            owner->PostFrameCommand(command);
    });
    if (!shell.ShowToolpathToolboxForm(window, ToolpathPosFormWindow::TemplateId, ToolpathPosFormWindow::CaptionId,
                                       ToolpathPosFormWindow::IconId)) {
        // A window the toolbox did not take still belongs to this function; one it took is left to
        // the toolbox.
        delete window;
        return false;
    }
    return true;
}
