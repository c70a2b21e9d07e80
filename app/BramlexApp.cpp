/*
 * Holds the state of the running program and its open job, and answers the other modules'
 * questions about them through one object that installs itself as the service provider. Opening a
 * file passes through the save question, the closing of the old job, the opener hook and the
 * registration in the document list. The frame, focus keeper, splash window and user-interface
 * queue are reached through hooks, and the code carries on when one is not installed. The title,
 * the splash closer and the queue are shared between threads under one mutex; the remaining
 * members have no lock.
 */
#include "app/BramlexApp.h"
#include "app/BramlexAppDefaults.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

#include <algorithm>
#include <climits>
#include <map>
#include <string>

#include "app/Bramlex3dView.h"
#include "forms/SheetForm.h"
#include "tools/mcMachineList.h"
#include "tools/mcMachineProperties.h"
#include "tools/mcToolDatabaseFile.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utAppDataFolder.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"

namespace {
// A second application object (a test's) stands in for the one before it until it goes.
std::map<const BramlexApp*, utAppServices*> g_replaced;
}  // namespace

BramlexApp::BramlexApp()
{
    // The services installed so far must be read before the next line replaces them. With A
    // installed and B constructed, g_replaced[B] is A, and destroying B puts A back.
    g_replaced[this] = FindAppServices();
    SetAppServices(this);
    // The job's toolpaths stand on the job's block, whatever opens or builds them.
    theToolpathManager.SetJobMaterial(&m_materialBlock);
}

BramlexApp::~BramlexApp()
{
    utAppServices* previous = g_replaced[this];
    g_replaced.erase(this);
    // Only the object that is still installed hands the services back. One that has itself been
    // replaced leaves its successor in place.
    if (FindAppServices() == this)
        SetAppServices(previous);
    // The toolpath manager points at a member of this object, so that pointer is cleared before
    // the member goes, unless another block has been set meanwhile.
    if (theToolpathManager.GetJobMaterial() == &m_materialBlock)
        theToolpathManager.SetJobMaterial(nullptr);
}

void BramlexApp::SetWorking(bool on)
{
    if (on) {
        // Calls nest, and only the outermost pair acts. For on, on, off, off the count runs 1, 2,
        // 1, 0: the start is reported at the first call and the end at the last. The focus is
        // remembered before the observer runs, since disabling windows can move it.
        if (++m_workingCount == 1) {
            if (m_focusKeeper && m_mainWnd)
                m_focusKeeper->Remember();
            if (m_workingObserver)
                m_workingObserver->OnWorkingStarted();
        }
        return;
    }
    if (m_workingCount <= 0) {
        // An off without a matching on leaves the count at 0, so the next on is again seen as the
        // start of work.
        m_workingCount = 0;
        utMessageBox(L"Internal Error: Working count went negative", MB_OK);
        return;
    }
    if (--m_workingCount == 0) {
        // The observer goes first because it enables the windows again, and a disabled window
        // cannot take the focus back.
        if (m_workingObserver)
            m_workingObserver->OnWorkingEnded();
        if (m_focusKeeper) {
            if (m_mainWnd)
                m_focusKeeper->Restore();
            else
                m_focusKeeper->Forget();
        }
    }
}

