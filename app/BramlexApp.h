// The application object and the services the rest of the program asks of it: the working
// count, the title, the program folder and version, the job's units and material block, the
// main window, and the closing of the splash window. The desktop shell fills in the main frame
// and the splash window through the hooks below when it creates them.
#pragma once
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/BramlexRecentFileList.h"
#include "geometry/b3dViewOptions.h"
#include "tools/mcJobServices.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcWrappedDisplayQuestion.h"
#include "util/utAppServices.h"
#include "util/utFileList.h"
#include "util/controls/utCommandIds.h"

class mcMachineProperties;
class wxWindow;

// What the main frame does when the application enters and leaves its working state: on entry
// remember the focus window and disable its command bars, toolboxes and views; on leaving
// enable them and give the focus back.
class BramlexWorkingObserver {
public:
    virtual ~BramlexWorkingObserver() = default;
    virtual void OnWorkingStarted() = 0;
    virtual void OnWorkingEnded() = 0;
};

// Where the focus was when the program started working, given back when it stops: the window
// layer remembers the focused window and gives the focus back only if that window still exists.
class BramlexFocusKeeper {
public:
    virtual ~BramlexFocusKeeper() = default;
    virtual void Remember() = 0;
    virtual void Restore() = 0;  // and forget
    virtual void Forget() = 0;
};

// A job open in the program, as the application sees it. The drawing document implements it.
class BramlexDocument {
public:
    virtual ~BramlexDocument() = default;
    // True for the drawing document (the only kind the one-job rule is about).
    virtual bool IsCadDoc() const { return true; }
    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    virtual std::wstring GetTitle() const = 0;
    // Saves the job; true when saved. The document reports its own failure.
    virtual bool SaveFile() = 0;
    // Closes the job; the application has already forgotten it.
    virtual void OnCloseDocument() = 0;
    // The job's file, empty while it has none.
    virtual std::wstring GetPathName() const { return {}; }
    // Asks for a file name and saves the job under it, which becomes the job's file; false when
    // cancelled or not saved (the document reports its own failure).
    virtual bool SaveFileAs() { return false; }
    // The job's notes; one starting with "." asks to be shown when the job opens.
    virtual std::wstring GetNotes() const { return {}; }
    // After a job is opened: tell the model-tree monitors and attach the layer monitors.
    virtual void AttachMonitors() {}
    // The job's rotary wrapping and its cylinder (diameter in the job's units, Z zero on the
    // surface, X wrapped, the user may change them); false when the job is not wrapped.
    virtual bool IsWrapped() const { return false; }
    virtual bool GetWrapParameters(double& /*diameter*/, bool& /*zOnSurface*/, bool& /*wrapX*/,
                                   bool& /*userCanChange*/) const
    {
        return false;
    }
};

// What the one-job rule asks of the main frame.
class BramlexJobFrame {
public:
    virtual ~BramlexJobFrame() = default;
    // Closes the form of the main toolbox (without rebuilding the drawing toolbox's icons) and
    // focuses the active view.
    virtual void CloseMainToolboxForm() {}
    // Records the open job's window layout.
    virtual void SaveWindowLayout() {}
    // Shows the main window again when it is minimised.
    virtual void RestoreMainWindow() {}
    // Rebuilds the drawing toolbox's icon groups (a close that was refused).
    virtual bool CreateToolBars() { return true; }
    // Posts a command to the main window.
    virtual void PostCommand(int /*id*/) {}
    // Hands a wheel turn at a screen point to the active view when the point lies inside it;
    // false when it does not.
    virtual bool ForwardMouseWheel(unsigned /*flags*/, int /*delta*/, int /*x*/, int /*y*/) { return false; }
};

// The application's answers to the computing core's questions (utAppServices) and to those the
// floors above util ask in roles of their own: the job's material block and machine
// (mcJobServices), the 3D view's options (b3dViewOptions) and leaving the wrapped display
// (mcWrappedDisplayHost). The object installs itself when it is constructed, before the
// program's entry routine runs.
class BramlexApp : public utAppServices, public mcJobServices, public b3dViewOptions, public mcWrappedDisplayHost {
public:
    BramlexApp();
    ~BramlexApp() override;
    BramlexApp(const BramlexApp&) = delete;
    BramlexApp& operator=(const BramlexApp&) = delete;

    // Working count (user-interface thread).
    void SetWorking(bool on) override;
    int GetWorkingCount() const override { return m_workingCount; }

    std::wstring GetTitle() const override;
    void SetTitle(const std::wstring& title);

