// What the command line asks before any window exists: the options that answer and end the
// program (--help, --version), an option nobody knows (a one-line message, exit status 2), or a
// run of the program, which then reads the files and the language switch as ever. Answered
// without a display, so `zentu --help` works in a terminal of its own.
#pragma once
#include <string>
#include <vector>

struct BramlexCommandLineAnswer {
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    // Help: the options; Version: the version line; Error: the one-line message. Each ends with
    // a newline.
    std::string text;
    int exitStatus = 0;  // when the action is not Run
};

// args: every argument after the program's name; program: the name the program was started by.
BramlexCommandLineAnswer BramlexCheckCommandLine(const std::vector<std::string>& args, const std::string& program);
