/*
 * Checks how the data folder paths are named, built, remembered and created. The fixture points
 * XDG_DATA_HOME at a temporary folder, so creating folders leaves the user's own data alone.
 * Computed paths outlive a single test, so the fixture clears them both before and after each one,
 * once the environment has been changed.
 */
#include "util/utAppDataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "util/tests/utTempFolder.h"

namespace {
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Save("XDG_DATA_HOME", m_oldData);
        Save("HOME", m_oldHome);
        setenv("XDG_DATA_HOME", m_tmp.Path().c_str(), 1);
        utResetAppDataFolders();
    }
    void TearDown() override
    {
        Restore("XDG_DATA_HOME", m_oldData);
        Restore("HOME", m_oldHome);
        utResetAppDataFolders();
    }
    // An unset variable leaves the optional empty, so Restore can unset it again rather than set
    // it to an empty string.
    static void Save(const char* name, std::optional<std::string>& into)
    {
        const char* v = std::getenv(name);
        if (v) into = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    utTempFolder m_tmp;
    std::optional<std::string> m_oldData, m_oldHome;
};
}  // namespace

TEST(utVersionFolderName, UsesTheHundredsOfTheVersionNumber)
{
    EXPECT_EQ(utVersionFolderName(507), L"V1.5");
    EXPECT_EQ(utVersionFolderName(500), L"V1.5");
    EXPECT_EQ(utVersionFolderName(599), L"V1.5");
    EXPECT_EQ(utVersionFolderName(600), L"V1.6");
}

TEST_F(DataFolderTest, BuildsTheFolderTreeUnderTheUsersDataFolder)
{
    const std::wstring data = m_tmp.WPath() + L"/Bramlex/Zentu/V1.5";
    EXPECT_EQ(utGetAppDataFolder(), data);
    EXPECT_EQ(utGetToolDatabaseFolder(), data + L"/ToolDatabase");
    EXPECT_EQ(utGetPostProcessorFolder(), data + L"/PostP");
    EXPECT_EQ(utGetToolpathDefaultsFolder(), data + L"/ToolpathDefaults");
    EXPECT_EQ(utGetBitmapTexturesFolder(), data + L"/BitmapTextures");

    EXPECT_FALSE(utAppDataFolderExists());
    ASSERT_TRUE(utCreateAppDataFolder());
    EXPECT_TRUE(utAppDataFolderExists());
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(utCreateAppDataFolder());
    EXPECT_FALSE(std::filesystem::exists(m_tmp.Path() / "Bramlex/Zentu/V1.5/ToolDatabase"));  // only paths
}

TEST_F(DataFolderTest, KeepsItsPathsOnceComputed)
{
    const std::wstring first = utGetToolDatabaseFolder();
    // The new value must not move paths already computed, even when the folder is created in
    // between.
    setenv("XDG_DATA_HOME", "/elsewhere", 1);
    utCreateAppDataFolder();
    EXPECT_EQ(utGetToolDatabaseFolder(), first);
}

TEST_F(DataFolderTest, AnswersTheSameToEveryThread)
{
    std::vector<std::wstring> seen(8);
    std::vector<std::thread> threads;
    // SetUp cleared the paths, so the threads compete to compute them first. Each writes only its
    // own element, so seen needs no lock.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = utGetPostProcessorFolder(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::wstring>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0], m_tmp.WPath() + L"/Bramlex/Zentu/V1.5/PostP");
}

TEST_F(DataFolderTest, WithoutAUserFolderAnswersBareNamesUntilOneAppears)
{
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "relative/home", 1);
    // A relative HOME does not count as a user folder. The empty answer must not be remembered:
    // once HOME is absolute, the next call finds the folder without a reset.
    EXPECT_EQ(utGetAppDataFolder(), L"");
    EXPECT_EQ(utGetToolDatabaseFolder(), L"ToolDatabase");
    EXPECT_FALSE(utCreateAppDataFolder());
    setenv("HOME", m_tmp.Path().c_str(), 1);
    EXPECT_EQ(utGetToolDatabaseFolder(), m_tmp.WPath() + L"/.local/share/Bramlex/Zentu/V1.5/ToolDatabase");
}
