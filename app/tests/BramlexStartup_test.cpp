// The start-up's order and each way it can end, without the desktop: the services record what
// they are asked, message boxes are answered by a responder, and the program folder, settings,
// data and state folders are temporary.
#include "app/BramlexStartup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/string.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/BramlexApp.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexProductOptions.h"
#include "app/bwmWindowLayoutList.h"
#include "import/PScriptFonts.h"
#include "text/txtBramlexFontInfoList.h"
#include "tools/mcMachineProperties.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppDataFolder.h"
#include "util/utCrashDump.h"
#include "util/utLanguageFiles.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utResourceLibrary.h"
#include "util/utStringTable.h"
#include "geometry/b3dGraphicsView.h"
#include "view3d/b3dDisplaySource.h"
#include "view3d/CSimulationForm.h"
#include "view3d/b3dScreenLayout.h"
#include "util/utFilePaths.h"

namespace BramlexStartup_test {

namespace fs = std::filesystem;

namespace {

// Reads in binary so that bundles come back byte for byte. A file that cannot be opened gives an
// empty string, so a comparison with expected text fails instead of throwing.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const fs::path kBuiltBundle = ZENTU_LANGUAGE_DIR "/ENU/Resources_ENU.zres";

// Builds a small program folder and a separate home folder for each test, then runs the start-up
// against services that only record. Everything the start-up asks for ends up in m_events in
// order, message boxes included, so one comparison can check both the order and the absence of
// messages.
class StartupTest : public ::testing::Test {
protected:
    StartupTest()
        : m_config("XDG_CONFIG_HOME", (m_home.Path() / "config").string()),
          m_data("XDG_DATA_HOME", (m_home.Path() / "data").string()),
          m_responder([this](const utMessageRecord& box) {
              m_events.push_back("box: " + std::string(wxString(box.text).utf8_str()));
              return m_answer;
          })
    {
        // The members are built before this body, so both XDG variables already point into m_home
        // when the process-wide state is reset.
        utResetAppDataFolders();
        utSetProfileName(L"");
        ResetAppDefaults();  // the options in memory are process-wide
        fs::create_directories(Program() / "Common");
        // The library, the bundle and the picture are copied in, so a test can remove or damage
        // its own copy without touching the built files.
        fs::copy_file(ZENTU_OPTION_LIBRARY, Program() / "Common/libZentuRes.so");
        fs::create_directories(Program() / "Language/ENU");
        fs::copy_file(kBuiltBundle, Program() / "Language/ENU/Resources_ENU.zres");
        // A shipped material picture: without any, every start would say so.
        m_program.Write("BitmapTextures/01_Wood/Oak.jpg", "x");
    }
    // The process-wide state is reset again here, before the members put the environment back and
    // the temporary folders go.
    ~StartupTest() override
    {
        utResetAppDataFolders();
        utSetProfileName(L"");
    }

    fs::path Program() const { return m_program.Path(); }
    // The program folder inside Program(), "lib/zentu" as installed.
    fs::path m_programSubfolder;

    // The callbacks capture this and read the flags when they are called, so a test may change
    // m_shift or m_frameWorks after the services are made. For the same reason the services must
    // not outlive the fixture.
    BramlexStartupServices Services()
    {
        BramlexStartupServices services;
        services.productOptions = &m_options;
        // The path handed over ends in a slash, since names such as "Common/libZentuRes.so" follow
        // it.
        services.programFolder = [this] {
            return utWidePath(m_programSubfolder.empty() ? Program() : Program() / m_programSubfolder) + L"/";
        };
        services.shiftDown = [this] { return m_shift; };
        services.controlDown = [this] { return m_control; };
        // The request is recorded even when the splash is set to fail, so a refused splash still
        // leaves its "splash" event.
        services.showSplash = [this](unsigned picture) {
            m_events.push_back("splash " + std::to_string(picture));
            return m_splashWorks;
        };
        services.closeSplash = [this] { m_events.push_back("splash closed"); };
        services.createMainFrame = [this] {
            m_events.push_back("frame");
            return m_frameWorks;
        };
        services.showMainWindow = [this] { m_events.push_back("shown"); };
        services.openDocumentFile = [this](const std::wstring& path) {
            m_opened.push_back(path);
            return true;
        };
        // Only notes the time asked for and does not sleep, which keeps the tests fast and lets
        // them check the length of the wait.
        services.wait = [this](std::chrono::milliseconds ms) { m_events.push_back("wait " + std::to_string(ms.count())); };
        return services;
    }

