/*
 * Keeps a list of named window states next to the monitor arrangement they belong to, and moves
 * both to and from one settings section. ResetAndCapture or Reset must supply an arrangement
 * first, because Save and Load give up without one. Load compares the stored arrangement with the
 * current one before it reads a state, so places recorded on other screens are not taken over.
 */
#include "app/bwmWindowLayoutList.h"

#include <cwchar>

#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "view3d/b3dScreenLayout.h"

namespace {
constexpr const wchar_t* kScreenLayout = L"ScreenLayout";
constexpr const wchar_t* kCount = L"WindowInfoCount";

std::wstring InfoKey(size_t index)
{
    return L"WindowInfo" + std::to_wstring(index);
}
}  // namespace

// Defined here, where b3dScreenLayout is a complete type: the unique_ptr member needs that to
// delete it, and the header only declares the class.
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
    // The pointer returned points into m_states, so it must not be kept across a later call that
    // appends, resets or loads.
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
    // States collect in a local vector: if the second of three does not parse, m_states is still
    // untouched. A missing count reads as 0 and gives an empty list and true.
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