    // The job's units and block.
    bool IsJobMetric() const override { return m_materialBlock.IsMetric(); }
    // String 125 (millimetres) or 126 (inches), as loaded by LoadUnitLabels.
    std::wstring GetUnitLabel() const override;
    // Takes the unit labels from the loaded language bundle (start-up, after the bundle).
    void LoadUnitLabels();
    mcMaterialBlock& GetMaterialBlock() { return m_materialBlock; }
    mcMaterialBlock& GetJobMaterialBlock() override { return m_materialBlock; }
    // Start-up and every new job: the job's block becomes the one of the new-job settings.
    void LoadNewJobMaterialBlock();

    // The machine bed shown around the job. Start-up replaces it by the default router, a
    // 2500 x 1200 mm "Router 4x8" whose area is painted from the job's block.
    void CreateDefaultMachine();
    // Null until a machine is created.
    mcMachineProperties* GetMachineProperties() const override { return m_machine.get(); }

    // Start-up: copies the starter database shipped in starterFolder ("ToolDatabase/tools.tool_db"
    // beside the program) into the user's tool database folder when that holds none, then starts
    // the machine list with the single database "tools.tool_db" (mode 0). False when the machine
    // list could not be started (no data folder).
    bool LoadToolDatabase(const std::wstring& starterFolder);
    bool LoadToolDatabase();

    // The Machines menu (command ids 32100 + index): selects the machine of the command, or shows
    // "Machine not found!". The main frame then refreshes what depends on the machine.
    struct MachineSelection {
        bool selected = false;
        // A machine was selected before and "SupportsRotary" differs between it and the new one.
        bool rotaryChanged = false;
        bool supportsRotary = false;
    };
    MachineSelection SelectMachineCommand(int commandId);
    // Whether the menu item of commandId is the selected machine (the check mark).
    bool IsMachineCommandSelected(int commandId) const;

    // The program option "ToolpathGeometryFixingTimeout" (section "AppDefaults"): the seconds
    // after which a Voronoi computation that keeps restarting may be given up.
    int GetToolpathGeometryFixingTimeout() const override { return m_geometryFixingTimeout; }
    unsigned Get3dViewTopColour() const override;
    unsigned Get3dViewBottomColour() const override;
    bool Get3dViewShaded() const override;
    void Set3dViewShaded(bool on) override;
    bool Get3dViewOriginDrawn() const override;
    bool GetPrintShadedBackground() const override;
    // The 3D view leaves its rotary display; without a view the job's material is shown flat.
    void OnRotaryWrapLeft() override;
    // Below 15 becomes 15; above 600 becomes the default 60. Stored and written at once.
    void SetToolpathGeometryFixingTimeout(int seconds);
    // Start-up: takes the stored value as it stands, the value in memory when none is stored.
    void LoadToolpathGeometryFixingTimeout();

    // The main window: owner of every message box; null until the main frame exists.
    utWindowHandle* GetMainWnd() const override { return m_mainWnd; }
    void SetMainWnd(utWindowHandle* wnd) override { m_mainWnd = wnd; }
    void SetWorkingObserver(BramlexWorkingObserver* observer) { m_workingObserver = observer; }

    // The splash window installs how it is closed while it is up, and clears it (empty function)
    // when it goes. May be called from any thread.
    void SetSplashCloser(std::function<void()> closer) override;
    void HideSplash() override;

    // The focus given back when the working count returns to 0 (null: none kept).
    void SetFocusKeeper(BramlexFocusKeeper* keeper) { m_focusKeeper = keeper; }

