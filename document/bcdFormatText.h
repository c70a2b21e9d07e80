// Fills a format text whose conversions were checked against the arguments (utLoadFormatString).
#pragma once
#include <cwchar>
#include <string>
#include <vector>

template <typename... Args>
std::wstring bcdFormatText(const std::wstring& checkedFormat, Args... args)
{
    if (checkedFormat.empty())
        return {};
    std::vector<wchar_t> buffer(checkedFormat.size() + 256);
    const int n = std::swprintf(buffer.data(), buffer.size(), checkedFormat.c_str(), args...);
    return n < 0 ? std::wstring() : std::wstring(buffer.data(), static_cast<size_t>(n));
}
