// What the program knows of its own process: the file it was started from and its id.
#pragma once
#include <string>

// The executable's absolute path, links resolved; empty when the system does not say.
std::string ExecutablePath();
// The process's id, for names that must differ between two running copies of the program.
int ProcessId();