    // The open jobs. The document registers itself when it opens and the application forgets
    // it when it closes.
    void AddOpenDocument(BramlexDocument* document);
    void RemoveOpenDocument(BramlexDocument* document);
    // Adds every open document at the head of the list.
    void EnumerateOpenDocuments(std::list<BramlexDocument*>& documents) const;
    int GetOpenDocumentCount() const { return static_cast<int>(m_documents.size()); }
    // The open drawing document, or null (callers then do nothing).
    BramlexDocument* GetActiveCadDoc() const;
    bool HasOpenCadDoc() const override { return GetActiveCadDoc() != nullptr; }
    // A job is open and its setup form is not shown (the select tool asks before it changes the
    // drawing).
    bool CanEditJob() const;
    // The open job's file (empty while it has none); nothing without a job.
    std::optional<std::wstring> GetActiveDocPath() const;
    // The open job's rotary wrapping; false without a job.
    bool IsActiveDocWrapped() const;
    bool GetActiveDocWrapParameters(double& diameter, bool& zOnSurface, bool& wrapX, bool& userCanChange) const;
    // A wheel turn at a screen point (a form passes on the turns it does not use): 0 when the
    // active view took it, 1 when the point lies outside it or there is none.
    int ForwardMouseWheel(unsigned flags, int delta, int x, int y);
    void SetActiveDocModified();
    // Forgets the document and closes it.
    void CloseDocument(BramlexDocument* document);
    // Asks to save the open job and, with close, closes it; false stops the calling command
    // (Cancel, or Yes with a failed save: the job stays open).
    bool QuerySaveActiveDoc(bool close);
    // One job at a time: the open one is offered for saving and closed first; null when that
    // was refused or the file does not open. Command 33143 is posted in any case.
    using DocumentOpener = std::function<BramlexDocument*(const std::wstring& path)>;
    void SetDocumentOpener(DocumentOpener opener) { m_opener = std::move(opener); }
    bool HasDocumentOpener() const { return static_cast<bool>(m_opener); }
    BramlexDocument* OpenDocumentFile(const std::wstring& path);
    // Asked when the main window closes: true when no job remains open.
    bool SaveAllModified();
    void SetJobFrame(BramlexJobFrame* frame) { m_jobFrame = frame; }
    BramlexJobFrame* GetJobFrame() const { return m_jobFrame; }
    BramlexWorkingObserver* GetWorkingObserver() const { return m_workingObserver; }

    // The post-processor scanner's filter (start-up hands it to mcStartPostProcessorScan), called
    // on the scanner's thread for each definition it reads: one that wraps the X or the Y axis
    // round a rotary axis (features 5 and 6) is rejected, and "Unsupported PostProcessor - NAME -
    // Ignored" is queued to the user-interface thread (never waited for).
    bool FilterPostProcessor(const std::wstring& name, const std::function<bool(int feature)>& supports);
    static constexpr int FeatureWrapX = 5;
    static constexpr int FeatureWrapY = 6;
    // How work is handed to the user-interface thread (the desktop's CallAfter); without one it
    // runs at once.
    using UiQueue = std::function<void(std::function<void()>)>;
    void SetUiQueue(UiQueue queue);
    // Hands work to the user-interface thread without waiting for it (runs it at once without a
    // queue). May be called from any thread.
    void QueueOnUi(std::function<void()> work) override;

    // The recently used job files (commands 57616 and up); a job opened or saved under a name
    // joins them.
    BramlexRecentFileList& GetRecentFiles() { return m_recentFiles; }
    // The sample jobs beside the program (commands 33400 and up).
    utFileList& GetSampleFiles() { return m_sampleFiles; }

    // Command ids the one-job rule posts.
    static constexpr int CmdStartupLayout = cmd::StartupLayout;
    static constexpr int CmdShowNotes = cmd::Notes;
    static constexpr unsigned IdsSaveChanges = 152;
    static constexpr unsigned IdsNewJobTitle = 635;

private:
    int m_workingCount = 0;
    BramlexFocusKeeper* m_focusKeeper = nullptr;
    std::list<BramlexDocument*> m_documents;
    DocumentOpener m_opener;
    BramlexJobFrame* m_jobFrame = nullptr;
    UiQueue m_uiQueue;  // guarded by m_mutex: the scanner thread reads it
    mutable std::mutex m_mutex;  // title and splash closer: the scanner thread reads them
    std::wstring m_title = DefaultTitle;
    std::function<void()> m_splashCloser;
    std::wstring m_labelMetric;
    std::wstring m_labelInches;
    bool m_labelsLoaded = false;
    mcMaterialBlock m_materialBlock;
    std::unique_ptr<mcMachineProperties> m_machine;
    int m_geometryFixingTimeout = DefaultGeometryFixingTimeout;
    utWindowHandle* m_mainWnd = nullptr;
    BramlexWorkingObserver* m_workingObserver = nullptr;
    BramlexRecentFileList m_recentFiles;
    utFileList m_sampleFiles;
};

// The one application object, created on first use (the crash filter asks for the title during
// static initialisation).
BramlexApp& GetBramlexApp();

// The title a new job receives (string 635).
std::wstring GetNewJobTitle();
// The same as utGetProfileString.
std::wstring ReadProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultText);
// The string of id formatted with the arguments. expected names the conversions the caller passes
// ("%ls%d"); a string whose conversions differ (the bundle is data) is not used: false and the
// result left empty.
bool FormatResourceString(std::wstring& result, unsigned id, const char* expected, ...);
