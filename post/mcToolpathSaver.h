// The base of the task-panel forms that write toolpaths as machine files (the toolpath save form,
// the quick-engrave form). It owns the choice of post-processor and output device and the whole
// output: a fresh post-processor per save drives one output run (once per tiling panel when the
// job is tiled), and the result goes to a file the user chose, a printer queue in raw mode, a
// program the definition names, or a running machine controller.
//
// This class holds no window: it keeps the state of its controls (by the form's control ids) and
// reaches dialogs, the spooler, programs and the controller through injected services, so tests
// drive it directly. The wx form shows the state and passes the user's actions in.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "post/mcPostPInfo.h"
#include "toolpath/mcDicedPanelMonitor.h"

class mcConfigPostProcessor;
class mcControllerLink;
class mcDicedPanelManager;
class mcPrintSpooler;
class mcProcessRunner;
class mcToolpath;
class mcToolpathInfo;
class mcToolpathManager;
class mcToolpathOutput;
class mcWritingProgress;
class utParameterList;
class utProgressBar;

// The dialogs the saver opens.
class mcSaverDialogs {
public:
    virtual ~mcSaverDialogs() = default;
    // The save dialog (asking before overwriting): extension without the dot, the filter
    // "name|*.ext||", the proposed file name. True and the chosen path on OK.
    virtual bool ChooseSaveFile(const std::wstring& extension, const std::wstring& filter,
                                const std::wstring& proposed, std::wstring& path) = 0;
    // The printer chooser; true and the printer's name and driver on OK.
    virtual bool ChoosePrinter(const std::vector<std::pair<std::wstring, std::wstring>>& printers,
                               std::wstring& name, std::wstring& driver) = 0;
};

struct mcSaverServices {
    mcSaverDialogs* dialogs = nullptr;  // none: every dialog is cancelled
    mcPrintSpooler* spooler = nullptr;  // none: the CUPS spooler
    mcProcessRunner* runner = nullptr;  // none: the system's
    mcToolpathManager* manager = nullptr;  // none: the global toolpath manager
    std::function<std::unique_ptr<mcControllerLink>(const std::wstring& name)> makeController;  // none: LinuxCNC
    std::function<std::wstring()> documentPath;  // the open job's file, empty for none
    // The bar with a Cancel button shown while a machine file is written; none: the program's
    // (mcToolpathSaver::SetProgressMaker), or no bar at all.
    std::function<std::unique_ptr<utProgressBar>(const std::wstring& text)> makeProgress;
    int programWaitMs = 60000;  // how long a program run after the output may take
};

// The state of one control of the form.
struct mcSaverControl {
    bool shown = true;
    bool enabled = true;
    bool checked = false;
    std::wstring text;
};

// What the form's window does when the state changes.
class mcToolpathSaverView {
public:
    virtual ~mcToolpathSaverView() = default;
    virtual void ControlsChanged() = 0;
};

class mcToolpathSaver : public mcDicedPanelMonitor {
public:
    enum ControlId {
        IdPostList = 1505,
        IdPostCaption = 1506,
        IdSave = 1063,
        IdOutputToDevice = 1507,
        IdDeviceLabel = 1508,
        IdDeviceName = 1509,
        IdChooseDevice = 1510,
        IdTiling = 1000
    };
    // String ids.
    static constexpr unsigned IdsPrintFailed = 286, IdsOpenPrinterFailed = 287, IdsSendToMachine = 388,
                              IdsSaveToolpaths = 389, IdsNoPrinterForDriver = 532, IdsSaveFailed = 535,
                              IdsControllerNotFound = 536, IdsSplitFiles = 719, IdsRenamedFirstFile = 720,
                              IdsTilingOff = 802, IdsTilingWrapped = 864, IdsWritingMachineFile = 869;
    static constexpr size_t SpoolBlock = 10240;

    // deviceName, deviceDriver, filter null: none given. Both forms pass only the variable source.
    mcToolpathSaver(bool forceDevice, const std::wstring* deviceName, const std::wstring* deviceDriver,
                    const std::vector<std::wstring>* filter, utParameterList* variableSource, bool showTiling,
                    mcSaverServices services = {});
    ~mcToolpathSaver() override;
    mcToolpathSaver(const mcToolpathSaver&) = delete;
    mcToolpathSaver& operator=(const mcToolpathSaver&) = delete;

    // The form's window: set when it exists (its controls are shown from the state here).
    void SetView(mcToolpathSaverView* view) { m_view = view; }

    // The dialog start and the refresh of the controls.
    virtual bool OnInitDialog();
    virtual bool UpdateControls();

