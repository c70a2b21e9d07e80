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
