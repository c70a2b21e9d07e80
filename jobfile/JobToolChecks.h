// The tool of a job's operation checked as the machining forms check theirs before a build: its
// cutting data valid (a diameter, stepdown and rates above 0, a stepover of at most about half
// the diameter).
#pragma once
#include <string>

class mcTool;

namespace jobfile {

struct Job;
struct Operation;

// False with "FILE:LINE: the tool ... " (the operation's tool line) when the forms would refuse it.
bool CheckToolData(const Job& job, const Operation& operation, const mcTool& tool, std::string& error);

}  // namespace jobfile
