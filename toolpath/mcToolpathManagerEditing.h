// What the application's toolpath commands ask of the toolpath manager besides its own operations:
// opening any toolpath in the imported-toolpath form, and the toolpaths that recalculation keeps
// as they are.
#pragma once
#include <string>

class mcToolpathManager;

// Opens the toolpath at index in the imported-toolpath form whatever made it (start depth, tool,
// name, position data): not while the program is working, without an open job, or while the job
// is shown wrapped and the user keeps it so. False when nothing opened.
bool mcEditImportedToolpath(mcToolpathManager& manager, int index);

// The names (one a line) of the toolpaths of the families this program keeps but does not
// rebuild: recalculating all leaves them as they are, with their old safe Z and home, and lists
// them neither as recalculated nor as failed.
std::wstring mcPassedOverToolpathNames(const mcToolpathManager& manager);
