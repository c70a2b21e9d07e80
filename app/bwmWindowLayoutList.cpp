#include "app/bwmWindowLayoutList.h"

#include <cwchar>

#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "view3d/b3dScreenLayout.h"

namespace {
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

constexpr const wchar_t* kScreenLayout = L"ScreenLayout";
constexpr const wchar_t* kCount = L"WindowInfoCount";

std::wstring InfoKey(size_t index)
{
    return L"WindowInfo" + std::to_wstring(index);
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

bwmWindowLayoutList::bwmWindowLayoutList() = default;
bwmWindowLayoutList::~bwmWindowLayoutList() = default;

void bwmWindowLayoutList::ResetAndCapture()
{
    auto screens = std::make_unique<b3dScreenLayout>();
    screens->Refresh();
    Reset(std::move(screens));
}

void bwmWindowLayoutList::Reset(std::unique_ptr<b3dScreenLayout> screens)
{
    m_states.clear();
    m_screens = std::move(screens);
}

bwmState* bwmWindowLayoutList::Find(const std::wstring& name, bool create)
{
    if (name.empty())
        return nullptr;
    for (bwmState& state : m_states)
        if (utSameTextNoCase(state.name, name))
            return &state;
    if (!create)
        return nullptr;
    bwmState& added = m_states.emplace_back();
    added.name = name;
    return &added;
}

void bwmWindowLayoutList::Set(const bwmState& state)
{
    if (bwmState* found = Find(state.name, true))
        *found = state;
}

bool bwmWindowLayoutList::Save(const std::wstring& section) const
{
    if (section.empty() || !m_screens)
        return false;
    if (!m_screens->WriteToRegistry(section, kScreenLayout))
        return false;
    if (!utWriteProfileInt(section, kCount, static_cast<int>(m_states.size())))
        return false;
    for (size_t i = 0; i < m_states.size(); ++i)
        if (!utWriteProfileString(section, InfoKey(i), m_states[i].ToText()))
            return false;
    return true;
}

bool bwmWindowLayoutList::Load(const std::wstring& section)
{
    if (section.empty() || !m_screens)
        return false;
    b3dScreenLayout stored;
    if (!stored.ReadFromRegistry(section, kScreenLayout) || !stored.IsSameLayout(*m_screens))
        return false;
    const int count = utGetProfileInt(section, kCount, 0);
    std::vector<bwmState> read;
    for (int i = 0; i < count; ++i) {
        bwmState state;
        if (!state.FromText(utGetProfileString(section, InfoKey(static_cast<size_t>(i)), L"")))
            return false;
        read.push_back(std::move(state));
    }
    m_states = std::move(read);
    return true;
}

bwmWindowLayoutList& GetWindowLayoutList()
{
    static bwmWindowLayoutList list;
    return list;
}
