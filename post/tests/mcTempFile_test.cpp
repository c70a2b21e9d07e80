// The private temporary folders: each names the process that made it, and a start removes those of
// programs no longer running, never a running program's nor anything else in the temporary folder.
#include "post/mcTempFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ChildProcess.h"
#include "platform/DiskFiles.h"
#include "platform/ProcessTable.h"
#include "platform/ThisProcess.h"
#include "util/utFilePaths.h"

// POSIX leaves the declaration of environ to the program; the child's environment below is copied
// from it.
extern char** environ;

namespace mcTempFile_test {
namespace fs = std::filesystem;

// Each test sweeps a folder of its own, so the counts it expects cannot be upset by folders that
// other programs keep in the real temporary folder.
class TempFolderSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty name means the folder could not be made; the fatal check then keeps the test
        // body from running with an empty base.
        base = MakeUniqueFolder((fs::temp_directory_path() / "sweep-test-XXXXXX").string());
        ASSERT_FALSE(base.empty());
    }
    void TearDown() override
    {
        // With an error code remove_all does not throw, so a failed tidy-up cannot fail a test
        // that passed.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    // A folder in base with a file and a folder in it.
    fs::path MakeFull(const std::string& name) const
    {
        const fs::path folder = fs::path(base) / name;
        // Makes the folder itself as well as the one inside it. The sweep thus has to remove a
        // filled tree, not just an empty folder.
        fs::create_directories(folder / "BPSabc123");
        std::ofstream(folder / "BPSabc123" / "page.eps") << "converted";
        std::ofstream(folder / "TPSdef456") << "toolpath";
        return folder;
    }
    int Sweep() const { return mcRemoveAbandonedTempFolders(utWidePath(base)); }

    std::string base;
};

// The mark of a process that has ended: a child started and reaped.
ProcessMark EndedMark()
{
    ChildProcessOptions options;
    options.argv = {"/usr/bin/sleep", "30"};
    // The child leads a process group of its own, which lets EndChildProcessGroup reach it by its
    // pid without touching the test.
    options.ownGroup = true;
    pid_t pid = 0;
    EXPECT_EQ(StartChildProcess(options, pid), 0);
    // The start time has to be read while the child lives, since after the reaping below there is
    // no process left to ask.
    const ProcessMark mark{pid, ReadProcessStatus(pid).value_or(ProcessStatus{}).startTime,
                           ThisProcessMark()->pidNamespace};
    EndChildProcessGroup(pid);
    int status = 0;
    // Until it is reaped, a killed child still holds its pid in the process table and could pass
    // for a running program.
    WaitForChildProcess(pid, -1, status);
    return mark;
}

TEST_F(TempFolderSweep, RemovesOnlyTheFoldersOfEndedPrograms)
{
    const ProcessMark own = *ThisProcessMark();
    const ProcessMark ended = EndedMark();
    // A running pid with another start time: the pid was handed on to a later program, so the one
    // that made the folder has ended.
    const ProcessMark reused{own.pid, own.startTime + 1, own.pidNamespace};
    // A pid means something only within its own namespace, so one from elsewhere proves nothing
    // about its program and the folder must stay.
    const ProcessMark elsewhere{ended.pid, ended.startTime, own.pidNamespace + 1};
    const std::string dead = "zentu-" + ended.ToText() + "-";

    const fs::path endedFolder = MakeFull(dead + "a1B2c3");
    const fs::path reusedFolder = MakeFull("zentu-" + reused.ToText() + "-x9Y8z7");
    struct Kept {
        const char* why;
        fs::path path;
    };
    const std::vector<Kept> kept = {
        {"its program runs", MakeFull("zentu-" + own.ToText() + "-Qw3rTy")},
        {"another namespace's", MakeFull("zentu-" + elsewhere.ToText() + "-Zx5cVb")},
        {"made before folders were marked", MakeFull("zentu-Ab12Cd")},
        {"another program's", MakeFull("zentu-frame-" + std::to_string(ended.pid))},
        {"the mark cut short",
         MakeFull("zentu-" + std::to_string(ended.pid) + "-" + std::to_string(ended.startTime) + "-a1B2c3")},
        {"no random part", MakeFull(dead.substr(0, dead.size() - 1))},
    };
    // A link and a file under a dead program's name are not its folder.
    const fs::path target = MakeFull("target");
    fs::create_directory_symlink(target, fs::path(base) / (dead + "LiNk00"));
    std::ofstream(fs::path(base) / (dead + "File00")) << "x";

    // The two are the ended program's folder and the one whose pid was reused.
    EXPECT_EQ(Sweep(), 2);
    EXPECT_FALSE(fs::exists(endedFolder));
    EXPECT_FALSE(fs::exists(reusedFolder));
    for (const Kept& k : kept)
        EXPECT_TRUE(fs::exists(k.path / "BPSabc123" / "page.eps")) << k.why;
    // Following the link would have emptied its target.
    EXPECT_TRUE(fs::exists(target / "TPSdef456"));
    EXPECT_TRUE(fs::is_symlink(fs::path(base) / (dead + "LiNk00")));
    EXPECT_TRUE(fs::is_regular_file(fs::path(base) / (dead + "File00")));
    EXPECT_EQ(Sweep(), 0);
}

// Run by the next test in a process of its own, which that test kills.
TEST(TempFolderSweepChild, DISABLED_HoldsAFileInItsPrivateFolder)
{
    ASSERT_FALSE(mcCreateTempFile(L"held").empty());
    // Outlasts the 30 seconds the parent spends looking for the file, so the child is still
    // running when it is swept around and then killed.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST_F(TempFolderSweep, AKilledProgramsFolderGoesAtTheNextStartARunningOnesStays)
{
    ChildProcessOptions options;
    options.argv = {ExecutablePath(), "--gtest_filter=TempFolderSweepChild.DISABLED_HoldsAFileInItsPrivateFolder",
                    "--gtest_also_run_disabled_tests"};
    options.ownGroup = true;
    options.environment = {"TMPDIR=" + base};
    // An inherited TMPDIR is left out because base's entry is already in the list, and with two of
    // them the child might read the wrong one.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0)
            options.environment.emplace_back(*e);
    pid_t program = 0;
    ASSERT_EQ(StartChildProcess(options, program), 0);

    // Its private folder, once the file is in it.
    fs::path folder;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (folder.empty() && std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(base, ec))
            if (entry.path().filename().string().rfind("held", 0) == 0)
                folder = entry.path().parent_path();
        if (folder.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The fatal check below leaves the test at once, so the child has to be ended first or it
    // would sleep on.
    if (folder.empty())
        EndChildProcessGroup(program);
    ASSERT_FALSE(folder.empty()) << "the program made no private folder in " << base;
    EXPECT_EQ(folder.parent_path(), fs::path(base));

    EXPECT_EQ(Sweep(), 0);
    EXPECT_TRUE(fs::exists(folder));

    EndChildProcessGroup(program);
    int status = 0;
    // The child must be reaped before the next sweep, or it would still be in the process table.
    ASSERT_EQ(WaitForChildProcess(program, 10000, status), ChildWait::Exited);
    EXPECT_TRUE(fs::exists(folder)) << "the killed program had no time to tidy up";
    EXPECT_EQ(Sweep(), 1);
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace mcTempFile_test
