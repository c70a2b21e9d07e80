#include "app/BramlexStartup.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/BramlexApp.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexProductOptions.h"
#include "app/BramlexRecentFileList.h"
#include "app/bwmWindowLayoutList.h"
#include "drawing/vcSnapManager.h"
#include "import/PScriptFonts.h"
#include "post/mcPostProcessorScanner.h"
#include "post/mcShippedPostProcessors.h"
#include "post/mcTempFile.h"
#include "text/txtBramlexFontInfoList.h"
#include "util/utAppDataFolder.h"
#include "util/utFilePaths.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utLanguageFiles.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utRegisterFileType.h"
#include "util/utResourceLibrary.h"
#include "util/utStringTable.h"
#include "view3d/CSimulationForm.h"
#include "geometry/b3dGraphicsView.h"

namespace {
constexpr const wchar_t* kShippedDataFolder = L"SharedData";
constexpr const wchar_t* kSampleFolder = L"Samples";
constexpr const wchar_t* kShippedTexturesFolder = L"BitmapTextures";
// The installed program's desktop entry, from its folder (PREFIX/lib/zentu/).
constexpr const wchar_t* kInstalledDesktopEntry = L"../../share/applications/com.bramlex.Zentu.desktop";

// Copies the data shipped beside the program into the new data folder; what is there already
// stays. False when something could not be copied.
bool SeedDataFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(from, ec))
        return true;  // nothing shipped
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing, ec);
    return !ec;
}

// The folders the program writes into later and never makes itself (the machining forms' default
// tools go to "ToolpathDefaults"): made where missing, on every start, as an installer would have.
void MakeDataSubfolders()
{
    std::error_code ec;
    for (const std::wstring& folder : {utGetToolDatabaseFolder(), utGetPostProcessorFolder(),
                                       utGetToolpathDefaultsFolder(), utGetBitmapTexturesFolder()})
        std::filesystem::create_directories(utFsPath(folder), ec);
}

// The shipped textures, copied when the user's texture folder holds no file at all.
void SeedTextureFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(from, ec))
        return;
    for (auto it = std::filesystem::recursive_directory_iterator(to, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            return;
    std::filesystem::create_directories(to, ec);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                          ec);
}

// The program a desktop entry that the registration wrote starts: the first argument of its Exec
// line, in the quotes and escapes the registration writes it with. Empty when the entry has none.
std::filesystem::path RegisteredProgram(const std::filesystem::path& entry)
{
    std::ifstream in(entry, std::ios::binary);
    std::string line;
    while (std::getline(in, line) && line.rfind("Exec=", 0) != 0) {
    }
    if (line.rfind("Exec=", 0) != 0)
        return {};
    // The value's backslashes were doubled, then the argument quoted with its quote, backquote,
    // dollar and backslash escaped and '%' doubled.
    std::string value;
    for (size_t i = 5; i < line.size(); ++i) {
        value += line[i];
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\')
            ++i;
    }
    if (value.empty() || value[0] != '"')
        return {};
    std::string program;
    for (size_t i = 1; i < value.size(); ++i) {
        char c = value[i];
        if (c == '"')
            return program;
        if ((c == '\\' || c == '%') && i + 1 < value.size())
            c = value[++i];
        program += c;
    }
    return {};  // no closing quote
}

// An entry of the user's own that an earlier run from a build folder wrote for the job's type,
// for a program that is gone (the checkout moved or deleted), would still stand before the
// installed entry: it is taken away. One for a program that is there is the user's to keep.
void RemoveStaleUserRegistration()
{
    const std::wstring dataHome = utGetXdgDataHome();
    if (dataHome.empty())
        return;
    const std::filesystem::path entry = utFsPath(dataHome + L"/applications/Zentu.Document.desktop");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(entry, ec))
        return;
    const std::filesystem::path program = RegisteredProgram(entry);
    if (!program.empty() && !std::filesystem::exists(program, ec) && !ec)
        std::filesystem::remove(entry, ec);
}

std::wstring ReplaceFirst(std::wstring text, const std::wstring& what, const std::wstring& with)
{
    size_t at = text.find(what);
    if (at != std::wstring::npos)
        text.replace(at, what.size(), with);
    return text;
}
}  // namespace

BramlexStartup::BramlexStartup(BramlexStartupServices services, std::vector<std::wstring> args)
    : m_services(std::move(services)), m_args(std::move(args))
{
}

