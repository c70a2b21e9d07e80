/*
 * Filters a stream of moves down to the part that one panel cuts. OutputMove passes each move to
 * Process, which by m_state drops it, passes it on or has ClipMove and EnterOrLeave cut it at the
 * edge; what remains goes through Emit, which counts it or hands it to the sink. m_previous is the
 * last move received and m_last the last one emitted, both unshifted. SetOutput must supply the
 * sink first, and BeginOutput or BeginToolpath the header with safe Z and home.
 */
#include "toolpath/mcDicedPanel.h"

#include <cmath>

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(mcDicedPanel, mcToolpathOutput, 1)

mcDicedPanel::mcDicedPanel() = default;

mcDicedPanel::mcDicedPanel(const std::wstring& name, const geBox2& box, const mcDicedBorders* borders)
    : m_name(name), m_box(box)
{
    if (borders)
        m_borders = *borders;
    Compute();
}

// The shift takes the panel's own corner to the origin, not the clip box's, so border cuts can
// come out negative: a panel from x 100 to 200 with a left border of 5 clips from 95, which is
// output as -5.
void mcDicedPanel::Compute()
{
    m_shift = m_box.IsEmpty() ? gePoint2{0, 0} : -m_box.Min();
    m_clip.Reset();
    if (m_box.IsEmpty())
        return;
    m_clip.AddXY(m_box.minX - m_borders.GetLeft(), m_box.minY - m_borders.GetBottom());
    m_clip.AddXY(m_box.maxX + m_borders.GetRight(), m_box.maxY + m_borders.GetTop());
}

void mcDicedPanel::SetOutput(int mode, mcToolpathOutput* sink)
{
    m_mode = mode;
    m_sink = sink;
    switch (mode) {
    case 0: case 2: m_shiftOn = false; break;
    case -1: case 1: case 3: case 4: m_shiftOn = true; break;
    default: break;
    }
}

void mcDicedPanel::ResetCounts(bool countOnly)
{
    m_countOnly = countOnly;
    m_feeds = m_plunges = m_retracts = m_rapids = 0;
}

// Arcs are refused whatever the sink can do, because ClipMove treats a move as a straight line.
bool mcDicedPanel::SupportsFeature(int feature) const
{
    if (feature == mcFeatureArcs)
        return false;
    return m_sink && m_sink->SupportsFeature(feature);
}

// Each toolpath starts afresh in state Nothing. A null header keeps the former m_info, and with it
// the safe Z and home point.
void mcDicedPanel::ResetRun(mcToolpathInfo* header)
{
    m_hasPrevious = false;
    m_previous = mcOutputMove();
    m_last = mcOutputMove();
    m_state = Nothing;
    m_moveCount = 0;
    if (header)
        m_info = *header;
}

bool mcDicedPanel::BeginOutput(mcToolpathInfo* header, bool firstToolpath, utParameterList* list)
{
    ResetRun(header);
    if (!m_sink)
        return false;
    if (m_countOnly)
        return true;
    return m_sink->BeginOutput(header, firstToolpath, list);
}

bool mcDicedPanel::BeginToolpath(mcToolpathInfo* header)
{
    ResetRun(header);
    if (!m_sink)
        return false;
    if (m_countOnly)
        return true;
    return m_sink->BeginToolpath(header);
}

bool mcDicedPanel::EndOutput()
{
    if (!m_sink)
        return false;
    if (m_countOnly)
        return true;
    return m_sink->EndOutput();
}

bool mcDicedPanel::OutputMove(const mcOutputMove& move, bool)
{
    if (!m_sink)
        return false;
    // Process needs the old m_previous as the start of this move. The move is then recorded even
    // if it was clipped away, since the next one starts from its end.
    const bool ok = Process(move);
    m_previous = move;
    m_hasPrevious = true;
    return ok;
}

bool mcDicedPanel::Emit(const mcOutputMove& move)
{
    m_last = move;
    ++m_moveCount;
    if (m_countOnly) {
        switch (move.kind) {
        case mcMoveRapid: ++m_rapids; break;
        case mcMoveFeed: ++m_feeds; break;
        case mcMovePlunge: ++m_plunges; break;
        case mcMoveRetract: ++m_retracts; break;
        default: break;
        }
        return true;
    }
    if (!m_shiftOn)
        return m_sink->OutputMove(move, true);
    // Only the copy is shifted; m_last stays in job coordinates, like the moves later built from
    // it.
    mcOutputMove shifted = move;
    shifted.x += m_shift.x;
    shifted.y += m_shift.y;
    return m_sink->OutputMove(shifted, true);
}

bool mcDicedPanel::EmitAt(int kind, double x, double y, double z)
{
    mcOutputMove m = m_last;
    m.kind = kind;
    m.fromX = m_last.x;
    m.fromY = m_last.y;
    m.fromZ = m_last.z;
    m.x = x;
    m.y = y;
    m.z = z;
    return Emit(m);
}

bool mcDicedPanel::RetractToSafe(const mcOutputMove& reference)
{
    const double safeZ = SafeZ();
    if (!(safeZ > reference.z)) {
        m_last = reference;
        return true;
    }
    m_last = reference;
    const bool ok = EmitAt(mcMoveRetract, reference.x, reference.y, safeZ);
    m_state = Retracted;
    return ok;
}

