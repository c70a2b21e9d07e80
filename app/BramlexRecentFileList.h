// The recently used job files: newest first, each path once, at most a set number of entries,
// kept in the settings section "Recent File List" as "File1", "File2", ... The start-up panel and
// the File menu offer them as commands 57616 and up.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "util/controls/utCommandIds.h"

class BramlexRecentFileList {
public:
    static constexpr int FirstCommand = cmd::RecentJobFirst;
    static constexpr int LastCommand = cmd::RecentJobLast;
    static constexpr const wchar_t* Section = L"Recent File List";

    explicit BramlexRecentFileList(int size = 4) : m_size(size) {}

    // Puts the path, made absolute, at the front (moving it when listed already) and writes the
    // list.
    void Add(const std::wstring& path);
    // The path from the root, with "." and ".." taken out; the path itself when it cannot be.
    static std::wstring Absolute(const std::wstring& path);
    // Takes a path out (a file that no longer opens) and writes the list.
    void Remove(const std::wstring& path);
    void ReadList();
    void WriteList() const;

    int GetSize() const { return m_size; }
    const std::vector<std::wstring>& GetPaths() const { return m_paths; }
    // The path of a command id, empty when none.
    std::wstring GetPath(int commandId) const;
    // Called after each change of the list: the menus that show it are filled then, not while
    // they open (a menu measured before its items are in shows a scroll arrow).
    void SetChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void Changed() const;

    int m_size;
    std::function<void()> m_changed;
    std::vector<std::wstring> m_paths;
};
