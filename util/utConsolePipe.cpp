#include "util/utConsolePipe.h"

#include <chrono>
#include <system_error>

#include "platform/ChildProcess.h"

namespace {
// How long a child asked to end gets before it is ended.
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

    PipeEnds out, in;
    if (!OpenPipe(out))
        return NotReady;
    if (!OpenPipe(in) || !OpenPipe(m_wake)) {
        ClosePipe(out);
        ClosePipe(in);
        ClosePipe(m_wake);
        return NotReady;
    }

    ChildProcessOptions options;
    options.argv = command;
    options.environment = environment;
    // Every other end closes on exec.
    options.input = in.read;
    options.output = out.write;
    options.error = out.write;
    // Its own process group, so that Stop also ends what the child starts (pstoedit runs gs), and
    // the whole group ends with the program, however the program ends.
    options.ownGroup = true;
    options.endWithParent = true;
    pid_t child = -1;
    const int error = StartChildProcess(options, child);
    ClosePipeEnd(in.read);
    ClosePipeEnd(out.write);
    if (error != 0) {
        ClosePipe(in);
        ClosePipe(out);
        ClosePipe(m_wake);
        return NotLaunched;
    }
    m_child = child;
    m_reaped = false;
    m_exitStatus = -1;
    m_input = in.write;
    m_output = out.read;
    try {
        m_reader = std::thread(&utConsolePipe::ReaderThread, this, m_output, m_wake.read);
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
        // Once woken, only what is already in the pipe is read.
        const long got = ReadFromPipe(fd, woken ? -1 : wake, buffer, sizeof buffer);
        if (got == PipeWoken) {
            woken = true;
            continue;
        }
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
    if (m_input < 0)
        return text.empty();
    return WriteToPipe(m_input, text.data(), text.size());
}

void utConsolePipe::CloseInput()
{
    ClosePipeEnd(m_input);
}

void utConsolePipe::Stop()
{
    ClosePipeEnd(m_input);
    if (m_child > 0 && !m_reaped) {
        AskChildProcessGroupToEnd(m_child);
        if (!ReapChild(kTermGraceMs))
            EndChildProcessGroup(m_child);
        ReapChild(-1);
        // The child may end when asked while what it started (Ghostscript under pstoedit) is
        // still busy: the rest of its group goes too, at once.
        EndChildProcessGroup(m_child);
    }
    // Something the child started may still hold the pipe open: the reader takes what is there and
    // ends rather than wait for it.
    if (m_reader.joinable()) {
        const char byte = 1;
        WriteToPipe(m_wake.write, &byte, 1);
        m_reader.join();
    }
    ClosePipeEnd(m_output);
    ClosePipe(m_wake);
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
