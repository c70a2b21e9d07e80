// The program's start-up and shut-down: an ordered list of steps, each of which may end the
// start-up with a message. Everything that needs the desktop (the splash window, the main frame,
// the image library, the keyboard) is reached through BramlexStartupServices, so the order and
// every failure can be run without a window. Messages go through utMessageBox; settings, the
// language files and the data folder are the real ones (tests point the XDG folders and the
// program folder elsewhere).
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/utCommandLineInfo.h"
#include "util/utFileList.h"
#include "util/controls/utCommandIds.h"

class BramlexProductOptions;

struct BramlexStartupServices {
    // The product option library to load (null: the program's one).
    BramlexProductOptions* productOptions = nullptr;
    // The folder of the program, with a trailing '/'.
    std::function<std::wstring()> programFolder;
    // The Shift and Ctrl keys, as they are now.
    std::function<bool()> shiftDown;
    std::function<bool()> controlDown;
    // Asks about crash reports left by an earlier run (before the splash shows).
    std::function<void()> checkCrashDumps;
    // The image library (GraphicsMagick): set up at start-up, shut down at exit.
    std::function<bool()> initImageLibrary;
    std::function<void()> shutImageLibrary;
    // Shows the splash window with a picture of the product option library; false when it
    // could not be made. closeSplash closes it (nothing when none is up).
    std::function<bool(unsigned pictureId)> showSplash;
    std::function<void()> closeSplash;
    // Lets the monitors of the desktop be listed (before the window layout captures them).
    std::function<void()> prepareDisplays;
    // The makers of the views of the tabbed client: the drawing view of a job and the 3D view;
    // false ends the start-up.
    std::function<bool()> createViewTemplates;
    // Makes the main frame (from the frame factory); false ends the start-up. frameCreated runs
    // once it exists: icons, dropped files, the progress bars.
    std::function<bool()> createMainFrame;
    std::function<void()> frameCreated;
    // Places and shows the main window.
    std::function<void()> showMainWindow;
    // Opens a file named on the command line; false ends the start-up.
    std::function<bool(const std::wstring& path)> openDocumentFile;
    // Waits (while keeping the windows painted).
    std::function<void(std::chrono::milliseconds)> wait;
};

class BramlexStartup {
public:
    // String ids and texts of the start-up.
    static constexpr unsigned IdsNoDataLocation = 789;
    static constexpr unsigned SplashPicture = 271;
    static constexpr unsigned SplashPictureFonts = 263;
    static constexpr int SampleFirstCommand = cmd::SampleFirst;
    static constexpr int SampleMaxCount = 30;

    // services: what is left empty does nothing (and succeeds). args: the command line after
    // the program's name.
    BramlexStartup(BramlexStartupServices services, std::vector<std::wstring> args);

    // The start-up; false when a step ended it (the program then ends without a main window).
    bool Run();
    // The shut-down of what the start-up set up.
    void Shutdown();

    // The number of the step that ended the start-up, 0 when none did.
    int GetFailedStep() const { return m_failedStep; }
    // The numbers of the steps run, in order.
    const std::vector<int>& GetStepsRun() const { return m_stepsRun; }
    const utCommandLineInfo& GetCommandLine() const { return m_commandLine; }
    const utFileList& GetSampleFiles() const;
    bool WasSplashShown() const { return m_splashShown; }

    struct Step {
        int number;
        const char* name;
        bool (BramlexStartup::*run)();
    };
    static const std::vector<Step>& Steps();

private:
    bool LoadProductOptionLibrary();
    bool SetRegistryKeyAndProfile();
    bool ReadDefaultLanguage();
    bool ParseCommandLine();
    bool FindLanguageFiles();
    bool LoadLanguageResources();
    bool CheckCrashDumps();
    bool RemoveAbandonedTempFolders();
    bool CreateDataLocation();
    bool LoadAppDefaults();
    bool LoadSampleFileList();
    bool ResetWindowLayouts();
    bool CreateViewTemplates();
    bool InitImageLibrary();
    bool Set3dDisplayValues();
    bool LoadToolDatabase();
    bool CreateSplashScreen();
    bool LoadRecentFileList();
    bool CreateMainFrame();
    bool SetMainWindowTitle();
    bool StartPostProcessorScan();
    bool LoadSimulationTextures();
    bool LoadSnapSettings();
    bool LoadJobMaterialBlock();
    bool CreateDefaultMachine();
    bool ScanSingleLineFonts();
    bool RegisterDocumentFileType();
    bool ProcessShellCommand();
    bool ShowMainWindow();
    bool CloseSplash();

    std::wstring ProgramFolder() const;

    BramlexStartupServices m_services;
    std::vector<std::wstring> m_args;
    std::wstring m_programFolder;
    std::wstring m_defaultLanguage;
    utCommandLineInfo m_commandLine;
    bool m_splashShown = false;
    bool m_imageLibrary = false;
    int m_failedStep = 0;
    std::vector<int> m_stepsRun;
};
