// One child process whose standard output and error are read on a pipe by a reader thread; its
// input is a pipe the parent may write to. The child is started from an argument vector by the
// program's absolute path, never through a shell, so no text of a file name can change what runs.
// The child and everything it starts end with the program, even when the program is killed.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/Pipe.h"

class utConsolePipe {
public:
    enum StartResult { Started = 0, NotLaunched = 1, NotReady = 2 };

    utConsolePipe() = default;
    // Stops the child and joins the reader.
    virtual ~utConsolePipe();
    utConsolePipe(const utConsolePipe&) = delete;
    utConsolePipe& operator=(const utConsolePipe&) = delete;

    // command[0] is the program's absolute path; it is also the child's argv[0]. environment, when
    // not empty, replaces the child's environment ("NAME=value" entries). 0 started; 1 an empty
    // command or a program that cannot be run; 2 a reader thread already running, or no pipe or
    // thread could be made.
    int Start(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});
    // Closes both pipes, ends a child still running (SIGTERM, then SIGKILL after a short grace) and
    // joins the reader. Safe to call again.
    void Stop();
    // Waits at most limitMs for the child to end once its output has ended; true with its exit
    // status (-1 when a signal ended it). False while it still runs or when none was started.
    bool WaitForExit(int limitMs, int& status);
    // Writes to the child's standard input; false when the pipe is closed.
    bool WriteInput(const std::string& text);
    void CloseInput();
    pid_t GetChildId() const { return m_child; }

protected:
    // Called on the reader thread with each piece of the child's output; empty text marks its end.
    virtual void OnReceivedText(const std::string& text);

private:
    void ReaderThread(int fd, int wake);
    bool ReapChild(int limitMs);

    std::thread m_reader;
    pid_t m_child = -1;
    bool m_reaped = false;
    int m_exitStatus = -1;
    int m_input = -1;   // the parent's write end of the child's input
    int m_output = -1;  // the parent's read end of the child's output and error
    PipeEnds m_wake;  // tells the reader that Stop no longer waits for the output's end
};

// The end of a child's output, shared by the reader thread that sets it and the caller that waits
// for it: each holds it by shared_ptr, so a caller that gives up waiting never leaves the thread a
// dangling signal. It also keeps the last KeptBytes of what the child wrote (a child may write for
// ever) and counts all of it.
class utPipeEndSignal {
public:
    static constexpr size_t KeptBytes = 64 * 1024;

    void Append(const std::string& text);
    void SetEnded();
    // True when the output ended within limitMs.
    bool WaitForEnd(int limitMs);
    bool HasEnded();
    // The kept end of the output: all of it while it is within KeptBytes, else its last bytes from
    // the first line that begins among them.
    std::string GetText();
    // How many bytes the child has written in all.
    uint64_t GetSize();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::string m_text;
    uint64_t m_size = 0;
};

// A pipe that keeps its child's output in a shared end signal.
class utCollectingPipe : public utConsolePipe {
public:
    utCollectingPipe() : m_signal(std::make_shared<utPipeEndSignal>()) {}
    ~utCollectingPipe() override { Stop(); }
    std::shared_ptr<utPipeEndSignal> GetSignal() const { return m_signal; }

protected:
    void OnReceivedText(const std::string& text) override;

private:
    std::shared_ptr<utPipeEndSignal> m_signal;
};
