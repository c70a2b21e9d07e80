// Starts the programs a post-processor names (the one run after the output, the one that sends a
// file to a machine) from an argument vector, never through a shell, and waits for them.
#pragma once
#include <string>
#include <vector>

class mcProcessRunner {
public:
    enum WaitResult { Exited, TimedOut, Failed };

    virtual ~mcProcessRunner() = default;
    // Starts program (an absolute path) with argv[0] = program and then args; workingFolder empty
    // keeps ours. 0 and the child's id, or the error number (the program could not be executed).
    virtual int Start(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingFolder, int& pid);
    // Waits at most limitMs for the child; Exited with its exit status (-1 when a signal ended it).
    virtual WaitResult Wait(int pid, int limitMs, int& status);
    // Leaves the child running; it is reaped when it ends.
    virtual void Release(int pid);
};

// An executable regular file given by its absolute path.
bool mcIsExecutableProgram(const std::string& program);
