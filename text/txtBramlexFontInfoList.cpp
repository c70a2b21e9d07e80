/*
 * Scans a folder for font files, keeps the name, kind and path of each one whose header can be
 * read, and later opens a font by its name. The glyphs are loaded only when a font is created.
 */
#include "text/txtBramlexFontInfoList.h"

#include <algorithm>

#include "text/txtBramlexFont.h"
#include "util/utDirRead.h"

txtBramlexFontInfoList& txtBramlexFontInfoList::Installed()
{
    static txtBramlexFontInfoList list;
    return list;
}

bool txtBramlexFontInfoList::ScanFolder(const std::wstring& folder, bool append)
{
    if (folder.empty())
        return false;
    if (!append)
        m_entries.clear();
    utDirRead scanner;
    scanner.ScanFolder(utDirRead::TrimSeparators(folder), L"*.vfont", true, false);
    std::vector<std::wstring> paths;
    for (const utDirEntry& e : scanner.Entries())
        paths.push_back(e.m_path);
    // The order decides which file FindPath returns when two fonts share a name. An appended scan
    // is sorted by itself and stays behind the older entries.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::wstring& a, const std::wstring& b) { return utDirRead::ComparePaths(a, b) < 0; });
    for (const std::wstring& path : paths) {
        // Reads the header only, which keeps the scan of a large folder short.
        txtBramlexFont font(path, 1.0, false);
        if (font.IsInvalid())
            continue;
        auto info = std::make_unique<txtBramlexFontInfo>();
        info->name = font.GetName();
        info->kind = font.GetKind();
        info->path = path;
        m_entries.push_back(std::move(info));
    }
    return true;
}

const std::wstring* txtBramlexFontInfoList::FindPath(const std::wstring& name) const
{
    if (name.empty())
        return nullptr;
    for (const auto& e : m_entries)
        if (e->name == name)
            return &e->path;
    return nullptr;
}

// Loads the file afresh on each call. The size must be positive, but the font keeps the one from
// its file.
txtBramlexFont* txtBramlexFontInfoList::CreateFont(const std::wstring& name, double size) const
{
    if (size <= 0.0 || name.empty())
        return nullptr;
    const std::wstring* path = FindPath(name);
    if (!path)
        return nullptr;
    return new txtBramlexFont(*path, size, true);
}
