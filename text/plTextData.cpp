/*
 * Stores and loads a version number, a flag, two integers and the owned line objects. Reading must
 * follow the order of writing exactly, and it appends to the lines already held.
 */
#include "text/plTextData.h"

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(plTextData, CObject, 1)

plTextData::plTextData() = default;
plTextData::~plTextData() = default;

void plTextData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << flag << value1 << value2 << static_cast<int32_t>(lines.size());
        for (const auto& l : lines)
            ar.WriteObject(l.get());
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"plTextData::Serialize - wrong version");
    ar >> flag >> value1 >> value2;
    const int32_t count = txtReadCount(ar, 2);
    // A null entry is dropped, so fewer lines than the stored count may result.
    for (int32_t i = 0; i < count; ++i)
        if (plTextLine* l = txtReadOwned<plTextLine>(ar, RUNTIME_CLASS(plTextLine), "text line"))
            lines.emplace_back(l);
}
