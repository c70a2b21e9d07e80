/*
 * Checks the profile functions, which keep settings as sections and entries in an ini file: number
 * formats, defaults, odd texts, refused names and the file's place. Tests write through the
 * functions, read back through them, and often look at the raw file too, so a write must have
 * reached the disk when it returns. The last test reads the same file with utSettingsFileReader
 * and holds it to what the toolkit's store reads. The fixture redirects the configuration folder
 * by environment variable, so tests in one process must not run at the same time.
 */
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <sstream>
#include <vector>

#include <wx/log.h>

#include "util/controls/utFileSettingsStore.h"
#include "util/tests/utGermanLocale.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "util/utSettingsStore.h"
#include "util/utStringConv.h"

namespace {
// Every test gets its own settings file in a temporary configuration folder.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because the pointer from getenv may no longer be valid after setenv.
        m_oldConfig = old ? old : "";
        // Tells a variable that was unset from one that was set but empty, so that TearDown
        // restores the right one of the two.
        m_hadConfig = old != nullptr;
        // Set before the profile is named, so that the settings file is looked for in the
        // temporary folder.
        setenv("XDG_CONFIG_HOME", m_tmp.Path().c_str(), 1);
        utSetProfileName(L"TestV1");
    }
    void TearDown() override
    {
        if (m_hadConfig) setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        // An empty name brings back the default profile. It comes after the environment is
        // restored, so that the default is not tied to the temporary folder.
        utSetProfileName(L"");
    }
    // Reads the file from disk, past the settings object; a file that does not exist gives an
    // empty string.
    std::string FileText() const
    {
        std::ifstream f(m_tmp.Path() / "Bramlex" / "TestV1.ini");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    utTempFolder m_tmp;
    std::string m_oldConfig;
    bool m_hadConfig = false;
};

}  // namespace

TEST_F(ProfileTest, DoublesAreReadThroughSixDecimalsUntilWrittenWithTen)
{
    // A missing entry gives the default as it looks with six decimals: 0.03937007874 becomes
    // 0.039370. Once written it has ten, 0.0393700787, and only the last digit is lost.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"Units", L"Factor", 0.03937007874), 0.03937);
    ASSERT_TRUE(utWriteProfileDouble(L"Units", L"Factor", 0.03937007874));
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"Units", L"Factor", 1.0), 0.0393700787);
    EXPECT_NE(FileText().find("Factor=0.0393700787\n"), std::string::npos) << FileText();

    ASSERT_TRUE(utWriteProfileString(L"Units", L"Empty", L""));
    // An entry that exists but holds no number gives the default back exactly, without the
    // rounding that a missing entry brings.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"Units", L"Empty", 0.03937007874), 0.03937007874);
    ASSERT_TRUE(utWriteProfileString(L"Units", L"Word", L"abc"));
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"Units", L"Word", 2.5), 2.5);
}

TEST_F(ProfileTest, NumbersDoNotFollowTheUsersLocale)
{
    bool written = false;
    double read = 0.0, missing = 0.0;
    {
        utScopedGermanLocale german;
        ASSERT_TRUE(german.Active()) << "no German locale can be made here";
        // Makes sure the comma is really in force; otherwise the test would pass without trying
        // anything.
        ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
        written = utWriteProfileDouble(L"Job", L"Width", 1234.5);
        read = utGetProfileDouble(L"Job", L"Width", 0.0);
        missing = utGetProfileDouble(L"Job", L"Missing", 2.25);
    }
    // The results are compared after the block, when the German locale has been left again.
    EXPECT_TRUE(written);
    EXPECT_DOUBLE_EQ(read, 1234.5);
    EXPECT_DOUBLE_EQ(missing, 2.25);
    EXPECT_NE(FileText().find("Width=1234.5000000000\n"), std::string::npos) << FileText();
}

