// What the computing core asks of the application it runs in: the working state, the title,
// program folder and version, the closing of the splash window, the main window that owns message
// boxes, the job's units, whether a job is open, the geometry-fixing timeout and the user-interface
// thread's queue. The application shell implements it and installs it at start-up; a test program
// installs one of its own. The core never sees the shell itself.
//
// What a floor above asks of the application about its own types it declares itself, as a role
// the application's services also play (the tools' mcJobServices, the 3D view's b3dViewOptions,
// the toolpaths' mcWrappedDisplayHost); the floor finds it with FindAppRole.
#pragma once
#include <functional>
#include <string>

#include "util/utWindowHandle.h"

class utAppServices {
public:
    static constexpr const wchar_t* DefaultTitle = L"Zentu";
    static constexpr int VersionNumber = 507;
    static constexpr int DefaultGeometryFixingTimeout = 60;
    // String ids of the unit labels.
    static constexpr unsigned IdsMillimetres = 125;
    static constexpr unsigned IdsInches = 126;
    // The settings section that keeps the material block of a new job.
    static constexpr const wchar_t* NewFileMaterialSection = L"NewFileMaterialBlock";

    virtual ~utAppServices() = default;

    // The working count (user-interface thread): raised by one for true, lowered for false.
    virtual void SetWorking(bool on) = 0;
    virtual int GetWorkingCount() const = 0;
    bool IsWorking() const { return GetWorkingCount() > 0; }

    // May be called from any thread.
    virtual std::wstring GetTitle() const = 0;
    // The folder of the program file, with a trailing '/'.
    virtual std::wstring GetProgramFolder() const { return ExecutableFolder(); }
    virtual int GetProgramVersionNumber() const { return VersionNumber; }

    // The splash window installs how it is closed while it is up and clears it (empty function)
    // when it goes; message boxes close it first. Both may be called from any thread.
    virtual void SetSplashCloser(std::function<void()> closer) = 0;
    virtual void HideSplash() = 0;

    // The owner of every message box; null while there is no main window.
    virtual utWindowHandle* GetMainWnd() const = 0;
    virtual void SetMainWnd(utWindowHandle* wnd) = 0;

    // The job: its units and the label of its units.
    virtual bool IsJobMetric() const = 0;
    virtual std::wstring GetUnitLabel() const = 0;
    // Whether a drawing job is open.
    virtual bool HasOpenCadDoc() const = 0;

    // The program option "ToolpathGeometryFixingTimeout", in seconds.
    virtual int GetToolpathGeometryFixingTimeout() const = 0;

    // Hands work to the user-interface thread without waiting for it (at once when there is no
    // queue). May be called from any thread.
    virtual void QueueOnUi(std::function<void()> work) = 0;

    // The folder of the running executable, with a trailing '/' ("./" when unknown).
    static std::wstring ExecutableFolder();
};

// The installed services. Start-up installs the application's; null uninstalls. Without any
// installed, GetAppServices stops the program with a message naming the missing start-up step.
void SetAppServices(utAppServices* services);
utAppServices* FindAppServices();
utAppServices& GetAppServices();

// The installed services in a role a floor above declares for itself: null when none are
// installed or they do not play it. May be called from any thread.
template <class Role>
Role* FindAppRole()
{
    return dynamic_cast<Role*>(FindAppServices());
}

// Installs services for the lifetime of the object and puts the previous ones back (test hosts).
class utScopedAppServices {
public:
    explicit utScopedAppServices(utAppServices& services) : m_previous(FindAppServices()) { SetAppServices(&services); }
    ~utScopedAppServices() { SetAppServices(m_previous); }
    utScopedAppServices(const utScopedAppServices&) = delete;
    utScopedAppServices& operator=(const utScopedAppServices&) = delete;

private:
    utAppServices* m_previous;
};

// The short forms the program calls. Those that the crash filter and the message boxes reach
// before start-up has installed anything answer as a program without a shell would: the built-in
// title, no splash, not working, no main window.
void SetAppWorking(bool on);
bool IsAppWorking();
void HideSplashScreen();
std::wstring GetApplicationTitle();
std::wstring GetProgramFolder();
int GetProgramVersionNumber();
utWindowHandle* GetMainWindowHandle();
