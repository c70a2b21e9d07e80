/*
 * Turns a list of holes into a move buffer, each hole drilled in one plunge or in pecks.
 * BuildMoves runs twice over the same code: without a buffer it only adds up the size, then with a
 * cursor of that size it writes. Both passes must therefore take the same branches and give the
 * same total. The buffer is handed over only at the end, so a construction that stops early sets
 * none.
 */
#include "toolpath/mcDrillingToolpath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(mcDrillingToolpath, mcToolpath, 1)

mcDrillingToolpath::mcDrillingToolpath() = default;

mcDrillingToolpath::mcDrillingToolpath(const std::wstring& name, mcTool* tool, const std::vector<gePoint3>& holes,
                                       const mcToolpathPosData& posData, double topZ, double peckStep,
                                       double retractZ, veEntityGroup* vectors)
    : mcToolpath(name, tool, posData, vectors), m_topZ(topZ), m_peckStep(peckStep),
      m_retractZ(std::min(retractZ, posData.GetSafeZ()))
{
    const int64_t size = BuildMoves(holes, nullptr);
    if (!mcFitsMoveBuffer(size)) {
        // Many holes of many pecks: counted in 64 bits and refused as such, not made empty.
        RefuseTooManyMoves();
        return;
    }
    if (size <= mcMinMoveBufferSize)
        return;
    mcMoveCursor cursor(static_cast<int>(size));
    if (cursor.GetSize() != size)
        return;
    // A total that differs from the measured one, or an overflow, means the buffer does not match
    // its size, and it is dropped.
    if (BuildMoves(holes, &cursor) != size || cursor.Overflowed())
        return;
    SetMoveBuffer(std::move(cursor.Data()));
}

// Rounds to the nearest count, then adds a peck if more than a hundredth of a step would be left.
// For a step of 3, depth 10 gives 3 and then 4 pecks, while depth 9.02 stays at 3. A step of 0 or
// less means a single plunge.
double mcDrillingToolpath::Pecks(double h, double step)
{
    if (!(step > 0.0))
        return 1.0;
    // In doubles: a hole 100 m deep at a thousandth of a millimetre is past any int.
    double n = std::max(1.0, std::floor(h / step + 0.5));
    if (h - n * step > 0.01 * step)
        n += 1.0;
    return n;
}

int mcDrillingToolpath::PeckCount(double h, double step)
{
    constexpr double most = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::min(Pecks(h, step), most));
}

int64_t mcDrillingToolpath::BuildMoves(const std::vector<gePoint3>& holes, mcMoveCursor* buffer) const
{
    const mcMovePoint home{m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ, m_posData.m_homeA};
    const float safeZ = static_cast<float>(m_posData.GetSafeZ());
    mcMovePoint current = home;
    // Counted in 64 bits: many holes of many pecks pass what an int holds.
    int64_t offset = mcWritePointMove(mcMoveToolpathStart, home, buffer, 0);
    // The writers return the new offset counted from the int they were given; adding just the
    // difference keeps the running total in 64 bits.
    const auto link = [&](const mcMovePoint& to) {
        const int at = mcWriteOffset(buffer, offset);
        offset += WriteLinkMove(current, to, buffer, at) - at;
    };
    const auto retract = [&] {
        const int at = mcWriteOffset(buffer, offset);
        offset += WriteRetractMove(current, buffer, at) - at;
    };
    for (const gePoint3& p : holes) {
        const mcMovePoint above{static_cast<float>(p.x), static_cast<float>(p.y), safeZ, 0.0f};
        link(above);
        offset += mcWritePointMove(mcMoveContourStart, above, buffer, mcWriteOffset(buffer, offset));
        current = above;
        const mcMovePoint bottom{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 0.0f};
        if (bottom.z != safeZ) {
            if (m_peckStep > 0.0) {
                offset = PeckDrill(current, bottom, buffer, offset);
            } else {
                link(bottom);
                retract();
            }
        }
        // Every hole is closed, even one with nothing to drill: the cut ordering pairs each
        // contour start with its end.
        offset += mcWritePointMove(mcMoveContourEnd, current, buffer, mcWriteOffset(buffer, offset));
    }
    offset += mcWritePointMove(mcMoveToolpathEnd, home, buffer, mcWriteOffset(buffer, offset));
    return offset;
}

// The depth is shared out evenly, so no peck is a thin leftover. From top 0 to -10 with a step of
// 3 there are 4 pecks of 2.5: plunges to -2.5, -5, -7.5 and -10, with a lift to the retract height
// after each of the first three.
int64_t mcDrillingToolpath::PeckDrill(mcMovePoint& current, const mcMovePoint& bottom, mcMoveCursor* buffer,
                                      int64_t offset) const
{
    const double h = m_topZ - bottom.z;
    const int n = PeckCount(h, m_peckStep);
    const double e = h / n;
    const float retractZ = static_cast<float>(m_retractZ);
    for (int i = 1; i <= n; ++i) {
        mcMovePoint down = current;
        // The last peck takes the hole's own bottom, so rounding in i * e cannot change the final
        // depth.
        down.z = i == n ? bottom.z : static_cast<float>(m_topZ - i * e);
        offset += mcWriteLineMove(mcMoveTypePlunge, current, down, buffer, mcWriteOffset(buffer, offset));
        current = down;
        if (i < n) {
            mcMovePoint up = current;
            up.z = retractZ;
            offset += mcWriteLineMove(mcMoveTypeRetract, current, up, buffer, mcWriteOffset(buffer, offset));
            current = up;
        }
    }
    const int at = mcWriteOffset(buffer, offset);
    return offset + (WriteRetractMove(current, buffer, at) - at);
}

void mcDrillingToolpath::Serialize(CArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << Version << m_topZ << m_peckStep << m_retractZ;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > Version)
        throw PersistError(L"mcDrillingToolpath::Serialize - wrong version");
    // Read into locals first, so a read that throws leaves this class's three members unchanged.
    // Version 1 has no retract height and loads it as 0.
    double topZ = 0.0, peckStep = 0.0, retractZ = 0.0;
    ar >> topZ >> peckStep;
    if (version >= 2)
        ar >> retractZ;
    m_topZ = topZ;
    m_peckStep = peckStep;
    m_retractZ = retractZ;
}
