// All files of a folder tree that match a set of patterns, each with a consecutive command id, so
// that a menu can show them (the sample-file menu of the shell) and the chosen one be found again.
#pragma once
#include <memory>
#include <string>
#include <vector>

struct utFFL_FileData {
    std::wstring m_title;      // name without its extension
    std::wstring m_name;       // title followed by extension
    std::wstring m_extension;  // with its leading '.', empty when the name has none
    std::wstring m_path;       // full path
    int m_id = 0;
};

class utFileList {
public:
    // Appends the matching files: folders sorted by path, in each folder the files sorted by path;
    // ids count up from firstId; with maxCount of 1 or more the list stops at that many entries.
    // Answers the number of entries in the list. Entries already in the list stay in front.
    int Build(const std::wstring& root, const std::vector<std::wstring>& patterns, bool subfolders, int firstId,
              int maxCount);
    // The path of the first entry with that id, or null.
    const std::wstring* FindPath(int id) const;
    void RemoveAll() { m_files.clear(); }

    int GetSize() const { return static_cast<int>(m_files.size()); }
    const utFFL_FileData& GetAt(int index) const { return *m_files.at(static_cast<size_t>(index)); }

private:
    std::vector<std::unique_ptr<utFFL_FileData>> m_files;
};
