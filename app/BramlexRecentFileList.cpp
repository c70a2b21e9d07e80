/*
 * Keeps the recent paths in memory and in the profile. Add and Remove change the list, write it
 * out and then call the change handler, while ReadList fills it from the profile and calls the
 * handler without writing.
 */
#include "app/BramlexRecentFileList.h"

#include <algorithm>
#include <filesystem>

#include "util/utFilePaths.h"
#include "util/utProfile.h"

namespace {
std::wstring EntryName(int index)
{
    return L"File" + std::to_wstring(index + 1);
}
}  // namespace

std::wstring BramlexRecentFileList::Absolute(const std::wstring& path)
{
    // One file, one entry: a job opened from the command line by a relative name and saved again
    // under its full one is the same job.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(utFsPath(path), ec);
    return ec ? path : utWidePath(absolute.lexically_normal());
}

void BramlexRecentFileList::Add(const std::wstring& given)
{
    if (given.empty())
        return;
    const std::wstring path = Absolute(given);
    // Erasing before inserting moves a known path to the front instead of listing it twice.
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (static_cast<int>(m_paths.size()) > m_size)
        m_paths.resize(static_cast<size_t>(m_size));
    WriteList();
    Changed();
}

void BramlexRecentFileList::Remove(const std::wstring& path)
{
    // The path must match the stored absolute form exactly; it is not passed through Absolute
    // here.
    std::erase(m_paths, path);
    WriteList();
    Changed();
}

void BramlexRecentFileList::ReadList()
{
    m_paths.clear();
    for (int i = 0; i < m_size; ++i) {
        const std::wstring path = utGetProfileString(Section, EntryName(i), L"");
        if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(path);
    }
    Changed();
}

void BramlexRecentFileList::Changed() const
{
    if (m_changed)
        m_changed();
}

void BramlexRecentFileList::WriteList() const
{
    // Every slot is written. With size 4 and two paths, File3 and File4 are blanked, so entries
    // dropped from the list do not return at the next ReadList.
    for (int i = 0; i < m_size; ++i)
        utWriteProfileString(Section, EntryName(i), i < static_cast<int>(m_paths.size()) ? m_paths[i] : std::wstring());
}

std::wstring BramlexRecentFileList::GetPath(int commandId) const
{
    // FirstCommand + 2 gives index 2, the third newest path.
    const int index = commandId - FirstCommand;
    if (index < 0 || index >= static_cast<int>(m_paths.size()))
        return {};
    return m_paths[static_cast<size_t>(index)];
}
