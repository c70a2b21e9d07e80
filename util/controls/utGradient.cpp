/*
 * Stores a colour ramp in an archive and reads it back, each peg through its own Serialize.
 * Reading fills locals and assigns the members last, so an exception midway leaves the gradient as
 * it was.
 */
#include "util/controls/utGradient.h"

#include <atomic>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(utGradientPeg, CObject, 0)
IMPLEMENT_SERIAL(utGradient, CObject, 0)

namespace {
std::atomic<int32_t> g_nextPegId{0};
}

utGradientPeg::utGradientPeg() : m_id(g_nextPegId++) {}

utGradientPeg::utGradientPeg(COLORREF colour, float position) : m_colour(colour), m_position(position), m_id(g_nextPegId++) {}

void utGradientPeg::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(m_colour) << m_position;
    } else {
        uint32_t colour = 0;
        ar >> colour >> m_position;
        m_colour = colour;
        // The id is not in the archive, so a peg read takes a new one, its second after the
        // constructor's.
        m_id = g_nextPegId++;
    }
}

utGradient::utGradient() = default;

void utGradient::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The third colour goes first, and reading relies on this order; the positions of these
        // three are not stored.
        ar << uint32_t(m_third.m_colour) << uint32_t(m_start.m_colour) << uint32_t(m_end.m_colour);
        ar << m_setting1 << m_setting2 << m_setting3 << int32_t(m_pegs.size());
        for (const auto& peg : m_pegs) peg->Serialize(ar);
        return;
    }
    uint32_t third = 0, start = 0, end = 0;
    int32_t s1 = 0, s2 = 0, s3 = 0, count = 0;
    ar >> third >> start >> end >> s1 >> s2 >> s3 >> count;
    if (count < 0) throw CArchiveException(CArchiveException::genericException, "negative peg count");
    // A peg takes 8 bytes, a 4-byte colour and a 4-byte position, so 3 pegs need 24.
    ar.CheckCount(static_cast<uint64_t>(count), 8);
    std::vector<std::unique_ptr<utGradientPeg>> pegs;
    pegs.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto peg = std::make_unique<utGradientPeg>();
        peg->Serialize(ar);
        pegs.push_back(std::move(peg));
    }
    m_third.m_colour = third;
    m_start.m_colour = start;
    m_end.m_colour = end;
    m_setting1 = s1;
    m_setting2 = s2;
    m_setting3 = s3;
    m_pegs = std::move(pegs);
}
