#include "post/mcProcessRunner.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

int mcProcessRunner::Start(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workingFolder, int& pid)
{
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.push_back(program);
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = -1;
    // glibc reports a program that cannot be executed here, and reaps the child itself.
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return error;
    pid = child;
    return 0;
}

mcProcessRunner::WaitResult mcProcessRunner::Wait(int pid, int limitMs, int& status)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return Exited;
        }
        if (done < 0 && errno != EINTR)
            return Failed;
        if (std::chrono::steady_clock::now() >= end)
            return TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void mcProcessRunner::Release(int pid)
{
    std::thread([pid] {
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool mcIsExecutableProgram(const std::string& program)
{
    if (program.empty() || program[0] != '/')
        return false;
    struct stat st {};
    return stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(program.c_str(), X_OK) == 0;
}
