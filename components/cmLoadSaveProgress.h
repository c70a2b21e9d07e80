// The step of the file load/save progress that every component object read or written counts.
// The core cannot see the status-bar bar, so the program installs its stepping function here.
#pragma once

using cmLoadSaveStepHook = void (*)();
// Answers the previous hook; null steps nothing.
cmLoadSaveStepHook cmSetLoadSaveStepHook(cmLoadSaveStepHook hook);
void cmStepLoadSaveProgress();