void BramlexApp::AddOpenDocument(BramlexDocument* document)
{
    // A document already listed is not added twice. OpenDocumentFile adds the document it gets
    // from the opener, which may have registered itself by then.
    if (document && std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
        m_documents.push_back(document);
}

void BramlexApp::RemoveOpenDocument(BramlexDocument* document)
{
    m_documents.remove(document);
}

void BramlexApp::EnumerateOpenDocuments(std::list<BramlexDocument*>& documents) const
{
    // The caller's own entries are kept behind the open ones: with A and B open, a list holding X
    // becomes A, B, X.
    documents.insert(documents.begin(), m_documents.begin(), m_documents.end());
}

BramlexDocument* BramlexApp::GetActiveCadDoc() const
{
    for (BramlexDocument* document : m_documents)
        if (document->IsCadDoc())
            return document;
    return nullptr;
}

void BramlexApp::SetActiveDocModified()
{
    if (BramlexDocument* document = GetActiveCadDoc())
        document->SetModifiedFlag(true);
}

void BramlexApp::CloseDocument(BramlexDocument* document)
{
    // Taken off the list first, so that code run by the closing no longer gets this job from
    // GetActiveCadDoc. The pointer is not used after OnCloseDocument.
    RemoveOpenDocument(document);
    document->OnCloseDocument();
    // The material went with the job: a drawing opened next sets up its own from its extents.
    if (m_documents.empty())
        m_materialBlock.ClearBox();
}

// Asks about unsaved changes and then closes the job if told to. Answering No goes on like a
// successful save, so with close set the changes are dropped. An unmodified job is closed without
// a question.
bool BramlexApp::QuerySaveActiveDoc(bool close)
{
    if (m_jobFrame)
        m_jobFrame->CloseMainToolboxForm();
    if (m_documents.empty())
        return true;
    if (m_jobFrame)
        m_jobFrame->SaveWindowLayout();
    BramlexDocument* document = GetActiveCadDoc();
    if (document && document->IsModified()) {
        std::wstring format;
        std::wstring text = utLoadFormatString(IdsSaveChanges, "%ls", format) ? format : L"Save changes to %ls?";
        size_t at = text.find(L"%ls");
        text.replace(at, 3, document->GetTitle());
        // A minimised main window is shown again before the question appears, so that the user
        // sees what it belongs to.
        if (m_jobFrame)
            m_jobFrame->RestoreMainWindow();
        int answer = utMessageBox(text, MB_YESNOCANCEL | MB_USERICON);
        if (answer == IDCANCEL || (answer == IDYES && !document->SaveFile())) {
            // The toolbox form was closed at the top of this method. As the job stays open, its
            // toolbox icons are built again.
            if (m_jobFrame)
                m_jobFrame->CreateToolBars();
            return false;
        }
    }
    if (close && document)
        CloseDocument(document);
    return true;
}

BramlexDocument* BramlexApp::OpenDocumentFile(const std::wstring& path)
{
    if (!QuerySaveActiveDoc(true))
        return nullptr;
    // By now the old job is closed, so a failing opener leaves the program without a job rather
    // than with the previous one.
    BramlexDocument* document = m_opener ? m_opener(path) : nullptr;
    // Back to the start-up layout when the job was closed and nothing opened.
    if (m_jobFrame)
        m_jobFrame->PostCommand(CmdStartupLayout);
    if (!document)
        return nullptr;
    // The document joins the list and the recent files only after it has opened, so a path that
    // fails is not remembered.
    AddOpenDocument(document);
    m_recentFiles.Add(path);
    if (m_jobFrame && document->GetNotes().rfind(L".", 0) == 0)
        m_jobFrame->PostCommand(CmdShowNotes);
    document->AttachMonitors();
    return document;
}

bool BramlexApp::SaveAllModified()
{
    if (m_documents.empty() || !HasOpenCadDoc())
        return true;
    // A true answer from the query is not enough: it closes the drawing document only, so the list
    // is checked for others still open.
    return QuerySaveActiveDoc(true) && m_documents.empty();
}

void BramlexApp::SetUiQueue(UiQueue queue)
{
    std::lock_guard lock(m_mutex);
    m_uiQueue = std::move(queue);
}

unsigned BramlexApp::Get3dViewTopColour() const { return ::Get3dViewTopShadedBackgroundColour(); }
unsigned BramlexApp::Get3dViewBottomColour() const { return ::Get3dViewBottomShadedBackgroundColour(); }
bool BramlexApp::Get3dViewShaded() const { return ::Get3dViewUseShadedBackground(); }
void BramlexApp::Set3dViewShaded(bool on) { ::Set3dViewUseShadedBackground(on); }
bool BramlexApp::Get3dViewOriginDrawn() const { return ::Get3dViewDrawOrigin(); }
// The leading colons matter here: the member has the same name as the free function, and without
// them it would call itself without end.
bool BramlexApp::GetPrintShadedBackground() const { return ::GetPrintShadedBackground(); }

void BramlexApp::OnRotaryWrapLeft() { BramlexLeaveRotaryDisplay(); }

void BramlexApp::QueueOnUi(std::function<void()> work)
{
    UiQueue queue;
    {
        std::lock_guard lock(m_mutex);
        // The queue is copied under the lock and called after the lock is released. Without a
        // queue the work runs right here, and it may call GetTitle or another method that takes
        // the same mutex, which is not recursive.
        queue = m_uiQueue;
    }
    if (queue)
        queue(std::move(work));
    else
        work();
}

// Returns true to keep a definition that supports neither wrap feature, and false to reject one
// that supports either.
bool BramlexApp::FilterPostProcessor(const std::wstring& name, const std::function<bool(int feature)>& supports)
{
    if (!supports(FeatureWrapX) && !supports(FeatureWrapY))
        return true;
    HideSplash();
    // The text is built now and owned by the queued function, because name is a reference that may
    // be gone when the message is finally shown.
    QueueOnUi([text = L"Unsupported PostProcessor - " + name + L" - Ignored"] { utMessageBox(text, MB_USERICON); });
    return false;
}

std::wstring BramlexApp::GetTitle() const
{
    std::lock_guard lock(m_mutex);
    return m_title;
}

void BramlexApp::SetTitle(const std::wstring& title)
{
    std::lock_guard lock(m_mutex);
    m_title = title;
}

void BramlexApp::LoadUnitLabels()
{
    utLoadString(IdsMillimetres, m_labelMetric);
    utLoadString(IdsInches, m_labelInches);
    m_labelsLoaded = true;
}

std::wstring BramlexApp::GetUnitLabel() const
{
    // Until LoadUnitLabels has run, the label is looked up in the string table on each call
    // instead of coming back empty.
    if (!m_labelsLoaded)
        return utGetString(IsJobMetric() ? IdsMillimetres : IdsInches);
    return IsJobMetric() ? m_labelMetric : m_labelInches;
}

void BramlexApp::LoadNewJobMaterialBlock()
{
    // The block is filled in place, not replaced, so the pointer given to the toolpath manager in
    // the constructor stays valid.
    m_materialBlock.LoadFromRegistry(NewFileMaterialSection);
}

void BramlexApp::CreateDefaultMachine()
{
    // Any earlier machine is destroyed by this assignment, so a pointer from GetMachineProperties
    // must not be kept across the call.
    m_machine = std::make_unique<mcMachineProperties>(L"Router 4x8", 2500.0, 1200.0, true,
                                                      mcMachineProperties::DefaultColour);
    m_machine->SetUseBedArea(false);
}

bool BramlexApp::LoadToolDatabase() { return LoadToolDatabase(GetProgramFolder()); }

bool BramlexApp::LoadToolDatabase(const std::wstring& starterFolder)
{
    const std::wstring databaseFolder = utGetToolDatabaseFolder();
    std::wstring starter = starterFolder;
    // An empty folder gets no slash: the path then stays relative instead of starting at the root
    // of the file system.
    if (!starter.empty() && starter.back() != L'/')
        starter += L'/';
    mcToolDatabaseFile::InstallStarterDatabase(starter + L"ToolDatabase/tools.tool_db", databaseFolder);
    return GetMachineList().Initialise(mcMachineList::kDefaultFileName, 0, utGetAppDataFolder());
}

BramlexApp::MachineSelection BramlexApp::SelectMachineCommand(int commandId)
{
    MachineSelection result;
    mcMachineList& list = GetMachineList();
    mcMachineData* machine = list.GetMachineByCommand(mcMachineList::kMachineCommandBase, commandId);
    if (!machine) {
        utMessageBox(L"Machine not found!", MB_USERICON);
        return result;
    }
    mcMachineData* previous = list.GetSelectedMachine();
    // Read before SelectMachine below, after which the list no longer knows the former machine. If
    // there was none, rotaryChanged stays false even for a rotary machine.
    const bool wasRotary = previous && previous->GetBool(L"SupportsRotary", false, true);
    list.SelectMachine(machine);
    result.selected = true;
    result.supportsRotary = machine->GetBool(L"SupportsRotary", false, true);
    result.rotaryChanged = previous && wasRotary != result.supportsRotary;
    return result;
}

bool BramlexApp::IsMachineCommandSelected(int commandId) const
{
    const mcMachineList& list = GetMachineList();
    const mcMachineData* machine = list.GetMachineByCommand(mcMachineList::kMachineCommandBase, commandId);
    // The null test keeps an unknown command from being checked while no machine is selected, when
    // both pointers would be null.
    return machine && machine == list.GetSelectedMachine();
}

namespace {
const wchar_t* const kAppDefaults = L"AppDefaults";
const wchar_t* const kGeometryFixingTimeout = L"ToolpathGeometryFixingTimeout";
} // namespace

// Limits the value, then stores it in memory and in the profile. For example 10 becomes 15, 600 is
// kept, and 601 becomes the default.
void BramlexApp::SetToolpathGeometryFixingTimeout(int seconds)
{
    // A runaway value falls back to the default rather than to the largest one allowed.
    if (seconds < 15)
        seconds = 15;
    else if (seconds > 600)
        seconds = DefaultGeometryFixingTimeout;
    m_geometryFixingTimeout = seconds;
    utWriteProfileInt(kAppDefaults, kGeometryFixingTimeout, seconds);
}

void BramlexApp::LoadToolpathGeometryFixingTimeout()
{
    m_geometryFixingTimeout = utGetProfileInt(kAppDefaults, kGeometryFixingTimeout, m_geometryFixingTimeout);
}

void BramlexApp::SetSplashCloser(std::function<void()> closer)
{
    std::lock_guard lock(m_mutex);
    m_splashCloser = std::move(closer);
}

void BramlexApp::HideSplash()
{
    std::function<void()> closer;
    {
        std::lock_guard lock(m_mutex);
        closer = m_splashCloser;
    }
    // Called without the lock: closing hands work to the user-interface thread.
    if (closer)
        closer();
}

BramlexApp& GetBramlexApp()
{
    static BramlexApp app;
    return app;
}

namespace {
// The application object exists before the program's entry routine runs, so its services are
// installed from then on.
[[maybe_unused]] BramlexApp& g_app = GetBramlexApp();
}  // namespace

std::wstring GetNewJobTitle()
{
    return utGetString(BramlexApp::IdsNewJobTitle);
}

std::wstring ReadProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultText)
{
    return utGetProfileString(section, entry, defaultText);
}

