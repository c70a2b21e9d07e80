#include "geometry/vdOffsetCreator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <limits>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiBridge.h"
#include "externallibs/voronoi/vdVoronoiKit.h"

#include "geometry/vdOffsetGeometry.h"

using namespace vdOffsetGeometry;

int vdOffsetCreator::ArcFor(const vdKitSite& site, vdKitXY a, vdKitXY b, bool& inside) const
{
    const int tagged = m_kit->ArcOf(site);
    // A joint between chords strays from the offset circle by less than the chords from their arc,
    // which the bridge keeps within its flattening tolerance; a real corner strays further.
    const double flatten = ChordTolerance(m_metric);
    const double tol = std::min(m_tolerance, 2.0 * flatten) * m_kit->Scale();
    auto fits = [&](int k, bool check) {
        const vdKitXY c = m_kit->ArcCentre(k);
        const double r = m_kit->ArcRadius(k);
        const double da = Dist(a, c);
        const bool in = da < r;
        const double want = in ? r - m_distance : r + m_distance;
        // An arc the distance has used up, or all but, leaves no circle to run on: its chords go
        // on as chords, small pieces where the neighbours' offsets meet.
        if (!(want > flatten * m_kit->Scale()))
            return false;
        // Along the normals of two chords a joint's offset strays from the offset circle by up to
        // the chords' sagitta scaled by distance / offset radius. Inside an arc the chords' offsets
        // keep within distance / radius + 1 sagittas of the offset circle however little of it the
        // distance leaves: scaled further, a circle of hundredths would take in the corner arcs
        // about the arc's own ends, millimetres long, and the ring would break off there.
        const double scale = in ? std::min(m_distance / want, m_distance / r + 1.0) : m_distance / want;
        const double stray = want > 0.0 ? 1.5 * flatten * m_kit->Scale() * scale : 0.0;
        const double allowed = std::max(tol, stray);
        if (check && (std::fabs(da - want) > allowed || std::fabs(Dist(b, c) - want) > allowed))
            return false;
        inside = in;
        return true;
    };
    if (tagged >= 0)
        return fits(tagged, false) ? tagged : -1;
    if (site.kind != vdSitePoint)
        return -1;
    const int input = m_kit->Point(site.index).inputIndex;
    if (input < 0 || input >= static_cast<int>(m_arcsAtPoint.size()))
        return -1;
    const std::vector<int>& arcs = m_arcsAtPoint[static_cast<size_t>(input)];
    for (int k : arcs)
        if (fits(k, true))
            return k;
    // Two arcs that meet tangentially (the quarters of a circle, a smooth S) make no corner: the
    // point between them is one more joint between chords, whatever the tolerance asks.
    if (arcs.size() == 2) {
        const vdKitPointSite& p = m_kit->Point(site.index);
        const vdKitXY c0 = m_kit->ArcCentre(arcs[0]), c1 = m_kit->ArcCentre(arcs[1]);
        const double ux = p.x - c0.x, uy = p.y - c0.y, vx = p.x - c1.x, vy = p.y - c1.y;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu > 0.0 && lv > 0.0 && std::fabs(ux * vy - uy * vx) < kTangentSine * lu * lv) {
            auto miss = [&](int k) {
                const vdKitXY c = m_kit->ArcCentre(k);
                const double r = m_kit->ArcRadius(k);
                const double da = Dist(a, c);
                return std::fabs(da - (da < r ? r - m_distance : r + m_distance));
            };
            const int k = miss(arcs[0]) <= miss(arcs[1]) ? arcs[0] : arcs[1];
            return fits(k, false) ? k : -1;
        }
    }
    return -1;
}

namespace {

bool SameBits(vdKitXY p, vdKitXY q)
{
    return std::bit_cast<uint64_t>(p.x) == std::bit_cast<uint64_t>(q.x)
           && std::bit_cast<uint64_t>(p.y) == std::bit_cast<uint64_t>(q.y);
}

} // namespace

