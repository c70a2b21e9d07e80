// zentu-job and the files around a run: what a killed run leaves is gone after the next; a
// post-processor left out is named with its reason; the pass limit holds for drilling too and lets
// exactly 1000 passes through; a split post's later parts of an earlier, longer run go; job files
// with CR line ends, binary bytes or endless values are read or refused readably.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "jobfile/tests/JobProgramRun.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppDataFolder.h"
#include "util/utAppServices.h"
#include "util/utStringConv.h"

namespace JobRunnerFiles_test {

namespace {
namespace fs = std::filesystem;
using jobfile_tests::RunJobProgram;

const std::string kSign = std::string("drawing = ") + ZENTU_ROAD_SIGN + "\n";
const std::string kMmHead = kSign + "units = mm\nmaterial = 600 400 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n";

// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The distinct depths the G-code cuts at (the Z words of its feed moves below zero).
std::set<std::string> CutDepths(const std::string& gcode)
{
    std::set<std::string> depths;
    std::istringstream lines(gcode);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("G1") && line.find("Z-") != std::string::npos)
            depths.insert(line.substr(line.find("Z-")));
    return depths;
}

// A run killed (SIGKILL) while it makes its G-code in its private folder, and again while it writes
// the output beside its name: the next run leaves nothing of either, neither beside the output nor
// in the temporary folder. Each kill is at the moment its file is seen; a run that ended before is
// started again.
TEST(JobRunnerFiles, WhatAKilledRunLeftIsGoneAfterTheNextRun)
{
    utTempFolder folder;
    const fs::path tmp = folder.Path() / "tmp", out = folder.Path() / "out";
    fs::create_directories(tmp);
    const utScopedEnv privateTmp("TMPDIR", tmp.string());
    // Five hundred passes around the letters: megabytes of G-code, so that each stage takes a while.
    const fs::path job = folder.Write("big.job", kMmHead + "\n[profile]\nlayer = Letter\ntool = End Mill (3 mm)\n"
                                                           "cut depth = 10\nstepdown = 0.02\noutput = big.ngc\n");
    const std::vector<std::string> arguments = {job.string(), "-o", out.string()};
    struct Stage {
        const char* what;
        fs::path where;  // the folder the stage's own file appears in
    };
    for (const Stage& stage : {Stage{"making the G-code", tmp}, Stage{"writing the output", out}}) {
        SCOPED_TRACE(stage.what);
        bool killed = false;
        for (int attempt = 0; attempt < 30 && !killed; ++attempt) {
            std::error_code failed;
            fs::remove_all(out, failed);
            const int pid = jobfile_tests::StartJobProgram(arguments, folder.Path());
            ASSERT_GT(pid, 0);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            int status = 0;
            for (;;) {
                const std::vector<std::string> seen = Entries(stage.where);
                if (std::any_of(seen.begin(), seen.end(), [](const std::string& name) { return name != "big.ngc"; })) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    killed = WIFSIGNALED(status);
                    break;
                }
                if (waitpid(pid, &status, WNOHANG) == pid)
                    break;  // over before the stage was caught: again
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    FAIL() << "the run neither reached the stage nor ended in two minutes";
                }
                std::this_thread::yield();
            }
        }
        ASSERT_TRUE(killed) << "no run was caught in the stage in 30 tries";
        const jobfile_tests::JobProgramRun again = RunJobProgram(arguments, folder.Path(), 240);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(Entries(out), std::vector<std::string>{"big.ngc"});
        EXPECT_EQ(Entries(tmp), std::vector<std::string>{});
    }
}

