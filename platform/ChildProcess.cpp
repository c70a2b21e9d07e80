#include "platform/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace {
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}
}  // namespace

int StartChildProcess(const ChildProcessOptions& options, pid_t& pid)
{
    if (options.argv.empty())
        return ENOENT;
    std::vector<std::string> args = options.argv;
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> env = options.environment;
    std::vector<char*> envp = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    // dup2 clears close-on-exec on the child's copies.
    if (options.input >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.input, 0);
    if (options.output >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.output, 1);
    if (options.error >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.error, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownGroup) {
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGINT);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    pid_t child = -1;
    // glibc reports a program that cannot be executed here, and reaps that child itself.
    const int error = posix_spawn(&child, args[0].c_str(), &actions, &attributes, argv.data(),
                                  options.environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return error;
    pid = child;
    return 0;
}

ChildWait WaitForChildProcess(pid_t pid, int limitMs, int& status)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, limitMs < 0 ? 0 : WNOHANG);
        if (done == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return ChildWait::Exited;
        }
        if (done < 0 && errno != EINTR)
            return ChildWait::Failed;
        if (limitMs >= 0) {
            if (std::chrono::steady_clock::now() >= end)
                return ChildWait::TimedOut;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void ReleaseChildProcess(pid_t pid)
{
    std::thread([pid] {
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void SignalChildProcessGroup(pid_t pid, int signal)
{
    if (pid > 0)
        kill(-pid, signal);
}

bool IsExecutableProgram(const std::string& program)
{
    if (program.empty() || program[0] != '/')
        return false;
    struct stat st {};
    return stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(program.c_str(), X_OK) == 0;
}
