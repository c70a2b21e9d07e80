#include "util/utSettingsStore.h"

std::optional<std::wstring> utMemorySettingsStore::Read(const std::wstring& key)
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

bool utMemorySettingsStore::Write(const std::wstring& key, const std::wstring& text)
{
    m_values[key] = text;
    return true;
}

bool utMemorySettingsStore::Remove(const std::wstring& key)
{
    m_values.erase(key);
    return true;
}
