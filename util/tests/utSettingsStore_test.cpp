#include "util/utSettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "util/utFilePaths.h"
#include "util/utProfile.h"

namespace {
// A store that shows the keys the settings use, shared by every store the factory makes.
std::map<std::wstring, std::wstring> g_seen;
class SeenStore : public utSettingsStore {
public:
    std::optional<std::wstring> Read(const std::wstring& key) override
    {
        auto it = g_seen.find(key);
        return it == g_seen.end() ? std::nullopt : std::optional(it->second);
    }
    bool Write(const std::wstring& key, const std::wstring& text) override
    {
        g_seen[key] = text;
        return true;
    }
    bool Remove(const std::wstring& key) override
    {
        g_seen.erase(key);
        return true;
    }
};
}  // namespace

TEST(utSettingsStore, WithoutTheSettingsFileSettingsLiveInMemoryForTheRun)
{
    utSetProfileName(L"MemoryTestV1");
    ASSERT_TRUE(utWriteProfileInt(L"Options", L"Count", -7));
    ASSERT_TRUE(utWriteProfileString(L"Paths", L"Last", L"  $HOME/jobs "));
    ASSERT_TRUE(utWriteProfileDouble(L"Units", L"Factor", 0.03937007874));
    EXPECT_EQ(utGetProfileInt(L"Options", L"Count", 0), -7);
    EXPECT_EQ(utGetProfileString(L"Paths", L"Last", L""), L"  $HOME/jobs ");
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"Units", L"Factor", 1.0), 0.0393700787);
    ASSERT_TRUE(utWriteProfileString(L"Paths", L"Last", nullptr));
    EXPECT_FALSE(utProfileStringExists(L"Paths", L"Last"));
    // Names that would climb out of their section are refused here as with the file.
    EXPECT_FALSE(utWriteProfileInt(L"A\\..\\B", L"x", 1));
    EXPECT_FALSE(utWriteProfileInt(L"A", L"x=y", 1));
    // Nothing is written to disk, and another profile starts empty.
    EXPECT_FALSE(std::filesystem::exists(utFsPath(utGetProfilePath())));
    utSetProfileName(L"");
    EXPECT_EQ(utGetProfileInt(L"Options", L"Count", 3), 3);
}

TEST(utSettingsStore, AnInstalledStoreGetsNestedKeysAndReplacesTheOpenOne)
{
    utSetProfileName(L"MemoryTestV1");
    ASSERT_TRUE(utWriteProfileInt(L"Forms", L"Depth", 1));  // in the memory store opened first
    utSetSettingsStoreFactory([](const std::wstring&) -> std::unique_ptr<utSettingsStore> {
        return std::make_unique<SeenStore>();
    });
    EXPECT_EQ(utGetProfileInt(L"Forms", L"Depth", 0), 0);
    ASSERT_TRUE(utWriteProfileInt(L"Forms\\Cut", L"Depth", 3));
    ASSERT_TRUE(utWriteProfileBool(L"", L"Flag", true));
    EXPECT_EQ(g_seen, (std::map<std::wstring, std::wstring>{{L"/Forms/Cut/Depth", L"3"}, {L"/Flag", L"1"}}));
    g_seen[L"/Forms/Cut/Depth"] = L" 42 ";
    EXPECT_EQ(utGetProfileInt(L"Forms\\Cut", L"Depth", 0), 42);
    utSetSettingsStoreFactory(nullptr);
    utSetProfileName(L"");
}