const std::vector<BramlexStartup::Step>& BramlexStartup::Steps()
{
    // The numbers follow the program's start-up order; 1 to 4 (Windows process set-up, OLE and
    // COM) have no part here. Step 22's window icon and dropped files are set by the desktop's
    // frame-created service as step 21 ends; its shell open has no part here.
    static const std::vector<Step> steps = {
        {5, "product option library", &BramlexStartup::LoadProductOptionLibrary},
        {6, "settings key and profile", &BramlexStartup::SetRegistryKeyAndProfile},
        {7, "default language", &BramlexStartup::ReadDefaultLanguage},
        {8, "command line", &BramlexStartup::ParseCommandLine},
        {9, "language files", &BramlexStartup::FindLanguageFiles},
        {10, "language bundle", &BramlexStartup::LoadLanguageResources},
        {10, "crash reports", &BramlexStartup::CheckCrashDumps},
        {11, "abandoned temporary folders", &BramlexStartup::RemoveAbandonedTempFolders},
        {11, "data location", &BramlexStartup::CreateDataLocation},
        {12, "program options", &BramlexStartup::LoadAppDefaults},
        {13, "sample files", &BramlexStartup::LoadSampleFileList},
        {14, "window layouts", &BramlexStartup::ResetWindowLayouts},
        {15, "image library", &BramlexStartup::InitImageLibrary},
        {16, "3D display values", &BramlexStartup::Set3dDisplayValues},
        {17, "tool database", &BramlexStartup::LoadToolDatabase},
        {18, "splash screen", &BramlexStartup::CreateSplashScreen},
        {19, "recent files", &BramlexStartup::LoadRecentFileList},
        {20, "view templates", &BramlexStartup::CreateViewTemplates},
        {21, "main frame", &BramlexStartup::CreateMainFrame},
        {23, "main window title and unit labels", &BramlexStartup::SetMainWindowTitle},
        {24, "post-processor scan", &BramlexStartup::StartPostProcessorScan},
        {25, "simulation textures", &BramlexStartup::LoadSimulationTextures},
        {26, "snap settings", &BramlexStartup::LoadSnapSettings},
        {27, "job material block", &BramlexStartup::LoadJobMaterialBlock},
        {28, "default machine", &BramlexStartup::CreateDefaultMachine},
        {29, "single-line fonts", &BramlexStartup::ScanSingleLineFonts},
        {30, "file type", &BramlexStartup::RegisterDocumentFileType},
        {31, "command line files", &BramlexStartup::ProcessShellCommand},
        {32, "main window", &BramlexStartup::ShowMainWindow},
        {33, "splash closed", &BramlexStartup::CloseSplash},
    };
    return steps;
}

bool BramlexStartup::Run()
{
    for (const Step& step : Steps()) {
        m_stepsRun.push_back(step.number);
        if (!(this->*step.run)()) {
            m_failedStep = step.number;
            if (m_splashShown && m_services.closeSplash)
                m_services.closeSplash();
            return false;
        }
    }
    return true;
}

void BramlexStartup::Shutdown()
{
    if (m_imageLibrary && m_services.shutImageLibrary)
        m_services.shutImageLibrary();
    m_imageLibrary = false;
    CSimulationForm::FreeTextures();
    GetBramlexApp().GetSampleFiles().RemoveAll();
}

std::wstring BramlexStartup::ProgramFolder() const
{
    return m_programFolder;
}

bool BramlexStartup::LoadProductOptionLibrary()
{
    m_programFolder = m_services.programFolder ? m_services.programFolder() : GetProgramFolder();
    BramlexProductOptions& options = m_services.productOptions ? *m_services.productOptions : BramlexProductOptions::Get();
    if (options.Load(m_programFolder + L"Common/" + BramlexProductOptions::LibraryName))
        return true;
    // Before the language bundle: a fixed English text.
    utMessageBox(std::wstring(L"Error - Failed to load resource DLL \n") + BramlexProductOptions::LibraryName, MB_OK);
    return false;
}

bool BramlexStartup::SetRegistryKeyAndProfile()
{
    // Settings live in $XDG_CONFIG_HOME/Bramlex/<title>V1.ini.
    utSetProfileName(utApplicationProfileName());
    return true;
}

bool BramlexStartup::ReadDefaultLanguage()
{
    // Directly in the settings file's root group, not in a section.
    m_defaultLanguage = utGetProfileString(L"", L"DefaultLanguage", L"ENU");
    return true;
}

bool BramlexStartup::ParseCommandLine()
{
    m_commandLine = utCommandLineInfo(m_defaultLanguage);
    m_commandLine.ParseCommandLine(m_args);
    // No file named: no empty job is made.
    if (m_commandLine.m_nShellCommand == utCommandLineInfo::FileNew)
        m_commandLine.m_nShellCommand = utCommandLineInfo::FileNothing;
    return true;
}

