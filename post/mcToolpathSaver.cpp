/*
 * Runs the logic of a toolpath save dialog: it keeps the state of the controls, tells a view about
 * changes, and takes the chosen toolpaths to a file, a printer, a machine controller or an outside
 * program. OnSaveToolpath picks the route, and each route writes through OutputToFile, which hands
 * the toolpaths and a header to the machine file writer. The selected post's index and the device
 * flag, name and driver are shared by all savers. UpdateControls has to follow a change of post or
 * device flag, because DeviceOutputReady later reads the control states it sets.
 */
#include "post/mcToolpathSaver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "post/mcConfigPostProcessor.h"
#include "post/mcControllerLink.h"
#include "post/mcPostProcessorScanner.h"
#include "post/mcCupsSpooler.h"
#include "post/mcProcessRunner.h"
#include "geometry/mcParameterUnits.h"
#include "toolpath/mcRotaryWrap.h"
#include "post/mcTempFile.h"
#include "post/mcMachineFileWriter.h"
#include "toolpath/mcToolpathInfo.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMachineList.h"
#include "tools/mcTool.h"
#include "util/utDirRead.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProgressBar.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"
#include "util/utSystemError.h"

namespace fs = std::filesystem;


namespace {
constexpr unsigned kMessageStyle = MB_USERICON;

void Message(const std::wstring& text)
{
    utMessageBox(text, kMessageStyle);
}

// Permissions that cannot be read count as writable by others, so the caller refuses the file when
// in doubt.
bool WritableByOthers(const fs::path& path)
{
    std::error_code ec;
    const fs::perms perms = fs::status(path, ec).permissions();
    return ec || (perms & (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
}

// Takes blanks off both ends and keeps those inside: for two spaces, "a b" and a carriage return,
// the first kept index is 2, the last 4, and the length 4 - 2 + 1 = 3. The carriage return matters
// for files with Windows line ends, where getline leaves it on the line.
std::string Trim(const std::string& text)
{
    const char* blanks = "\n \t\r";
    const size_t a = text.find_first_not_of(blanks);
    // A text of blanks alone has no first position, and substr would throw on npos.
    if (a == std::string::npos)
        return {};
    return text.substr(a, text.find_last_not_of(blanks) - a + 1);
}

// Errors are dropped, as this only clears up temporary files and must not hide the result of the
// save. The path may be empty when a temporary file could not be created.
void RemoveFile(const std::wstring& path)
{
    std::error_code ec;
    if (!path.empty())
        fs::remove(utFsPath(path), ec);
}

// The chooser that every saver without dialogs uses: nothing is chosen.
struct NoDialogs : mcSaverDialogs {
    bool ChooseSaveFile(const std::wstring&, const std::wstring&, const std::wstring&, std::wstring&) override
    {
        return false;
    }
    bool ChoosePrinter(const std::vector<std::pair<std::wstring, std::wstring>>&, std::wstring&, std::wstring&) override
    {
        return false;
    }
};

// One shared NoDialogs is enough, since it holds no state. Callers can use the result without a
// null check, and a saver without dialogs behaves as if the user had cancelled.
mcSaverDialogs& Dialogs(mcSaverDialogs* dialogs)
{
    static NoDialogs none;
    return dialogs ? *dialogs : none;
}

// Shared by all savers; a maker in a saver's own services goes before it, see MakeProgressBar.
mcToolpathSaver::ProgressMaker g_progressMaker = nullptr;

}  // namespace

void mcToolpathSaver::SetProgressMaker(ProgressMaker maker)
{
    g_progressMaker = maker;
}

// Returns a reference to one value for the whole program, so that it can be assigned as well as
// read. A change made through one saver is at once seen by the others; the device name and driver
// work the same way.
bool& mcToolpathSaver::OutputToDevice()
{
    static bool on = false;
    return on;
}

std::wstring& mcToolpathSaver::DeviceName()
{
    static std::wstring name;
    return name;
}

std::wstring& mcToolpathSaver::DeviceDriver()
{
    static std::wstring driver;
    return driver;
}

// With device output on and a machine selected, the machine's driver decides, and the first
// printer using that driver gives the name. Otherwise an argument goes before the stored setting,
// and the stored setting before the value already held.
mcToolpathSaver::mcToolpathSaver(bool forceDevice, const std::wstring* deviceName, const std::wstring* deviceDriver,
                                 const std::vector<std::wstring>* filter, utParameterList* variableSource,
                                 bool showTiling, mcSaverServices services)
    : m_forceDevice(forceDevice), m_showTiling(showTiling), m_variableSource(variableSource),
      m_services(std::move(services))
{
    // A forced device skips the profile, so a stored "off" cannot undo it.
    OutputToDevice() = forceDevice || utGetProfileBool(mcToolpathsSection, L"OutputToDevice", OutputToDevice());
    mcMachineData* machine = OutputToDevice() ? GetMachineList().GetSelectedMachine() : nullptr;
    if (machine) {
        DeviceDriver() = machine->GetString(L"PrinterDriverName", L"");
        // Cleared first, so that a name left by an earlier saver cannot pass for a match when no
        // printer uses this driver.
        DeviceName().clear();
        for (const auto& [name, driver] : Spooler().ListPrinters()) {
            if (driver == DeviceDriver()) {
                DeviceName() = name;
                break;
            }
        }
        if (DeviceName().empty())
            Message(mcFormatStringId(IdsNoPrinterForDriver, {DeviceDriver()}));
    } else {
        DeviceName() = deviceName ? *deviceName : utGetProfileString(mcToolpathsSection, L"OutputDeviceName", DeviceName());
        DeviceDriver() =
            deviceDriver ? *deviceDriver : utGetProfileString(mcToolpathsSection, L"OutputDeviceDriver", DeviceDriver());
    }
    if (filter)
        m_filter = *filter;
}

mcToolpathSaver::~mcToolpathSaver() = default;

mcToolpathManager& mcToolpathSaver::Manager() const
{
    return m_services.manager ? *m_services.manager : theToolpathManager;
}

// The runner is made on first use and then kept, because the process id that Start gives out must
// go back to the same runner in Wait and Release.
mcProcessRunner& mcToolpathSaver::Runner()
{
    if (m_services.runner)
        return *m_services.runner;
    if (!m_ownRunner)
        m_ownRunner = std::make_unique<mcProcessRunner>();
    return *m_ownRunner;
}

mcPrintSpooler& mcToolpathSaver::Spooler()
{
    if (m_services.spooler)
        return *m_services.spooler;
    if (!m_ownSpooler)
        m_ownSpooler = std::make_unique<mcCupsSpooler>();
    return *m_ownSpooler;
}

// Looks a control up without adding it to the map, which a const method could not do; an id not
// yet used reads as a control in its default state.
const mcSaverControl& mcToolpathSaver::Control(int id) const
{
    static const mcSaverControl none;
    auto it = m_controls.find(id);
    return it == m_controls.end() ? none : it->second;
}

void mcToolpathSaver::Changed()
{
    if (m_view)
        m_view->ControlsChanged();
}

// Every part of the filter must occur in the file title, with case respected. An empty filter lets
// all posts through; with the parts "Arc" and "mm", a title holding only "mm" is left out.
bool mcToolpathSaver::PassesFilter(const mcPostPInfo& post) const
{
    for (const std::wstring& part : m_filter)
        if (post.fileTitle.find(part) == std::wstring::npos)
            return false;
    return true;
}

// Rebuilds the entries and the selection from a freshly loaded list. Pointers got earlier from
// GetSelectedPost must not be used after this call.
void mcToolpathSaver::FillPostList()
{
    m_listEntries.clear();
    m_listSelection = -1;
    LoadPostProcessorList();
    const std::vector<mcPostPInfo>& list = mcGetPostList();
    // A fixed post is the only entry and is found again in the list by its path, so that the
    // shared index points at it. Returning here also keeps it from being exchanged for its twin in
    // the job's units.
    if (IsFixedPost()) {
        const mcPostPInfo* post = GetSelectedPost();
        if (!post)
            return;
        const std::wstring path = post->path;
        m_listEntries.push_back(post->name);
        m_listSelection = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (utDirRead::ComparePaths(list[i].path, path) == 0) {
                mcGetSelectedPostIndex() = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    for (const mcPostPInfo& post : list)
        if (PassesFilter(post))
            m_listEntries.push_back(post.name);
    // A stored choice of the other units than the job's gives way to its twin in the job's units:
    // a machine set up for millimetres reads inch G-code as 25.4 times too small.
    mcGetSelectedPostIndex() = mcProposePost(list, mcGetSelectedPostIndex(), mcJobIsMetric());
    const int selected = mcGetSelectedPostIndex();
    // Outside the entries the selection stays at -1, meaning that nothing is marked.
    if (selected >= 0 && selected < static_cast<int>(m_listEntries.size()))
        m_listSelection = selected;
}

bool mcToolpathSaver::OnInitDialog()
{
    // Until this is set UpdateControls does nothing and returns false, so it must come before the
    // call at the end.
    m_windowExists = true;
    FillPostList();
    // The settings are read again because another saver may have changed them since this one was
    // constructed. A forced device keeps what the constructor found.
    if (!m_forceDevice) {
        OutputToDevice() = utGetProfileBool(mcToolpathsSection, L"OutputToDevice", OutputToDevice());
        DeviceName() = utGetProfileString(mcToolpathsSection, L"OutputDeviceName", DeviceName());
        DeviceDriver() = utGetProfileString(mcToolpathsSection, L"OutputDeviceDriver", DeviceDriver());
    }
    if (!m_showTiling)
        Ctl(IdTiling).shown = false;
    Ctl(IdDeviceName).text = DeviceName();
    Ctl(IdOutputToDevice).checked = OutputToDevice();
    if (m_showTiling) {
        mcDicedPanelManager* panels = Manager().GetPanelManager(false);
        mcSaverControl& tiling = Ctl(IdTiling);
        // One panel is no tiling, so the box is offered from two panels on.
        if (panels && panels->GetPanelCount() > 1) {
            if (mcIsRotaryWrapActive()) {
                // Tiling and rotary wrapping exclude each other. Yes gives up the wrapping and
                // keeps the panels; any other answer keeps the wrapping and switches the panels
                // off.
                if (utMessageBoxId(IdsTilingWrapped, MB_YESNO | MB_USERICON) == IDYES) {
                    // The flat display: wrapping off.
                    mcResetRotaryWrap();
                    panels->SetEnabled(true);
                    tiling.checked = tiling.enabled = true;
                } else {
                    panels->SetEnabled(false);
                    tiling.checked = tiling.enabled = false;
                }
            } else {
                panels->SetEnabled(true);
                tiling.checked = tiling.enabled = true;
            }
        } else {
            tiling.checked = tiling.enabled = false;
        }
    }
    UpdateControls();
    return true;
}

// Derives the device controls and the save button from the selected post and the device flag. It
// starts from those values each time, so it can be called repeatedly and in any state once the
// dialog is up.
bool mcToolpathSaver::UpdateControls()
{
    if (!m_windowExists)
        return false;
    const std::vector<mcPostPInfo>& list = mcGetPostList();
    int& selected = mcGetSelectedPostIndex();
    // The reference changes the shared index itself: an index of 7 in a list of 5 becomes 4, and
    // in an empty list it becomes -1, which the next test catches.
    if (selected >= static_cast<int>(list.size()))
        selected = static_cast<int>(list.size()) - 1;
    if (list.empty() || selected < 0) {
        Changed();
        return true;
    }
    const mcPostPInfo& post = list[static_cast<size_t>(selected)];
    const bool canUseDevice = post.printDirect || post.directOutput;
    mcSaverControl& device = Ctl(IdOutputToDevice);
    mcSaverControl& choose = Ctl(IdChooseDevice);
    device.shown = choose.shown = !m_forceDevice;
    if (m_forceDevice)
        device.checked = true;
    mcSaverControl& save = Ctl(IdSave);
    if (!canUseDevice) {
        // A post that can neither print nor send takes the shared flag down with it, so selecting
        // another post later does not bring device output back by itself.
        OutputToDevice() = false;
        device.enabled = choose.enabled = Ctl(IdDeviceLabel).enabled = Ctl(IdDeviceName).enabled = false;
        // With a forced device the box stays ticked although the flag is off; saving is then
        // refused in OnSaveToolpath instead of falling back to a file.
        device.checked = m_forceDevice;
        save.text = utGetString(IdsSaveToolpaths);
        save.enabled = CanSave();
        Changed();
        return true;
    }
    if (!DeviceName().empty())
        save.text = utGetString(OutputToDevice() ? IdsSendToMachine : IdsSaveToolpaths);
    Ctl(IdDeviceLabel).shown = Ctl(IdDeviceName).shown = true;
    device.enabled = true;
    save.enabled = CanSave();
    Ctl(IdDeviceLabel).enabled = Ctl(IdDeviceName).enabled = OutputToDevice();
    if (post.printDirect) {
        choose.enabled = OutputToDevice();
        Ctl(IdDeviceName).text = DeviceName();
    } else {
        // Hiding the chooser does more than tidy the dialog: DeviceOutputReady needs it shown, so
        // a post that only sends directly is kept off the printer route and reaches
        // SendToolpathToMachine.
        choose.shown = false;
        const std::wstring& text = post.directOutputText;
        // The text before the bar is the description shown to the user. "Send to router|send.cmd"
        // shows "Send to router"; without a bar find gives npos and the whole text is shown.
        Ctl(IdDeviceName).text = text.substr(0, text.find(L'|'));
    }
    Changed();
    return true;
}

void mcToolpathSaver::OnPostSelected(int listIndex)
{
    if (IsFixedPost())
        return;
    m_listSelection = listIndex;
    mcGetSelectedPostIndex() = listIndex;
    OnPostChanged();
    UpdateControls();
}

// The tick may not last: when the selected post has no device output, UpdateControls clears both
// the flag and the box again.
void mcToolpathSaver::OnOutputToDeviceClicked(bool checked)
{
    Ctl(IdOutputToDevice).checked = checked;
    OutputToDevice() = checked;
    OnPostChanged();
    UpdateControls();
}

// Cancelling leaves everything as it was. A choice is stored at once, not on saving, and name and
// driver are always set together, since spooling needs both.
void mcToolpathSaver::OnChooseDevice()
{
    std::wstring name, driver;
    if (!Dialogs(m_services.dialogs).ChoosePrinter(Spooler().ListPrinters(), name, driver))
        return;
    DeviceName() = name;
    DeviceDriver() = driver;
    utWriteProfileString(mcToolpathsSection, L"OutputDeviceName", name);
    utWriteProfileString(mcToolpathsSection, L"OutputDeviceDriver", driver);
    Ctl(IdDeviceName).text = name;
    if (!name.empty())
        Ctl(IdOutputToDevice).enabled = true;
    Changed();
}

// Toggles the state of the panel manager rather than of the check box, because the manager is what
// OutputToFile passes to the writer. Only switching off brings a message.
void mcToolpathSaver::OnTilingClicked()
{
    mcDicedPanelManager* panels = Manager().GetPanelManager(false);
    if (!panels)
        return;
    if (panels->IsEnabled()) {
        utMessageBoxId(IdsTilingOff, kMessageStyle);
        panels->SetEnabled(false);
    } else {
        panels->SetEnabled(true);
    }
}

// A null manager counts as having no panels. While the job is wrapped the box is cleared and
// disabled, but the manager keeps its own setting, so the tick can return after the wrapping has
// gone.
void mcToolpathSaver::OnPanelsChanged(mcDicedPanelManager* manager)
{
    if (!m_showTiling)
        return;
    mcSaverControl& tiling = Ctl(IdTiling);
    if (manager && manager->GetPanelCount() > 1) {
        const bool wrapped = mcIsRotaryWrapActive();
        tiling.checked = manager->IsEnabled() && !wrapped;
        tiling.enabled = !wrapped;
    } else {
        tiling.checked = tiling.enabled = false;
    }
    Changed();
}

void mcToolpathSaver::OnPanelsRemoved()
{
    if (!m_showTiling)
        return;
    Ctl(IdTiling).checked = Ctl(IdTiling).enabled = false;
    Changed();
}

// Tells whether saving goes to the printer. The chooser stands in for the kind of post:
// UpdateControls leaves it both enabled and shown only for a post that prints directly with the
// flag on. A forced device hides the chooser, so that test is skipped for it.
bool mcToolpathSaver::DeviceOutputReady()
{
    return OutputToDevice() && !DeviceName().empty() && !DeviceDriver().empty() &&
           (m_forceDevice || (Control(IdChooseDevice).enabled && Control(IdChooseDevice).shown));
}

// The pointer leads into the shared list and is valid only until the list is refilled, which is
// why callers that go on to write take a copy. An index out of range gives null.
const mcPostPInfo* mcToolpathSaver::GetSelectedPost()
{
    const std::vector<mcPostPInfo>& list = mcGetPostList();
    const int selected = mcGetSelectedPostIndex();
    if (selected < 0 || selected >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(selected)];
}

// Refuses every wrapped output with a message. The false stops OnSaveToolpath before a file name
// is asked for, and OutputToPrinterPort before its temporary file is filled.
bool mcToolpathSaver::PrepareWrappedOutput(bool, mcToolpathInfo&)
{
    Message(L"ERROR: selected post processor is NOT supported");
    return false;
}

// Puts an underscore for each character that file systems or shells treat specially, one for one,
// so the length stays the same: "Pocket 1/2" becomes "Pocket 1_2".
std::wstring mcToolpathSaver::ProposedFileName(const std::wstring& toolpathName)
{
    std::wstring name = toolpathName;
    for (wchar_t& c : name)
        if (std::wstring_view(L":\"\\/'<>?*|^").find(c) != std::wstring_view::npos)
            c = L'_';
    return name;
}

// Stores the choices first, then tries the routes in order: the printer, the machine, the program
// run afterwards, the plain file. Settings are therefore kept even if the user cancels the file
// dialog.
void mcToolpathSaver::OnSaveToolpath()
{
    if (!CanSave())
        return;
    const bool allVisible = IsOutputAllVisible();
    utWriteProfileInt(mcToolpathsSection, L"DefaultPP_Index", mcGetSelectedPostIndex());
    utWriteProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", allVisible);
    // A forced device is not the user's choice, so it must not overwrite the stored one.
    if (!m_forceDevice)
        utWriteProfileBool(mcToolpathsSection, L"OutputToDevice", OutputToDevice());
    const mcPostPInfo* selected = GetSelectedPost();
    if (!selected)
        return;
    // The list may be refilled by what follows; work on a copy.
    const mcPostPInfo post = *selected;
    utWriteProfileString(mcToolpathsSection, L"DefaultPP_Name", post.name);
    if (Manager().GetCount() == 0)
        return;
    if (DeviceOutputReady()) {
        OutputToPrinterPort(allVisible);
        return;
    }
    // A saver made for a device never falls back to a file. When the device is not ready, the save
    // button goes dead instead.
    if (m_forceDevice) {
        Ctl(IdSave).enabled = false;
        Changed();
        return;
    }
    Ctl(IdSave).enabled = true;
    mcToolpathInfo header;
    // The wrap step comes before the file dialog, so that the user is not asked for a name that
    // will not be used.
    if ((post.wrapX || post.wrapY) && !PrepareWrappedOutput(post.wrapX, header))
        return;
    mcToolpath* first = GetFirstOutputToolpath(allVisible);
    if (!first)
        return;
    std::wstring path;
    if (!Dialogs(m_services.dialogs)
             .ChooseSaveFile(post.extension, post.name + L"|*." + post.extension + L"||",
                             ProposedFileName(first->GetName()), path))
        return;
    // SendToolpathToMachine and OutputToFileViaExe can fail before OutputToFile clears this; a
    // cancel left from an earlier save would then swallow the message below.
    m_cancelled = false;
    bool ok;
    // Direct output goes first. With the device flag off, the same post still gets its program run
    // afterwards or, having none, a plain file.
    if (OutputToDevice() && post.directOutput)
        ok = SendToolpathToMachine(path, post, allVisible, &header);
    else if (!post.runExeAfterText.empty())
        ok = OutputToFileViaExe(path, post, allVisible, &header);
    else
        ok = OutputToFile(path, post, allVisible, &header);
    // A cancel is what the user asked for and brings no message.
    if (!ok && !m_cancelled) {
        std::wstring text = mcFormatStringId(IdsSaveFailed, {path});
        if (m_outputError != 0)
            text += L"\n\n" + utGetSystemErrorText(m_outputError);
        Message(text);
    }
}

// Without allVisible the current toolpath is taken, shown or not. With it the walk starts at the
// first shown toolpath, and null means that there is nothing to write.
mcToolpath* mcToolpathSaver::GetFirstOutputToolpath(bool allVisible)
{
    mcToolpathManager& manager = Manager();
    const int selected = mcGetSelectedPostIndex();
    if (manager.GetCount() == 0 || selected < 0 || selected >= static_cast<int>(mcGetPostList().size()))
        return nullptr;
    if (!allVisible)
        return manager.GetCurrentToolpath();
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetToolpath(i)->IsShown())
            return manager.GetToolpath(i);
    return nullptr;
}

// Without allVisible there is no next one, so a loop over both methods runs just once.
mcToolpath* mcToolpathSaver::GetNextOutputToolpath(mcToolpath* toolpath, bool allVisible)
{
    if (!allVisible || !toolpath)
        return nullptr;
    mcToolpathManager& manager = Manager();
    // i starts at 0 only if the index came back as -1; i > 0 then ends the walk, where starting
    // over would write the toolpaths again without end.
    for (int i = manager.IndexOfToolpath(toolpath) + 1; i > 0 && i < manager.GetCount(); ++i)
        if (manager.GetToolpath(i)->IsShown())
            return manager.GetToolpath(i);
    return nullptr;
}

// Every route writes through here, be it to the user's path or to a temporary file. It clears the
// error and cancel marks first, so that afterwards they describe this attempt alone.
bool mcToolpathSaver::OutputToFile(const std::wstring& path, const mcPostPInfo& post, bool allVisible,
                                   mcToolpathInfo* header)
{
    m_outputError = 0;
    m_cancelled = false;
    if (path.empty() || !header || Manager().GetCount() == 0)
        return false;
    // The request only borrows the header, the toolpaths, the panels and the bar, so all of them
    // must live until Write returns.
    mcMachineFileWriter::Request request;
    for (mcToolpath* tp = GetFirstOutputToolpath(allVisible); tp; tp = GetNextOutputToolpath(tp, allVisible))
        request.toolpaths.push_back(tp);
    request.path = path;
    request.header = header;
    request.variableSource = m_variableSource;
    if (m_services.documentPath)
        request.documentPath = m_services.documentPath();
    request.panels = Manager().GetPanelManager(false);
    // The bar goes before the file is put in place and before any message.
    std::unique_ptr<utProgressBar> bar = MakeProgressBar();
    request.bar = bar.get();
    mcMachineFileWriter writer(post);
    const mcMachineFileWriter::Result result = writer.Write(request);
    bar.reset();
    if (result == mcMachineFileWriter::Result::InvalidPost) {
        Message(L"ERROR: failed to initialise post processor");
        return false;
    }
    // Kept apart from a failure, so that OnSaveToolpath can stay silent.
    if (result == mcMachineFileWriter::Result::Cancelled) {
        m_cancelled = true;
        return false;
    }
    if (result != mcMachineFileWriter::Result::Written) {
        m_outputError = writer.GetOutputError();
        return false;
    }
    // The writer's results on splitting are read back from the shared variable list. A missing
    // count reads as 1, so the message on several files needs a count of at least 2; a single file
    // is mentioned only if it was renamed.
    utParameterList& list = mcGetPostVariableList();
    if (writer.SplitsFiles()) {
        const int files = list.GetInt(L"ppNumFilesOutput", 1);
        if (files > 1)
            Message(mcFormatStringId(IdsSplitFiles, {std::to_wstring(files), list.GetString(L"ppFirstFileOutput", L""),
                                                     list.GetString(L"ppLastFileOutput", L"")}));
        else if (list.GetBool(L"ppRenamedFirstFile", false))
            Message(mcFormatStringId(IdsRenamedFirstFile, {list.GetString(L"ppFirstFileOutput", L"")}));
    }
    return true;
}

// The saver's own maker goes before the shared one. With neither set the result is null, and the
// request then carries a null bar.
std::unique_ptr<utProgressBar> mcToolpathSaver::MakeProgressBar() const
{
    const std::wstring text = utGetString(IdsWritingMachineFile);
    if (m_services.makeProgress)
        return m_services.makeProgress(text);
    return g_progressMaker ? g_progressMaker(text) : nullptr;
}

// Prints by way of a temporary file: OutputToFile fills it, SpoolFileToPrinter sends it, and it is
// removed whether or not that worked.
bool mcToolpathSaver::OutputToPrinterPort(bool allVisible)
{
    const mcPostPInfo* selected = GetSelectedPost();
    mcToolpath* first = GetFirstOutputToolpath(allVisible);
    if (DeviceName().empty() || !first || !selected)
        return false;
    const mcPostPInfo post = *selected;
    utWriteProfileInt(mcToolpathsSection, L"DefaultPP_Index", mcGetSelectedPostIndex());
    utWriteProfileString(mcToolpathsSection, L"DefaultPP_Name", post.name);
    if (Manager().GetCount() == 0)
        return false;
    const std::wstring file = mcCreateTempFile(L"TPS");
    if (file.empty())
        return false;
    bool ok = false;
    mcToolpathInfo header;
    // The header is prepared only for a wrapping post; a refusal there skips both writing and
    // spooling.
    if ((!(post.wrapX || post.wrapY) || PrepareWrappedOutput(post.wrapX, header)) &&
        OutputToFile(file, post, allVisible, &header)) {
        ok = SpoolFileToPrinter(first->GetName(), file, DeviceName(), DeviceDriver());
        if (!ok)
            utMessageBoxId(IdsPrintFailed, kMessageStyle);
    }
    RemoveFile(file);
    return ok;
}

// Sends the file unchanged as one document with one page, in the order open, document, page, data.
// The calls must be closed in reverse order, and a failure in between abandons the job, so that no
// half program is released to the machine.
bool mcToolpathSaver::SpoolFileToPrinter(const std::wstring& documentName, const std::wstring& file,
                                         const std::wstring& printer, const std::wstring& driver)
{
    if (file.empty() || printer.empty() || driver.empty())
        return false;
    mcPrintSpooler& spooler = Spooler();
    if (!spooler.OpenPrinter(printer)) {
        utMessageBoxId(IdsOpenPrinterFailed, kMessageStyle);
        return false;
    }
    // Every later failure gives the job up and closes the printer.
    auto fail = [&spooler](const wchar_t* text) {
        if (text)
            Message(text);
        spooler.Abort();
        return false;
    };
    if (!spooler.StartDoc(documentName))
        return fail(L"StartDocPrinter - failed");
    if (!spooler.StartPage())
        return fail(L"StartPagePrinter - failed");
    // Binary, so that the bytes reach the machine exactly as the writer made them.
    std::ifstream in(utFsPath(file), std::ios::binary);
    if (!in)
        return fail(L"Failed to open temporary spool file");
    std::vector<char> block(SpoolBlock);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        // The last read usually comes up short and marks the stream as failed, yet its bytes
        // count. A file of one and a half blocks gives a full block, then a half one, and the loop
        // ends; one of exactly one block needs a second read that gives 0 bytes and writes
        // nothing.
        const size_t got = static_cast<size_t>(in.gcount());
        if (got > 0 && !spooler.Write(block.data(), got))
            return fail(L"WritePrinter failed!");
    }
    // The loop also ends on a read error. Only the end of the file proves that everything was
    // sent.
    if (!in.eof())
        return fail(nullptr);
    if (!spooler.EndPage())
        return fail(L"EndPagePrinter - failed");
    if (!spooler.EndDoc())
        return fail(L"EndDocPrinter - failed");
    // The document has ended by now, so there is no job left to abort and the failure is only
    // reported.
    if (!spooler.ClosePrinter()) {
        Message(L"ClosePrinter - failed");
        return false;
    }
    return true;
}

// Splits the pattern at blanks outside quotes and only then puts the values in, so a path with
// spaces stays one argument: -i "%1" with the value /tmp/a b gives the two arguments -i and /tmp/a
// b. No shell is involved in this. Keys must not be empty, as an empty one would match without
// moving on.
std::vector<std::string> mcToolpathSaver::ExpandTemplate(const std::string& pattern,
                                                         const std::vector<std::pair<std::string, std::string>>& values)
{
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, quoted = false;
    for (char c : pattern) {
        if (c == '"') {
            // The quotes themselves are dropped. Marking an argument as begun here lets "" stand
            // for an empty argument; a quote left open runs to the end of the pattern.
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument)
                args.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        args.push_back(current);
    for (std::string& arg : args) {
        std::string out;
        for (size_t i = 0; i < arg.size();) {
            bool replaced = false;
            // The first matching key wins, and the scan goes on behind it, so a value that itself
            // contains %2 is not expanded again. Text after a key is kept: %10 becomes the value
            // of %1 followed by 0.
            for (const auto& [key, value] : values) {
                if (arg.compare(i, key.size(), key) == 0) {
                    out += value;
                    i += key.size();
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += arg[i++];
        }
        arg = out;
    }
    return args;
}

// Reads the program from the first line of the command file and its argument pattern from the
// second. The text holds a description, a bar and the file name: "Send|send.cmd" names send.cmd in
// the post's folder. On failure the user has been told why, so callers just return.
bool mcToolpathSaver::ReadCommandFile(const mcPostPInfo& post, const std::wstring& text, const char* key,
                                      std::string& program, std::string& pattern)
{
    const std::wstring name = text.substr(text.find(L'|') + 1);
    // No slash and no double dot keeps the name from leading out of the post's folder.
    if (name.empty() || name.find(L'/') != std::wstring::npos || name.find(L"..") != std::wstring::npos) {
        Message(L"The command file of a post-processor must lie in the post-processor's own folder:\n\n" + name + L"\n");
        return false;
    }
    const std::wstring path = post.GetFolder() + L"/" + name;
    std::ifstream in(utFsPath(path));
    if (!in) {
        Message(L"Failed to open file with command arguments for machine\n\n" + path + L"\n");
        return false;
    }
    // The file decides which program is run with the user's rights, so nobody else may be able to
    // change it.
    if (WritableByOthers(utFsPath(path))) {
        Message(L"The command file\n\n" + path +
                L"\n\ncan be changed by other users and is not used. Allow only its owner to write to it.");
        return false;
    }
    std::string lines[2];
    for (std::string& line : lines) {
        std::getline(in, line);
        // Cut before trimming, so the limit of 254 counts leading blanks too.
        if (line.size() > 254)
            line.resize(254);
        line = Trim(line);
    }
    program = lines[0];
    pattern = lines[1];
    // A missing second line leaves the pattern empty and is caught here. Without the key the
    // program would never learn which file to work on.
    if (program.empty() || pattern.empty() || pattern.find(key) == std::string::npos) {
        Message(L"File with command arguments for machine has incorrect format\n\n" + path + L"\n");
        return false;
    }
    if (!mcIsExecutableProgram(program)) {
        Message(L"The program named in\n\n" + path + L"\n\nmust be given by its full path and be an executable file:\n\n" +
                utWidePath(program) + L"\n");
        return false;
    }
    return true;
}

// Works in two ways. A pattern with only %1 gives the program the user's file itself. With %2 as
// well, the program reads one temporary file and writes another, which is copied to the user's
// path only after it has succeeded, so a failed run leaves an existing file there untouched.
bool mcToolpathSaver::OutputToFileViaExe(const std::wstring& path, const mcPostPInfo& post, bool allVisible,
                                         mcToolpathInfo* header)
{
    if (path.empty() || post.runExeAfterText.empty()) {
        Message(L"Invalid arguments for OutputToFileViaExe()");
        return false;
    }
    if (post.runExeAfterText.find(L'|') == std::wstring::npos) {
        Message(L"Invalid format for RUN_EXE_AFTER statement - no | after description");
        return false;
    }
    std::string program, pattern;
    if (!ReadCommandFile(post, post.runExeAfterText, "%1", program, pattern))
        return false;
    const bool viaResult = pattern.find("%2") != std::string::npos;
    std::wstring written = path, result;
    auto cleanUp = [&] {
        // Without %2 written is the user's own path and must not be deleted.
        if (viaResult) {
            RemoveFile(written);
            RemoveFile(result);
        }
    };
    if (viaResult) {
        written = mcCreateTempFile(L"pp");
        result = mcCreateTempFile(L"pp");
        // One of the two may exist when the other could not be made, hence the clean-up here as
        // well.
        if (written.empty() || result.empty()) {
            cleanUp();
            return false;
        }
    }
    if (!OutputToFile(written, post, allVisible, header)) {
        cleanUp();
        return false;
    }
    const std::vector<std::string> args =
        ExpandTemplate(pattern, {{"%1", utNativePath(written)}, {"%2", utNativePath(result)}});
    int pid = -1;
    if (Runner().Start(program, args, utNativePath(post.GetFolder()), pid) != 0) {
        Message(L"Failed to execute program\n\n" + utWidePath(program) + L"\n");
        cleanUp();
        return false;
    }
    int status = -1;
    const mcProcessRunner::WaitResult waited = Runner().Wait(pid, m_services.programWaitMs, status);
    if (waited != mcProcessRunner::Exited) {
        // Its output may still be half written: nothing of it is used, and it is left to finish.
        Runner().Release(pid);
        Message(L"The program\n\n" + utWidePath(program) + L"\n\ndid not finish within " +
                std::to_wstring(m_services.programWaitMs / 1000) + L" seconds. It is left running and its output is not used.");
        cleanUp();
        return false;
    }
    // Asked before the result is looked at, since a program that failed may still have left a
    // partial file.
    if (status != 0) {
        Message(L"The program\n\n" + utWidePath(program) + L"\n\nreported a failure (exit status " + std::to_wstring(status) +
                L"). Its output is not used.");
        cleanUp();
        return false;
    }
    if (viaResult) {
        std::error_code ec;
        const auto size = fs::file_size(utFsPath(result), ec);
        // On an error file_size returns the largest value and not 0, so the size alone would not
        // show a missing file.
        if (ec || size == 0) {
            Message(L"Failed to read ouptut from program in file\n\n" + result + L"\n");
            cleanUp();
            return false;
        }
        // The user may have picked an existing file, and without overwrite_existing the copy would
        // fail on it.
        fs::copy_file(utFsPath(result), utFsPath(path), fs::copy_options::overwrite_existing, ec);
        if (ec) {
            Message(L"Failed to copy output from program\n" + utWidePath(program) + L"\nin file\n\n" + result + L"\nto\n" +
                    path + L"\n");
            cleanUp();
            return false;
        }
        cleanUp();
    }
    return true;
}

// UpdateControls comes last, as it sets the button's text and the device controls from the flag
// cleared here.
void mcToolpathSaver::SwitchDeviceOutputOff()
{
    OutputToDevice() = false;
    Ctl(IdOutputToDevice).checked = false;
    UpdateControls();
}

// Sends to a controller known by name or else to a program named by a command file. The toolpath
// is written to the user's path first in both cases, so the file remains after sending.
bool mcToolpathSaver::SendToolpathToMachine(const std::wstring& path, const mcPostPInfo& post, bool allVisible,
                                            mcToolpathInfo* header)
{
    const std::wstring& text = post.directOutputText;
    if (path.empty() || text.empty()) {
        Message(L"Invalid arguments for SendToolpathToMachine()");
        return false;
    }
    const size_t bar = text.find(L'|');
    // "Router|send.cmd" gives send.cmd; a text without a bar is itself the machine's name.
    const std::wstring machine = bar == std::wstring::npos ? text : text.substr(bar + 1);
    // Only the controller's own name selects it; a command file whose name merely holds it does not.
    if (utDirRead::ComparePaths(machine, L"Mach4.Document") == 0 || utDirRead::ComparePaths(machine, L"Mach") == 0) {
        std::unique_ptr<mcControllerLink> link = m_services.makeController
                                                     ? m_services.makeController(machine)
                                                     : std::make_unique<mcControllerLink>(machine, Runner());
        // The factory may return null, which is treated like a controller that is not running.
        if (link && link->IsConnected()) {
            // Method 2 prepares a controller for a new file; ours needs nothing.
            const bool ok = OutputToFile(path, post, allVisible, header);
            // The controller is told to load the file only once it is completely written.
            if (ok)
                link->Invoke(1, {path});
            return ok;
        }
        utMessageBoxId(IdsControllerNotFound, kMessageStyle);
        // Without a controller the user still gets the file. The device flag then goes off, so the
        // next save goes past this route, and the result returned is that of the writing.
        const bool ok = OutputToFile(path, post, allVisible, header);
        SwitchDeviceOutputOff();
        return ok;
    }
    if (bar == std::wstring::npos) {
        Message(L"Cant output to unknown machine\n" + text);
        SwitchDeviceOutputOff();
        return false;
    }
    std::string program, pattern;
    // Checked before writing, so a bad command file leaves nothing at the user's path.
    if (!ReadCommandFile(post, text, "%s", program, pattern))
        return false;
    if (!OutputToFile(path, post, allVisible, header))
        return false;
    int pid = -1;
    if (Runner().Start(program, ExpandTemplate(pattern, {{"%s", utNativePath(path)}}), {}, pid) != 0) {
        Message(L"Failed to execute program\n\n" + utWidePath(program) + L"\n");
        return false;
    }
    // Unlike OutputToFileViaExe this does not wait, since nothing of the program's output is
    // needed here. True means that the program was started, not that the machine has taken the
    // file.
    Runner().Release(pid);
    return true;
}
