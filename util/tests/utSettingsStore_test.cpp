/*
 * Checks how settings are stored and read back, through the free profile functions and through a
 * reader for a foreign settings file. The first two tests share process-wide state, the profile
 * name and the store factory, which decide where a read or write goes. They set it at the start
 * and put it back at the end, so that later tests do not inherit it. The last test needs none of
 * that: it writes its own file and asks the reader directly, by full key.
 */
#include "util/utSettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"

namespace {
// A store that shows the keys the settings use, shared by every store the factory makes.
std::map<std::wstring, std::wstring> g_seen;
// Keeps no data of its own, so what was written can be inspected and edited through the map,
// whichever instance the factory handed out.
class SeenStore : public utSettingsStore {
public:
    std::optional<std::wstring> Read(const std::wstring& key) override
    {
        auto it = g_seen.find(key);
        // The found text is wrapped in an optional because both arms of the conditional must share
        // a type with nullopt.
        return it == g_seen.end() ? std::nullopt : std::optional(it->second);
    }
    bool Write(const std::wstring& key, const std::wstring& text) override
    {
        g_seen[key] = text;
        return true;
    }
    bool Remove(const std::wstring& key) override
    {
        // Erasing an absent key does nothing, and it still counts as success.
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
    // The written text is shorter than the double: 0.03937007874 comes back as 0.0393700787,
    // without its last digit.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"Units", L"Factor", 1.0), 0.0393700787);
    // A null text removes the entry instead of storing an empty string.
    ASSERT_TRUE(utWriteProfileString(L"Paths", L"Last", nullptr));
    EXPECT_FALSE(utProfileStringExists(L"Paths", L"Last"));
    // Names that would climb out of their section are refused here as with the file.
    EXPECT_FALSE(utWriteProfileInt(L"A\\..\\B", L"x", 1));
    EXPECT_FALSE(utWriteProfileInt(L"A", L"x=y", 1));
    // Nothing is written to disk, and another profile starts empty.
    EXPECT_FALSE(std::filesystem::exists(utFsPath(utGetProfilePath())));
    utSetProfileName(L"");
    // Count was -7 under the other name, so getting the default 3 shows that nothing carried over.
    EXPECT_EQ(utGetProfileInt(L"Options", L"Count", 3), 3);
}

TEST(utSettingsStore, AnInstalledStoreGetsNestedKeysAndReplacesTheOpenOne)
{
    utSetProfileName(L"MemoryTestV1");
    ASSERT_TRUE(utWriteProfileInt(L"Forms", L"Depth", 1));  // in the memory store opened first
    utSetSettingsStoreFactory([](const std::wstring&) -> std::unique_ptr<utSettingsStore> {
        return std::make_unique<SeenStore>();
    });
    // The 1 written above stayed in the replaced store, so the default 0 comes back although the
    // profile name is unchanged.
    EXPECT_EQ(utGetProfileInt(L"Forms", L"Depth", 0), 0);
    ASSERT_TRUE(utWriteProfileInt(L"Forms\\Cut", L"Depth", 3));
    ASSERT_TRUE(utWriteProfileBool(L"", L"Flag", true));
    // Backslashes in a section become slashes, and an empty section adds no second slash: "/Flag".
    // Comparing the whole map also shows that the failed read above stored nothing.
    EXPECT_EQ(g_seen, (std::map<std::wstring, std::wstring>{{L"/Forms/Cut/Depth", L"3"}, {L"/Flag", L"1"}}));
    // Changed behind the functions' back: the next read must ask the store again, and must accept
    // blanks around the number.
    g_seen[L"/Forms/Cut/Depth"] = L" 42 ";
    EXPECT_EQ(utGetProfileInt(L"Forms\\Cut", L"Depth", 0), 42);
    // The factory outlasts the test, so it has to be taken out here.
    utSetSettingsStoreFactory(nullptr);
    utSetProfileName(L"");
}

// Another program's settings file read as it stands: the groups and entries its toolkit writes,
// escapes and quotes undone, names without regard to case; never written.
TEST(utSettingsStore, AnotherProgramsSettingsFileIsReadAsWrittenAndNeverWritten)
{
    utTempFolder folder;
    // "[unclosed" does not start a group, so Still stays in /Forms/Cut. The last header resolves
    // its dots: /Forms/./Cut/../Other is /Forms/Other.
    const std::string text = "\xEF\xBB\xBF"
                             "Top=1\r\n"
                             "; a comment\n"
                             "# another\n"
                             "\n"
                             "[Forms]\n"
                             "  Depth = 3.5  \n"
                             "Lead=\"  two blanks\"\n"
                             "Path=C:\\\\jobs\\tx\\\"y\n"
                             "Odd\\=Name=7\n"
                             "no equals sign here\n"
                             "Twice=first\n"
                             "Twice=second\n"
                             "[Forms/Cut]  ; nested\n"
                             "Depth=4\n"
                             "[unclosed\n"
                             "Still=in Cut\n"
                             "[/Forms/./Cut/../Other]\n"
                             "Deg=\xC2\xB0\n";
    const std::filesystem::path path = folder.Write("Bramlex/OtherV1.ini", text);
    utSettingsFileReader file(utWidePath(path));
    ASSERT_EQ(file.GetState(), utSettingsFileReader::State::Read);
    // Blanks after a value are kept and those before it dropped, unless quoted; of a repeated name
    // the later value wins.
    const std::map<std::wstring, std::optional<std::wstring>> expected = {
        {L"/Top", L"1"},
        {L"/Forms/Depth", L"3.5  "},
        {L"/forms/depth", L"3.5  "},
        {L"/Forms/Lead", L"  two blanks"},
        {L"/Forms/Path", L"C:\\jobs\tx\"y"},
        {L"/Forms/Odd=Name", L"7"},
        {L"/Forms/Twice", L"second"},
        {L"/Forms/Cut/Depth", L"4"},
        {L"/Forms/Cut/Still", L"in Cut"},
        {L"/Forms/Other/Deg", L"\u00b0"},
        {L"/Forms/no equals sign here", std::nullopt},
        {L"/Depth", std::nullopt},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(file.Read(key), value) << utWideToUtf8(key);
    // Typed reads as the program's own settings give them.
    EXPECT_EQ(utSettingsReader(file).GetInt(L"Forms\\Cut", L"Depth", 0), 4);
    EXPECT_DOUBLE_EQ(utSettingsReader(file).GetDouble(L"Forms", L"Depth", 0), 3.5);
    // A default is rounded as well: 0.03937007874 is returned as 0.03937.
    EXPECT_DOUBLE_EQ(utSettingsReader(file).GetDouble(L"Forms", L"Missing", 0.03937007874), 0.03937);

    EXPECT_FALSE(file.Write(L"/Forms/Depth", L"9"));
    EXPECT_FALSE(file.Remove(L"/Top"));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);

    // Bytes that are no UTF-8 read as Latin-1; a missing file and a folder hold nothing.
    utSettingsFileReader latin(utWidePath(folder.Write("latin.ini", "[A]\nName=Jos\xE9\n")));
    // The byte E9 would open a multi-byte UTF-8 sequence, but a newline follows, so the text is
    // not valid UTF-8.
    EXPECT_EQ(latin.Read(L"/A/Name"), L"Jos\u00e9");
    utSettingsFileReader missing(utWidePath(folder.Path() / "none.ini"));
    EXPECT_EQ(missing.GetState(), utSettingsFileReader::State::Missing);
    EXPECT_EQ(missing.Read(L"/Top"), std::nullopt);
    // This folder exists because the first file was written into it; its state differs from that
    // of a missing file.
    utSettingsFileReader notAFile(utWidePath(folder.Path() / "Bramlex"));
    EXPECT_EQ(notAFile.GetState(), utSettingsFileReader::State::Unreadable);
}
