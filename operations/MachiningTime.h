// The machining time estimate: how long a toolpath takes on the machine from the lengths of its
// moves, its tool's feed and plunge rates and a rapid rate the tool does not know, with a scale
// factor for acceleration and other slow-downs. The settings are one set for the program, loaded
// from the section "ToolpathSummaryForm" on first need.
#pragma once

class mcToolpath;

struct mcSummarySettings {
    double rapidRate = 100.0;
    int rapidUnits = 0;  // rate-units code 0 to 5
    double scaleFactor = 2.0;
    bool loaded = false;
};

mcSummarySettings& GetSummarySettings();
// Reads the three settings, correcting a negative rapid rate to 100, a units code outside 0 to 5
// to 0 and a scale factor below 1 to 1.
void LoadSummarySettings();
// Writes them (the form's OK).
void SaveSummarySettings();

// Seconds to travel length (millimetres when lengthInMM, else inches) at rate in the rate-units
// code's units; a rate not above 0 counts as 0.0001, an unknown code as millimetres per second.
double ConvertLengthToSeconds(double length, bool lengthInMM, double rate, int rateUnits);
// Whole seconds for the toolpath: feed, plunge and retract times scaled, truncated, then the rapid
// time added and truncated again. Rapid and retract moves go at the rapid rate, or at 50 mm/s when
// that rate is not above 0.
int EstimateMachiningTime(mcToolpath* toolpath);
// Makes EstimateMachiningTime the estimator of mcToolpath::GetTimeEstimate.
void InstallMachiningTimeEstimator();
