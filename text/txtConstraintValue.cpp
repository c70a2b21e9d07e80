/*
 * Reads and writes one margin, value before flag; a version byte other than 1 throws before either
 * member changes.
 */
#include "text/txtConstraintValue.h"

#include <cstdint>

#include "platform/CArchive.h"
#include "platform/CException.h"

void txtConstraintValue::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint8_t(1) << m_value << m_absolute;
        return;
    }
    uint8_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtConstraintValue::Serialize - wrong version");
    ar >> m_value >> m_absolute;
}
