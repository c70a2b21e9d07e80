/*
 * Writes a window's state as one line of parts divided by bars, and reads it back. FromText takes
 * the parts by position in the order ToText writes them, so the two must change together. It
 * assigns the members only after the last check has passed.
 */
#include "document/bwmState.h"

#include <cwchar>
#include <vector>

namespace {
// The bar at the end adds no empty part, but two bars in a row do: "a||b|" gives "a", "" and "b".
std::vector<std::wstring> SplitParts(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t bar = text.find(L'|'); bar != std::wstring::npos; bar = text.find(L'|', start)) {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}
}  // namespace

std::wstring bwmState::ToText() const
{
    wchar_t rect[96];
    std::swprintf(rect, 96, L"%ld %ld %ld %ld|", static_cast<long>(left), static_cast<long>(top),
                  static_cast<long>(right), static_cast<long>(bottom));
    return L"1|" + name + L"|" + (visible ? L"1|" : L"0|") + (dialog ? L"1|" : L"0|") + (maximised ? L"1|" : L"0|") +
           rect;
}

bool bwmState::FromText(const std::wstring& text)
{
    const std::vector<std::wstring> parts = SplitParts(text);
    // A first part that is no number reads as 0 and passes; parts after the sixth are ignored.
    if (parts.size() < 6 || parts[0].empty() || std::wcstol(parts[0].c_str(), nullptr, 10) >= 2 || parts[1].empty())
        return false;
    for (int i = 2; i < 5; ++i)
        if (parts[i].empty())
            return false;
    long l = 0, t = 0, r = 0, b = 0;
    if (parts[5].empty() || std::swscanf(parts[5].c_str(), L"%ld %ld %ld %ld", &l, &t, &r, &b) != 4)
        return false;
    name = parts[1];
    visible = std::wcstol(parts[2].c_str(), nullptr, 10) != 0;
    dialog = std::wcstol(parts[3].c_str(), nullptr, 10) != 0;
    maximised = std::wcstol(parts[4].c_str(), nullptr, 10) != 0;
    left = static_cast<int>(l);
    top = static_cast<int>(t);
    right = static_cast<int>(r);
    bottom = static_cast<int>(b);
    return true;
}
