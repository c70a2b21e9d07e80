#include "app/BramlexGuiApp.h"

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "app/BramlexApp.h"
#include "app/BramlexImageLibrary.h"
#include "app/BramlexPlainFrame.h"
#include "app/MainFrame.h"
#include "app/BramlexWxFocusKeeper.h"
#include "app/CMySplashWnd.h"
#include "document/bcdWxClipboard.h"
#include "post/windows/mcSimulationStatusBar.h"
#include "util/controls/utProgressWiring.h"
#include "util/controls/utSplashScreen.h"
#include "util/controls/utWxMessagePresenter.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utCrashDump.h"
#include "util/utFilePaths.h"
#include "util/controls/utLanguageBundle.h"
#include "view3d/b3dDisplaySource.h"
#include "view3d/windows/b3dDesktopServices.h"

namespace {
constexpr unsigned kMainIcon = 928;
std::optional<std::vector<std::string>> g_keptArguments;
}  // namespace

void BramlexGuiApp::KeepArguments(std::vector<std::string> args)
{
    g_keptArguments = std::move(args);
}

BramlexGuiApp::BramlexGuiApp() = default;
BramlexGuiApp::~BramlexGuiApp() = default;

BramlexStartupServices BramlexGuiApp::DesktopServices()
{
    BramlexStartupServices services;
    services.programFolder = [] { return GetProgramFolder(); };
    services.shiftDown = [] { return wxGetKeyState(WXK_SHIFT); };
    services.controlDown = [] { return wxGetKeyState(WXK_CONTROL); };
    services.checkCrashDumps = [] { utCheckPendingCrashDumps(); };
    services.initImageLibrary = [this] {
        BramlexInitImageLibrary(argc > 0 ? static_cast<const char*>(argv[0].utf8_str()) : nullptr);
        return true;
    };
    services.shutImageLibrary = [] { BramlexShutImageLibrary(); };
    services.showSplash = [this](unsigned picture) {
        m_splash = std::make_unique<utSplashScreen>();
        return m_splash->Show([picture] { return new CMySplashWnd(picture); });
    };
    services.closeSplash = [this] {
        if (m_splash)
            m_splash->Hide(GetMainWindow());
    };
    services.prepareDisplays = [] { b3dSetDisplaySource(&b3dDesktopDisplaySource()); };
    services.createViewTemplates = [] { return BramlexRegisterViewMakers(); };
    services.createMainFrame = [this] {
        wxFrame* frame = CreateMainFrame();
        if (!frame)
            return false;
        SetTopWindow(frame);
        GetBramlexApp().SetMainWnd(utHandleOf(frame));
        GetBramlexApp().SetUiQueue([this](std::function<void()> work) { CallAfter(std::move(work)); });
        m_focusKeeper = std::make_unique<BramlexWxFocusKeeper>();
        GetBramlexApp().SetFocusKeeper(m_focusKeeper.get());
        frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == frame && GetBramlexApp().GetMainWnd() == utHandleOf(frame))
                GetBramlexApp().SetMainWnd(nullptr);
            event.Skip();
        });
        return true;
    };
    services.frameCreated = [] {
        auto* frame = static_cast<wxFrame*>(GetMainWindow());
        wxImage icon;
        if (utLoadPicture(kMainIcon, icon)) {
            wxIcon main;
            main.CopyFromBitmap(wxBitmap(icon));
            frame->SetIcon(main);
        }
        frame->DragAcceptFiles(true);
        frame->SetTitle(wxString(GetApplicationTitle()));
        utInstallProgressBars();
        mcSimulationStatusBar::Install();
    };
    services.showMainWindow = [] {
        if (wxWindow* frame = GetMainWindow()) {
#ifdef __WXGTK3__
            // Realised first, the window is shown at once at its own size. Otherwise wxWidgets
            // waits for the window manager's frame extents and then shows it on a 2 x 1 pixel
            // allocation, which squeezes the menu bar below its minimum: a Gtk-CRITICAL on every
            // start under a window manager that reports the extents.
            gtk_widget_realize(frame->GetHandle());
#endif
            frame->Show(true);
            frame->Update();
        }
    };
    // The drawing document installs the opener; until it does, a file named on the command line
    // cannot be opened and is left alone rather than ending the start-up.
    services.openDocumentFile = [](const std::wstring& path) {
        return !GetBramlexApp().HasDocumentOpener() || GetBramlexApp().OpenDocumentFile(path) != nullptr;
    };
    services.wait = [this](std::chrono::milliseconds time) {
        auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    return services;
}

bool BramlexGuiApp::OnInit()
{
    // Every box from here on is a real window.
    utInstallWxMessagePresenter();
    // Copy and paste of drawing objects meet other running copies on the desktop's clipboard.
    static bcdWxClipboard clipboard;
    bcdSetClipboard(&clipboard);
    // Another program can only have copied while we were not in front: what the clipboard holds
    // is learnt again when we come back, without waiting for the answer.
    clipboard.Refresh();
    Bind(wxEVT_ACTIVATE_APP, [](wxActivateEvent& event) {
        if (event.GetActive())
            clipboard.Refresh();
        event.Skip();
    });
    wxInitAllImageHandlers();
    SetMainFrameFactory([] { return new MainFrame; });
    std::vector<std::wstring> args;
    if (g_keptArguments)
        for (const std::string& arg : *g_keptArguments)
            args.push_back(utWidePath(arg));
    else
        for (int i = 1; i < argc; ++i)
            args.push_back(utWidePath(std::string(argv[i].utf8_str())));
    m_startup = std::make_unique<BramlexStartup>(DesktopServices(), std::move(args));
    if (m_startup->Run())
        return true;
    if (wxWindow* frame = GetMainWindow())
        frame->Destroy();
    m_startup->Shutdown();
    return false;
}

int BramlexGuiApp::OnExit()
{
    GetBramlexApp().SetFocusKeeper(nullptr);
    GetBramlexApp().SetUiQueue({});
    m_splash.reset();
    if (m_startup)
        m_startup->Shutdown();
    return wxApp::OnExit();
}