bool FormatResourceString(std::wstring& result, unsigned id, const char* expected, ...)
{
    result.clear();
    std::wstring format;
    if (!utLoadFormatString(id, expected, format))
        return false;
    // The 256 extra characters leave room for ordinary arguments, so the first try usually fits. A
    // 10-character format starts with 266.
    std::vector<wchar_t> buffer(format.size() + 256);
    for (;;) {
        va_list args;
        // The argument list is started anew on each pass, because vswprintf uses it up and it
        // cannot be read a second time.
        va_start(args, expected);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format.c_str(), args);
        va_end(args);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) {
            result.assign(buffer.data(), static_cast<size_t>(written));
            return true;
        }
        // vswprintf reports no size when the buffer is short: grow and try again.
        if (buffer.size() > (1u << 20))
            return false;
        buffer.resize(buffer.size() * 4);
    }
}

bool BramlexApp::CanEditJob() const
{
    return GetActiveCadDoc() && !SheetForm::IsOpen();
}

std::optional<std::wstring> BramlexApp::GetActiveDocPath() const
{
    if (const BramlexDocument* doc = GetActiveCadDoc())
        return doc->GetPathName();
    return std::nullopt;
}

bool BramlexApp::IsActiveDocWrapped() const
{
    const BramlexDocument* doc = GetActiveCadDoc();
    return doc && doc->IsWrapped();
}

bool BramlexApp::GetActiveDocWrapParameters(double& diameter, bool& zOnSurface, bool& wrapX,
                                            bool& userCanChange) const
{
    const BramlexDocument* doc = GetActiveCadDoc();
    // Without a job the four output arguments keep the caller's values, so they mean something
    // only when the result is true.
    return doc && doc->GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange);
}

int BramlexApp::ForwardMouseWheel(unsigned flags, int delta, int x, int y)
{
    // The conditional applies to the whole test, so a missing frame gives 1 just like a wheel turn
    // that was not taken.
    return m_jobFrame && m_jobFrame->ForwardMouseWheel(flags, delta, x, y) ? 0 : 1;
}