    // Makes a new BramlexStartup for each run but keeps m_events, m_opened and m_options. A test
    // that runs twice clears m_events itself if it means to look at the second run alone.
    bool Run(std::vector<std::wstring> args = {})
    {
        m_startup = std::make_unique<BramlexStartup>(Services(), std::move(args));
        return m_startup->Run();
    }

    // Returns only the texts of the message boxes, in the order shown, with the five characters of
    // "box: " cut off.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        for (const auto& e : m_events)
            if (e.rfind("box: ", 0) == 0)
                boxes.push_back(e.substr(5));
        return boxes;
    }
    // Matches the whole event, so "splash 271" is not satisfied by "splash closed" or by another
    // picture.
    bool Happened(const std::string& event) const
    {
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }

    utTempFolder m_home;
    utTempFolder m_program;
    utScopedEnv m_config;
    utScopedEnv m_data;
    // Declared before m_responder, whose callback writes here: members are destroyed in reverse,
    // so the responder is gone first.
    std::vector<std::string> m_events;
    std::vector<std::wstring> m_opened;
    // The reply given to every message box; it is read when the box appears.
    int m_answer = IDNO;
    utScopedMessageResponder m_responder;
    // Outlives m_startup, which is declared later and holds a pointer to it through the services.
    // It loads once, so a second Run in the same test meets a library that is already loaded.
    BramlexProductOptions m_options;
    bool m_shift = false, m_control = false, m_splashWorks = true, m_frameWorks = true;
    std::unique_ptr<BramlexStartup> m_startup;
};
}  // namespace

// A post-processor the scan started at start-up accepts (a refused one would show a message).
// A whole post-processor: the scan of the folder may finish while the test still watches, and a
// broken one would put up its message box then.
const char* const kRouterPost =
    "POST_NAME = \"Router\"\nFILE_EXTENSION = \"tap\"\nUNITS = MM\nbegin FEED_MOVE\n\"G1 [X] [Y] [Z]\"\n";

TEST_F(StartupTest, RunsEveryStepInOrderAndOpensTheMainWindow)
{
    // Placed among the shipped files so that the test can find the same text again in the user's
    // data folder.
    m_program.Write("SharedData/PostP/router.pp", kRouterPost);
    m_program.Write("Samples/Signs/door sign.tsk", "x");
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);

    EXPECT_EQ(m_startup->GetFailedStep(), 0);
    // The numbers must not go backwards, but gaps are allowed: a step that does not apply is
    // simply not in the list.
    const auto& steps = m_startup->GetStepsRun();
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.front(), 5);
    EXPECT_EQ(steps.back(), 33);
    // The 3D view's strip has its five buttons from here on.
    EXPECT_NE(std::find(steps.begin(), steps.end(), 16), steps.end());
    EXPECT_EQ(b3dGetDisplaySettings().buttonStripMode, 2);
    EXPECT_TRUE(b3dGetDisplaySettings().reliefCentring);
    // The whole list is compared, so this also proves that no message box appeared.
    EXPECT_EQ(m_events, (std::vector<std::string>{"splash 271", "frame", "shown", "wait 500", "splash closed"}));

    EXPECT_TRUE(m_options.IsLoaded());
    EXPECT_EQ(utLanguageFiles::Get().GetLanguage(), L"ENU");
    EXPECT_EQ(GetBramlexApp().GetUnitLabel(), GetBramlexApp().IsJobMetric() ? L"mm" : L"inches");
    // The profile of the title, and the language choice left as it was.
    EXPECT_EQ(utGetProfilePath(), utWidePath(m_home.Path() / "config/Bramlex/ZentuV1.ini"));
    // English was used because nothing was chosen, and that must not be written down as if the
    // user had chosen it.
    EXPECT_FALSE(utProfileStringExists(L"", L"DefaultLanguage"));
    // The data folder made and seeded; the sample files listed from 33400.
    EXPECT_EQ(ReadAll(utFsPath(utGetAppDataFolder()) / "PostP/router.pp"), kRouterPost);
    // The folders written into later are there: the machining forms keep their tools in one.
    for (const char* folder : {"ToolDatabase", "PostP", "ToolpathDefaults", "BitmapTextures"})
        EXPECT_TRUE(fs::is_directory(utFsPath(utGetAppDataFolder()) / folder)) << folder;
    ASSERT_EQ(m_startup->GetSampleFiles().GetSize(), 1);
    EXPECT_EQ(m_startup->GetSampleFiles().GetAt(0).m_id, 33400);
    // The project files are registered with the desktop.
    EXPECT_TRUE(fs::exists(m_home.Path() / "data/mime/packages/Zentu.Document.xml"));
    // The entry must name the icon by its full path in this run's program folder.
    EXPECT_NE(ReadAll(m_home.Path() / "data/applications/Zentu.Document.desktop").find("Icon=" + (Program() / "Icons/tsk_icon.ico").string()),
              std::string::npos);
    EXPECT_EQ(m_startup->GetCommandLine().m_nShellCommand, utCommandLineInfo::FileNothing);
}

