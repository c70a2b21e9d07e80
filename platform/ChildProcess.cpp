#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

// The descriptor on which the child under a watcher reports a failed exec (its errno); it closes on
// a successful one.
constexpr int kReportFd = 3;

[[noreturn]] void ReportAndExit(int fd, int error)
{
    while (write(fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
}

// The watcher, in the forked copy of the program. The program has other threads, so only calls
// that are safe after fork are made here: no allocation, no locks, no C++ library.
[[noreturn]] void RunWatcher(pid_t program, const char* path, char* const* argv, char* const* envp,
                             const char* folder, int input, int output, int error, int report)
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    setpgid(0, 0);
    // Nothing of the program's signal handling reaches the child; SIGCHLD must not be ignored
    // either, or the child could not be waited for.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &defaults, nullptr);
    // The program gone (or only the thread that started us: see below), SIGHUP arrives.
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (getppid() != program)
        _exit(127);  // gone before we could watch for it

    // The child's standard streams are ours first, so that it only has to exec. Every other
    // descriptor of the program is closed: a pipe of another child held open here would keep that
    // child's reader waiting for an end.
    if ((folder && chdir(folder) != 0) || (input >= 0 && dup2(input, 0) < 0) || (output >= 0 && dup2(output, 1) < 0) ||
        (error >= 0 && dup2(error, 2) < 0))
        ReportAndExit(report, errno);
    if (report != kReportFd) {
        if (dup2(report, kReportFd) < 0)
            ReportAndExit(report, errno);
        report = kReportFd;
    }
    fcntl(report, F_SETFD, FD_CLOEXEC);
    if (close_range(kReportFd + 1, ~0U, 0) != 0) {
        rlimit limit {};
        const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                ? limit.rlim_cur
                                : 65536;
        for (rlim_t fd = kReportFd + 1; fd < last; ++fd)
            close(static_cast<int>(fd));
    }

    const pid_t watcher = getpid();
    const pid_t child = fork();
    if (child < 0)
        ReportAndExit(report, errno);
    if (child == 0) {
        // Should the watcher itself be killed, the child goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != watcher)
            _exit(127);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(path, argv, envp);
        ReportAndExit(report, errno);
    }
    close(report);

    sigset_t waited;
    sigemptyset(&waited);
    for (const int signal : {SIGCHLD, SIGHUP, SIGTERM, SIGINT, SIGQUIT})
        sigaddset(&waited, signal);
    for (;;) {
        siginfo_t info;
        const int signal = sigwaitinfo(&waited, &info);
        if (signal == SIGCHLD) {
            int raw = 0;
            if (waitpid(child, &raw, WNOHANG) != child)
                continue;
            if (WIFEXITED(raw))
                _exit(WEXITSTATUS(raw));
            // A signal ended the child: one ends the watcher too, so the caller sees no exit status.
            kill(watcher, SIGKILL);
            _exit(127);
        }
        if (signal == SIGHUP) {
            // The parent-death signal also comes when only the thread that forked us ends; we then
            // belong to another thread of the same program, which getppid still names.
            if (getppid() == program)
                continue;
            kill(0, SIGKILL);  // the whole group, this watcher with it
            _exit(127);
        }
        if (signal == SIGTERM || signal == SIGINT || signal == SIGQUIT)
            kill(child, signal);  // asked to end: the child decides how (it may have had it already)
    }
}

int StartWatchedChild(const ChildProcessOptions& options, pid_t& pid)
{
    // Everything the watcher needs is made before the fork.
    std::vector<std::string> args = options.argv;
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> env = options.environment;
    std::vector<char*> envp = Pointers(env);
    char* const* environment = options.environment.empty() ? environ : envp.data();
    const char* folder = options.workingFolder.empty() ? nullptr : options.workingFolder.c_str();
    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t program = getpid();
    const pid_t watcher = fork();
    if (watcher < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (watcher == 0) {
        close(report[0]);
        RunWatcher(program, args[0].c_str(), argv.data(), environment, folder, options.input, options.output,
                   options.error, report[1]);
    }
    // So that no signal to the group can come before the watcher has made it.
    setpgid(watcher, watcher);
    close(report[1]);
    int error = 0;
    ssize_t got = 0;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error) && error != 0) {
        int raw = 0;
        while (waitpid(watcher, &raw, 0) < 0 && errno == EINTR) {
        }
        return error;
    }
    pid = watcher;
    return 0;
}
}  // namespace

int StartChildProcess(const ChildProcessOptions& options, pid_t& pid)
{
    if (options.argv.empty())
        return ENOENT;
    if (options.endWithParent)
        return StartWatchedChild(options, pid);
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

void AskChildProcessGroupToEnd(pid_t pid)
{
    if (pid > 0)
        kill(-pid, SIGTERM);
}

void EndChildProcessGroup(pid_t pid)
{
    if (pid > 0)
        kill(-pid, SIGKILL);
}

bool IsExecutableProgram(const std::string& program)
{
    if (program.empty() || program[0] != '/')
        return false;
    struct stat st {};
    return stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(program.c_str(), X_OK) == 0;
}

std::optional<std::string> FirstOutputLineOf(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return std::nullopt;
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; spawned == 0 && (got = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text.substr(0, text.find('\n'));
}
