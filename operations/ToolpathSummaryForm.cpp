/*
 * Adds up the estimated times of the manager's toolpaths and edits the settings behind them.
 * ToControls reads the shared settings for display and FromControls writes them; both end in
 * BuildSummary, so the list, the total and the OK state follow from the same settings.
 */
#include "operations/ToolpathSummaryForm.h"

#include "operations/MachiningTime.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utNumberFormat.h"

ToolpathSummaryForm::ToolpathSummaryForm(mcToolpathManager& manager, bool styleGroupBox)
    : m_manager(manager), m_styleGroupBox(styleGroupBox)
{
    InstallMachiningTimeEstimator();
    LoadSummarySettings();
}

void ToolpathSummaryForm::BuildSummary(Values& values)
{
    const mcSummarySettings& s = GetSummarySettings();
    // OK needs a rapid rate above 0 and a scale of at least 1: a scale of 1.0 passes, 0.9 does
    // not.
    values.okEnabled = s.rapidRate > 0.0 && s.scaleFactor >= 1.0;
    mcToolpathManager& manager = Manager();
    if (manager.GetCount() == 0) {
        values.list = values.total = L" ";
        return;
    }
    values.list.clear();
    int total = 0;
    for (int i = 0; i < manager.GetCount(); ++i) {
        mcToolpath* tp = manager.GetToolpath(i);
        const int seconds = tp->GetTimeEstimate(true);
        values.list += tp->GetName() + L"\r\n      " + utFormatSeconds(seconds) + L"\r\n";
        total = AddMachiningTimes(total, seconds);
    }
    values.total = utFormatSeconds(total);
}

ToolpathSummaryForm::Values ToolpathSummaryForm::ToControls()
{
    const mcSummarySettings& s = GetSummarySettings();
    Values values;
    values.rapidRate = utFormatDouble(s.rapidRate, 1, 1, 1);
    values.scale = utFormatDouble(s.scaleFactor, 1, 1, 1);
    values.rapidUnits = s.rapidUnits;
    BuildSummary(values);
    return values;
}

ToolpathSummaryForm::Values ToolpathSummaryForm::FromControls(const std::wstring& rapidRate, int rapidUnits,
                                                              const std::wstring& scale)
{
    mcSummarySettings& s = GetSummarySettings();
    // Written before BuildSummary, which reads the settings for the OK state and asks for
    // estimates that depend on them.
    s.rapidRate = utParseEditDouble(rapidRate);
    s.scaleFactor = utParseEditDouble(scale);
    s.rapidUnits = rapidUnits;
    Values values;
    // The typed texts go back as they came, not reformatted: "12." stays "12.".
    values.rapidRate = rapidRate;
    values.scale = scale;
    values.rapidUnits = rapidUnits;
    BuildSummary(values);
    return values;
}

void ToolpathSummaryForm::OnOK(const std::wstring& rapidRate, int rapidUnits, const std::wstring& scale)
{
    // With a refused entry the form stays open and nothing is stored.
    if (!FromControls(rapidRate, rapidUnits, scale).okEnabled)
        return;
    SaveSummarySettings();
    if (m_closer)
        m_closer();
}
