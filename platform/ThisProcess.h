// What the program knows of its own process: the file it was started from, its id and whether
// its error output is a terminal.
#pragma once
#include <string>

// The executable's absolute path, links resolved; empty when the system does not say.
std::string ExecutablePath();
// The process's id, for names that must differ between two running copies of the program.
int ProcessId();
// Whether the standard error output goes to a terminal (a person watching), not a file or pipe.
bool ErrorOutputIsTerminal();

// The most memory the process has held in RAM since it started or since the last reset
// (the system's "high-water mark"), in kilobytes; -1 when the system does not say.
long PeakResidentKilobytes();
// Starts the high-water mark again from what the process holds now; false when the system does
// not allow it. Lets a test measure the peak of one piece of work.
bool ResetPeakResident();
