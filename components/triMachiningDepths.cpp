/*
 * Archives an integer, six doubles and a flag behind a version number. The doubles carry no count,
 * so the array's size is part of the format.
 */
#include "components/triMachiningDepths.h"

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(triMachiningDepths, CObject, 1)

void triMachiningDepths::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << ArchiveVersion << m_value0;
        for (double v : m_values)
            ar << v;
        ar << m_flag;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 1 || version > ArchiveVersion)
        throw PersistError(L"triMachiningDepths::Serialize - wrong version");
    ar >> m_value0;
    for (double& v : m_values)
        ar >> v;
    // Set here because an object being reloaded may still hold false.
    m_flag = true;
    if (version >= 2)
        ar >> m_flag;
}
