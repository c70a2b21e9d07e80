/*
 * Connects the summary form to its wx controls and opens it in the toolbox. An edit of the rate,
 * units or scale runs through OnSettingsChanged to the form's FromControls, and ShowValues puts
 * the returned list, total and OK state on screen. The guard flag stops changes made by ShowValues
 * itself from coming back as edits.
 */
#include "operations/ToolpathSummaryFormWindow.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "tools/mcToolData.h"
#include "operations/uiMachiningShell.h"

bool ToolpathSummaryFormWindow::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    if (auto* units = dynamic_cast<wxChoice*>(FindWindow(ToolpathSummaryForm::IdRapidUnits))) {
        units->Clear();
        // The labels are added in the order of their codes, so the selected index is the units
        // code and needs no translation in either direction.
        for (int code = 0; code <= 5; ++code)
            units->Append(wxString(mcToolData::GetRateUnitsLabel(code)));
    }
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSettingsChanged(true); }, ToolpathSummaryForm::IdRapidUnits);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnSettingsChanged(true); }, ToolpathSummaryForm::IdRapidRate);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnSettingsChanged(true); }, ToolpathSummaryForm::IdScale);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, ToolpathSummaryForm::IdOK);
    // The first filling includes the settings, as the controls have no values of their own yet.
    ShowValues(m_form->ToControls(), true);
    return true;
}

std::wstring ToolpathSummaryFormWindow::Text(int id) const
{
    wxTextCtrl* edit = GetEdit(id);
    return edit ? edit->GetValue().ToStdWstring() : std::wstring();
}

int ToolpathSummaryFormWindow::UnitsSelection() const
{
    auto* units = dynamic_cast<wxChoice*>(FindWindow(ToolpathSummaryForm::IdRapidUnits));
    // A missing control counts as units 0, but a choice with nothing selected answers wxNOT_FOUND,
    // which is -1.
    return units ? units->GetSelection() : 0;
}

void ToolpathSummaryFormWindow::ShowValues(const ToolpathSummaryForm::Values& values, bool withSettings)
{
    // Set for the whole update, so that an event raised by one of these writes returns early from
    // OnSettingsChanged.
    m_guard = true;
    // Left out while the user edits: rewriting the fields would turn a half-typed "12." into
    // "12.0" and move the caret.
    if (withSettings) {
        if (wxTextCtrl* rate = GetEdit(ToolpathSummaryForm::IdRapidRate))
            rate->ChangeValue(values.rapidRate);
        if (wxTextCtrl* scale = GetEdit(ToolpathSummaryForm::IdScale))
            scale->ChangeValue(values.scale);
        if (auto* units = dynamic_cast<wxChoice*>(FindWindow(ToolpathSummaryForm::IdRapidUnits)))
            units->SetSelection(values.rapidUnits);
    }
    if (wxTextCtrl* list = GetEdit(ToolpathSummaryForm::IdList)) {
        wxString text(values.list);
        text.Replace("\r\n", "\n");
        list->ChangeValue(text);
    }
    SetControlText(ToolpathSummaryForm::IdTotal, values.total);
    EnableControl(ToolpathSummaryForm::IdOK, values.okEnabled);
    m_guard = false;
}

void ToolpathSummaryFormWindow::OnSettingsChanged(bool fromControls)
{
    if (m_guard)
        return;
    // Values read from the controls are not written back to them; values read from the settings
    // are, hence the negated flag.
    ShowValues(fromControls ? m_form->FromControls(Text(ToolpathSummaryForm::IdRapidRate), UnitsSelection(),
                                             Text(ToolpathSummaryForm::IdScale))
                      : m_form->ToControls(),
         !fromControls);
}

void ToolpathSummaryFormWindow::OnOK()
{
    if (IsAppWorking())
        return;
    m_form->OnOK(Text(ToolpathSummaryForm::IdRapidRate), UnitsSelection(), Text(ToolpathSummaryForm::IdScale));
}

bool OpenToolpathSummaryForm(uiMachiningShell& shell, const BramlexCadDoc* doc)
{
    if (!doc || !shell.HasToolpathToolbox()) {
        wxBell();
        return false;
    }
    auto* window = new ToolpathSummaryFormWindow(std::make_unique<ToolpathSummaryForm>(doc->GetToolpaths(), true));
    uiMachiningShell* owner = &shell;
    // The form holds this closer and the window owns the form, so the raw window pointer is kept
    // no longer than the window's own form.
    window->GetForm().SetCloser([owner, window] { owner->CloseToolboxForm(window); });
    if (!shell.ShowToolpathToolboxForm(window, ToolpathSummaryForm::TemplateId, ToolpathSummaryForm::CaptionId,
                                       ToolpathSummaryForm::IconId)) {
        delete window;
        return false;
    }
    return true;
}