TEST_F(StartupTest, TheFirstFileNamedIsOpenedByItsFullPath)
{
    // One job at a time: the second file named is not opened. The first, named relative to the
    // folder the program started in, is opened by its full path.
    ASSERT_TRUE(Run({L"sign.tsk", L"plaque.tsk"})) << ::testing::PrintToString(m_events);
    // The expected path is built from the current folder of the test process, which is what a
    // relative argument refers to.
    EXPECT_EQ(m_opened, std::vector<std::wstring>{utWidePath(fs::current_path() / "sign.tsk")});
}

// Installed, the program leaves the job's type to the desktop's registration beside its folder;
// run where it was built, it registers itself for the user as above.
TEST_F(StartupTest, AnInstalledProgramWritesNoRegistrationOfTheUsersOwn)
{
    // Read by the programFolder callback at the next Run, so the tree has to be moved to match
    // before then.
    m_programSubfolder = "lib/zentu";
    fs::create_directories(Program() / "lib/zentu");
    for (const char* folder : {"Common", "Language", "BitmapTextures"})
        fs::rename(Program() / folder, Program() / "lib/zentu" / folder);
    // Program() plays the part of the installation prefix: the program lies in lib/zentu and the
    // desktop's entry in share/applications beside lib.
    const fs::path installed = m_program.Write("share/applications/com.bramlex.Zentu.desktop", "[Desktop Entry]\n");
    // What a run from a checkout that is gone left behind.
    const fs::path own = m_home.Path() / "data/applications/Zentu.Document.desktop";
    // This entry names a program that does not exist, which is what lets the installed program
    // remove it below.
    fs::create_directories(own.parent_path());
    std::ofstream(own) << "[Desktop Entry]\nType=Application\nName=Zentu file\nExec=\"/gone/check out/zentu\" %f\n"
                          "MimeType=application/x-zentu-document;\nNoDisplay=true\n";
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(m_home.Path() / "data/mime/packages/Zentu.Document.xml"));

    // The same tree without the desktop's entry is a program that registers itself.
    fs::remove(installed);
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);
    // This run has written the user's own entry again, now for a program that exists; the last run
    // needs it in that state.
    ASSERT_TRUE(fs::exists(own));
    // ... and that entry, for a program that is there, the installed program leaves alone.
    m_program.Write("share/applications/com.bramlex.Zentu.desktop", "[Desktop Entry]\n");
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);
    EXPECT_TRUE(fs::exists(own));
}

