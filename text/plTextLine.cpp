/*
 * Stores and loads one string and its list of strings behind a version number, which is checked
 * before the rest is read. Both halves must keep the same order, and reading appends to the
 * strings already held.
 */
#include "text/plTextLine.h"

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(plTextLine, CObject, 1)

plTextLine::plTextLine() = default;

void plTextLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << text << static_cast<int32_t>(strings.size());
        for (const std::wstring& s : strings)
            ar << s;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"plTextLine::Serialize - wrong version");
    ar >> text;
    // A stored string takes at least its one-byte length.
    const int32_t count = txtReadCount(ar, 1);
    for (int32_t i = 0; i < count; ++i) {
        std::wstring s;
        ar >> s;
        strings.push_back(std::move(s));
    }
}
