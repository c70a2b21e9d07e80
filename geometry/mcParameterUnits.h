// Unit handling shared by the settings records that toolpaths and machining forms store: lengths are
// held in the job's units and written with a millimetre flag; a reader converts them to the job's
// units with the factor that flag gives.
#pragma once
#include <string>

constexpr double mcMMToInch = 0.03937007874;
constexpr double mcInchToMM = 25.4;

// The job's unit flag (true: millimetres).
bool mcJobIsMetric();
// The factor that turns lengths stored with that millimetre flag into the job's units: 1, 25.4
// (stored in inches, job in millimetres) or 0.03937007874.
double mcStoredToJobScale(bool storedInMM);
// A registry double read into value; a missing entry leaves value exactly as it was.
void mcReadProfileDouble(const std::wstring& section, const std::wstring& entry, double& value);
