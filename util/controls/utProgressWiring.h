// Connects the geometry's progress object and the component objects' load and save steps to the
// status-bar bars: called once the program's windows exist (and by the tests that need real bars).
#pragma once

void utInstallProgressBars();
