/*
 * Archives six doubles, three flags and a seventh value behind a version number, in an order that
 * both branches must share.
 */
#include "components/triModelMargins.h"

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(triModelMargins, CObject, 1)

void triModelMargins::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << ArchiveVersion;
        for (double v : m_values)
            ar << v;
        ar << m_flag1 << m_value7 << m_flag2 << m_flag3;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 1 || version > ArchiveVersion)
        throw PersistError(L"triModelMargins::Serialize - wrong version");
    for (double& v : m_values)
        ar >> v;
    ar >> m_flag1 >> m_value7 >> m_flag2;
    // A new object starts with false here, so the member's default cannot stand in for this line.
    m_flag3 = true;
    if (version >= 2)
        ar >> m_flag3;
}
