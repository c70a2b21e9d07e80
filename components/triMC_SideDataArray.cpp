/*
 * Archives an owned list of sides as a version, a count and one object per side. Loading fills the
 * live list directly, so a read that throws part way leaves just the sides read so far.
 */
#include "components/triMC_SideDataArray.h"

#include "components/triStoredArray.h"

IMPLEMENT_SERIAL(triMC_SideDataArray, CObject, 1)

void triMC_SideDataArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_sides.size() > INT32_MAX)
            throw PersistError(L"triMC_SideDataArray::Serialize - too many sides");
        ar << int32_t{1} << static_cast<int32_t>(m_sides.size());
        for (const auto& side : m_sides)
            ar << side.get();
        return;
    }
    m_sides.clear();
    int32_t version = 0;
    ar >> version;
    if (version < 1 || version > 1)
        throw PersistError(L"triMC_SideDataArray::Serialize - wrong version");
    const int32_t count = triReadObjectCount(ar);
    // A count of 3 with a null second object gives two sides, the third now at index 1.
    for (int32_t i = 0; i < count; ++i)
        if (triMC_SideData* side = triReadOwnedObject<triMC_SideData>(ar, RUNTIME_CLASS(triMC_SideData)))
            m_sides.emplace_back(side);
}
