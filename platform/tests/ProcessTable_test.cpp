// The process table read while processes come and go: a process that ends is no longer there
// (no error), a name with spaces and parentheses is read past, and a process's mark tells it apart
// from a later one with the same id.
#include "platform/ProcessTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ChildProcess.h"
#include "platform/DiskFiles.h"

namespace ProcessTable_test {
namespace fs = std::filesystem;

// A sleeping child in a process group of its own, started from program; ended when it goes.
class Sleeper {
public:
    explicit Sleeper(const std::string& program = "/usr/bin/sleep")
    {
        ChildProcessOptions options;
        options.argv = {program, "30"};
        options.ownGroup = true;
        started = StartChildProcess(options, pid) == 0;
    }
    ~Sleeper() { End(); }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    // Killed, not yet reaped: a zombie once the kill has landed.
    void Kill() { EndChildProcessGroup(pid); }
    void End()
    {
        if (!started)
            return;
        EndChildProcessGroup(pid);
        int status = 0;
        WaitForChildProcess(pid, -1, status);
        started = false;
    }

    pid_t pid = 0;
    bool started = false;
};

// Whether the child's command line comes to hold text (it runs the program it was started
// with), within ten seconds.
bool CommandLineComesToHold(pid_t pid, const std::string& text)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadProcessCommandLine(pid).value_or("").find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

ProcessMark MarkOf(const Sleeper& sleeper)
{
    const std::optional<ProcessStatus> status = ReadProcessStatus(sleeper.pid);
    const std::optional<ProcessMark> own = ThisProcessMark();
    EXPECT_TRUE(status && own);
    return ProcessMark{sleeper.pid, status ? status->startTime : 0, own ? own->pidNamespace : 0};
}

TEST(ProcessTable, ReadsTheProgramsOwnProcess)
{
    const int self = static_cast<int>(getpid());
    const std::vector<int> ids = RunningProcessIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), self), ids.end());
    const std::optional<ProcessStatus> status = ReadProcessStatus(self);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, 'R');
    const std::optional<std::string> line = ReadProcessCommandLine(self);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("platform_tests"), std::string::npos) << *line;
    EXPECT_EQ(line->back(), '\0');

    const std::optional<ProcessMark> mark = ThisProcessMark();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->pid, self);
    EXPECT_EQ(mark->startTime, status->startTime);
    EXPECT_EQ(CheckMarkedProcess(*mark), MarkedProcess::Running);
}

TEST(ProcessTable, AMarkTellsItsOwnProcessFromOthers)
{
    const ProcessMark own = *ThisProcessMark();
    struct Case {
        const char* what;
        ProcessMark mark;
        MarkedProcess expected;
    };
    for (const Case& c : {
             Case{"own", own, MarkedProcess::Running},
             // The id given to a later process.
             Case{"started at another time", ProcessMark{own.pid, own.startTime + 1, own.pidNamespace},
                  MarkedProcess::Ended},
             // In a container: its ids say nothing here.
             Case{"another namespace", ProcessMark{own.pid, own.startTime, own.pidNamespace + 1},
                  MarkedProcess::Unknown},
             Case{"no such id", ProcessMark{0x7ffffffe, own.startTime, own.pidNamespace}, MarkedProcess::Ended},
         }) {
        EXPECT_EQ(CheckMarkedProcess(c.mark), c.expected) << c.what;
        const std::optional<ProcessMark> back = ProcessMark::FromText(c.mark.ToText());
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->ToText(), c.mark.ToText()) << c.what;
    }
    for (const char* text : {"", "12", "12-34", "12-34-", "-12-34-56", "12-34-56-78", "1x-34-56", "0-34-56",
                             "99999999999-34-56", "12 -34-56"})
        EXPECT_FALSE(ProcessMark::FromText(text)) << text;
}

TEST(ProcessTable, AChildIsRunningThenEndedThenGone)
{
    Sleeper child;
    ASSERT_TRUE(child.started);
    ASSERT_TRUE(CommandLineComesToHold(child.pid, "sleep"));
    const ProcessMark mark = MarkOf(child);
    EXPECT_EQ(CheckMarkedProcess(mark), MarkedProcess::Running);

    // Killed and not yet reaped: ended all the same.
    child.Kill();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ReadProcessStatus(child.pid).value_or(ProcessStatus{}).HasEnded()) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the killed child never ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(CheckMarkedProcess(mark), MarkedProcess::Ended);

    // Reaped: nothing to read, and no error either.
    child.End();
    EXPECT_FALSE(ReadProcessStatus(child.pid));
    EXPECT_FALSE(ReadProcessCommandLine(child.pid));
    EXPECT_EQ(CheckMarkedProcess(mark), MarkedProcess::Ended);
}

TEST(ProcessTable, ANameWithSpacesAndParenthesesIsReadPast)
{
    std::string folder = MakeUniqueFolder((fs::temp_directory_path() / "zentu-proc-XXXXXX").string());
    ASSERT_FALSE(folder.empty());
    const std::string program = folder + "/a) b (c";
    fs::create_symlink("/usr/bin/sleep", program);
    {
        Sleeper child(program);
        ASSERT_TRUE(child.started);
        ASSERT_TRUE(CommandLineComesToHold(child.pid, program)) << "the child never ran " << program;
        const std::optional<ProcessStatus> status = ReadProcessStatus(child.pid);
        ASSERT_TRUE(status);
        EXPECT_FALSE(status->HasEnded());
        EXPECT_GE(status->startTime, ThisProcessMark()->startTime);
    }
    fs::remove_all(folder);
}

}  // namespace ProcessTable_test
