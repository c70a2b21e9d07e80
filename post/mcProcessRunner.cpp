/*
 * Carries out the runner's steps through the platform's child-process functions; the id from a
 * successful Start is what Wait and Release take.
 */
#include "post/mcProcessRunner.h"

#include <algorithm>

#include "platform/ChildProcess.h"

int mcProcessRunner::Start(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workingFolder, int& pid)
{
    ChildProcessOptions options;
    options.argv.reserve(args.size() + 1);
    options.argv.push_back(program);
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.workingFolder = workingFolder;
    pid_t child = -1;
    const int error = StartChildProcess(options, child);
    // On failure pid keeps the caller's value, so it must not be used unless 0 was returned.
    if (error != 0)
        return error;
    pid = child;
    return 0;
}

mcProcessRunner::WaitResult mcProcessRunner::Wait(int pid, int limitMs, int& status)
{
    // A negative limit is raised to 0 before it is passed on.
    switch (WaitForChildProcess(pid, std::max(limitMs, 0), status)) {
    case ChildWait::Exited:
        return Exited;
    case ChildWait::TimedOut:
        return TimedOut;
    case ChildWait::Failed:
        break;
    }
    return Failed;
}

void mcProcessRunner::Release(int pid)
{
    ReleaseChildProcess(pid);
}

bool mcIsExecutableProgram(const std::string& program)
{
    return IsExecutableProgram(program);
}
