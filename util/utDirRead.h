// Folder scanner: collects folders (optionally with all their subfolders), finds the files and
// folders in them that match a wildcard pattern, and sorts what it found by name, date or size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Attribute bits of a found entry, with the values the program's file lists always used.
constexpr uint32_t utFILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t utFILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t utFILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t utFILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t utFILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link

// One found file or folder. Times are file times: 100-nanosecond steps since 1601-01-01 UTC.
struct utDirEntry {
    std::wstring m_path;  // folder, '/', name
    bool m_folder = false;
    uint32_t m_attributes = 0;
    uint64_t m_creationTime = 0;  // Linux keeps no creation time we can rely on: the last change
    uint64_t m_lastWriteTime = 0;
    uint64_t m_size = 0;
};

class utDirRead {
public:
    enum SortKind { sortByPath = 1, sortByDate = 2, sortBySize = 3 };

    utDirRead() = default;

    void ClearFolders() { m_folders.clear(); }
    void ClearEntries() { m_entries.clear(); }
    // Trailing separators are removed; with subfolders, every subfolder is appended first (each
    // after its own subfolders), then the folder itself. Symbolic links to folders are not
    // followed, so a link loop cannot make the walk run away.
    bool AddFolder(const std::wstring& path, bool subfolders);
    // Scans every folder of the list in order (empty paths are skipped); false at the first folder
    // whose scan fails, with what was found so far kept.
    bool FindFiles(const std::wstring& pattern, bool files, bool folders);
    bool SortEntries(int kind, bool descending);
    void SortFolders();

    const std::vector<std::wstring>& Folders() const { return m_folders; }
    const std::vector<utDirEntry>& Entries() const { return m_entries; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const utDirEntry& GetEntry(int index) const { return m_entries.at(static_cast<size_t>(index)); }

    // Appends the entries of one folder that match the pattern (case-insensitive '*' and '?';
    // "*.*" matches every name). A missing folder gives no entries and true.
    bool ScanFolder(const std::wstring& folder, const std::wstring& pattern, bool files, bool folders);
    void CollectSubfolders(const std::wstring& folder);

    // The wildcard test of one name against a pattern, case-insensitive.
    static bool MatchesPattern(const std::wstring& name, const std::wstring& pattern);
    // Keeps a name whose extension has the length of the pattern's (unless the pattern's extension
    // holds a '*' or either has no '.'): ".htm" does not find ".html".
    static bool MatchesExtension(const std::wstring& name, const std::wstring& pattern);
    // Case-insensitive comparison of two paths (-1, 0, 1).
    static int ComparePaths(const std::wstring& a, const std::wstring& b);
    // Removes trailing '/' and '\'; a path of separators only keeps one '/'.
    static std::wstring TrimSeparators(const std::wstring& path);

private:
    std::vector<std::wstring> m_folders;
    std::vector<utDirEntry> m_entries;
};
