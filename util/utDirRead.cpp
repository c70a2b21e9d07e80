/*
 * Finds files and folders by wildcard in a list of search folders and sorts the result. AddFolder
 * fills m_folders, and FindFiles scans them in list order and appends matches to m_entries.
 * Folders must therefore be added, and sorted if their order matters, before the search, and
 * entries are sorted after it. Letters are compared without regard to case.
 */
#include "util/utDirRead.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "util/utFilePaths.h"

namespace fs = std::filesystem;

namespace {
// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;

uint64_t ToFileTime(fs::file_time_type t)
{
    auto sys = std::chrono::file_clock::to_sys(t);
    auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(sys.time_since_epoch()).count();
    // Ticks are 100 nanoseconds: the start of 1970 is 0 ticks and becomes 116444736000000000. A
    // time before 1601 comes out negative and is answered as 0.
    int64_t ft = ticks + kFileTimeEpochOffset * 10000000LL;
    return ft < 0 ? 0 : static_cast<uint64_t>(ft);
}

wchar_t FoldChar(wchar_t c)
{
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool Glob(const wchar_t* n, const wchar_t* p)
{
    // Iterative match with backtracking to the last '*'.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*n) {
        if (*p == L'*') {
            star = p++;
            resume = n;
        } else if (*p == L'?' || (*p && FoldChar(*p) == FoldChar(*n))) {
            ++p;
            ++n;
        } else if (star) {
            // A mismatch lets the last '*' take one more character and retries from there. With
            // "a.b.txt" and "*.txt" the first dot matches, "b" against "t" fails, and the star
            // grows until the second dot fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == L'*') ++p;
    return *p == 0;
}
}  // namespace

std::wstring utDirRead::TrimSeparators(const std::wstring& path)
{
    size_t end = path.size();
    while (end > 0 && (path[end - 1] == L'/' || path[end - 1] == L'\\')) --end;
    // "a/b//" gives "a/b"; a path of separators alone is the root and becomes "/", while an empty
    // path stays empty.
    if (end == 0 && !path.empty()) return L"/";
    return path.substr(0, end);
}

bool utDirRead::AddFolder(const std::wstring& path, bool subfolders)
{
    std::wstring folder = TrimSeparators(path);
    // Subfolders go in before the folder itself, so deeper folders are searched first unless
    // SortFolders is called.
    if (subfolders) CollectSubfolders(folder);
    m_folders.push_back(folder);
    return true;
}

void utDirRead::CollectSubfolders(const std::wstring& folder)
{
    std::error_code ec;
    fs::directory_iterator it(utFsPath(folder), ec);
    if (ec) return;
    const std::wstring prefix = (folder == L"/") ? folder : folder + L"/";
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::error_code sec;
        // symlink_status: a link to a folder is not a folder to walk into.
        if (!fs::is_directory(it->symlink_status(sec)) || sec) continue;
        std::wstring sub = prefix + utWidePath(it->path().filename());
        CollectSubfolders(sub);
        m_folders.push_back(sub);
    }
}

bool utDirRead::FindFiles(const std::wstring& pattern, bool files, bool folders)
{
    for (const std::wstring& folder : m_folders) {
        // ScanFolder would turn an empty path into "/" and list the root.
        if (folder.empty()) continue;
        if (!ScanFolder(folder, pattern, files, folders)) return false;
    }
    return true;
}

bool utDirRead::ScanFolder(const std::wstring& folder, const std::wstring& pattern, bool files, bool folders)
{
    std::wstring base = TrimSeparators(folder);
    if (base != L"/") base += L'/';
    std::error_code ec;
    fs::directory_iterator it(utFsPath(base), ec);
    if (ec) return true;  // a missing or unreadable folder simply has no entries
    try {
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return false;
            const std::wstring name = utWidePath(it->path().filename());
            if (!MatchesPattern(name, pattern)) continue;
            std::error_code sec;
            const fs::file_status link = it->symlink_status(sec);
            // This follows a link, so a link to a folder counts as a folder here, though
            // CollectSubfolders does not walk into it.
            fs::file_status st = it->status(sec);
            if (sec) st = link;  // a dangling link: report the link itself
            const bool isFolder = fs::is_directory(st);
            if (isFolder ? !folders : !files) continue;
            if (!isFolder && !MatchesExtension(name, pattern)) continue;

            utDirEntry e;
            e.m_path = base + name;
            e.m_folder = isFolder;
            uint32_t attr = 0;
            if (isFolder) attr |= utFILE_ATTRIBUTE_DIRECTORY;
            if (fs::is_symlink(link)) attr |= utFILE_ATTRIBUTE_REPARSE_POINT;
            if (!name.empty() && name[0] == L'.') attr |= utFILE_ATTRIBUTE_HIDDEN;
            // Only the owner's write bit counts, not whether the current user may write.
            if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) attr |= utFILE_ATTRIBUTE_READONLY;
            if (attr == 0) attr = utFILE_ATTRIBUTE_NORMAL;
            e.m_attributes = attr;
            auto t = it->last_write_time(sec);
            e.m_lastWriteTime = sec ? 0 : ToFileTime(t);
            // std::filesystem gives no creation time, so the last write time stands in for it.
            e.m_creationTime = e.m_lastWriteTime;
            if (!isFolder) {
                auto size = it->file_size(sec);
                e.m_size = sec ? 0 : static_cast<uint64_t>(size);
            }
            m_entries.push_back(std::move(e));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool utDirRead::MatchesPattern(const std::wstring& name, const std::wstring& pattern)
{
    if (name.empty() || pattern.empty()) return false;
    // "*.*" also takes names without a dot, such as "README", which Glob would turn down.
    if (pattern == L"*.*" || pattern == L"*") return true;
    return Glob(name.c_str(), pattern.c_str());
}

bool utDirRead::MatchesExtension(const std::wstring& name, const std::wstring& pattern)
{
    if (name.empty() || pattern.empty()) return false;
    const size_t pdot = pattern.rfind(L'.');
    const size_t ndot = name.rfind(L'.');
    if (pdot == std::wstring::npos || ndot == std::wstring::npos) return true;
    if (pattern.find(L'*', pdot) != std::wstring::npos) return true;
    return pattern.size() - pdot == name.size() - ndot;
}

int utDirRead::ComparePaths(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        wchar_t x = FoldChar(a[i]), y = FoldChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool utDirRead::SortEntries(int kind, bool descending)
{
    auto key = [kind](const utDirEntry& a, const utDirEntry& b) -> int {
        switch (kind) {
        case sortByPath: return ComparePaths(a.m_path, b.m_path);
        case sortByDate: return a.m_lastWriteTime < b.m_lastWriteTime ? -1 : (a.m_lastWriteTime > b.m_lastWriteTime ? 1 : 0);
        default: return a.m_size < b.m_size ? -1 : (a.m_size > b.m_size ? 1 : 0);
        }
    };
    // An unknown kind has to leave here, as key would otherwise sort it by size; the order stays
    // as it was and the answer is still true.
    if (kind != sortByPath && kind != sortByDate && kind != sortBySize) return true;
    std::stable_sort(m_entries.begin(), m_entries.end(), [&](const utDirEntry& a, const utDirEntry& b) {
        int c = key(a, b);
        // Turning the test round, rather than the sorted list, keeps equal entries in their
        // earlier order in both directions.
        return descending ? c > 0 : c < 0;
    });
    return true;
}

void utDirRead::SortFolders()
{
    // A path that is the beginning of another sorts first, so a parent comes before its
    // subfolders. This changes the order of later searches, not of entries already found.
    std::stable_sort(m_folders.begin(), m_folders.end(),
                     [](const std::wstring& a, const std::wstring& b) { return ComparePaths(a, b) < 0; });
}
