/*
 * Reads the definition folder on a worker thread into a map and gives out copies of the result.
 * StartScan stores the filter and raises a request flag, Run picks the flag up, and Scan does the
 * reading while holding m_lock. m_requestLock guards just the request, scanning and quit flags.
 * CopyPostList and CopyLeftOut first wait until no request or scan is pending, then take m_lock to
 * copy. The free functions at the end work on one shared scanner and one global list, so a scan
 * has to be started before LoadPostProcessorList can find posts.
 */
#include "post/mcPostProcessorScanner.h"

#include <filesystem>

#include "util/utAppServices.h"
#include "post/mcConfigPostProcessor.h"
#include "tools/mcMachineList.h"
#include "util/utAppDataFolder.h"
#include "util/utDirRead.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"

namespace {
// Inserts the texts into a bundle format with as many "%ls" (the format is checked first); the
// plain texts one per line when the bundle has no usable format.
std::wstring FormatId(unsigned id, const char* expected, const std::vector<std::wstring>& values)
{
    std::wstring format;
    if (!utLoadFormatString(id, expected, format)) {
        std::wstring text = utUnknownStringText;
        for (const std::wstring& v : values)
            text += L"\n" + v;
        return text;
    }
    std::wstring out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L'%') {
            out += L'%';
            // Steps over the second '%', so "%%ls" comes out as "%ls" and uses up no value.
            ++i;
        } else if (format.compare(i, 3, L"%ls") == 0 && next < values.size()) {
            out += values[next++];
            i += 2;
        } else {
            out += format[i];
        }
    }
    return out;
}

// A definition anyone but its owner may change could make the program run what it names.
bool DefinitionWritableByOthers(const std::wstring& path)
{
    std::error_code ec;
    const auto perms = std::filesystem::status(utFsPath(path), ec).permissions();
    // When the permissions cannot be read, the file is treated as writable by others and so is
    // left out.
    if (ec)
        return true;
    using std::filesystem::perms;
    return (perms & (perms::group_write | perms::others_write)) != perms::none;
}

// The post name a definition gives, read only to name the file in a message: its reader's own
// messages are not shown. Empty when it gives none.
std::wstring PostNameOf(const std::wstring& path)
{
    utHeadlessMessagePresenter quiet;
    utScopedThreadMessagePresenter onThisThread(&quiet);
    const mcConfigPostProcessor post(path);
    return post.IsInvalid() ? std::wstring() : utNarrowToWide(post.GetPostName());
}
}  // namespace

std::wstring mcFormatStringId(unsigned id, const std::vector<std::wstring>& values)
{
    std::string expected;
    // Builds the pattern the bundle string has to match: two values expect "%ls%ls".
    for (size_t i = 0; i < values.size(); ++i)
        expected += "%ls";
    return FormatId(id, expected.c_str(), values);
}

bool mcPostProcessorScanner::NameLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    return mcMachineList::Utf16Less(a, b);
}

mcPostProcessorScanner::~mcPostProcessorScanner()
{
    {
        std::lock_guard lock(m_requestLock);
        // Set under the mutex the worker waits with; otherwise the notification could fall between
        // the worker's test of the flags and its going to sleep, and join would never return.
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_lock);
    m_map.clear();
}

bool mcPostProcessorScanner::StartScan(Filter filter)
{
    {
        // A running scan holds this lock while it reads, so a second StartScan waits here and its
        // filter applies from the next scan on.
        std::lock_guard lock(m_lock);
        m_filter = std::move(filter);
    }
    {
        std::lock_guard lock(m_requestLock);
        // Raised before StartScan returns, so a CopyPostList called right afterwards waits for
        // this scan instead of copying the old map. As it is a flag and not a count, requests made
        // before the worker wakes merge into one scan with the latest filter.
        m_scanRequested = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
    return m_thread.joinable();
}

void mcPostProcessorScanner::Run()
{
    std::unique_lock lock(m_requestLock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_scanRequested; });
        // Tested before the request, so a scan asked for but not yet begun is dropped on shutdown.
        if (m_quit)
            return;
        // Both flags change under one hold of the lock; a waiting reader can't catch a moment with
        // neither set and take the scan for finished.
        m_scanRequested = false;
        m_scanning = true;
        // Released during the scan so that IsIdle can answer and the destructor can set m_quit
        // meanwhile.
        lock.unlock();
        Scan();
        lock.lock();
        m_scanning = false;
        m_idle.notify_all();
    }
}

bool mcPostProcessorScanner::IsIdle() const
{
    std::lock_guard lock(m_requestLock);
    return !m_scanRequested && !m_scanning;
}

void mcPostProcessorScanner::Scan()
{
    std::vector<std::function<void()>> messages;
    UiQueue queue;
    {
        std::lock_guard lock(m_lock);
        messages = ScanLocked();
        // Copied so that it can be called once the lock is released, even if SetUiQueue replaces
        // the member.
        queue = m_queue;
    }
    // The lock is free now: a user-interface thread waiting in CopyPostList has gone on.
    for (auto& show : messages) {
        if (queue)
            queue(std::move(show));
        else
            show();
    }
}

