/*
 * Stores and reads back three doubles in index order after a version number, refusing a newer
 * version before any value changes.
 */
#include "util/utRandomValue.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(utRandomValue, CObject, 1)

void utRandomValue::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{1};
        ar << m_value[0] << m_value[1] << m_value[2];
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"utRandomValue::Serialize - wrong version");
    ar >> m_value[0] >> m_value[1] >> m_value[2];
}
