// Reading every ".pp" file of the post-processor folder takes a while, so the program reads them
// once, at start-up, on a worker thread: the scanner keeps a description of each valid definition
// in a map ordered by post name. The first form that needs the posts copies the map into the
// global post list (LoadPostProcessorList), waiting for a scan still running.
//
// Messages of a scan (the reader's, duplicate names, refused files) are collected on the worker
// and handed to the user-interface thread only after the scan has let go of its lock: that thread
// may itself be waiting for the lock, and a box shown from the worker waits for that thread.
#pragma once
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "post/mcPostPInfo.h"

class mcConfigPostProcessor;

class mcPostProcessorScanner {
public:
    using Filter = std::function<bool(const mcConfigPostProcessor&)>;
    // How collected messages reach the user-interface thread; without one they are shown at once
    // from the scanning thread, after the lock is released.
    using UiQueue = std::function<void(std::function<void()>)>;
    // String ids.
    static constexpr unsigned IdsDuplicateName = 866;

    // A definition the scan leaves out although it may read: its file, the post name it gives
    // (empty when it gives none), and why, as the scan's message says it.
    struct LeftOut {
        std::wstring path;
        std::wstring name;
        std::wstring reason;
    };
    static constexpr const wchar_t* WritableByOthers = L"can be changed by other users and is ignored";

    mcPostProcessorScanner() = default;
    // Stops the worker thread, waiting for a scan in progress.
    ~mcPostProcessorScanner();
    mcPostProcessorScanner(const mcPostProcessorScanner&) = delete;
    mcPostProcessorScanner& operator=(const mcPostProcessorScanner&) = delete;

    // Starts the worker on the first call and asks it for a scan with this filter (none: every
    // valid definition). True when the worker exists.
    bool StartScan(Filter filter);
    // One scan, on the calling thread.
    void Scan();
    // Appends a copy of every entry in name order; waits for a scan in progress.
    void CopyPostList(std::vector<mcPostPInfo>& list) const;
    bool DuplicatesFound() const;
    // The definitions the last scan left out, in listing order; waits for a scan in progress.
    std::vector<LeftOut> CopyLeftOut() const;

    // The folder scanned; empty (the default) means the user's post-processor folder.
    void SetFolder(const std::wstring& folder);
    void SetUiQueue(UiQueue queue);
    // True while no scan is asked for or running (tests).
    bool IsIdle() const;

    // Ordering of post names by their 16-bit code units, so with regard to case.
    struct NameLess {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };

private:
    void Run();
    std::vector<std::function<void()>> ScanLocked();

    mutable std::mutex m_lock;  // the map, the duplicates flag, the left-out files, the filter, the folder
    std::map<std::wstring, mcPostPInfo, NameLess> m_map;
    bool m_duplicates = false;
    std::vector<LeftOut> m_leftOut;
    Filter m_filter;
    std::wstring m_folder;
    UiQueue m_queue;

    // The worker's requests.
    mutable std::mutex m_requestLock;
    std::condition_variable m_wake;
    mutable std::condition_variable m_idle;
    bool m_scanRequested = false;
    bool m_scanning = false;
    bool m_quit = false;
    std::thread m_thread;
};

// The one scanner of the program.
mcPostProcessorScanner& mcGetPostProcessorScanner();

// The global post list and its selected index, filled once per run and shared by every saver.
std::vector<mcPostPInfo>& mcGetPostList();
int& mcGetSelectedPostIndex();
// Fills the global post list from the scanner once per run and selects the post chosen last time
// ("DefaultPP_Name", else "DefaultPP_Index" in "Toolpaths"). False, with message 790, when no post
// was found.
bool LoadPostProcessorList();
// The application's filter of the scan, run on the scanner's thread for each definition it reads
// with the post-processor's name and its answers to the feature queries; false leaves the
// post-processor out of the list.
using mcPostProcessorFilter =
    std::function<bool(const std::wstring& name, const std::function<bool(int feature)>& supports)>;
// Start-up: scans the user's post-processor folder on the scanner's thread with the
// application's filter (posts that wrap an axis are refused), its messages shown on the
// user-interface thread.
bool mcStartPostProcessorScan(mcPostProcessorFilter filter);
// Empties the global post list, so that the next LoadPostProcessorList fills it again (tests).
void mcResetPostList();

// The text of a bundle string whose format takes exactly these texts as "%ls", inserted in order;
// the unknown-string text followed by the values when the bundle has no such format.
std::wstring mcFormatStringId(unsigned id, const std::vector<std::wstring>& values);

constexpr const wchar_t* mcToolpathsSection = L"Toolpaths";
constexpr unsigned mcIdsNoPostProcessors = 790;