TEST_F(StartupTest, ShippedTexturesSeedAnEmptyFolderAndTooFewOnlyWarn)
{
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);
    const fs::path textures = utFsPath(utGetAppDataFolder()) / "BitmapTextures";
    EXPECT_TRUE(fs::is_regular_file(textures / "01_Wood/Oak.jpg"));
    // The first name is the plain colour's text. The folder "01_Wood" then shows without its
    // number, and "Oak.jpg" without its extension, set in by three spaces.
    EXPECT_EQ(CSimulationForm::GetMaterialNames(), (std::vector<std::wstring>{utGetString(138), L"Wood", L"   Oak"}));
    EXPECT_TRUE(Boxes().empty());

    // The user's folder holds only a picture of a kind not listed: nothing is seeded over it, the
    // message names the folder and the start-up goes on with the plain colour.
    fs::remove_all(textures);
    // The folder exists and is not empty, which is enough to stop the seeding although its one
    // file is not a usable picture.
    fs::create_directories(textures);
    std::ofstream(textures / "x.png") << "x";
    // Without this the second run's boxes would be mixed with events of the first.
    m_events.clear();
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);
    // The message is a warning only: no step counts as failed.
    EXPECT_EQ(m_startup->GetFailedStep(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(textures.string()), std::string::npos) << Boxes()[0];
    EXPECT_FALSE(fs::exists(textures / "01_Wood"));
    // Only the entry for the plain colour is left.
    EXPECT_EQ(CSimulationForm::GetMaterialNames().size(), 1u);
}

TEST_F(StartupTest, EveryShippedSingleLineFontIsListed)
{
    // Copies the files directly in the folder, without subfolders, which matches the plain
    // directory_iterator used for counting below.
    fs::copy(ZENTU_FONTS_DIR, Program() / "Fonts");
    // The list is shared by the whole process, so fonts found by an earlier test would spoil the
    // count.
    txtBramlexFontInfoList::Installed().Clear();
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);
    size_t shipped = 0;
    // The comparison gives true or false, so a font file adds 1 and anything else adds 0.
    for (const auto& entry : fs::directory_iterator(ZENTU_FONTS_DIR))
        shipped += entry.path().extension() == ".vfont";
    // Guards the equality that follows, which would also hold for an empty folder with 0 fonts on
    // both sides.
    EXPECT_GE(shipped, 4u);
    const auto& fonts = txtBramlexFontInfoList::Installed();
    EXPECT_EQ(static_cast<size_t>(fonts.GetCount()), shipped);
    ASSERT_TRUE(fonts.FindPath(L"Hershey Sans"));
    EXPECT_EQ(*fonts.FindPath(L"Hershey Sans"), utWidePath(Program() / "Fonts/HersheySans.vfont"));
}

TEST_F(StartupTest, TheNewJobMaterialAndTheDefaultMachineAreSetUp)
{
    // The settings are written under the profile the start-up will pick, then the name is cleared
    // so that the start-up has to choose it itself.
    utSetProfileName(L"ZentuV1");
    utWriteProfileBool(L"NewFileMaterialBlock", L"InMM", true);
    utWriteProfileDouble(L"NewFileMaterialBlock", L"MaxX", 600.0);
    utWriteProfileDouble(L"NewFileMaterialBlock", L"MaxZ", 18.0);
    utSetProfileName(L"");
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);

    const mcMaterialBlock& block = GetBramlexApp().GetMaterialBlock();
    // Only the unit and two upper limits are written; 600 and 18 come through as width and
    // thickness in millimetres, with no conversion.
    EXPECT_TRUE(block.IsMetric());
    EXPECT_DOUBLE_EQ(block.GetWidth(), 600.0);
    EXPECT_DOUBLE_EQ(block.GetThickness(), 18.0);
    const mcMachineProperties* machine = GetBramlexApp().GetMachineProperties();
    ASSERT_NE(machine, nullptr);
    // The test names no machine in the settings, so this is the one used by default.
    EXPECT_EQ(machine->GetName(), L"Router 4x8");
    EXPECT_DOUBLE_EQ(machine->GetBedWidth(), 2500.0);
}

