/*
 * Keeps object references in two arrays, of which the mode flag selects the one that is counted
 * and cloned.
 */
#include "drawing/veEntityGroup.h"

#include <algorithm>

int veEntityGroup::GetCount() const
{
    return static_cast<int>(m_numericMode ? m_ids.size() : m_guids.size());
}

UUID veEntityGroup::GetGuid(int index) const
{
    if (m_numericMode || index < 0 || index >= static_cast<int>(m_guids.size())) {
        UUID nil;
        utCreateNilUuid(nil);
        return nil;
    }
    return m_guids[static_cast<size_t>(index)];
}

bool veEntityGroup::AddGuid(const UUID& uuid)
{
    // Hides the numeric ids from GetCount: a group of three ids reports 1 after its first UUID.
    m_numericMode = false;
    m_guids.push_back(uuid);
    return true;
}

bool veEntityGroup::ContainsId(uint32_t id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

veEntityGroup* veEntityGroup::Clone() const
{
    auto* copy = new veEntityGroup;
    copy->m_numericMode = m_numericMode;
    if (m_numericMode) {
        // The first occurrence keeps its place, so 5, 7, 5 is copied as 5, 7.
        for (uint32_t id : m_ids)
            if (!copy->ContainsId(id))
                copy->m_ids.push_back(id);
    } else {
        copy->m_guids = m_guids;
    }
    return copy;
}
