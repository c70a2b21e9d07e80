// The machining time estimate, the one both programs give: how long a toolpath takes on the
// machine from the lengths of its moves, its tool's feed and plunge rates and a rapid rate the tool
// does not know, with a scale factor for acceleration and other slow-downs. The settings are the
// person's, kept by the window program's Machining time under the section "ToolpathSummaryForm";
// the window keeps them for the program's run (operations/MachiningTime.h), the job runner reads
// them from the window program's settings file.
#pragma once
class mcToolpath;
class utSettingsReader;

struct mcSummarySettings {
    double rapidRate = 100.0;
    int rapidUnits = 0;  // rate-units code 0 to 5
    double scaleFactor = 2.0;
};

// Where the settings are kept.
constexpr const wchar_t* mcSummarySection = L"ToolpathSummaryForm";
constexpr const wchar_t* mcSummaryRapidRateKey = L"RapidRate";
constexpr const wchar_t* mcSummaryRapidUnitsKey = L"RapidUnits";
constexpr const wchar_t* mcSummaryScaleFactorKey = L"ScaleFactor";

// The three settings as stored (100, 0 and 2 when absent), a negative rapid rate corrected to
// 100, a units code outside 0 to 5 to 0 and a scale factor below 1 to 1.
mcSummarySettings ReadSummarySettings(const utSettingsReader& settings);

// Seconds to travel length (millimetres when lengthInMM, else inches) at rate in the rate-units
// code's units; a rate not above 0 counts as 0.0001, an unknown code as millimetres per second.
double ConvertLengthToSeconds(double length, bool lengthInMM, double rate, int rateUnits);

// Whole seconds for the toolpath: feed, plunge and retract times scaled, truncated, then the rapid
// time added and truncated again. Rapid and retract moves go at the rapid rate, or at 50 mm/s when
// that rate is not above 0. A time past what an int holds is the largest one; one that is not a
// number, 0.
int EstimateMachiningTime(mcToolpath& toolpath, const mcSummarySettings& settings);

// The sum of two estimates, kept at the largest time rather than wrapping.
int AddMachiningTimes(int a, int b);
