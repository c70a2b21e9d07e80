/*
 * Keeps an owned list of tabs and draws, measures and archives them in list order. AddTab is the
 * one way in, also when loading, and drops null, so the loops here use each tab without testing
 * it.
 */
#include "components/triModelTabList.h"

#include "components/triStoredArray.h"

IMPLEMENT_SERIAL(triModelTabList, b3dDrawable, 1)

void triModelTabList::AddTab(std::unique_ptr<triModelTab> tab)
{
    if (!tab)
        return;
    m_tabs.push_back(std::move(tab));
    InvalidateBoundingBox();
}

bool triModelTabList::Draw(b3dGraphicsView* view)
{
    // With three tabs and no model in the second, only the first is drawn and the answer is false.
    for (const auto& tab : m_tabs)
        if (!tab->Draw(view))
            return false;
    return true;
}

void triModelTabList::ComputeBoundingBox()
{
    m_boundingBox.Reset();
    for (const auto& tab : m_tabs)
        m_boundingBox.AddBox(tab->GetBoundingBox());
}

void triModelTabList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_tabs.size() > INT32_MAX)
            throw PersistError(L"triModelTabList::Serialize - too many tabs");
        ar << int32_t{1} << static_cast<int32_t>(m_tabs.size());
        for (const auto& tab : m_tabs)
            ar << tab.get();
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"triModelTabList::Serialize - wrong version");
    const int32_t count = triReadObjectCount(ar);
    std::vector<std::unique_ptr<triModelTab>> tabs;
    for (int32_t i = 0; i < count; ++i)
        tabs.emplace_back(triReadOwnedObject<triModelTab>(ar, RUNTIME_CLASS(triModelTab)));
    m_tabs.clear();
    for (auto& tab : tabs)
        AddTab(std::move(tab));
    // Needed for a count of 0, when AddTab never runs but the old tabs are gone.
    InvalidateBoundingBox();
}
