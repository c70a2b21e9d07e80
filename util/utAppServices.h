// What the computing core asks of the application it runs in: the working state, the title,
// program folder and version, the closing of the splash window, the main window that owns message
// boxes, the job's units and material block, the default machine, whether a job is open, and the
// geometry-fixing timeout. The application shell implements it and installs it at start-up; a
// test program installs one of its own. The core never sees the shell itself.
#pragma once
#include <functional>
#include <string>

#include "util/utWindowHandle.h"

class mcMaterialBlock;
class mcMachineProperties;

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

    // The job: its units, the label of its units, its one material block (never none).
    virtual bool IsJobMetric() const = 0;
    virtual std::wstring GetUnitLabel() const = 0;
    virtual mcMaterialBlock& GetJobMaterialBlock() = 0;
    // The machine bed shown around the job; null until one is created.
    virtual mcMachineProperties* GetMachineProperties() const = 0;
    // Whether a drawing job is open.
    virtual bool HasOpenCadDoc() const = 0;

    // The program option "ToolpathGeometryFixingTimeout", in seconds.
    virtual int GetToolpathGeometryFixingTimeout() const = 0;

    // The 3D view's program options: the two colours of the shaded background (0x00BBGGRR),
    // whether it is shaded (else plain in the top colour), and whether the origin is drawn. A host
    // without settings answers the built-in values.
    virtual unsigned Get3dViewTopColour() const { return 0xFFB4B4; }
    virtual unsigned Get3dViewBottomColour() const { return 0xFFE2E2; }
    virtual bool Get3dViewShaded() const { return true; }
    virtual void Set3dViewShaded(bool) {}
    virtual bool Get3dViewOriginDrawn() const { return false; }

    // The program's rotary wrap was just reset after the user chose to leave the wrapped display:
    // the 3D view shows the job flat again, with its flat material. A host without views has
    // nothing to show.
    virtual void OnRotaryWrapLeft() {}

    // Hands work to the user-interface thread without waiting for it (at once when there is no
    // queue). May be called from any thread.
    virtual void QueueOnUi(std::function<void()> work) = 0;
    // The post-processor scanner's filter, run on the scanner's thread for each definition it
    // reads; false leaves the post-processor out of the list.
    virtual bool FilterPostProcessor(const std::wstring& name, const std::function<bool(int feature)>& supports) = 0;

    // The folder of the running executable, with a trailing '/' ("./" when unknown).
    static std::wstring ExecutableFolder();
};

// The installed services. Start-up installs the application's; null uninstalls. Without any
// installed, GetAppServices stops the program with a message naming the missing start-up step.
void SetAppServices(utAppServices* services);
utAppServices* FindAppServices();
utAppServices& GetAppServices();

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
mcMaterialBlock& GetJobMaterialBlock();