TEST_F(StartupTest, WithoutTheOptionLibraryItEndsBeforeAnythingElse)
{
    fs::remove(Program() / "Common/libZentuRes.so");
    EXPECT_FALSE(Run());
    // Step 5 is the first that the complete run reports, so nothing else had its turn.
    EXPECT_EQ(m_startup->GetFailedStep(), 5);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error - Failed to load resource DLL \nlibZentuRes.so"});
    EXPECT_FALSE(Happened("frame"));
    // Fails only if the option reads true while the shared library is not loaded. A library loaded
    // earlier in the process does not affect the result.
    EXPECT_FALSE(GetProductOptionBool(L"QuickEngrave", false) && !BramlexProductOptions::Get().IsLoaded());
}

// Both spellings of the argument, with and without the dash, are recognised, and the code appears
// in lower case in the message. English is in the program folder all along, so a fallback would
// make Run succeed and the test fail.
TEST_F(StartupTest, ALanguageWithoutItsBundleEndsWithoutFallingBackToEnglish)
{
    struct Case {
        std::vector<std::wstring> args;
        std::string code;
    } cases[] = {
        {{L"lang=DEU"}, "deu"},
        {{L"-lang=a/b"}, "a/b"},  // not three letters: goes into no path
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the box of the case before must be dropped for the exact
        // comparison.
        m_events.clear();
        EXPECT_FALSE(Run(c.args));
        EXPECT_EQ(m_startup->GetFailedStep(), 10);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Resource DLL not found\n\nFailed to load resources for language \"" +
                                                    c.code + "\" \n\nPlease re-install the application"});
        EXPECT_FALSE(Happened("frame"));
        // A language that could not be loaded must not be stored, or the next start would ask for
        // it again.
        EXPECT_FALSE(utProfileStringExists(L"", L"DefaultLanguage"));
    }
}

TEST_F(StartupTest, TheDefaultLanguageOfTheSettingsFindsItsBundleWhateverTheCase)
{
    fs::create_directories(Program() / "Language/DEU");
    // The German bundle is a copy of the English one: the test is about finding the file, not
    // about its texts.
    fs::copy_file(kBuiltBundle, Program() / "Language/DEU/Resources_DEU.zres");
    utSetProfileName(L"ZentuV1");
    utWriteProfileString(L"", L"DefaultLanguage", L"deu");
    ASSERT_TRUE(Run()) << ::testing::PrintToString(m_events);
    // The language keeps the spelling of the settings, "deu", while the path found has the folder
    // and file in capitals. On a file system that tells case apart the two would not match by
    // themselves.
    EXPECT_EQ(utLanguageFiles::Get().GetLanguage(), L"deu");
    EXPECT_EQ(utLanguageFiles::Get().GetResourceLibraryPath(), utWidePath(Program() / "Language/DEU/Resources_DEU.zres"));
}

