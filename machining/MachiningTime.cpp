/*
 * Estimates how long a toolpath runs by turning its move lengths into seconds and adding them up.
 * Stored settings are read and corrected first, then passed to the estimate, which converts each
 * length through one shared unit conversion. Results are whole seconds held within the range of an
 * int, and sums of estimates keep to the same range.
 */
#include "machining/MachiningTime.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "toolpath/mcToolpath.h"
#include "tools/mcTool.h"
#include "util/utProfile.h"

mcSummarySettings ReadSummarySettings(const utSettingsReader& settings)
{
    const mcSummarySettings defaults;
    mcSummarySettings s;
    s.rapidRate = settings.GetDouble(mcSummarySection, mcSummaryRapidRateKey, defaults.rapidRate);
    if (s.rapidRate < 0.0)
        s.rapidRate = defaults.rapidRate;
    s.rapidUnits = settings.GetInt(mcSummarySection, mcSummaryRapidUnitsKey, defaults.rapidUnits);
    if (s.rapidUnits < 0 || s.rapidUnits > 5)
        s.rapidUnits = defaults.rapidUnits;
    s.scaleFactor = settings.GetDouble(mcSummarySection, mcSummaryScaleFactorKey, defaults.scaleFactor);
    if (s.scaleFactor < 1.0)
        s.scaleFactor = 1.0;
    return s;
}

double ConvertLengthToSeconds(double length, bool lengthInMM, double rate, int rateUnits)
{
    const double r = rate > 0.0 ? rate : 0.0001;
    // Everything is worked in millimetres, so each case turns the rate into millimetres per
    // second: 10 inches at 100 under code 4 is 254 / 42.33, or 6 seconds.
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

namespace {
// Whole seconds toward zero, held within what an int holds (a stalled feed of 0.0001 mm/s over a
// long cut would not fit); what is no number counts as nothing.
int WholeSeconds(double seconds)
{
    // Tested first because clamp would pass a NaN through, and converting that, or a value outside
    // int's range, is undefined.
    if (std::isnan(seconds))
        return 0;
    return static_cast<int>(std::clamp(seconds, -static_cast<double>(INT_MAX), static_cast<double>(INT_MAX)));
}
}  // namespace

int EstimateMachiningTime(mcToolpath& toolpath, const mcSummarySettings& settings)
{
    const mcMoveStatistics& stats = toolpath.GetMoveStatistics();
    const bool inMM = toolpath.GetPosData().m_inMM;
    const mcTool* tool = toolpath.GetTool();
    const double feed = tool ? tool->GetToolData().GetFeedRate() : 0.0;
    const double plunge = tool ? tool->GetToolData().GetPlungeRate() : 0.0;
    const int units = tool ? tool->GetToolData().GetRateUnits() : 0;
    const double feedTime = ConvertLengthToSeconds(stats.feedLength, inMM, feed, units);
    const double plungeTime = ConvertLengthToSeconds(stats.plungeLength, inMM, plunge, units);
    double rapidRate = settings.rapidRate;
    int rapidUnits = settings.rapidUnits;
    // A stored rate of 0 passes ReadSummarySettings, which corrects only negative ones. The units
    // are replaced too, since 50 is meant in millimetres per second.
    if (!(rapidRate > 0.0)) {
        rapidRate = 50.0;
        rapidUnits = 0;
    }
    const double retractTime = ConvertLengthToSeconds(stats.retractLength, inMM, rapidRate, rapidUnits);
    const double rapidTime = ConvertLengthToSeconds(stats.rapidLength, inMM, rapidRate, rapidUnits);
    // Retracts run at the rapid rate but are scaled with the cutting; rapid moves are not. With
    // 10.4 seconds of cutting, a scale of 2 and 5.9 seconds of rapids, 20.8 becomes 20 and 25.9
    // becomes 25.
    const int cutting = WholeSeconds((feedTime + plungeTime + retractTime) * settings.scaleFactor);
    return WholeSeconds(cutting + rapidTime);
}

int AddMachiningTimes(int a, int b)
{
    // Widened before adding, because two large estimates would overflow an int.
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < -INT_MAX ? -INT_MAX : static_cast<int>(sum);
}
