// Temporary files of the machine output (the file sent to a printer, the files handed to a program
// run after the output) in a folder of the program's own that only the user can enter, so no other
// user can read, replace or race for them.
#pragma once
#include <string>

// A new empty file "<prefix>XXXXXX" in the private folder; empty when none can be made.
std::wstring mcCreateTempFile(const std::wstring& prefix);
// A new empty folder "<prefix>XXXXXX" in the private folder; empty when none can be made.
std::wstring mcCreateTempFolder(const std::wstring& prefix);
// The private folder (mode 0700, made on first use); empty when it cannot be made.
std::wstring mcPrivateTempFolder();
