// Connects the geometry's progress object, the load and save steps of component objects and
// toolpaths, and the machine files' writing to the status-bar bars: called once the program's windows exist (and by the tests that need real bars).
#pragma once

void utInstallProgressBars();
