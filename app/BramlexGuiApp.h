// The desktop program's wxWidgets application: OnInit runs the start-up over the desktop's
// services, OnExit shuts down.
#pragma once
#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

#include "app/BramlexStartup.h"

class utSplashScreen;
class BramlexFocusKeeper;

class BramlexGuiApp : public wxApp {
public:
    BramlexGuiApp();
    ~BramlexGuiApp() override;

    bool OnInit() override;
    int OnExit() override;

    // The start-up's services as the desktop gives them.
    BramlexStartupServices DesktopServices();
    BramlexStartup* GetStartup() const { return m_startup.get(); }

    // The arguments as the system gave them, kept by main before the toolkit reads them: the
    // toolkit converts its own copy through the locale and drops an argument that does not
    // convert (a file name holding a byte that is not UTF-8). Without them (the test programs)
    // the toolkit's copy is read.
    static void KeepArguments(std::vector<std::string> args);

private:
    std::unique_ptr<BramlexStartup> m_startup;
    std::unique_ptr<utSplashScreen> m_splash;
    std::unique_ptr<BramlexFocusKeeper> m_focusKeeper;
};
