/*
 * Keeps an ordered list of object references in one of two arrays, where the mode flag picks the
 * array that is counted, indexed and written. The index getters answer nil or 0 for the wrong mode
 * or a bad index. Adding a UUID switches to UUID mode, and only loading can set numeric mode
 * again. Clone and Serialize carry over just the entries of the current mode.
 */
#include "geometry/veEntityGroup.h"

#include <algorithm>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(veEntityGroup, CObject, 1)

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

uint32_t veEntityGroup::GetId(int index) const
{
    if (!m_numericMode || index < 0 || index >= static_cast<int>(m_ids.size()))
        return 0;
    return m_ids[static_cast<size_t>(index)];
}

bool veEntityGroup::AddGuid(const UUID& uuid)
{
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
        // Testing against the copy built so far keeps the first of each id in its place: 7, 3, 7
        // becomes 7, 3.
        for (uint32_t id : m_ids)
            if (!copy->ContainsId(id))
                copy->m_ids.push_back(id);
    } else {
        copy->m_guids = m_guids;
    }
    return copy;
}

bool veEntityGroup::UsesObjectIndex(int objectCount) const
{
    // Either number alone is enough: 101 objects with one entry use the index, while 100 of both
    // do not.
    return !m_numericMode && (GetCount() > indexThreshold || objectCount > indexThreshold);
}

void veEntityGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_numericMode << static_cast<int32_t>(GetCount());
        if (m_numericMode) {
            for (uint32_t id : m_ids)
                ar << id;
        } else {
            for (const UUID& guid : m_guids) {
                uint8_t bytes[16];
                utUuidToBytes(guid, bytes);
                ar.Write(bytes, 16);
            }
        }
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 0 || version > 2)
        throw PersistError(L"veEntityGroup::Serialize - wrong version");
    // Versions 0 and 1 have no mode byte, so their entries are read as 4-byte numeric ids.
    bool numeric = true;
    if (version >= 2)
        ar >> numeric;
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative entity count");
    ar.CheckCount(static_cast<uint64_t>(count), numeric ? 4 : 16);
    // Set only after the header checks, so a refused version or negative count leaves the mode as
    // it was.
    m_numericMode = numeric;
    for (int32_t i = 0; i < count; ++i) {
        if (numeric) {
            uint32_t id = 0;
            ar >> id;
            m_ids.push_back(id);
        } else {
            uint8_t bytes[16];
            ar.ReadExact(bytes, 16);
            UUID guid;
            utUuidFromBytes(guid, bytes);
            m_guids.push_back(guid);
        }
    }
}