bool BramlexStartup::FindLanguageFiles()
{
    // A code that is not three letters goes into no path: the bundle then stays unfound and the
    // next step ends the start-up naming the code.
    utLanguageFiles::Get() = utLanguageFiles(m_programFolder);
    utLanguageFiles::Get().SetLanguage(m_commandLine.GetLanguage());
    return true;
}

bool BramlexStartup::LoadLanguageResources()
{
    const std::wstring& path = utLanguageFiles::Get().GetResourceLibraryPath();
    if (!path.empty()) {
        int code = utVerifyResourceLibrary(path, utResourceLibraryMarker(), utResourceLibraryFiller());
        if (code != 0) {
            utMessageBox(utResourceLibraryErrorText(code, path.c_str()), MB_OK | MB_ICONERROR, L"Resource DLL Error");
            return false;
        }
        if (auto bundle = utLanguageBundle::Open(path)) {
            utLanguageBundle::Install(bundle);
            return true;
        }
    }
    utMessageBox(L"Resource DLL not found\n\nFailed to load resources for language \"" + m_commandLine.GetLanguage() +
                     L"\" \n\nPlease re-install the application",
                 MB_OK | MB_ICONERROR, L"");
    return false;
}

bool BramlexStartup::CheckCrashDumps()
{
    if (m_services.checkCrashDumps)
        m_services.checkCrashDumps();
    return true;
}

// A copy of the program killed during a conversion leaves its private temporary folder behind,
// with up to a whole picture's converted files in it: the next start takes those away.
bool BramlexStartup::RemoveAbandonedTempFolders()
{
    mcRemoveAbandonedTempFolders();
    return true;
}

bool BramlexStartup::CreateDataLocation()
{
    if (utAppDataFolderExists()) {
        MakeDataSubfolders();
        return true;
    }
    // There is no installer: the first start makes the folder and puts the shipped data in it.
    const std::wstring folder = utGetAppDataFolder();
    if (!folder.empty() && utCreateAppDataFolder() &&
        SeedDataFolder(utFsPath(m_programFolder + kShippedDataFolder), utFsPath(folder))) {
        MakeDataSubfolders();
        return true;
    }
    std::wstring format;
    if (utLoadFormatString(IdsNoDataLocation, "%ls", format))
        utMessageBox(ReplaceFirst(format, L"%ls", folder), MB_USERICON);
    else
        utMessageBoxId(IdsNoDataLocation, MB_USERICON);
    utMessageBox(L"Failed to create data location", MB_OK);
    return false;
}

bool BramlexStartup::LoadAppDefaults()
{
    ::LoadAppDefaults();
    return true;
}

const utFileList& BramlexStartup::GetSampleFiles() const
{
    return GetBramlexApp().GetSampleFiles();
}

bool BramlexStartup::LoadRecentFileList()
{
    GetBramlexApp().GetRecentFiles().ReadList();
    return true;
}

bool BramlexStartup::LoadSampleFileList()
{
    utFileList& samples = GetBramlexApp().GetSampleFiles();
    samples.RemoveAll();
    samples.Build(m_programFolder + kSampleFolder, {L"*.tsk"}, true, SampleFirstCommand, SampleMaxCount);
    return true;
}

bool BramlexStartup::ResetWindowLayouts()
{
    // A layout is only restored on the monitors it was made on: these are the ones of this run.
    if (m_services.prepareDisplays)
        m_services.prepareDisplays();
    GetWindowLayoutList().ResetAndCapture();
    return true;
}

bool BramlexStartup::CreateViewTemplates()
{
    return !m_services.createViewTemplates || m_services.createViewTemplates();
}

bool BramlexStartup::InitImageLibrary()
{
    m_imageLibrary = !m_services.initImageLibrary || m_services.initImageLibrary();
    return true;  // without it only some picture formats are missing
}

bool BramlexStartup::LoadToolDatabase()
{
    // The machine list tells the user itself about a machine without its database; a job can
    // still be set up without tools, so start-up goes on either way.
    GetBramlexApp().LoadToolDatabase();
    return true;
}