// Sideways travel is made at safe Z, and a step that is not needed is left out. From (0, 0, -3) to
// (10, 0, -3) with safe Z 20, it emits a retract to 20, a rapid to x 10 and a plunge to -3.
bool mcDicedPanel::PlungeTo(double x, double y, double z)
{
    const double safeZ = SafeZ();
    bool ok = true;
    if (m_last.z < safeZ - 0.000001)
        ok = RetractToSafe(m_last);
    if (ok && std::hypot(x - m_last.x, y - m_last.y) > 1e-7)
        ok = EmitAt(mcMoveRapid, x, y, safeZ);
    if (ok && safeZ > z)
        ok = EmitAt(mcMovePlunge, x, y, z);
    m_state = Down;
    return ok;
}

// Z at the edge follows from the share of the XY length covered. From (0, 0, 0) to (10, 0, -5),
// with the line crossing into the box at x 4 and ending inside, t1 is 0.4 and t2 is 1: it enters
// at z -2 and does not leave.
mcDicedPanel::Clip mcDicedPanel::ClipMove(const mcOutputMove& move) const
{
    Clip c;
    const double ax = m_hasPrevious ? m_previous.x : 0.0, ay = m_hasPrevious ? m_previous.y : 0.0,
                 az = m_hasPrevious ? m_previous.z : 0.0;
    if (m_clip.Contains({ax, ay}, 1e-8) && m_clip.Contains({move.x, move.y}, 0.0)) {
        c.inside = true;
        return c;
    }
    gePoint2 p1, p2;
    const double len = std::hypot(move.x - ax, move.y - ay);
    if (len <= 1e-10 || !m_clip.ClipSegment({ax, ay}, {move.x, move.y}, p1, p2)) {
        c.outside = true;
        return c;
    }
    double t1 = std::hypot(p1.x - ax, p1.y - ay) / len, t2 = std::hypot(p2.x - ax, p2.y - ay) / len;
    if (t1 > t2) {
        std::swap(t1, t2);
        std::swap(p1, p2);
    }
    c.entry[0] = p1.x;
    c.entry[1] = p1.y;
    c.entry[2] = az + (move.z - az) * t1;
    c.exit[0] = p2.x;
    c.exit[1] = p2.y;
    c.exit[2] = az + (move.z - az) * t2;
    c.enters = t1 > 1e-7;
    c.leaves = t2 < 0.9999999;
    return c;
}

bool mcDicedPanel::EnterOrLeave(const mcOutputMove& move, const Clip& c)
{
    const double safeZ = SafeZ();
    bool ok = true;
    if (c.enters) {
        if (m_last.z < safeZ - 1e-7)
            ok = RetractToSafe(m_last);
        if (ok && move.kind != mcMoveRapid)
            ok = PlungeTo(c.entry[0], c.entry[1], c.entry[2]);
    }
    if (!ok)
        return false;
    if (c.leaves && c.exit[2] >= safeZ - 1e-7)
        return true;
    mcOutputMove cut = move;
    if (c.leaves) {
        cut.x = c.exit[0];
        cut.y = c.exit[1];
        cut.z = c.exit[2];
    }
    ok = Emit(cut);
    m_state = Down;
    // A feed at z -3 from x 5 to 15 in a box that ends at x 10 is emitted as far as 10, then
    // lifted there to safe Z.
    if (ok && c.leaves)
        ok = RetractToSafe(m_last);
    return ok;
}

bool mcDicedPanel::StartFromHome()
{
    mcOutputMove home;
    home.x = m_info.position.homeX;
    home.y = m_info.position.homeY;
    home.z = m_info.position.homeZ;
    m_previous = home;
    m_hasPrevious = true;
    return RetractToSafe(home);
}

bool mcDicedPanel::Process(const mcOutputMove& move)
{
    if (m_state == Nothing) {
        // Rapids and retracts before the first cut inside are swallowed, so a panel that the job
        // does not cut emits no moves and HasMoves stays false.
        switch (move.kind) {
        case mcMoveRapid:
        case mcMoveRetract:
            return true;
        case mcMovePlunge: {
            if (!m_clip.Contains({move.x, move.y}, 0.0))
                return true;
            return StartFromHome() && PlungeTo(move.x, move.y, move.z);
        }
        case mcMoveFeed: {
            // Clipped before StartFromHome, which overwrites m_previous, the start of this
            // segment.
            const Clip c = ClipMove(move);
            if (c.outside)
                return true;
            if (!StartFromHome())
                return false;
            if (c.enters || c.leaves)
                return EnterOrLeave(move, c);
            return PlungeTo(move.x, move.y, move.z);
        }
        default:
            return false;
        }
    }
    if (m_state == Down && m_clip.Contains({move.x, move.y}, 0.0)) {
        if (m_last.kind == mcMoveRetract)
            return PlungeTo(move.x, move.y, move.z);
        return Emit(move);
    }
    const Clip c = ClipMove(move);
    if (c.outside) {
        bool ok = true;
        if (m_state == Down)
            ok = RetractToSafe(m_last);
        m_state = Outside;
        return ok;
    }
    return EnterOrLeave(move, c);
}

void mcDicedPanel::Serialize(CArchive& ar)
{
    constexpr int32_t version = 1;
    if (ar.IsStoring()) {
        ar << version << m_name;
        m_box.Serialize(ar);
        m_borders.Serialize(ar);
        // Shift and clip box are stored as well, so loading does not call Compute. The sink, mode
        // and run state are not stored; SetOutput has to follow a load.
        m_shift.Serialize(ar);
        m_clip.Serialize(ar);
        return;
    }
    int32_t stored = 0;
    ar >> stored;
    if (stored > version)
        throw PersistError(L"mcDicedPanel::Serialize - wrong version");
    ar >> m_name;
    m_box.Serialize(ar);
    m_borders.Serialize(ar);
    m_shift.Serialize(ar);
    m_clip.Serialize(ar);
}
