/*
 * Looks up kerning through a hash index that is built from the pair list on the first request.
 * Pairs answered by a source are added to the index only, so they are neither counted nor
 * archived. Lookups are const yet change the index, so threads sharing a table need a lock around
 * them.
 */
#include "text/txtKerningPairs.h"

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(txtKerningPairs, CObject, 1)

namespace {
// Order matters: codes 65 and 86 give 0x00410056, the reverse pair 0x00560041.
uint32_t Key(uint16_t a, uint16_t b)
{
    return (uint32_t(a) << 16) | b;
}
}  // namespace

txtKerningPairs::txtKerningPairs() = default;

txtKerningPairs::txtKerningPairs(std::vector<txtKerningPair> pairs, double scale) : m_pairs(std::move(pairs)), m_scale(scale)
{
}

txtKerningPairs::txtKerningPairs(Source source, double scale) : m_scale(scale), m_source(std::move(source))
{
}

void txtKerningPairs::BuildIndex() const
{
    m_index.clear();
    for (const txtKerningPair& p : m_pairs)
        m_index.emplace(Key(p.first, p.second), p.amount);
    m_indexed = true;
}

double txtKerningPairs::GetKerning(int32_t first, int32_t second) const
{
    // The range test must come before the casts: 0x10041 would be cut to 0x0041 and get the
    // kerning of another character.
    if (first < 0 || first > 0xFFFF || second < 0 || second > 0xFFFF)
        return 0.0;
    if (!m_indexed)
        BuildIndex();
    const uint32_t key = Key(static_cast<uint16_t>(first), static_cast<uint16_t>(second));
    auto it = m_index.find(key);
    if (it == m_index.end()) {
        if (!m_source)
            return 0.0;
        // The source's answer is kept unscaled, even when it is 0, so each pair is asked for once
        // and a later SetScale still takes effect.
        it = m_index.emplace(key, m_source(static_cast<uint16_t>(first), static_cast<uint16_t>(second))).first;
    }
    return m_scale * it->second;
}

void txtKerningPairs::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << static_cast<int32_t>(m_pairs.size()) << m_scale;
        // The cast changes the sign but not the 16 bits: 0xE000 is written as -8192, and the cast
        // on reading restores 57344.
        for (const txtKerningPair& p : m_pairs)
            ar << static_cast<int16_t>(p.first) << static_cast<int16_t>(p.second) << p.amount;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtKerningPairs::Serialize - wrong version");
    int32_t count = 0;
    ar >> count >> m_scale;
    m_pairs.clear();
    // Forces the next lookup to rebuild the index; otherwise it would still answer from the old
    // pairs.
    m_indexed = false;
    // Each record is 8 bytes; a count the stream cannot hold would only be an allocation failure.
    if (count < 0 || static_cast<uint64_t>(count) * 8 > ar.BytesLeft())
        throw PersistError(L"txtKerningPairs::Serialize - out of memory");
    m_pairs.resize(static_cast<size_t>(count));
    for (txtKerningPair& p : m_pairs) {
        int16_t a = 0;
        int16_t b = 0;
        ar >> a >> b >> p.amount;
        p.first = static_cast<uint16_t>(a);
        p.second = static_cast<uint16_t>(b);
    }
}