TEST_F(StartupTest, ADamagedBundleEndsTheStartUpWithItsReason)
{
    const fs::path bundle = Program() / "Language/ENU/Resources_ENU.zres";
    // The good bytes are kept so that the second half starts from an undamaged bundle and not from
    // the changed one.
    std::string bytes = ReadAll(bundle);

    // One byte changed: the integrity test fails.
    std::string changed = bytes;
    // Flipping one bit with XOR always gives a different byte: 0x41 becomes 0x61, and 0x61 becomes
    // 0x41.
    changed[100] ^= 0x20;
    std::ofstream(bundle, std::ios::binary | std::ios::trunc) << changed;
    EXPECT_FALSE(Run());
    EXPECT_EQ(m_startup->GetFailedStep(), 10);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Resource Dll Load Error: Invalid data in file\n\n" + bundle.string() +
                           "\n\nPlease re-install the application"});

    // A damaged zip that carries a valid block: the bundle cannot be read.
    m_events.clear();
    std::string damaged = bytes;
    // The string table's central directory record (its name follows the 46-byte header).
    size_t directory = damaged.find(std::string("PK\x01\x02", 4));
    // A record with another name is passed over by searching on from just after its 4-byte
    // signature. If no record matches, the search ends at npos and the assertion below stops the
    // test.
    while (directory != std::string::npos && damaged.compare(directory + 46, 11, "strings.txt") != 0)
        directory = damaged.find(std::string("PK\x01\x02", 4), directory + 4);
    ASSERT_NE(directory, std::string::npos);
    // Four bytes replace four, so the file keeps its length and the offsets stored in the zip
    // still point where they did.
    damaged.replace(directory, 4, "XXXX");
    std::ofstream(bundle, std::ios::binary | std::ios::trunc) << damaged;
    // The block is made afresh over the damaged bytes. Without it the integrity test would fail
    // first and the reading error would not be reached.
    ASSERT_TRUE(utStampResourceLibrary(utWidePath(bundle), true));
    EXPECT_FALSE(Run());
    EXPECT_EQ(m_startup->GetFailedStep(), 10);
    ASSERT_EQ(Boxes().size(), 1u);
    // Only the beginning is compared, so the rest of the message may vary.
    EXPECT_EQ(Boxes()[0].rfind("Resource DLL not found\n\nFailed to load resources for language \"ENU\"", 0), 0u);
}

TEST_F(StartupTest, ADataFolderThatCannotBeMadeEndsTheStartUp)
{
    // A plain file stands where a parent folder is needed, so making the folders below it fails
    // even for a user whom permissions would not stop.
    m_home.Write("data/Bramlex", "a file where the folder should be");
    EXPECT_FALSE(Run());
    EXPECT_EQ(m_startup->GetFailedStep(), 11);
    const auto boxes = Boxes();
    // Two messages are expected: the first names the folder that could not be made, the second
    // reports the failed step.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find((m_home.Path() / "data/Bramlex/Zentu/V1.5").string()), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], "Failed to create data location");
    EXPECT_FALSE(Happened("frame"));
}

TEST_F(StartupTest, SplashRules)
{
    // The arrange step is a function and not a ready state because some cases write settings,
    // which must wait until the loop has set up that case's own profile.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool splash;
        std::vector<std::string> boxes;
    } cases[] = {
        {"shown", [] {}, true, {}},
        {"NoSplash.txt", [this] { m_program.Write("NoSplash.txt"); }, false, {}},
        {"Shift and Ctrl", [this] { m_shift = m_control = true; }, false, {}},
        {"Shift alone", [this] { m_shift = true; }, true, {}},
        {"setting off", [] { utWriteProfileInt(L"Settings", L"ShowSplashScreen", 0); }, false, {}},
        {"option off", [] { utWriteProfileBool(L"AppDefaults", L"WindowShowSplashScreen", false); }, false, {}},
        {"fails", [this] { m_splashWorks = false; }, false, {"Failed to create splash screen"}},
    };
    for (auto& c : cases) {
        // A new settings folder for each case keeps an option switched off in one from hiding the
        // splash in the next. It is declared before the variable that names it, so it is removed
        // last.
        utTempFolder config;
        utScopedEnv configHome("XDG_CONFIG_HOME", config.Path().string());
        utSetProfileName(L"ZentuV1");
        ResetAppDefaults();
        // The program folder is shared by the cases, so the marker file of an earlier case has to
        // be taken away.
        fs::remove(Program() / "NoSplash.txt");
        m_events.clear();
        m_shift = m_control = false;
        m_splashWorks = true;
        c.arrange();
        ASSERT_TRUE(Run()) << c.name;
        // The wait belongs to a splash that is on screen, so a recorded wait counts as shown as
        // well.
        EXPECT_EQ(m_startup->WasSplashShown() || Happened("wait 500"), c.splash) << c.name;
        // In the "fails" case the picture is asked for but does not appear, so the request is
        // expected there although no splash is shown.
        EXPECT_EQ(Happened("splash 271"), c.splash || std::string(c.name) == "fails") << c.name;
        EXPECT_EQ(Boxes(), c.boxes) << c.name;
        // No splash rule may stop the start-up: the main window is shown each time, even after the
        // error message.
        EXPECT_TRUE(Happened("shown")) << c.name;
    }
}

