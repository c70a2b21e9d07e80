/*
 * Writes and reads a text variable and the two position records inside it, each record led by its
 * own version number. The archive carries no field names, so reading must follow the order of
 * writing exactly.
 */
#include "text/txtVariable.h"

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(txtVariable, CObject, 1)

void txtPosition::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << a << b << c;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtPosition::Serialize - wrong version");
    ar >> a >> b >> c;
}

txtVariable::txtVariable()
{
    utCreateNilUuid(guid);
}

void txtVariable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << name << value1 << text;
        // The identifier goes out as raw bytes without a length, so the reader must take exactly
        // the same number.
        ar.Write(&guid, sizeof guid);
        position1.Serialize(ar);
        position2.Serialize(ar);
        ar << value2 << value3 << factors[0] << factors[1] << factors[2] << value4;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtVariable::Serialize - wrong version");
    ar >> name >> value1 >> text;
    ar.ReadExact(&guid, sizeof guid);
    position1.Serialize(ar);
    position2.Serialize(ar);
    ar >> value2 >> value3 >> factors[0] >> factors[1] >> factors[2] >> value4;
}