// A post-processor the user's group can write to (a umask of 002 makes such files) is left out
// and named with the reason: on --list-posts, and in the message of a job that names it.
TEST(JobRunnerFiles, APostOtherUsersCanChangeIsNamedWithTheReason)
{
    utTempFolder folder;
    const utScopedEnv data("XDG_DATA_HOME", (folder.Path() / "data").string());
    const fs::path posts = folder.Path() / "data" / "Bramlex" / utWideToUtf8(GetApplicationTitle()) /
                           utWideToUtf8(utVersionFolderName(GetProgramVersionNumber())) / "PostP";
    fs::create_directories(posts);
    fs::copy_file(fs::path(ZENTU_SHIPPED_POSTS) / "GCode_RS274_Arcs_mm.pp", posts / "mm.pp");
    std::string shared = jobfile_tests::FileBytes(fs::path(ZENTU_SHIPPED_POSTS) / "GCode_RS274_Arcs_mm.pp");
    const std::string name = "G-code RS274-NGC arcs (mm) (*.ngc)";
    shared.replace(shared.find("POST_NAME = \"" + name), 13 + name.size(), "POST_NAME = \"Shared mill");
    const fs::path sharedPost = posts / "shared.pp";
    std::ofstream(sharedPost, std::ios::binary) << shared;
    fs::permissions(sharedPost, fs::perms::group_write, fs::perm_options::add);

    const jobfile_tests::JobProgramRun list = RunJobProgram({"--list-posts"}, folder.Path());
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, name + "\n");
    EXPECT_NE(list.err.find(sharedPost.string() + " (post \"Shared mill\") can be changed by other users and is ignored"),
              std::string::npos)
        << list.err;

    const fs::path job = folder.Write("job", kSign + "units = mm\nmaterial = 600 400 18\npost = Shared mill\n"
                                                     "\n[drilling]\nlayer = Holes\ntool = Drill (6 mm)\ncut depth = 6\n");
    const jobfile_tests::JobProgramRun run = RunJobProgram({job.string()}, folder.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(job.string() + ":4: the post-processor " + sharedPost.string() +
                           " (post \"Shared mill\") can be changed by other users and is ignored"),
              std::string::npos)
        << run.err;
}

// The pass limit counts a stepdown kept as a float as the number typed: 18 mm at 0.018 mm is cut in
// exactly 1000 passes. Peck drilling counts its pecks against the same limit (and counts them
// without overflow, 100 m deep), refused at the stepdown's line with nothing written.
TEST(JobRunnerFiles, ThePassLimitLetsAThousandThroughAndHoldsForPecks)
{
    utTempFolder folder;
    const fs::path thousand = folder.Write("thousand.job", kMmHead + "\n[profile]\nlayer = Outline\n"
                                                                     "tool = End Mill (6 mm)\ncut depth = 18\n"
                                                                     "stepdown = 0.018\noutput = thousand.ngc\n");
    const jobfile_tests::JobProgramRun built = RunJobProgram({thousand.string()}, folder.Path(), 240);
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(CutDepths(jobfile_tests::FileBytes(folder.Path() / "thousand.ngc")).size(), 1000u);

    const struct {
        const char* depth;
        const char* stepdown;
    } pecks[] = {{"18", "0.0179"}, {"100000", "0.001"}};
    for (const auto& peck : pecks) {
        SCOPED_TRACE(peck.depth);
        utTempFolder own;
        const fs::path job = own.Write(
            "job", kSign + "units = mm\nmaterial = 600 400 100000\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n"
                           "\n[drilling]\nlayer = Holes\ntool = Drill (6 mm)\ncut depth = " +
                       peck.depth + "\npeck = yes\nstepdown = " + peck.stepdown + "\noutput = holes.ngc\n");
        const jobfile_tests::JobProgramRun run = RunJobProgram({job.string()}, own.Path());
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(run.err.starts_with(job.string() + ":11: drilling on Holes: The cut would take more than 1000 passes"))
            << run.err;
        EXPECT_EQ(Entries(own.Path()), std::vector<std::string>{"job"});
    }
}

