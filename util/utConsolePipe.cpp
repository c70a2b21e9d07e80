#include "util/utConsolePipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/ChildProcess.h"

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

    ChildProcessOptions options;
    options.argv = command;
    options.environment = environment;
    // Every other end closes on exec.
    options.input = in[0];
    options.output = out[1];
    options.error = out[1];
    // Its own process group, so that Stop also ends what the child starts (pstoedit runs gs), and
    // the whole group ends with the program, however the program ends.
    options.ownGroup = true;
    options.endWithParent = true;
    pid_t child = -1;
    const int error = StartChildProcess(options, child);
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
    int status = -1;
    switch (WaitForChildProcess(m_child, limitMs, status)) {
    case ChildWait::Exited:
        m_reaped = true;
        m_exitStatus = status;
        return true;
    case ChildWait::Failed:
        m_reaped = true;  // not ours to wait for any more
        return true;
    case ChildWait::TimedOut:
        break;
    }
    return false;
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
        SignalChildProcessGroup(m_child, SIGTERM);
        if (!ReapChild(kTermGraceMs))
            SignalChildProcessGroup(m_child, SIGKILL);
        ReapChild(-1);
        // The child may end at SIGTERM while what it started (Ghostscript under pstoedit) is still
        // busy: the rest of its group goes too, at once.
        SignalChildProcessGroup(m_child, SIGKILL);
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
    m_size += text.size();
    m_text += text;
    if (m_text.size() <= KeptBytes)
        return;
    // Cut at a line's start when one begins in the part kept, so that the text shown begins whole.
    size_t cut = m_text.size() - KeptBytes;
    const size_t line = m_text.find('\n', cut);
    if (line != std::string::npos && line + 1 < m_text.size())
        cut = line + 1;
    m_text.erase(0, cut);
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

uint64_t utPipeEndSignal::GetSize()
{
    std::lock_guard guard(m_lock);
    return m_size;
}

void utCollectingPipe::OnReceivedText(const std::string& text)
{
    if (text.empty())
        m_signal->SetEnded();
    else
        m_signal->Append(text);
}
