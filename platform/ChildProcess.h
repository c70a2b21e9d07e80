// Child processes of the program: started from an argument vector by the program's absolute path,
// never through a shell, waited for, released and ended. The post-processor's runner and the
// console pipe go through here, and the desktop's own tools are asked through FirstOutputLineOf;
// nothing else in the program starts a process.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct ChildProcessOptions {
    // argv[0] is the program's absolute path.
    std::vector<std::string> argv;
    // Empty keeps ours.
    std::string workingFolder;
    // Not empty: replaces the child's environment ("NAME=value" entries).
    std::vector<std::string> environment;
    // Descriptors that become the child's standard input, output and error (-1 leaves ours).
    int input = -1;
    int output = -1;
    int error = -1;
    // In a process group of its own (so EndChildProcessGroup also ends what it starts), with
    // default signal handling and an empty signal mask whatever the program has set for itself.
    bool ownGroup = false;
    // Ends, with everything it started, when the program ends, however it ends (SIGKILL too). The
    // child runs under a small watcher process, the leader of its own process group (so ownGroup
    // holds as well), that passes on the child's exit status and ends the whole group once the
    // program is gone. The id given back is the watcher's: wait for it and signal its group as for
    // any other child.
    bool endWithParent = false;
};

// 0 and the child's id in pid, or the error number (the program could not be executed).
int StartChildProcess(const ChildProcessOptions& options, pid_t& pid);

enum class ChildWait { Exited, TimedOut, Failed };
// Waits at most limitMs for the child (limitMs < 0: as long as it takes); Exited with its exit
// status (-1 when a signal ended it). Failed when the child is not ours to wait for.
ChildWait WaitForChildProcess(pid_t pid, int limitMs, int& status);
// Leaves the child running; it is reaped when it ends.
void ReleaseChildProcess(pid_t pid);
// Asks the child's whole process group (one started with ownGroup) to end (SIGTERM): a program
// may tidy up first.
void AskChildProcessGroupToEnd(pid_t pid);
// Ends the child's whole process group at once (SIGKILL).
void EndChildProcessGroup(pid_t pid);

// An executable regular file given by its absolute path.
bool IsExecutableProgram(const std::string& program);

// Runs a tool of the desktop (xdg-mime and the like), found on the PATH, with the arguments given
// (arguments[0] is its name; no shell), its error output discarded, and waits for it to end: the
// first line it wrote, or nullopt when it could not run or did not exit with 0.
std::optional<std::string> FirstOutputLineOf(const std::vector<std::string>& arguments);
