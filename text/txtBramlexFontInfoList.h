// The installed single-line fonts: name, kind and file of every ".vfont" file found in a folder.
// The program keeps one list, filled at start-up from the folder "Fonts" beside it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class txtBramlexFont;

struct txtBramlexFontInfo {
    std::wstring name;
    int32_t kind = 0;
    std::wstring path;
};

class txtBramlexFontInfoList {
public:
    // The program's list.
    static txtBramlexFontInfoList& Installed();

    // Lists the ".vfont" files of the folder (not its subfolders) sorted by name without regard to
    // case; unreadable files are left out. Unless appending the list is emptied first. False only
    // for an empty folder name.
    bool ScanFolder(const std::wstring& folder, bool append);
    // The path of the first font of exactly this name (case counts), or null.
    const std::wstring* FindPath(const std::wstring& name) const;
    // A new font with its glyphs (the caller owns it and checks it is valid), or null.
    txtBramlexFont* CreateFont(const std::wstring& name, double size) const;

    void Clear() { m_entries.clear(); }
    const std::vector<std::unique_ptr<txtBramlexFontInfo>>& GetEntries() const { return m_entries; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    std::vector<std::unique_ptr<txtBramlexFontInfo>> m_entries;
};