    // Command handlers.
    void OnSaveToolpath();
    void OnPostSelected(int listIndex);
    void OnOutputToDeviceClicked(bool checked);
    void OnChooseDevice();
    void OnTilingClicked();

    // What the deriving forms provide.
    virtual void OnPostChanged() {}
    virtual bool IsOutputAllVisible() { return false; }
    virtual bool CanSave() = 0;
    virtual bool PrepareWrappedOutput(bool wrapX, mcToolpathInfo& header);
    virtual const mcPostPInfo* GetSelectedPost();
    virtual bool IsFixedPost() { return false; }

    // Output operations.
    mcToolpath* GetFirstOutputToolpath(bool allVisible);
    mcToolpath* GetNextOutputToolpath(mcToolpath* toolpath, bool allVisible);
    bool OutputToFile(const std::wstring& path, const mcPostPInfo& post, bool allVisible, mcToolpathInfo* header);
    bool OutputToPrinterPort(bool allVisible);
    bool SpoolFileToPrinter(const std::wstring& documentName, const std::wstring& file, const std::wstring& printer,
                            const std::wstring& driver);
    bool OutputToFileViaExe(const std::wstring& path, const mcPostPInfo& post, bool allVisible, mcToolpathInfo* header);
    bool SendToolpathToMachine(const std::wstring& path, const mcPostPInfo& post, bool allVisible,
                               mcToolpathInfo* header);

    // Panel notifications.
    void OnPanelManagerCreated(mcDicedPanelManager* manager) override { OnPanelsChanged(manager); }
    void OnPanelsRebuilt(mcDicedPanelManager* manager) override { OnPanelsChanged(manager); }
    void OnTilingEnabledChanged(mcDicedPanelManager* manager) override { OnPanelsChanged(manager); }
    void OnPanelManagerDestroyed(mcDicedPanelManager*) override { OnPanelsRemoved(); }
    void OnPanelsChanged(mcDicedPanelManager* manager);
    void OnPanelsRemoved();

    // The state the window shows.
    const mcSaverControl& Control(int id) const;
    const std::vector<std::wstring>& GetListEntries() const { return m_listEntries; }
    int GetListSelection() const { return m_listSelection; }

    // The bar every saver without a maker of its own shows while it writes; the window side
    // installs it, a program without windows has none.
    using ProgressMaker = std::unique_ptr<utProgressBar> (*)(const std::wstring& text);
    static void SetProgressMaker(ProgressMaker maker);
    // Whether the user cancelled the last output: nothing was written and nothing is said.
    bool WasCancelled() const { return m_cancelled; }

    // The process-wide output choices, shared by every saver.
    static bool& OutputToDevice();
    static std::wstring& DeviceName();
    static std::wstring& DeviceDriver();

    // The proposed file name for a toolpath name: characters a file name cannot hold become "_".
    static std::wstring ProposedFileName(const std::wstring& toolpathName);
    // Splits a command template into arguments (blanks separate them, double quotes group), then
    // replaces each key in each argument by its value, as plain text.
    static std::vector<std::string> ExpandTemplate(const std::string& pattern,
                                                   const std::vector<std::pair<std::string, std::string>>& values);

protected:
    mcSaverControl& Ctl(int id) { return m_controls[id]; }
    void Changed();
    mcToolpathManager& Manager() const;
    mcProcessRunner& Runner();
    mcPrintSpooler& Spooler();
    bool DeviceOutputReady();
    void FillPostList();
    bool PassesFilter(const mcPostPInfo& post) const;
    void SwitchDeviceOutputOff();
    // Reads the command file named after the first "|" of text, in the post's folder: the program
    // and the argument template, which must contain key. False after a message.
    bool ReadCommandFile(const mcPostPInfo& post, const std::wstring& text, const char* key, std::string& program,
                         std::string& pattern);
    // The bar shown while a file is written, or none.
    std::unique_ptr<utProgressBar> MakeProgressBar() const;

    bool m_forceDevice;
    bool m_showTiling;
    utParameterList* m_variableSource;
    std::vector<std::wstring> m_filter;
    mcSaverServices m_services;
    mcToolpathSaverView* m_view = nullptr;
    bool m_windowExists = false;
    std::map<int, mcSaverControl> m_controls;
    std::vector<std::wstring> m_listEntries;
    int m_listSelection = -1;
    std::unique_ptr<mcProcessRunner> m_ownRunner;
    std::unique_ptr<mcPrintSpooler> m_ownSpooler;
    int m_outputError = 0;  // the system's error code of the last failed file output
    bool m_cancelled = false;  // the user cancelled the last output
};
