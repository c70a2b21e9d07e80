#include "util/utConsolePipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ProcessTable.h"

namespace utConsolePipe_test {

namespace {
using Clock = std::chrono::steady_clock;

int Milliseconds(Clock::time_point since)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(utConsolePipe, AnArgumentReachesTheChildUnchanged)
{
    utCollectingPipe pipe;
    ASSERT_EQ(pipe.Start({"/usr/bin/printf", "[%s]", "a b;c $(d) \"e\" * ~"}), utConsolePipe::Started);
    ASSERT_TRUE(pipe.GetSignal()->WaitForEnd(10000));
    int status = -1;
    ASSERT_TRUE(pipe.WaitForExit(10000, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pipe.GetSignal()->GetText(), "[a b;c $(d) \"e\" * ~]");
}

TEST(utConsolePipe, StartAnswersOneForNothingToRunAndTwoWhileRunning)
{
    utCollectingPipe pipe;
    EXPECT_EQ(pipe.Start({}), utConsolePipe::NotLaunched);
    EXPECT_EQ(pipe.Start({""}), utConsolePipe::NotLaunched);
    EXPECT_EQ(pipe.Start({"/no/such/program"}), utConsolePipe::NotLaunched);
    // A bare name is not looked up on PATH.
    EXPECT_EQ(pipe.Start({"sleep", "1"}), utConsolePipe::NotLaunched);
    ASSERT_EQ(pipe.Start({"/usr/bin/sleep", "30"}), utConsolePipe::Started);
    EXPECT_EQ(pipe.Start({"/usr/bin/true"}), utConsolePipe::NotReady);
}

TEST(utConsolePipe, StopEndsALongChildAndWhatItStartedPromptly)
{
    utCollectingPipe pipe;
    // The shell ends at once; the sleep it left behind still holds the output open.
    ASSERT_EQ(pipe.Start({"/bin/sh", "-c", "/usr/bin/sleep 30 & echo started; /usr/bin/sleep 30"}),
              utConsolePipe::Started);
    const auto start = Clock::now();
    while (pipe.GetSignal()->GetText().empty() && Milliseconds(start) < 10000) {
    }
    const auto stopping = Clock::now();
    pipe.Stop();
    EXPECT_LT(Milliseconds(stopping), 2000);
    EXPECT_TRUE(pipe.GetSignal()->HasEnded());
    EXPECT_EQ(pipe.GetSignal()->GetText(), "started\n");
}

TEST(utConsolePipe, StopEndsTheWholeGroupWhenTheChildEndsAtOnce)
{
    utCollectingPipe pipe;
    // The shell ends at SIGTERM; the sleep it started ignores SIGTERM (as a busy interpreter may
    // not answer it) and must go all the same.
    ASSERT_EQ(pipe.Start({"/bin/sh", "-c", "trap 'exit 0' TERM; (trap '' TERM; exec /usr/bin/sleep 30) & echo $!; wait"}),
              utConsolePipe::Started);
    const auto start = Clock::now();
    while (pipe.GetSignal()->GetText().find('\n') == std::string::npos && Milliseconds(start) < 10000) {
    }
    const pid_t sleeper = static_cast<pid_t>(std::stol(pipe.GetSignal()->GetText()));
    pipe.Stop();
    // Gone, or a zombie waiting for init to reap it.
    const auto stopped = Clock::now();
    bool alive = true;
    while (alive && Milliseconds(stopped) < 2000) {
        const std::optional<ProcessStatus> status = ReadProcessStatus(sleeper);
        alive = status && !status->HasEnded();
    }
    EXPECT_FALSE(alive) << "the process the child started outlived Stop";
}

TEST(utConsolePipe, ACallerThatStopsWaitingKeepsTheSignalAlive)
{
    std::shared_ptr<utPipeEndSignal> signal;
    {
        auto pipe = std::make_unique<utCollectingPipe>();
        ASSERT_EQ(pipe->Start({"/usr/bin/sleep", "30"}), utConsolePipe::Started);
        signal = pipe->GetSignal();
        EXPECT_FALSE(signal->WaitForEnd(50));
    }
    // The pipe is gone; the signal it set on the way out is still the caller's to read.
    EXPECT_TRUE(signal->HasEnded());
    // And the other way round: the caller lets go before the output ends; the reader still sets
    // the pipe's own hold on it.
    utCollectingPipe pipe;
    ASSERT_EQ(pipe.Start({"/bin/sh", "-c", "/usr/bin/sleep 0.2; printf x"}), utConsolePipe::Started);
    std::weak_ptr<utPipeEndSignal> weak = pipe.GetSignal();
    int status = -1;
    ASSERT_TRUE(pipe.WaitForExit(10000, status));
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(weak.lock()->WaitForEnd(10000));
    EXPECT_EQ(weak.lock()->GetText(), "x");
}

TEST(utConsolePipe, OnlyTheEndOfALongOutputIsKeptButAllOfItIsCounted)
{
    utCollectingPipe pipe;
    // About 24 MB, of which only the end is kept, from a whole line on.
    ASSERT_EQ(pipe.Start({"/bin/sh", "-c", "/usr/bin/yes 0123456789abcdefghijklmnopqrstuvwxyz | /usr/bin/head -n 640000; "
                                           "echo last"}),
              utConsolePipe::Started);
    ASSERT_TRUE(pipe.GetSignal()->WaitForEnd(60000));
    const std::string text = pipe.GetSignal()->GetText();
    EXPECT_EQ(pipe.GetSignal()->GetSize(), 640000u * 37 + 5);
    EXPECT_LE(text.size(), utPipeEndSignal::KeptBytes);
    EXPECT_GT(text.size(), utPipeEndSignal::KeptBytes - 40);
    EXPECT_EQ(text.substr(0, 37), "0123456789abcdefghijklmnopqrstuvwxyz\n");
    EXPECT_EQ(text.substr(text.size() - 42), "0123456789abcdefghijklmnopqrstuvwxyz\nlast\n");
}

bool Alive(pid_t pid)
{
    const std::optional<ProcessStatus> status = ReadProcessStatus(pid);
    return status && !status->HasEnded();
}

TEST(utConsolePipe, AChildOutlivesTheThreadThatStartedIt)
{
    // The child goes when the program goes, but not when only the thread that started it ends.
    utCollectingPipe pipe;
    std::thread([&] { ASSERT_EQ(pipe.Start({"/usr/bin/sleep", "30"}), utConsolePipe::Started); }).join();
    const pid_t child = pipe.GetChildId();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Alive(child));
    EXPECT_FALSE(pipe.GetSignal()->HasEnded());
    pipe.Stop();
    EXPECT_FALSE(Alive(child));
}

TEST(utConsolePipe, ExitStatusAndInputReachTheCaller)
{
    utCollectingPipe pipe;
    ASSERT_EQ(pipe.Start({"/bin/sh", "-c", "read line; echo \"got $line\"; exit 3"}), utConsolePipe::Started);
    ASSERT_TRUE(pipe.WriteInput("hello\n"));
    pipe.CloseInput();
    ASSERT_TRUE(pipe.GetSignal()->WaitForEnd(10000));
    int status = 0;
    ASSERT_TRUE(pipe.WaitForExit(10000, status));
    EXPECT_EQ(status, 3);
    EXPECT_EQ(pipe.GetSignal()->GetText(), "got hello\n");
    // Once stopped, the pipe can run another child.
    pipe.Stop();
    EXPECT_EQ(pipe.Start({"/usr/bin/true"}), utConsolePipe::Started);
}

}  // namespace

}  // namespace utConsolePipe_test