// A post that splits its output into parts: a shorter run removes the later parts a longer run of
// the same job left, and keeps (and names) a file of such a name the job did not write.
TEST(JobRunnerFiles, AShorterSplitRunRemovesTheEarlierRunsLaterParts)
{
    utTempFolder folder;
    const std::string head = kSign + "units = mm\nmaterial = 600 400 18\npost = G-code RS274-NGC split (mm) (*.ngc)\n"
                                     "\n[profile]\nlayer = Letter\ntool = End Mill (6 mm)\ncut depth = 6\n"
                                     "output = a.ngc\n";
    const fs::path job = folder.Write("job", head + "stepdown = 0.3\n");
    ASSERT_EQ(RunJobProgram({job.string(), "-o", "out"}, folder.Path()).status, 0);
    const std::vector<std::string> longer = Entries(folder.Path() / "out");
    ASSERT_GE(longer.size(), 3u) << "the longer run splits its output";
    folder.Write("job", head + "stepdown = 3\n");
    const jobfile_tests::JobProgramRun shorter = RunJobProgram({job.string(), "-o", "out"}, folder.Path());
    ASSERT_EQ(shorter.status, 0) << shorter.err;
    const std::vector<std::string> left = Entries(folder.Path() / "out");
    ASSERT_LT(left.size(), longer.size());
    std::vector<std::string> written;
    std::istringstream lines(shorter.out);
    for (std::string line; std::getline(lines, line);)
        written.push_back(fs::path(line).filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(left, written) << "only what the shorter run wrote is left";

    // A note that has a part's name is no part of the job's: kept, and said.
    const std::string note = *std::find_if(longer.begin(), longer.end(), [&left](const std::string& name) {
        return std::find(left.begin(), left.end(), name) == left.end();
    });
    folder.Write("out/" + note, "my notes\n");
    const jobfile_tests::JobProgramRun again = RunJobProgram({job.string(), "-o", "out"}, folder.Path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(jobfile_tests::FileBytes(folder.Path() / "out" / note), "my notes\n");
    EXPECT_NE(again.err.find(note + " is left as it is"), std::string::npos) << again.err;
}

// How a job file is read: CR-only line ends are line ends; a binary file is told without its bytes;
// an endless value is not echoed whole.
TEST(JobRunnerFiles, JobFilesOfAnyShapeAreReadOrToldReadably)
{
    std::string crOnly = kMmHead + "\n[drilling]\nlayer = Holes\ntool = Drill (6 mm)\ncut depth = 6\noutput = d.ngc\n";
    for (char& c : crOnly)
        if (c == '\n')
            c = '\r';
    const struct {
        const char* name;
        std::string bytes;
        int status;
        std::string told;  // what the errors hold, empty for a written job
        size_t most;       // the longest the errors may be
    } cases[] = {
        {"CR line ends", crOnly, 0, "", 0},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\x1b[31m", 16) + std::string(200, '\xff'), 2,
         "is a file of another kind, not a job file", 300},
        {"escape bytes", "drawing\x1b[2J = x\n", 2, "job:1: the line holds a control character (the byte 0x1B at column 8)",
         400},
        {"endless value", kSign + "units = mm\nmaterial = 600 400 18\npost = " + std::string(100000, 'p') + "\n" +
                              "\n[drilling]\nlayer = Holes\ntool = Drill (6 mm)\ncut depth = 6\n",
         2, "no post-processor is named \"" + std::string(80, 'p') + "...\"", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        utTempFolder folder;
        const fs::path job = folder.Write("job", c.bytes);
        const jobfile_tests::JobProgramRun run = RunJobProgram({job.string()}, folder.Path());
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.told.empty())
            EXPECT_FALSE(jobfile_tests::FileBytes(folder.Path() / "d.ngc").empty());
        else
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        if (c.most > 0) {
            EXPECT_LE(run.err.size(), c.most + job.string().size()) << run.err.substr(0, 400);
            EXPECT_EQ(run.err.find_first_of("\x1b\xff"), std::string::npos);
        }
    }
}

}  // namespace

}  // namespace JobRunnerFiles_test
