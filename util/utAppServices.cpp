/*
 * Holds the one pointer to the installed services and forwards the program's short calls to it.
 * Most of these calls load the pointer once and fall back to a built-in answer when it is null.
 * SetAppWorking goes through GetAppServices instead and so stops the program when nothing is
 * installed.
 */
#include "util/utAppServices.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/ThisProcess.h"
#include "util/utFilePaths.h"

namespace {
// Read by the post-processor scanner's thread and the crash filter: kept atomic.
std::atomic<utAppServices*> g_services{nullptr};
}  // namespace

std::wstring utAppServices::ExecutableFolder()
{
    std::string path = ExecutablePath();
    if (path.empty())
        return L"./";
    // Keeps everything up to and including the last '/': "/opt/app/prog" gives "/opt/app/".
    path.erase(path.rfind('/') + 1);
    return utWidePath(path);
}

// Stores the pointer without taking ownership: the object must outlive its installation and every
// call still running on another thread.
void SetAppServices(utAppServices* services)
{
    g_services.store(services);
}

utAppServices* FindAppServices()
{
    return g_services.load();
}

utAppServices& GetAppServices()
{
    utAppServices* services = g_services.load();
    if (!services) {
        std::fputs("Internal error: the application's services were asked for before start-up installed them\n",
                   stderr);
        std::abort();
    }
    return *services;
}

void SetAppWorking(bool on)
{
    GetAppServices().SetWorking(on);
}

bool IsAppWorking()
{
    // Loaded once into a local, so the test and the call use the same pointer even if another
    // thread changes the installed services in between.
    utAppServices* services = FindAppServices();
    return services && services->IsWorking();
}

void HideSplashScreen()
{
    if (utAppServices* services = FindAppServices())
        services->HideSplash();
}

std::wstring GetApplicationTitle()
{
    utAppServices* services = FindAppServices();
    return services ? services->GetTitle() : utAppServices::DefaultTitle;
}

std::wstring GetProgramFolder()
{
    utAppServices* services = FindAppServices();
    return services ? services->GetProgramFolder() : utAppServices::ExecutableFolder();
}

int GetProgramVersionNumber()
{
    utAppServices* services = FindAppServices();
    return services ? services->GetProgramVersionNumber() : utAppServices::VersionNumber;
}

utWindowHandle* GetMainWindowHandle()
{
    utAppServices* services = FindAppServices();
    return services ? services->GetMainWnd() : nullptr;
}
