/*
 * Keeps commands as entries in one list and routes an id to its handler, enable rule or check
 * mark. Dispatch, IsEnabled and IsChecked all go through Find, so they agree on which entry
 * answers for an id.
 */
#include "app/BramlexCommandTable.h"

#include <algorithm>

void BramlexCommandTable::Add(int id, Handler handler, Enabler enabled, bool refusedWhileWorking, Checker checked)
{
    // Ranges covering the id stay in the list; Find merely prefers the single entry.
    std::erase_if(m_entries, [id](const Entry& e) { return e.first == id && e.last == id; });
    m_entries.push_back(Entry{id, id, std::move(handler), std::move(enabled), std::move(checked), refusedWhileWorking});
}

void BramlexCommandTable::AddRange(int first, int last, Handler handler, Enabler enabled, bool refusedWhileWorking,
                                   Checker checked)
{
    m_entries.push_back(Entry{first, last, std::move(handler), std::move(enabled), std::move(checked), refusedWhileWorking});
}

// The result points into the vector, so a later Add or AddRange can invalidate it.
const BramlexCommandTable::Entry* BramlexCommandTable::Find(int id) const
{
    // Single ids before ranges, later entries before earlier ones.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->first == id && it->last == id)
            return &*it;
    // With 10 to 20 added first and 15 to 30 after it, id 17 goes to the second range.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->first <= id && id <= it->last)
            return &*it;
    return nullptr;
}

bool BramlexCommandTable::Dispatch(int id, bool working) const
{
    const Entry* entry = Find(id);
    if (!entry)
        return false;
    // An entry without a handler also counts as handled.
    if ((working && entry->refusedWhileWorking) || !entry->handler)
        return true;
    entry->handler(id);
    return true;
}

bool BramlexCommandTable::IsEnabled(int id) const
{
    const Entry* entry = Find(id);
    return entry && (!entry->enabled || entry->enabled(id));
}

bool BramlexCommandTable::IsChecked(int id) const
{
    const Entry* entry = Find(id);
    return entry && entry->checked && entry->checked(id);
}
