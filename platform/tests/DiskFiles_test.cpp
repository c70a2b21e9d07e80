#include "platform/DiskFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace DiskFiles_test {

namespace {
namespace fs = std::filesystem;

// The longest name a folder takes is the file system's, asked of the folder itself, or of the
// nearest folder above one not made yet (an output folder a run is to make); a name of that length
// can be made there and one byte more cannot.
TEST(DiskFiles, LongestFileNameIsTheFoldersOrTheNearestAboveIt)
{
    char pattern[] = "/tmp/zentu-diskfiles-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const long system = ::pathconf(pattern, _PC_NAME_MAX);
    ASSERT_GT(system, 0);
    const size_t longest = LongestFileName(folder.string());
    EXPECT_EQ(longest, static_cast<size_t>(system));
    EXPECT_EQ(LongestFileName((folder / "not" / "made" / "yet/").string()), longest);
    std::ofstream(folder / "file") << "x";
    EXPECT_EQ(LongestFileName((folder / "file" / "below").string()), longest);  // a file, not a folder
    EXPECT_TRUE(std::ofstream(folder / std::string(longest, 'n')).good());
    EXPECT_FALSE(std::ofstream(folder / std::string(longest + 1, 'n')).good());
    fs::remove_all(folder);
}

}  // namespace

}  // namespace DiskFiles_test