TEST_F(ProfileTest, IntegersAndBoolsReadWithTheirDefaults)
{
    EXPECT_EQ(utGetProfileInt(L"Options", L"Count", 42), 42);
    // Reading with a default does not create the entry.
    EXPECT_FALSE(utProfileIntExists(L"Options", L"Count"));
    for (int v : {0, -1, 7, -123245, 2147483647}) {
        ASSERT_TRUE(utWriteProfileInt(L"Options", L"Count", v));
        EXPECT_EQ(utGetProfileInt(L"Options", L"Count", 42), v);
        EXPECT_TRUE(utProfileIntExists(L"Options", L"Count")) << v;
    }
    utWriteProfileString(L"Options", L"Text", L"12abc");
    // The whole text has to be a number: "12abc" gives the default, not 12.
    EXPECT_EQ(utGetProfileInt(L"Options", L"Text", 5), 5);
    EXPECT_FALSE(utProfileIntExists(L"Options", L"Text"));
    utWriteProfileString(L"Options", L"Unsigned", L"4294967295");  // a DWORD written by another tool
    // 4294967295 is 2^32 - 1, beyond a signed int; its 32 bits read as a signed number are -1.
    EXPECT_EQ(utGetProfileInt(L"Options", L"Unsigned", 5), -1);

    utWriteProfileInt(L"Options", L"Seven", 7);
    // A value other than 0 counts as true, not just 1.
    EXPECT_TRUE(utGetProfileBool(L"Options", L"Seven", false));
    EXPECT_TRUE(utGetProfileBool(L"Options", L"Missing", true));
    ASSERT_TRUE(utWriteProfileBool(L"Options", L"Flag", false));
    EXPECT_FALSE(utGetProfileBool(L"Options", L"Flag", true));
    EXPECT_NE(FileText().find("Flag=0\n"), std::string::npos);
}

TEST_F(ProfileTest, StringsComeBackAsWritten)
{
    EXPECT_EQ(utGetProfileString(L"Paths", L"Last", L"none"), L"none");
    EXPECT_FALSE(utProfileStringExists(L"Paths", L"Last"));
    // Each text must come back unchanged: variables are not expanded, and outer spaces, line
    // breaks and quotes survive. Even the empty text counts as an existing entry.
    for (const wchar_t* text : {L"$HOME/jobs", L"  padded  ", L"C:\\Jobs\\a.tsk", L"line\nbreak", L"qu\"ote;#", L"Fräs ✓",
                                L"dummy string to check", L""}) {
        ASSERT_TRUE(utWriteProfileString(L"Paths", L"Last", text));
        EXPECT_EQ(utGetProfileString(L"Paths", L"Last", L"none"), text);
        EXPECT_TRUE(utProfileStringExists(L"Paths", L"Last"));
    }
    // The file is read again from disk by a new settings object.
    utSetProfileName(L"TestV1");
    // The loop wrote the empty text last, so that is what the file holds; "none" would mean the
    // entry was lost.
    EXPECT_EQ(utGetProfileString(L"Paths", L"Last", L"none"), L"");
    ASSERT_TRUE(utWriteProfileString(L"Paths", L"Last", nullptr));  // a null text removes the entry
    EXPECT_FALSE(utProfileStringExists(L"Paths", L"Last"));
    // Removing an entry that is already gone also succeeds.
    EXPECT_TRUE(utWriteProfileString(L"Paths", L"Last", nullptr));
}

TEST_F(ProfileTest, SectionsNestAndStrayNamesAreRefused)
{
    ASSERT_TRUE(utWriteProfileInt(L"Forms\\Cut", L"Depth", 3));
    ASSERT_TRUE(utWriteProfileString(L"", L"DefaultLanguage", L"ENU"));
    EXPECT_EQ(utGetProfileInt(L"Forms\\Cut", L"Depth", 0), 3);
    // An entry of a nested section is not visible from the section around it.
    EXPECT_EQ(utGetProfileInt(L"Forms", L"Depth", 0), 0);
    EXPECT_NE(FileText().find("[Forms/Cut]\nDepth=3"), std::string::npos) << FileText();
    // Searching backwards from position 0 can only match at the start. Entries without a section
    // must stand before the first header, or they would belong to that group.
    EXPECT_EQ(FileText().rfind("DefaultLanguage=ENU\n", 0), 0u) << FileText();

    // A backslash nests sections, while a slash separates the parts of a stored key and an equals
    // sign ends a name in the file. Names with these in the wrong place, empty names and ".." are
    // refused, and reading them gives the default.
    for (const auto& [section, entry] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"A", L""}, {L"A", L"a/b"}, {L"..", L"x"}, {L"A\\..\\B", L"x"}, {L"A\\", L"x"}, {L"A/B", L"x"}, {L"A", L"x=y"}}) {
        EXPECT_FALSE(utWriteProfileInt(section, entry, 1));
        EXPECT_EQ(utGetProfileInt(section, entry, 9), 9);
    }
}

