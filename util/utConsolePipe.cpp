#include "util/utConsolePipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

extern char** environ;

namespace {
void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// How long a child asked to end with SIGTERM gets before SIGKILL.
constexpr int kTermGraceMs = 500;
}  // namespace

utConsolePipe::~utConsolePipe()
{
    Stop();
}

void utConsolePipe::OnReceivedText(const std::string&) {}

int utConsolePipe::Start(const std::vector<std::string>& command, const std::vector<std::string>& environment)
{
    if (m_reader.joinable())
        return NotReady;
    if (command.empty() || command[0].empty())
        return NotLaunched;
    // A child from an earlier run that was never waited for is ended first.
    Stop();

    int out[2] = {-1, -1}, in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0)
        return NotReady;
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(m_wake, O_CLOEXEC) != 0) {
        CloseFd(out[0]);
        CloseFd(out[1]);
        CloseFd(in[0]);
        CloseFd(in[1]);
        CloseFd(m_wake[0]);
        CloseFd(m_wake[1]);
        return NotReady;
    }

    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the child's copies; every other end closes on exec.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that Stop also ends what the child starts (pstoedit runs gs);
    // default signal handling and an empty mask, whatever the program has set for itself.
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
    pid_t child = -1;
    // glibc reports a program that cannot be executed here (and reaps that child itself).
    const int error = posix_spawn(&child, args[0].c_str(), &actions, &attributes, argv.data(),
                                  environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    CloseFd(in[0]);
    CloseFd(out[1]);
    if (error != 0) {
        CloseFd(in[1]);
        CloseFd(out[0]);
        CloseFd(m_wake[0]);
        CloseFd(m_wake[1]);
        return NotLaunched;
    }
    m_child = child;
    m_reaped = false;
    m_exitStatus = -1;
    m_input = in[1];
    m_output = out[0];
    try {
        m_reader = std::thread(&utConsolePipe::ReaderThread, this, m_output, m_wake[0]);
    } catch (const std::system_error&) {
        Stop();
        return NotReady;
    }
    return Started;
}

void utConsolePipe::ReaderThread(int fd, int wake)
{
    char buffer[4096];
    bool woken = false;
    for (;;) {
        pollfd entries[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        // Once woken, only what is already in the pipe is read.
        const int ready = poll(entries, woken ? 1 : 2, woken ? 0 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (!woken && (entries[1].revents & POLLIN)) {
            woken = true;
            continue;
        }
        if (ready == 0)
            break;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // every holder of the write end has closed it: the output has ended
        OnReceivedText(std::string(buffer, static_cast<size_t>(got)));
    }
    OnReceivedText(std::string());
}

bool utConsolePipe::ReapChild(int limitMs)
{
    if (m_child < 0)
        return false;
    if (m_reaped)
        return true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(m_child, &raw, limitMs < 0 ? 0 : WNOHANG);
        if (done == m_child) {
            m_reaped = true;
            m_exitStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return true;
        }
        if (done < 0 && errno != EINTR) {
            m_reaped = true;  // not ours to wait for any more
            return true;
        }
        if (limitMs >= 0 && std::chrono::steady_clock::now() >= end)
            return false;
        if (limitMs >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool utConsolePipe::WaitForExit(int limitMs, int& status)
{
    if (!ReapChild(limitMs))
        return false;
    status = m_exitStatus;
    return true;
}

bool utConsolePipe::WriteInput(const std::string& text)
{
    size_t done = 0;
    while (done < text.size() && m_input >= 0) {
        const ssize_t wrote = write(m_input, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return done == text.size();
}

void utConsolePipe::CloseInput()
{
    CloseFd(m_input);
}

void utConsolePipe::Stop()
{
    CloseFd(m_input);
    if (m_child > 0 && !m_reaped) {
        kill(-m_child, SIGTERM);
        if (!ReapChild(kTermGraceMs))
            kill(-m_child, SIGKILL);
        ReapChild(-1);
        // The child may end at SIGTERM while what it started (Ghostscript under pstoedit) is still
        // busy: the rest of its group goes too, at once.
        kill(-m_child, SIGKILL);
    }
    // Something the child started may still hold the pipe open: the reader takes what is there and
    // ends rather than wait for it.
    if (m_reader.joinable()) {
        const char byte = 1;
        while (write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
        m_reader.join();
    }
    CloseFd(m_output);
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
    m_child = -1;
}

void utPipeEndSignal::Append(const std::string& text)
{
    std::lock_guard guard(m_lock);
    m_text += text;
}

void utPipeEndSignal::SetEnded()
{
    {
        std::lock_guard guard(m_lock);
        m_ended = true;
    }
    m_changed.notify_all();
}

bool utPipeEndSignal::WaitForEnd(int limitMs)
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(limitMs), [this] { return m_ended; });
}

bool utPipeEndSignal::HasEnded()
{
    std::lock_guard guard(m_lock);
    return m_ended;
}

std::string utPipeEndSignal::GetText()
{
    std::lock_guard guard(m_lock);
    return m_text;
}

void utCollectingPipe::OnReceivedText(const std::string& text)
{
    if (text.empty())
        m_signal->SetEnded();
    else
        m_signal->Append(text);
}