TEST_F(StartupTest, MoreThanHalfTheBaseFontsMissingShowsTheFontsSplashAndOneMessage)
{
    // A stand-in for Ghostscript that lacks the first `missing` fonts of the table (it answers
    // Courier for them, as Ghostscript does).
    const auto fakeGhostscript = [this](int missing) {
        // The script leaves the file "asked" behind as its first act, which tells the test whether
        // it was started at all.
        std::string script = "#!/bin/sh\necho > '" + (Program() / "asked").string() + "'\n";
        // Entry 0 always answers its own name, so a count of 7 turns entries 1 to 7 into Courier
        // and leaves the rest as they are.
        for (int i = 0; i < PScriptBaseFontCount; ++i)
            script += std::string("echo '@@font ") + PScriptBaseFonts[i].postScriptName + " " +
                      (i > 0 && i <= missing ? "Courier" : PScriptBaseFonts[i].postScriptName) + "'\n";
        m_program.Write("fake-gs", script);
        // The file is started as a program and needs the execute permission, which writing it does
        // not give.
        fs::permissions(Program() / "fake-gs", fs::perms::owner_all);
        return utWidePath(Program() / "fake-gs");
    };
    // Half of 13 is 6.5, so 7 missing fonts bring the message and 6 do not. The third case lacks
    // all 13 but sets the skip, so nothing is asked and nothing is said.
    struct Case {
        const char* name;
        int missing;
        int skip;
        bool message;
    } cases[] = {{"7 of 13", 7, 0, true}, {"6 of 13", 6, 0, false}, {"skipped", 13, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        utTempFolder config;
        utScopedEnv configHome("XDG_CONFIG_HOME", config.Path().string());
        utSetProfileName(L"ZentuV1");
        ResetAppDefaults();
        // Each case gives a different answer for the same fonts, so the result of the check before
        // must not be reused.
        ResetPostScriptFontCheck();
        m_events.clear();
        // Removes the trace of the case before; otherwise the skipped case would seem to have run
        // the script.
        fs::remove(Program() / "asked");
        utWriteProfileString(L"Settings", L"GhostscriptProgram", fakeGhostscript(c.missing));
        utWriteProfileInt(L"Settings", L"SkipFontInit", c.skip);
        // With the opening splash turned off, picture 263 for the fonts is the only one looked for
        // here.
        utWriteProfileInt(L"Settings", L"ShowSplashScreen", 0);
        ASSERT_TRUE(Run());
        EXPECT_EQ(Happened("splash 263"), c.message);
        EXPECT_EQ(fs::exists(Program() / "asked"), c.skip == 0);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u) << ::testing::PrintToString(boxes);
        if (c.message) {
            EXPECT_NE(boxes[0].find("lacks 7 of the 13 standard PostScript fonts"), std::string::npos) << boxes[0];
        }
        EXPECT_TRUE(Happened("shown"));
    }
    ResetPostScriptFontCheck();
}

TEST_F(StartupTest, AFailingMainFrameEndsTheStartUpAndClosesTheSplash)
{
    m_frameWorks = false;
    EXPECT_FALSE(Run());
    EXPECT_EQ(m_startup->GetFailedStep(), 21);
    // There is no "shown" and no wait after the failed frame, yet the splash is still closed, so
    // it cannot stay on the screen after the program has given up.
    EXPECT_EQ(m_events, (std::vector<std::string>{"splash 271", "frame", "splash closed"}));
}