std::vector<std::function<void()>> mcPostProcessorScanner::ScanLocked()
{
    // The caller holds m_lock. Each scan starts from nothing, so posts whose files are gone drop
    // out.
    m_map.clear();
    m_duplicates = false;
    m_leftOut.clear();
    // Every box asked for during the scan is only recorded here.
    utHeadlessMessagePresenter collector;
    std::vector<utMessageRecord> extra;
    {
        utScopedThreadMessagePresenter onThisThread(&collector);
        const std::wstring folder = m_folder.empty() ? utGetPostProcessorFolder() : m_folder;
        utDirRead reader;
        reader.ScanFolder(utDirRead::TrimSeparators(folder), L"*.pp", true, false);
        // Listing order decides which of two posts of one name stays; sorting keeps it the same
        // from run to run.
        reader.SortEntries(utDirRead::sortByPath, false);
        for (const utDirEntry& entry : reader.Entries()) {
            const std::wstring& path = entry.m_path;
            if (DefinitionWritableByOthers(path)) {
                utMessageBox(L"The post-processor\n\n" + path + L"\n\n" + WritableByOthers +
                                 L". Allow only its owner to write to it.",
                             MB_USERICON);
                m_leftOut.push_back({path, PostNameOf(path), WritableByOthers});
                continue;
            }
            mcConfigPostProcessor post(path);
            if (post.IsInvalid())
                continue;
            // The filter runs with m_lock held, so it must not call scanner methods that take this
            // lock, such as DuplicatesFound or SetFolder: the mutex is not recursive.
            if (m_filter && !m_filter(post))
                continue;
            mcPostPInfo info = mcPostPInfo::From(post, path);
            auto found = m_map.find(info.name);
            if (found != m_map.end()) {
                utMessageBox(mcFormatStringId(IdsDuplicateName, {info.name, found->second.path, path}), MB_USERICON);
                // The entry already in the map stays. This file appears in the message and raises
                // the flag, but is not added to m_leftOut.
                m_duplicates = true;
                continue;
            }
            // The key gets its own copy because info is moved from in the same call.
            const std::wstring name = info.name;
            m_map.emplace(name, std::move(info));
        }
    }
    std::vector<std::function<void()>> shows;
    // Each record is copied into its closure, since collector no longer exists when the boxes are
    // shown.
    for (const utMessageRecord& r : collector.Shown())
        shows.push_back([r] { utMessageBox(r.text, r.style, r.caption.c_str()); });
    return shows;
}

void mcPostProcessorScanner::CopyPostList(std::vector<mcPostPInfo>& list) const
{
    {
        // A scan asked for but not yet begun has not taken the lock: wait for it too.
        std::unique_lock lock(m_requestLock);
        m_idle.wait(lock, [this] { return !m_scanRequested && !m_scanning; });
    }
    std::lock_guard lock(m_lock);
    for (const auto& [name, info] : m_map)
        list.push_back(info);
}

std::vector<mcPostProcessorScanner::LeftOut> mcPostProcessorScanner::CopyLeftOut() const
{
    {
        std::unique_lock lock(m_requestLock);
        m_idle.wait(lock, [this] { return !m_scanRequested && !m_scanning; });
    }
    std::lock_guard lock(m_lock);
    return m_leftOut;
}

bool mcPostProcessorScanner::DuplicatesFound() const
{
    // Unlike CopyLeftOut, this does not wait for a scan that is asked for but not begun; until
    // then it answers for the previous one.
    std::lock_guard lock(m_lock);
    return m_duplicates;
}

void mcPostProcessorScanner::SetFolder(const std::wstring& folder)
{
    std::lock_guard lock(m_lock);
    m_folder = folder;
}

void mcPostProcessorScanner::SetUiQueue(UiQueue queue)
{
    std::lock_guard lock(m_lock);
    m_queue = std::move(queue);
}

mcPostProcessorScanner& mcGetPostProcessorScanner()
{
    // Built on first use and destroyed at program exit, where the destructor joins the worker.
    static mcPostProcessorScanner scanner;
    return scanner;
}

std::vector<mcPostPInfo>& mcGetPostList()
{
    static std::vector<mcPostPInfo> list;
    return list;
}

int& mcGetSelectedPostIndex()
{
    static int index = 0;
    return index;
}

bool mcStartPostProcessorScan(mcPostProcessorFilter filter)
{
    mcPostProcessorScanner& scanner = mcGetPostProcessorScanner();
    // Set before the scan starts, so that the first scan's messages already go through the queue.
    scanner.SetUiQueue([](std::function<void()> work) { GetAppServices().QueueOnUi(std::move(work)); });
    return scanner.StartScan([filter = std::move(filter)](const mcConfigPostProcessor& post) {
        // The feature query refers to post, which the scan destroys after this file, so a filter
        // must not keep the query beyond its call.
        return filter(utNarrowToWide(post.GetPostName()),
                      [&post](int feature) { return post.SupportsFeature(feature); });
    });
}

void mcResetPostList()
{
    mcGetPostList().clear();
}

bool LoadPostProcessorList()
{
    std::vector<mcPostPInfo>& list = mcGetPostList();
    // An empty list counts as not loaded, so after a failure the next call tries again.
    if (!list.empty())
        return true;
    int& selected = mcGetSelectedPostIndex();
    selected = utGetProfileInt(mcToolpathsSection, L"DefaultPP_Index", selected);
    mcGetPostProcessorScanner().CopyPostList(list);
    if (list.empty()) {
        utMessageBox(mcFormatStringId(mcIdsNoPostProcessors, {utGetPostProcessorFolder()}), MB_USERICON);
        return false;
    }
    if (utProfileStringExists(mcToolpathsSection, L"DefaultPP_Name")) {
        const std::wstring name = utGetProfileString(mcToolpathsSection, L"DefaultPP_Name", L"");
        for (size_t i = 0; i < list.size(); ++i) {
            // A stored name still finds its post when added or removed files have shifted the
            // positions; without a match the stored index stands.
            if (utDirRead::ComparePaths(list[i].name, name) == 0) {
                selected = static_cast<int>(i);
                break;
            }
        }
    }
    // The stored index may come from a longer list: 5 with three posts left becomes 0.
    if (selected < 0 || selected >= static_cast<int>(list.size()))
        selected = 0;
    return true;
}
