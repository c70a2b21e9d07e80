// Temporary files of the machine output (the file sent to a printer, the files handed to a program
// run after the output) in a folder of the program's own that only the user can enter, so no other
// user can read, replace or race for them.
#pragma once
#include <string>

// A new empty file "<prefix>XXXXXX" in the private folder; empty when none can be made.
std::wstring mcCreateTempFile(const std::wstring& prefix);
// A new empty folder "<prefix>XXXXXX" in the private folder; empty when none can be made.
std::wstring mcCreateTempFolder(const std::wstring& prefix);
// The private folder (mode 0700, made on first use); empty when it cannot be made. Its name,
// "zentu-<pid>-<start time>-<namespace>-XXXXXX", marks the process that made it (ProcessMark), so
// that a later start can tell whether that program still runs.
std::wstring mcPrivateTempFolder();
// Removes, with all they hold, the private folders in base (the system's temporary folder when
// empty) that programs no longer running left behind: killed during a conversion, say. Kept: a
// folder of another user or a link, one whose name marks no process (other programs' folders,
// and those made before the folders were marked), and one whose program still runs or runs where
// its id cannot be looked up (another process id namespace). The number of folders removed.
int mcRemoveAbandonedTempFolders(const std::wstring& base = {});