TEST_F(StartupTest, ACrashReportIsOfferedOnceBeforeTheSplash)
{
    utTempFolder state;
    utScopedEnv stateHome("XDG_STATE_HOME", state.Path().string());
    // Installed before the fork so that the child inherits it, and after the state folder is
    // redirected so that the report goes to the temporary one.
    ASSERT_TRUE(utInstallCrashDumpFilter(GetApplicationTitle()));
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child dies by a real signal and so leaves a genuine report, while the test process
        // goes on.
        raise(SIGSEGV);
        // Reached only if the signal does not end the child; _exit then leaves at once, without
        // running the rest of the tests or any destructor a second time.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must still end by the signal after the report is written, not by an ordinary exit.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Built by hand and not through Run(), because Services() leaves checkCrashDumps unset and the
    // other tests do without it.
    auto services = Services();
    services.checkCrashDumps = [] { utCheckPendingCrashDumps(); };
    // The services are passed as a copy, so the same set can be used for the second start below.
    m_startup = std::make_unique<BramlexStartup>(services, std::vector<std::wstring>{});
    ASSERT_TRUE(m_startup->Run());
    ASSERT_GE(m_events.size(), 2u);
    // The wording, with its spelling, is compared exactly as the program shows it.
    EXPECT_NE(m_events[0].find("a fatal error has occured"), std::string::npos) << m_events[0];
    EXPECT_EQ(m_events[1], "splash 271");
    EXPECT_EQ(Boxes().size(), 1u);
    // Answered No: the report is gone, so the next start asks nothing.
    m_events.clear();
    m_startup = std::make_unique<BramlexStartup>(services, std::vector<std::wstring>{});
    ASSERT_TRUE(m_startup->Run());
    EXPECT_TRUE(Boxes().empty());
}

namespace {
// Two screens of 1920 by 1080 side by side. The rectangles are given as left, top, right and
// bottom, so the second runs from 1920 to 3840.
class TwoMonitors : public b3dDisplaySource {
public:
    std::vector<b3dRect> GetMonitorRects() override { return {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}; }
};
}  // namespace

TEST_F(StartupTest, WindowLayoutsAreResetOnTheMonitorsOfThisRunAndTheViewMakersComeBeforeTheFrame)
{
    TwoMonitors monitors;
    // The display source is process-wide and will point at a local object, so the earlier one is
    // kept to be put back before this function ends.
    b3dDisplaySource* previous = b3dGetDisplaySource();
    // A layout left from before, which the start-up has to clear away.
    bwmState stale;
    stale.name = L"MainWindow";
    GetWindowLayoutList().Set(stale);
    // Captured by reference in run, so changing it later makes the second start fail at the view
    // makers.
    bool templatesWork = true;
    const auto run = [&] {
        BramlexStartupServices services = Services();
        services.prepareDisplays = [&] {
            // Recorded by the callback itself, so that its place among the other events can be
            // compared.
            m_events.push_back("displays");
            b3dSetDisplaySource(&monitors);
        };
        services.createViewTemplates = [&] {
            m_events.push_back("templates");
            return templatesWork;
        };
        m_startup = std::make_unique<BramlexStartup>(std::move(services), std::vector<std::wstring>{});
        return m_startup->Run();
    };
    ASSERT_TRUE(run());
    b3dSetDisplaySource(previous);
    EXPECT_TRUE(GetWindowLayoutList().GetStates().empty());
    ASSERT_NE(GetWindowLayoutList().GetScreenLayout(), nullptr);
    // A count of 2 shows that the layout was made from the source installed by prepareDisplays
    // during this run.
    EXPECT_EQ(GetWindowLayoutList().GetScreenLayout()->GetCount(), 2);
    // Gives an event's position in the record, so that comparing two positions tells which came
    // first.
    const auto at = [&](const char* event) { return std::find(m_events.begin(), m_events.end(), event); };
    EXPECT_LT(at("displays"), at("splash 271"));
    EXPECT_LT(at("templates"), at("frame"));

    // View makers that cannot be made end the start-up before the main frame.
    m_events.clear();
    templatesWork = false;
    EXPECT_FALSE(run());
    // The second run installed the local source again before it failed, so it has to be put back
    // once more.
    b3dSetDisplaySource(previous);
    EXPECT_EQ(m_startup->GetFailedStep(), 20);
    EXPECT_FALSE(Happened("frame"));
}

}  // namespace BramlexStartup_test
