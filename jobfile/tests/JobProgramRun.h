// zentu-job run as a person or a script runs it, with a time limit: its exit status, output and
// errors.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace jobfile_tests {

struct JobProgramRun {
    int status = -1;  // the exit status; 1000 + the signal that ended it; -1 not started; -2 timed out
    std::string out, err;
};

// The program run with the arguments in folder (its working folder), its output and errors caught
// in files beside folder's; ended and reported as timed out after limitSeconds.
JobProgramRun RunJobProgram(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                            double limitSeconds = 60.0);

// The program started with the arguments in folder, its output and errors thrown away, not waited
// for: its process id, or -1 when it did not start.
int StartJobProgram(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);

}  // namespace jobfile_tests