double vdOffsetCreator::AngleAbout(vdKitXY p, vdKitXY centre) const
{
    if (m_endAngle.known && SameBits(p, m_endAngle.at) && SameBits(centre, m_endAngle.centre))
        return m_endAngle.angle;
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

void vdOffsetCreator::KeepEndAngle(vdKitXY p, vdKitXY centre, double angle)
{
    m_endAngle = {true, p, centre, angle};
}

bool vdOffsetCreator::AddElement(const vdKitSite& site, vdKitXY a, vdKitXY b)
{
    const double z = ElementZ();
    gePoint3 wa = World(a, z);
    const gePoint3 wb = World(b, z);
    bool inside = false;
    const int arc = ArcFor(site, a, b, inside);
    vdOffsetSupport support;
    double startMoved = 0.0;
    bool met = false;
    // The element's length, measured once (NaN until asked).
    double length = std::numeric_limits<double>::quiet_NaN();
    auto lengthAB = [&]() {
        if (std::isnan(length))
            length = Dist(a, b);
        return length;
    };
    if (Meeting() && lengthAB() >= 1e-6 && ElementSupport(site, arc, inside, wa, wb, support)) {
        // A piece along an input arc starts on its exact circle. Near the arc's centre the
        // diagram's point lies well off that small circle (the chords turn it aside), so the
        // junction allows for the move.
        if (arc >= 0) {
            const vdKitXY p = OnCircle(XY(wa), support.p, support.r);
            startMoved = Dist(p, XY(wa));
            wa = gePoint3(p.x, p.y, wa.z);
        }
        if (m_holding) {
            // The short line held back may lie wholly within the distance of the piece before
            // it: this piece then meets that one directly.
            gePoint3 from = wa;
            if (MeetCurrent(support, from, startMoved + Dist(XY(m_heldStart), XY(m_heldEnd)))) {
                m_holding = false;
                wa = from;
                met = true;
            } else if (!AddHeldLine()) {
                return false;
            }
        }
        if (met || MeetCurrent(support, wa, startMoved)) {
            startMoved = 0.0;
            met = true;
        } else if (m_pastEnd && site.kind == vdSiteSegment && arc < 0) {
            // The piece before crosses this line's curve past its end: held back until the
            // next piece shows whether it is needed at all.
            m_holding = true;
            m_heldStart = wa;
            m_heldEnd = wb;
            return true;
        }
    }
    if (!AddHeldLine())
        return false;
    if (m_mode == modeRings && !m_keepDepth && !ContinuesAt(wa)) {
        if (!FinishContour())
            return false;
        StartContour();
    }
    if (arc >= 0) {
        if (lengthAB() < 1e-6)
            return true;
        // On the exact offset circle, however many chords the arc went in as.
        const double scale = m_kit->Scale();
        const vdKitXY ck = m_kit->ArcCentre(arc);
        const double rk = inside ? m_kit->ArcRadius(arc) - m_distance : m_kit->ArcRadius(arc) + m_distance;
        const vdKitXY centre{ck.x / scale + m_kit->ShiftX(), ck.y / scale + m_kit->ShiftY()};
        const double radius = rk / scale;
        const vdKitXY pa = OnCircle({wa.x, wa.y}, centre, radius), pb = OnCircle({wb.x, wb.y}, centre, radius);
        // One chord's piece never sweeps more than half a turn: more is rounding past the end.
        // The sweep as Sweep measures it, with the angle of where the run ended kept from the
        // element before rather than measured again.
        const double endAngle = std::atan2(pb.y - centre.y, pb.x - centre.x);
        auto sweepTo = [&](vdKitXY from) {
            double sweep = SweepBetween(AngleAbout(from, centre), endAngle, inside);
            if (std::fabs(sweep) > kPi && Dist(from, pb) < radius)
                sweep += sweep > 0.0 ? -2.0 * kPi : 2.0 * kPi;
            return sweep;
        };
        const gePoint3 start(pa.x, pa.y, z), end(pb.x, pb.y, z);
        const double endMoved = Dist(pb, XY(wb));
        if (m_run.active && m_run.arc == arc && m_run.inside == inside && m_run.end.IsNear(start, m_tolerance)) {
            // Measured from where the run ends, so the run's sweep is the angle it really spans.
            m_run.sweep += sweepTo({m_run.end.x, m_run.end.y});
            m_run.end = end;
            KeepEndAngle(pb, centre, endAngle);
            m_run.endMoved = endMoved;
            return true;
        }
        const double sweep = sweepTo(pa);
        if (!FlushArcRun())
            return false;
        if (m_current && !m_current->IsEmpty() && !m_current->ContinuesAt(start)) {
            if (!FinishContour())
                return false;
        }
        const bool afterLine = m_current && m_lastIsOffsetLine;
        m_run.active = true;
        m_run.arc = arc;
        m_run.inside = inside;
        m_run.centre = centre;
        m_run.radius = radius;
        m_run.start = start;
        m_run.end = end;
        KeepEndAngle(pb, centre, endAngle);
        m_run.sweep = sweep;
        m_run.startMoved = startMoved;
        m_run.endMoved = endMoved;
        RangeRun();
        m_run.startMet = met;
        if (afterLine && !MeetRunFromLine(m_current->GetLastSpan()))
            return false;
        EnterRunAtCorner();
        return true;
    }
    switch (site.kind) {
    case vdSiteSegment:
        return AddOffsetLine(wa, wb);
    case vdSitePoint: {
        if (lengthAB() < 1e-6)
            return true;
        const vdKitPointSite& p = m_kit->Point(site.index);
        double bulge = vdVoronoiKit::ArcBulge(a, b, {p.x, p.y}, false);
        // A corner arc turns less than half a turn; more means the ends came out of order.
        if (std::fabs(bulge) > 1.00000001)
            return false;
        if (!wa.IsNear(World(a, z), 1e-12)) {
            // The start moved to where the piece before meets this arc: the same circle, a little
            // more or less of it.
            const vdKitXY c = XY(World({p.x, p.y}, z));
            bulge = vdVoronoiKit::ArcBulge(XY(wa), XY(wb), c, false);
            if (std::fabs(bulge) > 1.00000001) {
                // Moved past the end of a short arc (the piece before crosses the circle beyond
                // it, by rounding in a large diagram): the meeting used the whole arc up, and the
                // next piece starts within the junction's reach of where this one ends.
                if (Turn(XY(wa), XY(wb), c) > 0.0 && Dist(XY(wa), XY(wb)) <= JunctionReach())
                    return true;
                return false;
            }
        }
        return AddArc(wa, wb, bulge);
    }
    default:
        return false;
    }
}

bool vdOffsetCreator::AddOffsetLine(gePoint3 start, const gePoint3& end)
{
    if (!MeetRunAtLineStart(start, end))
        return false;
    const bool first = !m_current || m_current->IsEmpty();
    if (!AddLine(start, end, vdKindLine))
        return false;
    if (first)
        m_firstIsOffsetLine = true;
    m_lastIsOffsetLine = true;
    return true;
}

bool vdOffsetCreator::AddHeldLine()
{
    if (!m_holding)
        return true;
    m_holding = false;
    return AddOffsetLine(m_heldStart, m_heldEnd);
}

bool vdOffsetCreator::Meeting() const
{
    return m_mode == modeRings && !m_keepDepth && m_limit == m_distance;
}

double vdOffsetCreator::JunctionGap() const
{
    // Each end lies off its true curve by at most about the chord tolerance.
    return std::max(m_tolerance, 2.5 * ChordTolerance(m_metric));
}

double vdOffsetCreator::JunctionReach() const
{
    // The crossing moves the join along both curves by more than the gap where they meet at a
    // shallow angle, the more the further the offset; a crossing far beyond that belongs to some
    // other part of the curves.
    return JunctionGap() + 0.1 * m_distance / (m_kit ? m_kit->Scale() : 1.0);
}

bool vdOffsetCreator::ElementSupport(const vdKitSite& site, int arc, bool inside, const gePoint3& a,
                                     const gePoint3& b, vdOffsetSupport& out) const
{
    const double scale = m_kit->Scale();
    if (arc >= 0) {
        const vdKitXY ck = m_kit->ArcCentre(arc);
        const double rk = inside ? m_kit->ArcRadius(arc) - m_distance : m_kit->ArcRadius(arc) + m_distance;
        out = {true, {ck.x / scale + m_kit->ShiftX(), ck.y / scale + m_kit->ShiftY()}, {}, rk / scale};
        return out.r > 0.0;
    }
    if (site.kind == vdSitePoint) {
        const vdKitPointSite& p = m_kit->Point(site.index);
        out = {true, XY(World({p.x, p.y}, 0.0)), {}, m_distance / scale};
        return out.r > 0.0;
    }
    if (site.kind == vdSiteSegment) {
        if (Dist(XY(a), XY(b)) < 1e-9)
            return false;
        out = {false, XY(a), XY(b), 0.0};
        return true;
    }
    return false;
}

bool vdOffsetCreator::MeetCurrent(const vdOffsetSupport& next, gePoint3& start, double moved)
{
    m_pastEnd = false;
    vdOffsetSupport here;
    gePoint3 end;
    vdSpan* last = nullptr;
    if (m_run.active) {
        here = {true, m_run.centre, {}, m_run.radius};
        end = m_run.end;
        moved += m_run.endMoved;
    } else if (m_current && !m_current->IsEmpty()) {
        last = m_current->GetLastSpan();
        if (!SupportOfSpan(last, here))
            return false;
        end = last->GetEnd();
        moved += m_lastRunEndMoved;
    } else {
        return false;
    }
    const double gap = Dist(XY(end), XY(start));
    if (gap == 0.0)
        return true;
    if (gap > JunctionGap() + moved)
        return false;
    vdKitXY p;
    const double reach = JunctionReach() + moved;
    if (!CrossWithin(here, end, next, start, reach, p))
        return false;
    if (!next.circle) {
        // A crossing past the end of the next piece would turn it round: a short piece whose
        // curve the diagram's junction lies far off (the offset of one chord of an arc the
        // distance used up) does not meet there.
        const double dx = next.q.x - next.p.x, dy = next.q.y - next.p.y;
        if ((p.x - next.p.x) * dx + (p.y - next.p.y) * dy >= dx * dx + dy * dy) {
            m_pastEnd = true;
            return false;
        }
    }
    if (m_run.active && m_run.ranged) {
        // Inside an arc the run's angles are measured within the arc's own: the diagram's points
        // projected onto a small circle may read a turn the wrong way round. A next piece that
        // meets the circle behind where the run starts, or passes it by (the crossing is then
        // the foot of the perpendicular), leaves the run nothing.
        const double slack = RunAngleSlack();
        double tp = RunAngle(gePoint3(p.x, p.y, 0.0));
        double ts = RunAngle(m_run.start);
        if (std::fabs(Dist(p, m_run.centre) - m_run.radius) > 1e-6) {
            const bool begins = RunBeginsContour();
            return (!begins && ts >= -slack && ts <= m_run.span && MeetPastRun(next, start, moved, ts))
                   || DropRun(next, start, moved);
        }
        if (RunBeginsContour()) {
            // Nothing put the start there: where the diagram has it says little on a small
            // circle. Off the range it goes to the range's nearer end; it never lies after the
            // run's end.
            const double at = std::min(std::clamp(ts, 0.0, m_run.span), tp);
            // From there to where the next piece meets it the run would hold nothing of its arc
            // (its start lay past the arc's end): the next piece begins the ring.
            if (tp - at <= slack && DropRun(next, start, moved))
                return true;
            m_run.leadSet = true;
            m_run.leadAt = at;
            ts = at;
        } else if (tp < ts && (DropRun(next, start, moved) || tp < ts - slack)) {
            // Met behind where the run starts by more than rounding, and not dropped: the
            // pieces do not meet.
            return !m_run.active;
        }
        if (tp > m_run.span + slack && !next.circle) {
            // A line crosses the circle twice, and past the arc's end the circle is no offset of
            // the arc: where the line crosses it again within the arc's angles, and past the
            // arc's end point (where the line is the offset of the piece that goes on from
            // there), the run ends.
            vdKitXY q;
            if (OtherCrossingInRun(next, p, ts, q) && Dist(q, XY(end)) <= reach && Dist(q, XY(start)) <= reach) {
                p = q;
                tp = RunAngle(gePoint3(q.x, q.y, 0.0));
            }
        }
        if (tp > m_run.span + slack && ts <= m_run.span && MeetPastRun(next, start, moved, ts))
            return true;
        m_run.sweep = std::max(0.0, tp - ts);
        m_run.end = gePoint3(p.x, p.y, m_run.end.z);
        m_run.endMoved = 0.0;
        m_run.endMet = true;
    } else if (m_run.active) {
        const double turn = Turn(XY(m_run.end), p, m_run.centre);
        if ((m_run.sweep + turn) * m_run.sweep <= 0.0)
            return false;
        m_run.sweep += turn;
        m_run.end = gePoint3(p.x, p.y, m_run.end.z);
        m_run.endMoved = 0.0;
    } else {
        if (!MoveSpanEnd(last, true, p) && !DropUsedUpLine(next, start, reach, p))
            return false;
        m_current->ClearCache();
        m_lastRunEndMoved = 0.0;
    }
    start = gePoint3(p.x, p.y, start.z);
    return true;
}

vdSpan* vdOffsetCreator::SpanBeforeLast() const
{
    return *std::prev(std::prev(m_current->EndPosition()));
}

bool vdOffsetCreator::MeetsNextWithin(vdSpan* span, const vdOffsetSupport& next, const gePoint3& start, double within,
                                      vdKitXY& p) const
{
    vdOffsetSupport here;
    return SupportOfSpan(span, here) && CrossWithin(here, span->GetEnd(), next, start, within, p);
}

bool vdOffsetCreator::DropUsedUpLine(const vdOffsetSupport& next, const gePoint3& start, double reach, vdKitXY& p)
{
    // The next piece crosses the last line's curve behind the line's start: the short line lies
    // wholly within the distance of the next piece's site (the offset of one chord of an arc the
    // distance used up), and the piece before it meets the next one.
    vdSpan* line = m_current->GetLastSpan();
    if (!line->IsLine() || line == m_leadStub || line == m_trailStub || m_current->GetSpanCount() < 2)
        return false;
    const gePoint3 a = line->GetStart(), b = line->GetEnd();
    if ((b.x - a.x) * (p.x - a.x) + (b.y - a.y) * (p.y - a.y) > 0.0)
        return false;
    vdSpan* before = SpanBeforeLast();
    vdKitXY q;
    if (!MeetsNextWithin(before, next, start, reach + Dist(XY(a), XY(b)), q) || !MoveSpanEnd(before, true, q))
        return false;
    delete m_current->RemoveLastSpan();
    m_lastIsOffsetLine = false;
    p = q;
    return true;
}

bool vdOffsetCreator::OtherCrossingInRun(const vdOffsetSupport& line, vdKitXY p, double from, vdKitXY& q) const
{
    const vdKitArcSite& arc = m_kit->Arc(m_run.arc);
    const double len = Dist(line.p, line.q);
    if (len == 0.0 || !m_inputPoints[static_cast<size_t>(arc.end)])
        return false;
    const vdKitXY u{(line.q.x - line.p.x) / len, (line.q.y - line.p.y) / len};
    auto along = [&](vdKitXY v) { return (v.x - line.p.x) * u.x + (v.y - line.p.y) * u.y; };
    // The crossings lie either side of the foot of the perpendicular from the centre.
    const double t = 2.0 * along(m_run.centre) - along(p);
    q = {line.p.x + t * u.x, line.p.y + t * u.y};
    const double tq = RunAngle(gePoint3(q.x, q.y, 0.0));
    const vdKitXY v = m_kit->ToWorld(*m_inputPoints[static_cast<size_t>(arc.end)]);
    return tq >= from && tq <= m_run.span + RunAngleSlack() && t >= along(v);
}

bool vdOffsetCreator::Touches(const vdOffsetSupport& s, const vdOffsetSupport& corner) const
{
    double apart = 0.0;
    if (s.circle) {
        const double c = Dist(corner.p, s.p);
        apart = std::min(std::fabs(c - (s.r + corner.r)), std::fabs(c - std::fabs(s.r - corner.r)));
    } else {
        const double len = Dist(s.p, s.q);
        if (len == 0.0)
            return false;
        const double side = (s.q.x - s.p.x) * (corner.p.y - s.p.y) - (s.q.y - s.p.y) * (corner.p.x - s.p.x);
        apart = std::fabs(std::fabs(side) / len - corner.r);
    }
    return apart <= JunctionGap();
}

void vdOffsetCreator::EnterRunAtCorner()
{
    // The piece before met the small circle ahead of the arc's start, where the circle lies
    // nearer the shape than the distance: the ring goes round the corner at the arc's start from
    // where the piece before meets the corner's circle, and enters the arc at its start.
    if (!m_run.ranged || !m_run.startMet || !m_current || m_current->IsEmpty()
        || !m_current->ContinuesAt(m_run.start) || RunAngle(m_run.start) >= -RunAngleSlack())
        return;
    const vdKitArcSite& arc = m_kit->Arc(m_run.arc);
    if (!m_inputPoints[static_cast<size_t>(arc.start)])
        return;
    const vdKitXY v = m_kit->ToWorld(*m_inputPoints[static_cast<size_t>(arc.start)]);
    const vdOffsetSupport corner{true, v, {}, m_distance / m_kit->Scale()};
    vdSpan* last = m_current->GetLastSpan();
    vdOffsetSupport before;
    vdKitXY q;
    if (!SupportOfSpan(last, before) || !Touches(before, corner) || !MeetSupports(before, corner, XY(m_run.start), q))
        return;
    // Beyond the junction's reach only back along the piece before: an arc's offset that ran on
    // past its arc's end to the small circle goes back to where it touches the corner's circle.
    auto alongLast = [&] {
        const auto* a = dynamic_cast<const vdArcSpan*>(last);
        gePoint3 c;
        if (!a || !(a->GetCentre(c) > 0.0))
            return false;
        const bool ccw = a->IsCounterClockwise();
        const vdKitXY centre{c.x, c.y};
        return std::fabs(Sweep(XY(a->GetStart()), q, centre, ccw))
               < std::fabs(Sweep(XY(a->GetStart()), XY(a->GetEnd()), centre, ccw));
    };
    if (Dist(q, XY(m_run.start)) > JunctionReach() && !alongLast())
        return;
    const gePoint3 enter = RunPoint(0.0, m_run.start.z);
    const double bulge = vdVoronoiKit::ArcBulge(q, XY(enter), v, false);
    if (!(std::fabs(bulge) <= 1.0) || Dist(q, XY(enter)) < 1e-9 || !MoveSpanEnd(last, true, q))
        return;
    m_current->ClearCache();
    if (!m_current->AddArc(gePoint3(q.x, q.y, enter.z), enter, bulge, vdKindArc)) {
        m_failed = true;
        return;
    }
    m_run.cornered = true;
    m_run.corneredAfterLine = m_lastIsOffsetLine;
    m_lastIsOffsetLine = false;
    m_lastRunEndMoved = 0.0;
    m_run.start = enter;
}

bool vdOffsetCreator::MeetPastRun(const vdOffsetSupport& next, gePoint3& start, double moved, double from)
{
    // The next piece meets the small circle past the arc's end, where the circle lies nearer the
    // shape than the distance: the ring leaves the arc at its end and goes round the corner there
    // to where the next piece meets the corner's circle.
    const vdKitArcSite& arc = m_kit->Arc(m_run.arc);
    if (!m_inputPoints[static_cast<size_t>(arc.end)])
        return false;
    const vdKitXY v = m_kit->ToWorld(*m_inputPoints[static_cast<size_t>(arc.end)]);
    const vdOffsetSupport corner{true, v, {}, m_distance / m_kit->Scale()};
    // Only the offset of the piece that goes on from the arc's end touches the corner's circle.
    if (!Touches(next, corner))
        return false;
    const gePoint3 leave = RunPoint(m_run.span, m_run.end.z);
    vdKitXY q;
    if (!MeetSupports(corner, next, XY(start), q) || Dist(q, XY(start)) > JunctionReach() + moved)
        return false;
    // A corner arc turns less than half a turn, round the corner the way the ring goes.
    const double bulge = vdVoronoiKit::ArcBulge(XY(leave), q, v, false);
    if (!(std::fabs(bulge) <= 1.0) || Dist(XY(leave), q) < 1e-9)
        return false;
    m_run.sweep = m_run.span - from;
    m_run.end = leave;
    m_run.endMoved = 0.0;
    m_run.endMet = true;
    if (!FlushArcRun() || !AddArc(leave, gePoint3(q.x, q.y, leave.z), bulge)) {
        m_failed = true;
        return false;
    }
    start = gePoint3(q.x, q.y, start.z);
    return true;
}

bool vdOffsetCreator::DropRun(const vdOffsetSupport& next, gePoint3& start, double moved)
{
    // The run holds none of its arc's offset: the piece before it crossed the small circle
    // outside the arc's angles, where the next piece meets the circle lies behind where the run
    // starts, or the next piece does not reach the circle. The arc's offset is cut off whole, and
    // the pieces either side meet each other.
    if (!m_current || m_current->IsEmpty()) {
        // The run would have begun the ring: the next piece begins it, and the ring's closure
        // allows for how far that starts from where the run did.
        const double reach = JunctionReach() + moved + m_run.startMoved;
        if (Dist(XY(m_run.start), XY(start)) > reach)
            return false;
        if (!m_current)
            StartContour();
        m_firstRunMoved = m_run.startMoved + Dist(XY(m_run.start), XY(start));
        m_run.active = false;
        return true;
    }
    if (RunBeginsContour())
        return false;
    const double reach = JunctionReach() + moved + Dist(XY(m_run.start), XY(m_run.end));
    vdSpan* before = m_current->GetLastSpan();
    vdKitXY p;
    if (!MeetsNextWithin(before, next, start, reach, p) || !MoveSpanEnd(before, true, p)) {
        // The corner arc the ring entered the run by lies nearer the shape than the distance
        // where the next piece does not reach it: the piece before it meets the next one.
        if (!m_run.cornered || m_current->GetSpanCount() < 2)
            return false;
        vdSpan* corner = before;
        before = SpanBeforeLast();
        const double further = Dist(XY(corner->GetStart()), XY(corner->GetEnd()));
        if (!MeetsNextWithin(before, next, start, reach + further, p) || !MoveSpanEnd(before, true, p))
            return false;
        delete m_current->RemoveLastSpan();
        m_lastIsOffsetLine = m_run.corneredAfterLine;
    }
    m_current->ClearCache();
    m_run.active = false;
    start = gePoint3(p.x, p.y, start.z);
    return true;
}

void vdOffsetCreator::MeetRunWithRingStart()
{
    if (!Meeting() || !m_run.active || !m_run.ranged || m_run.endMet || RunBeginsContour())
        return;
    vdSpan* first = m_current->GetFirstSpan();
    vdOffsetSupport next;
    if (first == m_leadStub || !SupportOfSpan(first, next))
        return;
    gePoint3 start = first->GetStart();
    const gePoint3 was = start;
    if (!MeetCurrent(next, start, m_firstRunMoved) || start.IsNear(was, 1e-12))
        return;
    if (MoveSpanEnd(first, false, XY(start))) {
        m_current->ClearCache();
        m_firstRunMoved = 0.0;
    }
}

void vdOffsetCreator::MeetClosure()
{
    if (!Meeting() || !m_current || m_current->GetSpanCount() < 2)
        return;
    // A ring that closes on itself leaves out the stubs to where the diagram has its runs' ends,
    // when the pieces either side of them meet.
    const bool lead = m_leadStub && m_current->GetFirstSpan() == m_leadStub;
    const bool trail = m_trailStub && m_current->GetLastSpan() == m_trailStub;
    if ((lead || trail) && m_current->GetSpanCount() >= 2 + int(lead) + int(trail)) {
        vdSpan* first = lead ? *std::next(m_current->GetHeadPosition()) : m_current->GetFirstSpan();
        vdSpan* last = trail ? SpanBeforeLast() : m_current->GetLastSpan();
        const double stubs = (lead ? Dist(XY(m_leadStub->GetStart()), XY(m_leadStub->GetEnd())) : 0.0)
                             + (trail ? Dist(XY(m_trailStub->GetStart()), XY(m_trailStub->GetEnd())) : 0.0);
        const double gap = Dist(XY(last->GetEnd()), XY(first->GetStart()));
        const double moved = m_firstRunMoved + m_lastRunEndMoved + stubs;
        if (gap <= JunctionGap() + moved && (gap == 0.0 || MeetEnds(last, first, JunctionReach() + moved))) {
            if (lead)
                delete m_current->RemoveFirstSpan();
            if (trail)
                delete m_current->RemoveLastSpan();
            m_current->ClearCache();
            return;
        }
    }
    vdSpan* first = m_current->GetFirstSpan();
    vdSpan* last = m_current->GetLastSpan();
    const double gap = Dist(XY(last->GetEnd()), XY(first->GetStart()));
    const double moved = m_firstRunMoved + m_lastRunEndMoved;
    if (gap == 0.0 || gap > JunctionGap() + moved)
        return;
    MeetEnds(last, first, JunctionReach() + moved);
    m_current->ClearCache();
}

bool vdOffsetCreator::AddCornerPiece(int edge, double from, double to)
{
    vdKitXY p0, p1;
    if (!m_kit->EdgePointAt(edge, from, p0) || !m_kit->EdgePointAt(edge, to, p1))
        return false;
    const vdKitEdge& e = m_kit->Edge(edge);
    bool straight = e.left.kind == vdSiteSegment && e.right.kind == vdSiteSegment;
    if (!straight && (e.left.kind == vdSiteSegment || e.right.kind == vdSiteSegment)) {
        // A segment and its own end: the straight normal at that end.
        const vdKitSite& pt = e.left.kind == vdSitePoint ? e.left : e.right;
        const vdKitSegmentSite& seg = m_kit->Segment((e.left.kind == vdSiteSegment ? e.left : e.right).index);
        straight = seg.start == pt.index || seg.end == pt.index;
    }
    if (straight) {
        const gePoint3 a = World(p0, CornerZ(from)), b = World(p1, CornerZ(to));
        if (a.IsNear(b, 1e-8))
            return true;
        return AddLine(a, b, vdKindLine);
    }
    return AddCornerChords(edge, from, p0, to, p1, 0);
}

bool vdOffsetCreator::AddCornerChords(int edge, double c0, vdKitXY p0, double c1, vdKitXY p1, int level)
{
    const double cm = (c0 + c1) / 2.0;
    vdKitXY pm;
    bool split = false;
    if (level < 4 && m_kit->EdgePointAt(edge, cm, pm)) {
        // Distance of the middle point from the chord.
        const double len = Dist(p0, p1);
        const double tol = m_tolerance * m_kit->Scale();
        const double off = len > 0.0
                               ? std::fabs((p1.x - p0.x) * (pm.y - p0.y) - (p1.y - p0.y) * (pm.x - p0.x)) / len
                               : Dist(pm, p0);
        split = off > tol;
    }
    if (split)
        return AddCornerChords(edge, c0, p0, cm, pm, level + 1) && AddCornerChords(edge, cm, pm, c1, p1, level + 1);
    const gePoint3 a = World(p0, CornerZ(c0)), b = World(p1, CornerZ(c1));
    if (a.IsNear(b, 1e-8))
        return true;
    return AddLine(a, b, vdKindLine);
}

// ---------------------------------------------------------------------------------------------
// Band pieces.

bool vdOffsetCreator::BandStep(int edge, const vdKitEdge& e, double r1, double r2, bool reversed)
{
    const bool pointSegment = (e.left.kind == vdSitePoint && e.right.kind == vdSiteSegment)
                              || (e.left.kind == vdSiteSegment && e.right.kind == vdSitePoint);
    if (pointSegment && (r1 == 0.0 || r2 == 0.0))
        return true;
    if (std::max(r1, r2) < m_bandMin || std::min(r1, r2) > m_bandMax)
        return true;
    const double ca = std::clamp(reversed ? r2 : r1, m_bandMin, m_bandMax);
    const double cb = std::clamp(reversed ? r1 : r2, m_bandMin, m_bandMax);
    vdKitXY p, q;
    if (!m_kit->EdgePointAt(edge, ca, p) || !m_kit->EdgePointAt(edge, cb, q))
        return false;
    const vdKitSite& site = reversed ? e.left : e.right;
    vdKitXY start, end;
    if (site.kind == vdSitePoint) {
        const vdKitPointSite& s = m_kit->Point(site.index);
        const vdKitXY sp{s.x, s.y};
        auto away = [&](vdKitXY v) {
            const double d = Dist(v, sp);
            return d > 0.0 ? vdKitXY{sp.x + (v.x - sp.x) / d * m_distance, sp.y + (v.y - sp.y) / d * m_distance} : sp;
        };
        start = away(p);
        end = away(q);
    } else if (site.kind == vdSiteSegment) {
        const vdKitSegmentSite& seg = m_kit->Segment(site.index);
        const vdKitPointSite& s0 = m_kit->Point(seg.start);
        const vdKitPointSite& s1 = m_kit->Point(seg.end);
        auto project = [&](vdKitXY v) {
            const double dx = s1.x - s0.x, dy = s1.y - s0.y;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0.0 ? ((v.x - s0.x) * dx + (v.y - s0.y) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const vdKitXY f{s0.x + t * dx, s0.y + t * dy};
            const double d = Dist(v, f);
            return d > 0.0 ? vdKitXY{f.x + (v.x - f.x) / d * m_distance, f.y + (v.y - f.y) / d * m_distance} : f;
        };
        start = project(p);
        end = project(q);
    } else {
        return false;
    }

    const double z = -m_depth / m_kit->Scale();
    if (!m_hasLastPiece || Dist(m_lastPieceEnd, start) >= 1e-6) {
        // A new band piece: close the previous one back to the Voronoi edge, then a spoke out.
        if (m_hasLastPiece) {
            if (Dist(m_lastPieceEnd, m_lastEdgePoint) >= 1e-6
                && !AddLine(World(m_lastPieceEnd, z), World(m_lastEdgePoint, z), vdKindConnector))
                return false;
            if (!FinishContour())
                return false;
        }
        StartContour();
        if (Dist(p, start) >= 1e-6 && !AddLine(World(p, z), World(start, z), vdKindOffsetPiece))
            return false;
        m_hasLastPiece = true;
        m_lastPieceEnd = p;
        m_lastEdgePoint = p;
    }
    if (site.kind == vdSitePoint) {
        const vdKitPointSite& s = m_kit->Point(site.index);
        if (Dist(start, end) >= 1e-12) {
            const double bulge = vdVoronoiKit::ArcBulge(start, end, {s.x, s.y}, false);
            const bool ok = std::fabs(bulge) > 10.0 && Dist(start, end) < 0.001
                                ? AddLine(World(start, z), World(end, z), vdKindLine)
                                : AddArc(World(start, z), World(end, z), bulge);
            if (!ok)
                return false;
        }
    } else if (Dist(start, end) >= 1e-21) {
        if (!AddLine(World(start, z), World(end, z), m_bridge->IsCorner(edge) ? vdKindOffsetLine : vdKindLine))
            return false;
    }
    m_lastPieceEnd = end;
    m_lastEdgePoint = q;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Building the current contour.