bool BramlexStartup::CreateSplashScreen()
{
    // More than half of the PostScript base fonts missing from Ghostscript: the fonts splash shows
    // whatever the settings say, and one message names the missing fonts while it is up.
    const bool prepareFonts =
        utGetProfileInt(L"Settings", L"SkipFontInit", 0) == 0 && GetMissingPostScriptFontPercent() > 50.0;
    bool wanted = prepareFonts ||
                  (utGetProfileInt(L"Settings", L"ShowSplashScreen", 1) != 0 && GetWindowShowSplashScreen());
    std::error_code ec;
    if (std::filesystem::exists(utFsPath(m_programFolder + L"NoSplash.txt"), ec))
        wanted = false;
    if (m_services.shiftDown && m_services.controlDown && m_services.shiftDown() && m_services.controlDown())
        wanted = false;
    if (wanted && m_services.showSplash) {
        m_splashShown = m_services.showSplash(prepareFonts ? SplashPictureFonts : SplashPicture);
        if (!m_splashShown)
            utMessageBox(L"Failed to create splash screen", MB_ICONERROR);
    }
    if (prepareFonts)
        PreparePostScriptFonts();  // start-up goes on whatever it finds
    return true;
}

bool BramlexStartup::CreateMainFrame()
{
    if (m_services.createMainFrame && !m_services.createMainFrame())
        return false;
    if (m_services.frameCreated)
        m_services.frameCreated();
    return true;
}

bool BramlexStartup::SetMainWindowTitle()
{
    GetBramlexApp().LoadUnitLabels();
    return true;
}

bool BramlexStartup::StartPostProcessorScan()
{
    // The shipped post-processors go into the user's folder first (never over the user's own
    // copies); then that folder is read on the scanner's thread.
    mcInstallShippedPostProcessors();
    return mcStartPostProcessorScan([](const std::wstring& name, const std::function<bool(int feature)>& supports) {
        return GetBramlexApp().FilterPostProcessor(name, supports);
    });
}

bool BramlexStartup::LoadSimulationTextures()
{
    // The shipped pictures go into an empty texture folder; the user's own are never replaced.
    SeedTextureFolder(utFsPath(m_programFolder + kShippedTexturesFolder), utFsPath(utGetBitmapTexturesFolder()));
    // Too few pictures leave the material in its plain colour (the message has said so); the
    // program is usable without them.
    CSimulationForm::LoadTextures();
    return true;
}

bool BramlexStartup::LoadSnapSettings()
{
    GetSnapManager().LoadSettings();
    return true;
}

bool BramlexStartup::LoadJobMaterialBlock()
{
    GetBramlexApp().LoadNewJobMaterialBlock();
    return true;
}

bool BramlexStartup::CreateDefaultMachine()
{
    GetBramlexApp().CreateDefaultMachine();
    return true;
}

bool BramlexStartup::ScanSingleLineFonts()
{
    // A missing or empty folder just leaves the list empty; the scan never fails start-up.
    txtBramlexFontInfoList::Installed().ScanFolder(m_programFolder + L"Fonts", false);
    return true;
}

bool BramlexStartup::RegisterDocumentFileType()
{
    // An installed program has the desktop's registration beside its folder: the entry in the
    // application menu with the job's type, the type and the icons. A registration of the user's
    // own would take its place, so only a program run where it was built registers itself.
    std::error_code ec;
    if (std::filesystem::is_regular_file(utFsPath(m_programFolder + kInstalledDesktopEntry), ec)) {
        RemoveStaleUserRegistration();
        return true;
    }
    // A failed registration is not the user's concern at start-up.
    RegisterFileType(L".tsk", L"Zentu.Document", L"Zentu file", m_programFolder + L"Icons/tsk_icon.ico", true);
    return true;
}

bool BramlexStartup::Set3dDisplayValues()
{
    b3dDisplaySettings& display = b3dGetDisplaySettings();
    display.buttonStripMode = 2;  // the five view buttons
    display.plainBackgroundState = 0;
    display.reliefCentring = true;
    return true;
}

bool BramlexStartup::ProcessShellCommand()
{
    if (m_commandLine.m_nShellCommand != utCommandLineInfo::FileOpen)
        return true;
    // A name relative to the folder the program was started in is made whole now: the job keeps
    // it, and the recent jobs list it once.
    return !m_services.openDocumentFile ||
        m_services.openDocumentFile(BramlexRecentFileList::Absolute(m_commandLine.m_strFileName));
}

bool BramlexStartup::ShowMainWindow()
{
    if (m_services.showMainWindow)
        m_services.showMainWindow();
    return true;
}

bool BramlexStartup::CloseSplash()
{
    if (m_splashShown) {
        if (m_services.wait)
            m_services.wait(std::chrono::milliseconds(500));
        if (m_services.closeSplash)
            m_services.closeSplash();
    }
    m_splashShown = false;
    return true;
}
