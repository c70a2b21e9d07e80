/*
 * Holds one set of summary settings for the program and estimates toolpath times with it. The
 * estimator is installed during static initialisation, but the settings are read only when the
 * first estimate needs them.
 */
#include "operations/MachiningTime.h"

#include "toolpath/mcToolpath.h"
#include "util/utProfile.h"

namespace {
// Set only by LoadSummarySettings. Changes made through GetSummarySettings before that are
// overwritten by the first estimate's load.
bool s_loaded = false;
}  // namespace

mcSummarySettings& GetSummarySettings()
{
    static mcSummarySettings settings;
    return settings;
}

bool SummarySettingsLoaded()
{
    return s_loaded;
}

void LoadSummarySettings()
{
    GetSummarySettings() = ReadSummarySettings(utSettingsReader());
    s_loaded = true;
}

void SaveSummarySettings()
{
    const mcSummarySettings& s = GetSummarySettings();
    utWriteProfileDouble(mcSummarySection, mcSummaryRapidRateKey, s.rapidRate);
    utWriteProfileInt(mcSummarySection, mcSummaryRapidUnitsKey, s.rapidUnits);
    utWriteProfileDouble(mcSummarySection, mcSummaryScaleFactorKey, s.scaleFactor);
}

int EstimateMachiningTime(mcToolpath* toolpath)
{
    if (!toolpath)
        return 0;
    if (!s_loaded)
        LoadSummarySettings();
    // The reference argument selects the two-argument overload, so this is no recursion.
    return EstimateMachiningTime(*toolpath, GetSummarySettings());
}

void InstallMachiningTimeEstimator()
{
    mcToolpath::SetTimeEstimator(&EstimateMachiningTime);
}

namespace {
// Every toolpath's cached estimate comes from here once this file is in the program.
const bool s_estimatorInstalled = [] {
    InstallMachiningTimeEstimator();
    return true;
}();
}  // namespace
