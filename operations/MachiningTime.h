// The window program's machining time settings: one set for the program's run, loaded from its
// settings on first need, which every toolpath's estimate (mcToolpath::GetTimeEstimate) uses at
// once. The estimate itself is the one the job runner gives too (machining/MachiningTime.h).
#pragma once
#include "machining/MachiningTime.h"

class mcToolpath;

mcSummarySettings& GetSummarySettings();
// Whether the settings were loaded since the program started.
bool SummarySettingsLoaded();
// Reads the three settings from the program's settings (ReadSummarySettings, with its corrections).
void LoadSummarySettings();
// Writes them (the form's OK).
void SaveSummarySettings();

// The program's estimate of the toolpath: machining/MachiningTime.h's with the program's settings,
// loaded when they were not yet.
int EstimateMachiningTime(mcToolpath* toolpath);
// Makes EstimateMachiningTime the estimator of mcToolpath::GetTimeEstimate.
void InstallMachiningTimeEstimator();
