// The processes running on the machine as the system's process table shows them. Any process but
// the program's own may end at any moment, also while it is being read: every answer is a snapshot,
// and a process that ends meanwhile is simply no longer there, never an error.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The ids of the processes running now (those of this process id namespace).
std::vector<int> RunningProcessIds();

struct ProcessStatus {
    // The state letter: 'R' running, 'S' asleep, ..., 'Z' ended and not yet reaped by its parent.
    char state = 0;
    // When it started, in the system's clock ticks after the machine started.
    unsigned long long startTime = 0;
    // Ended, though its parent may not have reaped it yet.
    bool HasEnded() const { return state == 'Z' || state == 'X'; }
};
// The process's state and start time; nothing when there is no such process (or it ended while
// being read).
std::optional<ProcessStatus> ReadProcessStatus(int pid);
// The process's command line, each argument followed by a NUL; nothing when there is no such
// process, it ended while being read, or it is not ours to read.
std::optional<std::string> ReadProcessCommandLine(int pid);

// Who a process is, told apart from a later process the system gives the same id: its id, its
// start time and the process id namespace the id belongs to. Written as three numbers.
struct ProcessMark {
    int pid = 0;
    unsigned long long startTime = 0;
    unsigned long long pidNamespace = 0;

    std::string ToText() const;  // "<pid>-<start time>-<namespace>"
    // The mark written by ToText; nothing for anything else.
    static std::optional<ProcessMark> FromText(const std::string& text);
};
// The program's own process; nothing when the system does not say.
std::optional<ProcessMark> ThisProcessMark();

enum class MarkedProcess {
    Running,  // the process still runs
    Ended,    // it ended (reaped or not), or its id now belongs to a process started at another time
    Unknown   // of another process id namespace, whose ids cannot be looked up from here
};
MarkedProcess CheckMarkedProcess(const ProcessMark& mark);
