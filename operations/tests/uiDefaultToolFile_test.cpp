/*
 * Checks saving and loading of default tool files against real files in a temporary folder of the
 * test process. The tests write with Save, read back with Load, and compare tools with IsSameTool
 * or whole files byte by byte. A message responder in the fixture records the boxes shown, which
 * lets the tests tell a failure passed over in silence from one reported to the user.
 */
#include "operations/uiDefaultToolFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/mcEndMillTool.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcVBitTool.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"

namespace {
namespace fs = std::filesystem;

class DefaultToolFile : public ::testing::Test {
protected:
    DefaultToolFile()
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("zentu_defaults_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(6.0);
        mill = std::make_unique<mcEndMillTool>(data);
        data.SetToolDia(12.0);
        vbit = std::make_unique<mcVBitTool>(90.0, data);
    }
    ~DefaultToolFile() override
    {
        // One test takes away the folder's write right; without it back, remove_all could not
        // delete the files inside.
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
    std::wstring Path(const char* name) const { return utWidePath(folder / name); }
    static std::vector<uint8_t> Bytes(const std::wstring& path)
    {
        // A file that cannot be opened gives an empty vector, not an error.
        std::ifstream in(utFsPath(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
    std::unique_ptr<mcTool> mill, vbit;
    utScopedMessageResponder boxes;
};

TEST_F(DefaultToolFile, FormsReadBackTheToolsOfTheirVersion)
{
    const std::wstring profile = Path("ProfileMachine.default"), pocket = Path("PocketMachine.default");
    ASSERT_TRUE(uiDefaultToolFile::Save(profile, 1, {mill.get()}));
    ASSERT_TRUE(uiDefaultToolFile::Save(pocket, 2, {mill.get(), vbit.get()}));
    const auto bytes = Bytes(profile);
    ASSERT_GE(bytes.size(), 14u);
    // Pins the head of the file itself: a layout change made in both Save and Load would pass the
    // round trip below but fail here.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10),
              (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF}));

    std::vector<std::unique_ptr<mcTool>> tools;
    ASSERT_TRUE(uiDefaultToolFile::Load(profile, 1, tools));
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_TRUE(tools[0]->IsSameTool(mill.get()));
    // The list still holds the tool of the load before; two entries and not three show that Load
    // replaces the contents.
    ASSERT_TRUE(uiDefaultToolFile::Load(pocket, 2, tools));
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_TRUE(tools[1]->IsSameTool(vbit.get()));

    // The profile form passes over the pocket file; a pocket file of version 1 gives one tool;
    // a missing tool is stored and read as none.
    EXPECT_FALSE(uiDefaultToolFile::Load(pocket, 1, tools));
    EXPECT_EQ(tools.size(), 2u);
    ASSERT_TRUE(uiDefaultToolFile::Save(pocket, 1, {mill.get(), nullptr}));
    // Two entries were handed to Save, yet one comes back: the version saved decides, not the one
    // asked for here.
    ASSERT_TRUE(uiDefaultToolFile::Load(pocket, 2, tools));
    EXPECT_EQ(tools.size(), 1u);
    ASSERT_TRUE(uiDefaultToolFile::Save(pocket, 2, {vbit.get(), nullptr}));
    ASSERT_TRUE(uiDefaultToolFile::Load(pocket, 2, tools));
    ASSERT_EQ(tools.size(), 2u);
    // The empty place is kept, so a caller has to check entries for null.
    EXPECT_EQ(tools[1], nullptr);
    EXPECT_FALSE(uiDefaultToolFile::Load(Path("missing.default"), 1, tools));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DefaultToolFile, RefusedFilesAreReportedAndChangeNothing)
{
    std::vector<std::unique_ptr<mcTool>> tools;
    tools.push_back(mill->Clone(true));
    const std::wstring path = Path("ProfileMachine.default");

    mcToolData data;
    mcToolGroupMarker marker(mcToolGroupStart, data);
    ASSERT_TRUE(uiDefaultToolFile::Save(path, 1, {&marker}));
    auto cut = Bytes(path);
    {
        // The inner block closes the stream, so the shortened file is fully written before Load
        // opens it.
        std::ofstream out(utFsPath(Path("cut.default")), std::ios::binary);
        out.write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size() - 4));
    }
    for (const std::wstring& bad : {path, Path("cut.default")}) {
        // Cleared for each file, so the count below is of this file's boxes alone.
        boxes.Clear();
        EXPECT_FALSE(uiDefaultToolFile::Load(bad, 1, tools));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, L"Error loading default tools\n" + bad);
        ASSERT_EQ(tools.size(), 1u);
        EXPECT_TRUE(tools[0]->IsSameTool(mill.get()));
    }
}

TEST_F(DefaultToolFile, AMissingOrUnwritableFolderIsPassedOverAndTheOldFileKept)
{
    const std::wstring path = Path("ProfileMachine.default");
    ASSERT_TRUE(uiDefaultToolFile::Save(path, 1, {mill.get()}));
    const auto before = Bytes(path);
    EXPECT_FALSE(uiDefaultToolFile::Save(Path("nofolder/x.default"), 1, {vbit.get()}));
    EXPECT_TRUE(boxes.Shown().empty());
    // Reading stays allowed for the comparison at the end, but nothing can be created or renamed
    // in the folder.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // A root user can write despite the permission bits, so Save would not be refused.
    if (::access(folder.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    // Only the folder is locked, the old file keeps its own mode; a Save that overwrote it in
    // place could succeed and fail this check.
    EXPECT_FALSE(uiDefaultToolFile::Save(path, 1, {vbit.get()}));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Bytes(path), before);
}
}  // namespace
