/*
 * Checks where language-dependent files are found and how the command line selects the language.
 * The folder tests lay out a Language tree in a temporary program folder, choose a language with
 * SetLanguage and compare the paths handed out. The command line test feeds argument lists to
 * utCommandLineInfo and needs no files.
 */
#include "util/utLanguageFiles.h"

#include <gtest/gtest.h>

#include "util/tests/utTempFolder.h"
#include "util/utCommandLineInfo.h"
#include "util/utFilePaths.h"

namespace {
class LanguageFilesTest : public ::testing::Test {
protected:
    // Ends in a slash because the expected folders are formed by appending "Language/..."
    // directly.
    std::wstring Program() const { return m_tmp.WPath() + L"/"; }
    std::wstring At(const std::string& relative) const { return utWidePath(m_tmp.Path() / relative); }
    utTempFolder m_tmp;
};
}  // namespace

TEST_F(LanguageFilesTest, BaseLanguageBeforeAnyChoice)
{
    utLanguageFiles files(Program());
    EXPECT_EQ(files.GetLanguage(), L"ENU");
    // Written after files was constructed, so the library has to be looked up later than that.
    m_tmp.Write("Language/ENU/Resources_ENU.zres");
    ASSERT_TRUE(files.SetLanguage(L""));
    EXPECT_EQ(files.GetLanguage(), L"ENU");
    EXPECT_EQ(files.GetResourceLibraryPath(), At("Language/ENU/Resources_ENU.zres"));
    EXPECT_EQ(files.GetBaseLanguageFolder(), Program() + L"Language/ENU/");
}

TEST_F(LanguageFilesTest, ChosenLanguageTakesManualsFromTheBaseButNeverItsBundle)
{
    m_tmp.Write("Language/ENU/Resources_ENU.zres");
    m_tmp.Write("Language/ENU/Help/Help.pdf");
    m_tmp.Write("Language/ENU/Help/Docs/Reference_Manual.pdf");
    // Differs in case from the base manual's path and must still win over it. The returned path
    // has the spelling found on disk, which a case-sensitive file system needs to open it.
    m_tmp.Write("Language/deu/help/docs/REFERENCE_MANUAL.PDF");
    utLanguageFiles files(Program());
    ASSERT_TRUE(files.SetLanguage(L"deu"));
    EXPECT_EQ(files.GetLanguage(), L"deu");
    // The bundle exists only for ENU and is not lent to deu, whereas Help.pdf below is. A manual
    // found in neither folder gives an empty path.
    EXPECT_EQ(files.GetResourceLibraryPath(), L"");
    EXPECT_EQ(files.GetHelpPath(), At("Language/ENU/Help/Help.pdf"));
    EXPECT_EQ(files.GetReferenceManualPath(), At("Language/deu/help/docs/REFERENCE_MANUAL.PDF"));
    EXPECT_EQ(files.GetWhatsNewPath(), L"");
}

TEST_F(LanguageFilesTest, NamesMatchWithoutRegardToCase)
{
    m_tmp.Write("language/DEU/resources_DEU.ZRES");
    utLanguageFiles files(Program());
    ASSERT_TRUE(files.SetLanguage(L"deu"));
    EXPECT_EQ(files.GetResourceLibraryPath(), At("language/DEU/resources_DEU.ZRES"));
}

TEST_F(LanguageFilesTest, CodeThatIsNotThreeLettersIsRefusedAndChangesNothing)
{
    m_tmp.Write("Language/ENU/Resources_ENU.zres");
    utLanguageFiles files(Program());
    // Succeeds although the program folder holds nothing for fra: only the form of the code is
    // checked.
    ASSERT_TRUE(files.SetLanguage(L"fra"));
    for (const wchar_t* code : {L"g=x", L"..", L"../x", L"de", L"deut", L"d/u", L"d\u00e9u"})
        EXPECT_FALSE(files.SetLanguage(code)) << code;
    EXPECT_EQ(files.GetLanguage(), L"fra");
    EXPECT_EQ(files.GetChosenLanguageFolder(), Program() + L"Language/fra/");
}

TEST(CommandLineInfo, LanguageSwitchesAndFiles)
{
    // A language given by switch comes out in lower case, while the default ENU keeps its
    // capitals. The parser does not judge the code: "-lang=x" yields "g=x", which SetLanguage
    // refuses.
    struct Case {
        std::vector<std::wstring> args;
        const wchar_t* language;
        const wchar_t* file;
    } cases[] = {
        {{}, L"ENU", L""},
        {{L"-lang=FRA"}, L"fra", L""},
        {{L"--LANG=Deu", L"job.tsk"}, L"deu", L"job.tsk"},
        {{L"lang=ITA"}, L"ita", L""},               // bare, as the desktop may pass it
        {{L"-lang=x"}, L"g=x", L""},                // the last three characters, whatever they are
        {{L"/lang=deu"}, L"ENU", L"/lang=deu"},     // '/' starts a path here
        {{L"-unknown", L"/home/u/a.tsk", L"b.tsk"}, L"ENU", L"/home/u/a.tsk"},
        {{L"--", L"-lang=deu", L"lang=fra"}, L"ENU", L"-lang=deu"},  // after "--" only files
    };
    for (const auto& c : cases) {
        utCommandLineInfo info;
        info.ParseCommandLine(c.args);
        EXPECT_EQ(info.GetLanguage(), c.language) << (c.args.empty() ? L"" : c.args[0]);
        EXPECT_EQ(info.m_strFileName, c.file);
        // An empty expected file name stands for a start without a document, so the command must
        // be FileNew.
        EXPECT_EQ(info.m_nShellCommand, *c.file ? utCommandLineInfo::FileOpen : utCommandLineInfo::FileNew);
    }
    // The language given to the constructor stays in force when no switch replaces it.
    utCommandLineInfo fromRegistry(L"esp");
    const char* argv[] = {"zentu", "b.tsk", "c.tsk"};
    // The program name in argv[0] is skipped and b.tsk is the file to open, which leaves only
    // c.tsk for m_otherFiles.
    fromRegistry.ParseCommandLine(3, argv);
    EXPECT_EQ(fromRegistry.GetLanguage(), L"esp");
    EXPECT_EQ(fromRegistry.m_otherFiles, std::vector<std::wstring>{L"c.tsk"});
}
