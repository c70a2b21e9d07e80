/*
 * Archives one side's record. The hints and parameters are read ahead of this class's version
 * number, so a wrong version throws only after both are loaded.
 */
#include "components/triMC_SideData.h"

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(triMC_SideData, triMC_HintList, 1)

void triMC_SideData::Serialize(CArchive& ar)
{
    triMC_HintList::Serialize(ar);
    ParametersSerialize(ar);
    if (ar.IsStoring()) {
        ar << ArchiveVersion << m_side << m_value1 << m_value2;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 1 || version > ArchiveVersion)
        throw PersistError(L"triMC_SideData::Serialize - wrong version");
    ar >> m_side >> m_value1;
    // A version 1 file holding 3.5 gives both values 3.5.
    m_value2 = m_value1;
    if (version >= 2)
        ar >> m_value2;
}
