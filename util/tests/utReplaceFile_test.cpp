#include "util/utReplaceFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "util/tests/utSmallDisk.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "util/utSystemError.h"

namespace utReplaceFile_test {

namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Write(const fs::path& p, const std::string& text, int* error = nullptr)
{
    return utReplaceFile::WriteWhole(utWidePath(p), text.data(), text.size(), error);
}
}  // namespace

TEST(utReplaceFile, TheOldFileStaysUntilTheNewOneIsCompleteAndKeepsItsMode)
{
    utTempFolder folder;
    const fs::path target = folder.Write("part.ngc", "old");
    ::chmod(target.c_str(), 0640);
    {
        utReplaceFile file;
        ASSERT_TRUE(file.Open(utWidePath(target)));
        ASSERT_TRUE(file.Write("new whole", 9));
        EXPECT_EQ(Read(target), "old");
        EXPECT_EQ(Names(folder.Path()).size(), 2u);  // the hidden temporary file beside it
    }
    // Never committed: abandoned, the old file as it was and nothing else left.
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"part.ngc"});

    ASSERT_TRUE(Write(target, "new whole"));
    EXPECT_EQ(Read(target), "new whole");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"part.ngc"});

    // A link is written through: it stays a link to the new contents.
    const fs::path link = folder.Path() / "link.ngc";
    fs::create_symlink(target, link);
    ASSERT_TRUE(Write(link, "through the link"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "through the link");
}

TEST(utReplaceFile, LeftoversOfKilledWritesGoAndNothingElse)
{
    utTempFolder folder;
    const fs::path target = folder.Write("job.tsk", "saved");
    // A write still going on holds its temporary file.
    utReplaceFile running;
    ASSERT_TRUE(running.Open(utWidePath(target)));
    // What a killed write leaves, and names that only look alike.
    const std::vector<std::string> leftovers = {".job.tsk.Ab12Cd", ".job.tsk.zzzzzz"};
    const std::vector<std::string> others = {".job.tsk.Ab12C",  ".job.tsk.Ab12Cde", "job.tsk.Ab12Cd",
                                             ".job.tsk.Ab-2Cd", ".job2.tsk.Ab12Cd", ".other.tsk.Ab12Cd"};
    for (const auto& name : leftovers) folder.Write(name, "half a job");
    for (const auto& name : others) folder.Write(name, "keep");
    fs::create_symlink(target, folder.Path() / ".job.tsk.LiNk00");

    EXPECT_EQ(utReplaceFile::RemoveLeftovers(utWidePath(target)), 2);
    for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(folder.Path() / name)) << name;
    for (const auto& name : others) EXPECT_TRUE(fs::exists(folder.Path() / name)) << name;
    EXPECT_TRUE(fs::is_symlink(folder.Path() / ".job.tsk.LiNk00"));
    EXPECT_TRUE(fs::exists(running.GetTempPath()));

    if (::geteuid() == 0) {
        // Another user's file is never touched.
        const fs::path foreign = folder.Write(".job.tsk.NoBody", "theirs");
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_EQ(utReplaceFile::RemoveLeftovers(utWidePath(target)), 0);
        EXPECT_TRUE(fs::exists(foreign));
    }
}

// Every name the folder takes can be written, however close to its longest: the temporary file's
// name keeps within it, and is still its own target's for the sweep (a leftover of a name that
// begins alike stays). A name the folder does not take fails with the system's reason.
TEST(utReplaceFile, EveryNameTheFolderTakesCanBeWritten)
{
    utTempFolder folder;
    for (const size_t size : {240u, 247u, 248u, 250u, 254u, 255u}) {
        SCOPED_TRACE(size);
        // A two-byte letter across the place a shortened name is cut.
        const std::string name = std::string(237, 'n') + "\xC3\xA4" + std::string(size - 239, 'x');
        const fs::path target = folder.Path() / name;
        ASSERT_TRUE(utReplaceFile::WriteWhole(utWidePath(target), "whole", 5));
        EXPECT_EQ(Read(target), "whole");
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{name});
        fs::remove(target);
    }
    // A killed write's temporary file of a long name is swept by the next write of that name only.
    const std::string name = std::string(250, 'a'), alike = std::string(249, 'a') + "b";
    utReplaceFile killed, other;
    ASSERT_TRUE(killed.Open(utWidePath(folder.Path() / name)));
    ASSERT_TRUE(other.Open(utWidePath(folder.Path() / alike)));
    const fs::path left = killed.GetTempPath(), kept = other.GetTempPath();
    EXPECT_LE(left.filename().string().size(), 255u);
    EXPECT_NE(left.filename(), kept.filename());
    // What a killed write leaves: the file, no longer locked by anyone.
    const std::string leftBytes = "half", keptBytes = "half too";
    killed.Write(leftBytes.data(), leftBytes.size());
    std::fflush(killed.GetStream());
    fs::copy_file(left, folder.Path() / "copy");
    other.Write(keptBytes.data(), keptBytes.size());
    std::fflush(other.GetStream());
    fs::copy_file(kept, folder.Path() / "copy2");
    killed.Abandon();
    other.Abandon();
    fs::rename(folder.Path() / "copy", left);
    fs::rename(folder.Path() / "copy2", kept);
    EXPECT_EQ(utReplaceFile::RemoveLeftovers(utWidePath(folder.Path() / name)), 1);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(kept));
    fs::remove(kept);

    int error = 0;
    EXPECT_FALSE(utReplaceFile::WriteWhole(utWidePath(folder.Path() / std::string(256, 'z')), "too long", 8, &error));
    EXPECT_EQ(error, ENAMETOOLONG);
    EXPECT_TRUE(Names(folder.Path()).empty());
}

TEST(utReplaceFile, AWriteKilledBeforeItsRenameIsClearedByTheNextOne)
{
    utTempFolder folder;
    const fs::path target = folder.Write("job.tsk", "first save");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        utReplaceFile file;
        if (file.Open(utWidePath(target)) && file.Write("second save, cut short", 22))
            std::fflush(nullptr);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Names(folder.Path()).size(), 2u);  // the killed write's temporary file
    EXPECT_EQ(Read(target), "first save");

    ASSERT_TRUE(Write(target, "third save"));
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"job.tsk"});
    EXPECT_EQ(Read(target), "third save");
}

TEST(utReplaceFile, AFullDiskOrAReadOnlyFolderFailsWithTheSystemsReasonAndChangesNothing)
{
    utSmallDisk disk(64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const fs::path target = disk.Path() / "part.ngc";
    ASSERT_TRUE(Write(target, "G0 X0 Y0\nM30\n"));

    utReplaceFile full;
    ASSERT_TRUE(full.Open(utWidePath(target)));
    const std::string block(4096, 'G');
    bool wrote = true;
    for (int i = 0; i < 64 && wrote; ++i) wrote = full.Write(block.data(), block.size());
    EXPECT_FALSE(wrote && full.Commit());
    EXPECT_EQ(full.GetError(), ENOSPC);
    EXPECT_EQ(full.GetErrorText(), utGetSystemErrorText(ENOSPC));
    full.Abandon();
    EXPECT_EQ(Read(target), "G0 X0 Y0\nM30\n");
    EXPECT_EQ(disk.Names(), std::vector<std::string>{"part.ngc"});

    ASSERT_TRUE(disk.MakeReadOnly());
    int error = 0;
    EXPECT_FALSE(Write(target, "never", &error));
    EXPECT_EQ(error, EROFS);
    EXPECT_EQ(Read(target), "G0 X0 Y0\nM30\n");
}

}  // namespace utReplaceFile_test
