/*
 * Exercises the profile functions, which keep settings as text in an ini file, by checking both
 * the values read back and the raw file text. The fixture points XDG_CONFIG_HOME at a temporary
 * folder and then names the profile, so a test starts without entries and leaves the user's
 * settings alone. Reads pass a default that differs from the stored value wherever the two could
 * be confused. The environment and the profile name belong to the whole process, so these tests
 * cannot run side by side in one process.
 */
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <sstream>

#include "util/tests/utGermanLocale.h"
#include "util/tests/utTempFolder.h"

namespace {
// Every test gets its own settings file in a temporary configuration folder.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because setenv may invalidate the pointer from getenv. m_hadConfig
        // separates a variable that was unset from one that was set to an empty text.
        m_oldConfig = old ? old : "";
        m_hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", m_tmp.Path().c_str(), 1);
        // Comes after setenv, because naming the profile starts a new settings object that must
        // find the temporary folder.
        utSetProfileName(L"TestV1");
    }
    void TearDown() override
    {
        if (m_hadConfig) setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        utSetProfileName(L"");
    }
    // Gives an empty string when the file cannot be opened, so a search in it fails instead of
    // throwing.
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
    // Nothing is stored yet, but the default itself passes through six decimals: 0.03937007874
    // becomes 0.039370.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"Units", L"Factor", 0.03937007874), 0.03937);
    ASSERT_TRUE(utWriteProfileDouble(L"Units", L"Factor", 0.03937007874));
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"Units", L"Factor", 1.0), 0.0393700787);
    EXPECT_NE(FileText().find("Factor=0.0393700787\n"), std::string::npos) << FileText();

    ASSERT_TRUE(utWriteProfileString(L"Units", L"Empty", L""));
    // An entry that exists but is empty returns the default unrounded, unlike the missing entry
    // above.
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
        // With a comma as the decimal point, locale-dependent formatting would write 1234.5 as
        // 1234,5.
        ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
        written = utWriteProfileDouble(L"Job", L"Width", 1234.5);
        read = utGetProfileDouble(L"Job", L"Width", 0.0);
        missing = utGetProfileDouble(L"Job", L"Missing", 2.25);
    }
    EXPECT_TRUE(written);
    EXPECT_DOUBLE_EQ(read, 1234.5);
    EXPECT_DOUBLE_EQ(missing, 2.25);
    EXPECT_NE(FileText().find("Width=1234.5000000000\n"), std::string::npos) << FileText();
}

TEST_F(ProfileTest, IntegersAndBoolsReadWithTheirDefaults)
{
    EXPECT_EQ(utGetProfileInt(L"Options", L"Count", 42), 42);
    EXPECT_FALSE(utProfileIntExists(L"Options", L"Count"));
    // The default 42 is not among these values, so a read that fell back to it would show.
    for (int v : {0, -1, 7, -123245, 2147483647}) {
        ASSERT_TRUE(utWriteProfileInt(L"Options", L"Count", v));
        EXPECT_EQ(utGetProfileInt(L"Options", L"Count", 42), v);
        EXPECT_TRUE(utProfileIntExists(L"Options", L"Count")) << v;
    }
    // The whole text must be a number; the leading 12 is not taken on its own.
    utWriteProfileString(L"Options", L"Text", L"12abc");
    EXPECT_EQ(utGetProfileInt(L"Options", L"Text", 5), 5);
    EXPECT_FALSE(utProfileIntExists(L"Options", L"Text"));
    utWriteProfileString(L"Options", L"Unsigned", L"4294967295");  // a DWORD written by another tool
    // 4294967295 is 2^32 - 1, whose 32 bits read as a signed int are -1.
    EXPECT_EQ(utGetProfileInt(L"Options", L"Unsigned", 5), -1);

    utWriteProfileInt(L"Options", L"Seven", 7);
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
    // Texts that an ini file could easily alter: variables, outer spaces, backslashes, line
    // breaks, quotes, comment characters and non-ASCII letters. The empty text comes last so that
    // it is what the new settings object has to find below, as an existing entry rather than a
    // missing one.
    for (const wchar_t* text : {L"$HOME/jobs", L"  padded  ", L"C:\\Jobs\\a.tsk", L"line\nbreak", L"qu\"ote;#", L"Fräs ✓",
                                L"dummy string to check", L""}) {
        ASSERT_TRUE(utWriteProfileString(L"Paths", L"Last", text));
        EXPECT_EQ(utGetProfileString(L"Paths", L"Last", L"none"), text);
        EXPECT_TRUE(utProfileStringExists(L"Paths", L"Last"));
    }
    // The file is read again from disk by a new settings object.
    utSetProfileName(L"TestV1");
    EXPECT_EQ(utGetProfileString(L"Paths", L"Last", L"none"), L"");
    ASSERT_TRUE(utWriteProfileString(L"Paths", L"Last", nullptr));  // a null text removes the entry
    EXPECT_FALSE(utProfileStringExists(L"Paths", L"Last"));
    // Removing an entry that is already gone still counts as success.
    EXPECT_TRUE(utWriteProfileString(L"Paths", L"Last", nullptr));
}

TEST_F(ProfileTest, SectionsNestAndStrayNamesAreRefused)
{
    ASSERT_TRUE(utWriteProfileInt(L"Forms\\Cut", L"Depth", 3));
    ASSERT_TRUE(utWriteProfileString(L"", L"DefaultLanguage", L"ENU"));
    EXPECT_EQ(utGetProfileInt(L"Forms\\Cut", L"Depth", 0), 3);
    EXPECT_EQ(utGetProfileInt(L"Forms", L"Depth", 0), 0);
    EXPECT_NE(FileText().find("[Forms/Cut]\nDepth=3"), std::string::npos) << FileText();
    // An entry with an empty section name stands before the first section header; rfind from
    // position 0 matches only at the very start of the text.
    EXPECT_EQ(FileText().rfind("DefaultLanguage=ENU\n", 0), 0u) << FileText();

    // Sections are separated by a backslash here and by a slash in the file, so a slash is refused
    // in either name. An empty entry, an equals sign, a ".." part and a trailing backslash are
    // refused too, and reading such a name gives the default.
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
