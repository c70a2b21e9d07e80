#include "app/BramlexRecentFileList.h"

#include <algorithm>

#include "util/utProfile.h"

namespace {
std::wstring EntryName(int index)
{
    return L"File" + std::to_wstring(index + 1);
}
}  // namespace

void BramlexRecentFileList::Add(const std::wstring& path)
{
    if (path.empty())
        return;
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (static_cast<int>(m_paths.size()) > m_size)
        m_paths.resize(static_cast<size_t>(m_size));
    WriteList();
    Changed();
}

void BramlexRecentFileList::Remove(const std::wstring& path)
{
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
    for (int i = 0; i < m_size; ++i)
        utWriteProfileString(Section, EntryName(i), i < static_cast<int>(m_paths.size()) ? m_paths[i] : std::wstring());
}

std::wstring BramlexRecentFileList::GetPath(int commandId) const
{
    const int index = commandId - FirstCommand;
    if (index < 0 || index >= static_cast<int>(m_paths.size()))
        return {};
    return m_paths[static_cast<size_t>(index)];
}
