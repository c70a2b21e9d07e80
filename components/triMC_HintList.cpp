/*
 * Stores hints as a version, a count and the pairs, and applies one range of kinds both when
 * adding and when loading.
 */
#include "components/triMC_HintList.h"

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(triMC_HintList, CObject, 1)

bool triMC_HintList::AddHint(int32_t kind, double value)
{
    if (kind < 0 || kind > MaxKind)
        return false;
    m_hints.push_back({kind, value});
    return true;
}

void triMC_HintList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The count is stored as a signed 32-bit number, which a larger one would not fit.
        if (m_hints.size() > INT32_MAX)
            throw PersistError(L"triMC_HintList::Serialize - too many hints");
        ar << int32_t{1} << static_cast<int32_t>(m_hints.size());
        for (const Hint& h : m_hints)
            ar << h.kind << h.value;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 1 || version > 1)
        throw PersistError(L"triMC_HintList::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative hint count");
    // 12 is the stored size, 4 + 8 bytes, not sizeof(Hint), which may include padding. The check
    // comes before the reserve, which takes memory for the whole count.
    ar.CheckCount(static_cast<uint64_t>(count), 12);  // a kind and a value each
    std::vector<Hint> hints;
    hints.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Hint h;
        ar >> h.kind >> h.value;
        // Tested after both values are read, so the next hint starts at the right byte: kinds 0,
        // 7, 4 load as 0, 4.
        if (h.kind >= 0 && h.kind <= MaxKind)
            hints.push_back(h);
    }
    m_hints = std::move(hints);
}
