// Connects the geometry's progress object to the status-bar bar: called once the program's
// windows exist (and by the tests that need real bars).
#pragma once

void utInstallProgressBars();
