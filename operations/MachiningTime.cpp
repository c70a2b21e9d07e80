#include "operations/MachiningTime.h"

#include "toolpath/mcToolpath.h"
#include "tools/mcTool.h"
#include "util/utProfile.h"

namespace {
constexpr const wchar_t* kSummarySection = L"ToolpathSummaryForm";
}  // namespace

mcSummarySettings& GetSummarySettings()
{
    static mcSummarySettings settings;
    return settings;
}

void LoadSummarySettings()
{
    mcSummarySettings& s = GetSummarySettings();
    s.rapidRate = utGetProfileDouble(kSummarySection, L"RapidRate", 100.0);
    if (s.rapidRate < 0.0)
        s.rapidRate = 100.0;
    s.rapidUnits = utGetProfileInt(kSummarySection, L"RapidUnits", 0);
    if (s.rapidUnits < 0 || s.rapidUnits > 5)
        s.rapidUnits = 0;
    s.scaleFactor = utGetProfileDouble(kSummarySection, L"ScaleFactor", 2.0);
    if (s.scaleFactor < 1.0)
        s.scaleFactor = 1.0;
    s.loaded = true;
}

void SaveSummarySettings()
{
    const mcSummarySettings& s = GetSummarySettings();
    utWriteProfileDouble(kSummarySection, L"RapidRate", s.rapidRate);
    utWriteProfileInt(kSummarySection, L"RapidUnits", s.rapidUnits);
    utWriteProfileDouble(kSummarySection, L"ScaleFactor", s.scaleFactor);
}

double ConvertLengthToSeconds(double length, bool lengthInMM, double rate, int rateUnits)
{
    const double r = rate > 0.0 ? rate : 0.0001;
    const double d = lengthInMM ? length : length * 25.4;
    switch (rateUnits) {
    case 1: return d / (r / 60.0);
    case 2: return d / (r / 60.0 * 1000.0);
    case 3: return d / (r * 25.4);
    case 4: return d / (r / 60.0 * 25.4);
    case 5: return d / (r / 60.0 * 12.0 * 25.4);
    default: return d / r;
    }
}

int EstimateMachiningTime(mcToolpath* toolpath)
{
    if (!toolpath)
        return 0;
    mcSummarySettings& s = GetSummarySettings();
    if (!s.loaded)
        LoadSummarySettings();
    const mcMoveStatistics& stats = toolpath->GetMoveStatistics();
    const bool inMM = toolpath->GetPosData().m_inMM;
    const mcTool* tool = toolpath->GetTool();
    const double feed = tool ? tool->GetToolData().GetFeedRate() : 0.0;
    const double plunge = tool ? tool->GetToolData().GetPlungeRate() : 0.0;
    const int units = tool ? tool->GetToolData().GetRateUnits() : 0;
    const double feedTime = ConvertLengthToSeconds(stats.feedLength, inMM, feed, units);
    const double plungeTime = ConvertLengthToSeconds(stats.plungeLength, inMM, plunge, units);
    double rapidRate = s.rapidRate;
    int rapidUnits = s.rapidUnits;
    if (!(rapidRate > 0.0)) {
        rapidRate = 50.0;
        rapidUnits = 0;
    }
    const double retractTime = ConvertLengthToSeconds(stats.retractLength, inMM, rapidRate, rapidUnits);
    const double rapidTime = ConvertLengthToSeconds(stats.rapidLength, inMM, rapidRate, rapidUnits);
    const int cutting = static_cast<int>((feedTime + plungeTime + retractTime) * s.scaleFactor);
    return static_cast<int>(cutting + rapidTime);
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
