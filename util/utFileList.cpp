/*
 * Builds a flat list of files with consecutive ids by letting the folder scanner do the searching.
 * One scanner collects and sorts the folders, then a fresh one for each folder gathers the matches
 * of all patterns, which are sorted, freed of duplicates, split into name parts and appended.
 */
#include "util/utFileList.h"

#include <set>

#include "util/utDirRead.h"

namespace {
void SplitPath(const std::wstring& path, utFFL_FileData& data)
{
    const size_t slash = path.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    // A leading dot makes a hidden name, not an extension.
    if (dot == std::wstring::npos || dot == 0) {
        data.m_title = name;
        data.m_extension.clear();
    } else {
        // The last dot counts: "sign.v2.tsk" gives the title "sign.v2" and the extension ".tsk".
        data.m_title = name.substr(0, dot);
        data.m_extension = name.substr(dot);
    }
    data.m_name = data.m_title + data.m_extension;
    data.m_path = path;
}
}  // namespace

int utFileList::Build(const std::wstring& root, const std::vector<std::wstring>& patterns, bool subfolders,
                      int firstId, int maxCount)
{
    if (root.empty() || patterns.empty()) return 0;
    try {
        utDirRead folders;
        folders.AddFolder(root, subfolders);
        folders.SortFolders();
        int id = firstId;
        for (const std::wstring& folder : folders.Folders()) {
            utDirRead found;
            for (const std::wstring& pattern : patterns) found.ScanFolder(folder, pattern, true, false);
            found.SortEntries(utDirRead::sortByPath, false);
            std::set<std::wstring> listed;
            for (const utDirEntry& e : found.Entries()) {
                // A file that two patterns match is listed once.
                if (!listed.insert(e.m_path).second) continue;
                // Entries of earlier calls count too: with 8 in the list and a maxCount of 10,
                // only 2 more are added.
                if (maxCount >= 1 && GetSize() >= maxCount) return GetSize();
                auto data = std::make_unique<utFFL_FileData>();
                SplitPath(e.m_path, *data);
                data->m_id = id++;
                m_files.push_back(std::move(data));
            }
        }
    } catch (const std::bad_alloc&) {
        m_files.clear();
        return 0;
    }
    return GetSize();
}

const std::wstring* utFileList::FindPath(int id) const
{
    for (const auto& f : m_files)
        if (f->m_id == id) return &f->m_path;
    // The pointer leads into the entry itself, so it holds only until the list is emptied.
    return nullptr;
}