TEST_F(ProfileTest, LivesInTheConfigurationFolderUnderTheProfileName)
{
    EXPECT_EQ(utGetProfilePath(), m_tmp.WPath() + L"/Bramlex/TestV1.ini");
    utSetProfileName(L"");
    EXPECT_EQ(utGetProfilePath(), m_tmp.WPath() + L"/Bramlex/ZentuV1.ini");
}

// Another program (the job runner) reads this program's settings file without the toolkit: what
// the program wrote, it reads as the program does, and a file written by hand as the toolkit does.
TEST_F(ProfileTest, AnotherProgramReadsTheSettingsFileAsTheToolkitDoes)
{
    EXPECT_EQ(utProfilePathOf(L"TestV1"), utGetProfilePath());
    const std::vector<std::pair<std::wstring, std::wstring>> written = {
        {L"Paths", L"  padded  "}, {L"Paths", L"C:\\Jobs\\a.tsk"}, {L"Paths", L"line\nbreak\ttab\rcr"},
        {L"Paths", L"qu\"ote;#"}, {L"Paths", L"\"quoted\""}, {L"Paths", L"Fräs ✓"}, {L"Paths", L""},
        {L"Forms\\Cut", L"[not a group]"}, {L"Forms\\Cut", L"a = b"}, {L"", L"root"}};
    // The index in the name keeps entries of the same section from overwriting each other.
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_TRUE(utWriteProfileString(written[i].first, L"Entry" + std::to_wstring(i), written[i].second));
    ASSERT_TRUE(utWriteProfileDouble(L"ToolpathSummaryForm", L"ScaleFactor", 3.25));
    // Created after the last write, since its state already tells right after construction that
    // the file was read.
    utSettingsFileReader file(utGetProfilePath());
    ASSERT_EQ(file.GetState(), utSettingsFileReader::State::Read);
    for (size_t i = 0; i < written.size(); ++i) {
        std::wstring key = L"/" + written[i].first + L"/Entry" + std::to_wstring(i);
        // The reader takes full keys with slashes: entry 7, in section Forms\Cut, is asked for as
        // /Forms/Cut/Entry7.
        for (wchar_t& c : key)
            if (c == L'\\') c = L'/';
        // An empty section would give a double slash, as in //Entry9, so the key is built anew.
        if (written[i].first.empty()) key = L"/Entry" + std::to_wstring(i);
        EXPECT_EQ(file.Read(key), written[i].second) << FileText();
    }
    EXPECT_DOUBLE_EQ(utSettingsReader(file).GetDouble(L"ToolpathSummaryForm", L"ScaleFactor", 2.0), 3.25);

    // A file as a person might edit it: the toolkit's own reading is the measure.
    const std::string text = "Top=1\r\n; a comment\n# another\n\n[Forms]\n  Depth = 3.5  \nLead=\"  two\"\n"
                             "Path=C:\\\\jobs\\tx\\\"y\nOdd\\=Name=7\nTwice=first\nTwice=second\nCASE=Upper\n"
                             "Bad=\\q\n[Forms/Cut]  ; nested\nDepth=4\n[/Forms/./Cut/../Other]\nDeg=\xC2\xB0\n";
    const std::filesystem::path edited = m_tmp.Path() / "edited.ini";
    // Binary mode keeps the line ends and bytes as given. The unnamed stream closes at the end of
    // this statement, so the text is on disk before either reader opens the file.
    std::ofstream(edited, std::ios::binary) << text;
    wxLogNull quiet;  // the toolkit warns of the name given twice
    utFileSettingsStore toolkit(utWidePath(edited));
    utSettingsFileReader reader(utWidePath(edited));
    // No values are spelled out: both readers must agree, also on missing keys and on names in
    // another case. Deg is asked for under both Other and Cut, which shows whether the dots in its
    // header are resolved alike.
    for (const wchar_t* key : {L"/Top", L"/Forms/Depth", L"/Forms/Lead", L"/Forms/Path", L"/Forms/Odd=Name",
                               L"/Forms/Twice", L"/Forms/case", L"/forms/CASE", L"/Forms/Bad", L"/Forms/Cut/Depth",
                               L"/Forms/Other/Deg", L"/Forms/Cut/Deg", L"/Depth", L"/Forms/Missing"})
        EXPECT_EQ(reader.Read(key), toolkit.Read(key)) << utWideToUtf8(key);
}
