#include "geometry/vdOffsetCreator.h"

#include <algorithm>
#include <cmath>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiBridge.h"
#include "externallibs/voronoi/vdVoronoiKit.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

double Dist(vdKitXY a, vdKitXY b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Arcs whose radii at their common point differ in direction by less than this (as a sine) meet
// tangentially.
constexpr double kTangentSine = 1e-6;
// The bridge hands arcs over as chords within this; offset pieces on the exact circles meet the
// pieces beside them only within it.
double ChordTolerance(bool metric) { return metric ? 0.01 : 0.0003937007874; }

// The sweep from a to b around c, in (0, 2 pi) counter-clockwise or (-2 pi, 0) clockwise.
double Sweep(vdKitXY a, vdKitXY b, vdKitXY c, bool ccw)
{
    double s = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
    while (s < 0.0)
        s += 2.0 * kPi;
    while (s >= 2.0 * kPi)
        s -= 2.0 * kPi;
    return ccw ? s : s - 2.0 * kPi;
}

// The signed angle from a to b around c, in (-pi, pi].
double Turn(vdKitXY a, vdKitXY b, vdKitXY c)
{
    double t = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
    while (t > kPi)
        t -= 2.0 * kPi;
    while (t <= -kPi)
        t += 2.0 * kPi;
    return t;
}

// Where the line through a and b meets the circle, nearest to a (fromStart) or b; the foot of the
// perpendicular from the centre when it passes by (a tangent line that rounding moved off).
vdKitXY MeetCircle(vdKitXY a, vdKitXY b, bool fromStart, vdKitXY c, double r)
{
    const double len = Dist(a, b);
    if (len == 0.0)
        return a;
    const vdKitXY u{(b.x - a.x) / len, (b.y - a.y) / len};
    const vdKitXY w{a.x - c.x, a.y - c.y};
    const double p = w.x * u.x + w.y * u.y;
    const double disc = p * p - (w.x * w.x + w.y * w.y - r * r);
    const double near = fromStart ? 0.0 : len;
    double t = -p;
    if (disc > 0.0) {
        const double t1 = -p - std::sqrt(disc), t2 = -p + std::sqrt(disc);
        t = std::fabs(t1 - near) < std::fabs(t2 - near) ? t1 : t2;
    }
    return {a.x + t * u.x, a.y + t * u.y};
}

vdKitXY XY(const gePoint3& p) { return {p.x, p.y}; }

// Tidying straightens arcs flatter than a contour's tolerance. Offsets carry the coarse nesting
// tolerance of their callers, but an arc the drawing holds must reach the toolpath as an arc: a
// chord in its place cuts into the part by the arc's sagitta. Only arcs flatter than what any
// toolpath keeps as an arc are straightened.
void TidyKeepingArcs(vdContourGroup& group, bool metric)
{
    const double flat = metric ? 0.001 : 0.00004;
    for (vdContour* c : group.GetContours()) {
        const double tol = c->GetTolerance();
        c->SetTolerance(std::min(tol, flat));
        c->Tidy();
        c->SetTolerance(tol);
    }
}

// Where two pieces of a ring meet when both run on curves of their own: the offsets of two sites
// cross there. The point nearest to near, or false when the curves do not cross (parallel lines,
// concentric circles).
bool MeetSupports(const vdOffsetSupport& s, const vdOffsetSupport& t, vdKitXY near, vdKitXY& out)
{
    if (!s.circle && !t.circle) {
        const double dx = s.q.x - s.p.x, dy = s.q.y - s.p.y, ex = t.q.x - t.p.x, ey = t.q.y - t.p.y;
        const double cross = dx * ey - dy * ex;
        if (std::fabs(cross) <= 1e-12 * std::hypot(dx, dy) * std::hypot(ex, ey))
            return false;
        const double u = ((t.p.x - s.p.x) * ey - (t.p.y - s.p.y) * ex) / cross;
        out = {s.p.x + u * dx, s.p.y + u * dy};
        return true;
    }
    if (s.circle != t.circle) {
        const vdOffsetSupport& line = s.circle ? t : s;
        const vdOffsetSupport& circle = s.circle ? s : t;
        if (Dist(line.p, line.q) == 0.0)
            return false;
        const vdKitXY a = MeetCircle(line.p, line.q, true, circle.p, circle.r);
        // The other crossing, mirrored about the foot of the perpendicular from the centre.
        const double len = Dist(line.p, line.q);
        const vdKitXY u{(line.q.x - line.p.x) / len, (line.q.y - line.p.y) / len};
        const double foot = (circle.p.x - line.p.x) * u.x + (circle.p.y - line.p.y) * u.y;
        const double ta = (a.x - line.p.x) * u.x + (a.y - line.p.y) * u.y;
        const vdKitXY b{line.p.x + (2.0 * foot - ta) * u.x, line.p.y + (2.0 * foot - ta) * u.y};
        out = Dist(a, near) <= Dist(b, near) ? a : b;
        return true;
    }
    const double d = Dist(s.p, t.p);
    if (d <= 1e-12 * std::max(s.r, t.r))
        return false;
    const vdKitXY u{(t.p.x - s.p.x) / d, (t.p.y - s.p.y) / d};
    const double along = (s.r * s.r - t.r * t.r + d * d) / (2.0 * d);
    // Circles that only touch (or miss by rounding) meet on the line of centres.
    const double h = std::sqrt(std::max(0.0, s.r * s.r - along * along));
    const vdKitXY a{s.p.x + along * u.x - h * u.y, s.p.y + along * u.y + h * u.x};
    const vdKitXY b{s.p.x + along * u.x + h * u.y, s.p.y + along * u.y - h * u.x};
    out = Dist(a, near) <= Dist(b, near) ? a : b;
    return true;
}

// The curve a finished piece runs on; false for a piece too short to tell.
bool SupportOfSpan(const vdSpan* span, vdOffsetSupport& out)
{
    if (!span)
        return false;
    // The length walks the piece at 1e-9, thousands of chords for an arc; it is never shorter
    // than the distance of the piece's ends, so ends well apart settle it without the walk.
    const gePoint3 s = span->GetStart(), e = span->GetEnd();
    const bool apart = (span->IsLine() || span->IsArc()) && Dist(XY(s), XY(e)) >= 2e-9;
    if (!apart && span->GetLength(1e-9) < 1e-9)
        return false;
    if (const auto* arc = dynamic_cast<const vdArcSpan*>(span)) {
        gePoint3 c;
        const double r = arc->GetCentre(c);
        if (!(r > 0.0) || c.IsUnset())
            return false;
        out = {true, {c.x, c.y}, {}, r};
        return true;
    }
    out = {false, XY(span->GetStart()), XY(span->GetEnd()), 0.0};
    return true;
}

// Moves one end of a piece to p along its own curve; false (nothing changed) when that would
// turn the piece round or shrink it to nothing.
bool MoveSpanEnd(vdSpan* span, bool atEnd, vdKitXY p)
{
    const gePoint3 fixed = atEnd ? span->GetStart() : span->GetEnd();
    const gePoint3 moved = atEnd ? span->GetEnd() : span->GetStart();
    if (Dist(XY(fixed), p) < 1e-9)
        return false;
    if (auto* arc = dynamic_cast<vdArcSpan*>(span)) {
        gePoint3 c;
        if (!(arc->GetCentre(c) > 0.0))
            return false;
        const bool ccw = arc->IsCounterClockwise();
        const vdKitXY centre{c.x, c.y};
        const double before = Sweep(XY(arc->GetStart()), XY(arc->GetEnd()), centre, ccw);
        const vdKitXY from = atEnd ? XY(fixed) : p, to = atEnd ? p : XY(fixed);
        const double after = Sweep(from, to, centre, ccw);
        // A piece that would go the long way round came out of the wrong side of its other end.
        if (std::fabs(after - before) > kPi / 2.0)
            return false;
        const gePoint3 q(p.x, p.y, moved.z);
        atEnd ? arc->SetEnd(q) : arc->SetStart(q);
        arc->SetBulgeFromCentre(gePoint2(centre.x, centre.y), ccw);
        return true;
    }
    const double dot = (XY(moved).x - XY(fixed).x) * (p.x - XY(fixed).x) + (XY(moved).y - XY(fixed).y) * (p.y - XY(fixed).y);
    if (dot <= 0.0)
        return false;
    const gePoint3 q(p.x, p.y, moved.z);
    atEnd ? span->SetEnd(q) : span->SetStart(q);
    return true;
}

// Moves the end of last and the start of first (its successor) to where their curves cross, when
// that lies within reach of both; false, with both as they were, otherwise.
bool MeetEnds(vdSpan* last, vdSpan* first, double reach)
{
    vdOffsetSupport a, b;
    vdKitXY p;
    const gePoint3 e = last->GetEnd(), s = first->GetStart();
    if (!SupportOfSpan(last, a) || !SupportOfSpan(first, b)
        || !MeetSupports(a, b, {(e.x + s.x) / 2.0, (e.y + s.y) / 2.0}, p) || Dist(p, XY(e)) > reach
        || Dist(p, XY(s)) > reach)
        return false;
    const double keepBulge = last->IsArc() ? static_cast<vdArcSpan*>(last)->GetBulge() : 0.0;
    if (!MoveSpanEnd(last, true, p))
        return false;
    if (MoveSpanEnd(first, false, p))
        return true;
    last->SetEnd(e);
    if (auto* arc = dynamic_cast<vdArcSpan*>(last))
        arc->SetBulge(keepBulge);
    return false;
}

vdKitXY OnCircle(vdKitXY p, vdKitXY c, double r)
{
    const double d = Dist(p, c);
    if (d == 0.0)
        return p;
    return {c.x + (p.x - c.x) * r / d, c.y + (p.y - c.y) * r / d};
}
}  // namespace

vdOffsetCreator::vdOffsetCreator(bool metric, double tolerance) : m_metric(metric), m_tolerance(tolerance) {}

vdOffsetCreator::~vdOffsetCreator() = default;

// ---------------------------------------------------------------------------------------------
// The three operations.

bool vdOffsetCreator::Walk(vdVoronoiBridge* bridge, Mode mode)
{
    m_mode = mode;
    m_bridge = bridge;
    m_kit = bridge ? &bridge->Kit() : nullptr;
    m_pending = false;
    m_run = ArcRun();
    m_current.reset();
    m_pieces.clear();
    m_arcsAtPoint.clear();
    if (m_kit) {
        m_arcsAtPoint.resize(static_cast<size_t>(std::max(0, m_kit->InputPointCount())));
        for (int k = 0; k < m_kit->ArcCount(); ++k)
            for (int p : {m_kit->Arc(k).start, m_kit->Arc(k).end})
                if (p >= 0 && p < static_cast<int>(m_arcsAtPoint.size()))
                    m_arcsAtPoint[static_cast<size_t>(p)].push_back(k);
    }
    if (!bridge || !bridge->VisitOffsets(this, true)) {
        m_failed = true;
        m_current.reset();
        m_pieces.clear();
        m_rejoiner.reset();
        return false;
    }
    return true;
}

double vdOffsetCreator::JoinTolerance() const
{
    // Asking for less than the chords allow would leave the rings in pieces.
    return std::max(m_tolerance, ChordTolerance(m_metric));
}

vdContourGroup* vdOffsetCreator::CollectRings(bool withPoints)
{
    HandOverPieces();
    m_rejoiner->Rejoin(JoinTolerance(), false, nullptr, true);
    vdContourGroup* result = m_rejoiner->TakeResult();
    if (withPoints)
        result->TakeContours(m_rejoiner->TakePoints());
    result->CloseAll();
    return result;
}

vdContourGroup* vdOffsetCreator::CreateOffsetsAtDistance(double distance, bool keepDepth, vdVoronoiBridge* bridge,
                                                         const vdToolProfile* tool)
{
    m_failed = false;
    m_nextId = 0;
    const double scale = bridge ? bridge->Kit().Scale() : 1.0;
    m_distance = m_limit = distance * scale;
    m_depth = m_distance;
    m_keepDepth = keepDepth;
    m_tool = tool;
    m_rejoiner = std::make_unique<vdContourRejoiner>();
    if (!Walk(bridge, modeRings))
        return nullptr;
    std::unique_ptr<vdContourGroup> result(CollectRings(true));
    m_rejoiner.reset();
    if (distance > 0.0 && keepDepth)
        result->LiftSurfacePortions(m_metric ? 0.5 : 0.02);
    TidyKeepingArcs(*result, m_metric);
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}

vdContourGroup* vdOffsetCreator::CreateBandOffsets(double distance, double bandMin, double bandMax, double depth,
                                                   vdVoronoiBridge* bridge)
{
    m_failed = false;
    m_nextId = 0;
    const double scale = bridge ? bridge->Kit().Scale() : 1.0;
    m_distance = m_limit = distance * scale;
    m_depth = depth * scale;
    m_bandMin = bandMin * scale;
    m_bandMax = bandMax * scale;
    m_keepDepth = false;
    m_tool = nullptr;
    m_rejoiner = std::make_unique<vdContourRejoiner>();
    if (!Walk(bridge, modeBand))
        return nullptr;
    std::unique_ptr<vdContourGroup> result(CollectRings(false));
    m_rejoiner.reset();
    TidyKeepingArcs(*result, m_metric);
    return result.release();
}

vdContourGroup* vdOffsetCreator::CreateOffsets(double firstDistance, double step, double depth, int count,
                                               double lastStep, bool adjustFirst, bool adjustOthers,
                                               vdVoronoiBridge* bridge)
{
    m_failed = false;
    m_stoppedShort = false;
    if (step <= 0.0 && count != 1)
        return nullptr;
    m_nextId = 0;
    m_keepDepth = false;
    m_tool = nullptr;
    const double scale = bridge ? bridge->Kit().Scale() : 1.0;
    // A last step shorter than the step lets the rings follow the corners down to it.
    const bool shortLast = lastStep > 0.0 && lastStep < 0.99 * step;
    const double lowering = (0.99 * step - lastStep) * scale;
    m_distance = firstDistance * scale;
    m_limit = m_distance;
    if (adjustFirst && adjustOthers && shortLast)
        m_limit = m_distance - lowering;
    auto series = std::make_unique<vdContourGroup>(true);
    const int rings = count > 0 ? count : 999999;
    for (int i = 0; i < rings; ++i) {
        m_depth = m_distance;
        m_rejoiner = std::make_unique<vdContourRejoiner>();
        if (!Walk(bridge, modeRings))
            return nullptr;
        HandOverPieces();
        m_rejoiner->Rejoin(JoinTolerance(), false, nullptr, true);
        if ((m_rejoiner->ClosedCount() == 0 && m_rejoiner->PointCount() == 0) || m_rejoiner->OpenCount() > 10) {
            // A ring that should be there but did not close is a fault, not the end of the area. Near
            // the largest clearance the last ring may shrink to nothing the chords can hold.
            const double reached = m_distance / scale;
            m_stoppedShort = bridge && reached < bridge->GetMaxClearance() - std::max(JoinTolerance(), 0.5 * step);
            break;
        }
        std::unique_ptr<vdContourGroup> ring(m_rejoiner->TakeResult());
        ring->TakeContours(m_rejoiner->TakePoints());
        ring->SetZ(-depth);
        series->TakeContours(ring.release());
        m_distance += step * scale;
        m_limit = m_distance;
        if (adjustOthers && shortLast)
            m_limit -= lowering;
    }
    m_rejoiner.reset();
    if (series->IsEmpty())
        return nullptr;
    series->CloseAll();
    TidyKeepingArcs(*series, m_metric);
    return series.release();
}

// ---------------------------------------------------------------------------------------------
// The walk.

bool vdOffsetCreator::BeginVisit(bool, vdVoronoiBridge&)
{
    m_curveCount = 0;
    if (m_mode == modeRings)
        return m_rejoiner != nullptr;
    if (m_current)
        return false;
    if (!m_rejoiner)
        m_rejoiner = std::make_unique<vdContourRejoiner>();
    return true;
}

bool vdOffsetCreator::BeginCurve(vdVoronoiBridge&)
{
    ++m_curveCount;
    m_tourClearance = 0.0;
    m_tourPoint = gePoint3();
    m_tourMadeContour = false;
    m_firstElement = true;
    m_pending = false;
    if (m_mode == modeRings)
        StartContour();
    else
        m_hasLastPiece = false;
    return true;
}

bool vdOffsetCreator::VisitElement(int edge, bool reversed, bool, vdVoronoiBridge&)
{
    const vdKitEdge& e = m_kit->Edge(edge);
    for (int n : {e.n1, e.n2}) {
        const vdKitNode& node = m_kit->Node(n);
        if (node.clearance > m_tourClearance) {
            m_tourClearance = node.clearance;
            m_tourPoint = World({node.x, node.y}, -node.clearance / m_kit->Scale());
        }
    }
    m_firstElement = false;
    return m_mode == modeRings ? RingStep(edge, reversed) : BandStep(edge, reversed);
}

bool vdOffsetCreator::EndCurve(vdVoronoiBridge&)
{
    if (m_mode == modeBand) {
        if (m_hasLastPiece && Dist(m_lastPieceEnd, m_lastEdgePoint) > 1e-6) {
            const double z = -m_depth / m_kit->Scale();
            if (!AddLine(World(m_lastPieceEnd, z), World(m_lastEdgePoint, z), vdKindConnector))
                return false;
        }
    } else {
        if (!FlushArcRun())
            return false;
        // A tour too narrow for the distance still leaves its deepest point for the carving.
        const bool empty = !m_current || m_current->IsEmpty();
        if (empty && !m_tourMadeContour && m_keepDepth && m_tourClearance > 0.0
            && m_tourClearance < m_distance + 0.001) {
            StartContour();
            m_current->MoveTo(m_tourPoint);
        }
    }
    const bool ok = FinishContour();
    m_current.reset();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Rings.

bool vdOffsetCreator::RingStep(int edge, bool reversed)
{
    const vdKitEdge& e = m_kit->Edge(edge);
    const double r1 = m_kit->Node(e.n1).clearance, r2 = m_kit->Node(e.n2).clearance;
    const double rmin = std::min(r1, r2), rmax = std::max(r1, r2);
    const double ra = reversed ? r2 : r1, rb = reversed ? r1 : r2;
    const bool pure = m_limit == m_distance;
    const bool corner = m_bridge->IsCorner(edge);
    const bool cornerPieces = !corner && (!pure || m_keepDepth);

    if (m_limit > rmax)
        return EmitEdgePart(edge, reversed, ra, rb, ra, m_keepDepth && !corner);
    if (m_distance < rmin)
        return true;
    const double lo = std::max(rmin, pure ? rmin : m_limit);
    const double hi = std::min(rmax, m_distance);
    if (rb > ra) {
        if (!EmitEdgePart(edge, reversed, lo, hi, lo, cornerPieces))
            return false;
        if (rmax >= m_distance) {
            vdKitXY p;
            if (!m_kit->EdgePointAt(edge, m_distance, p))
                return false;
            m_pending = true;
            m_pendingSite = reversed ? e.left : e.right;
            m_pendingPoint = p;
        }
        return true;
    }
    if (!EmitEdgePart(edge, reversed, hi, lo, hi, cornerPieces))
        return false;
    if (!pure && rb > 0.0 && rb < m_limit) {
        if (!FinishContour())
            return false;
        StartContour();
    }
    return true;
}

bool vdOffsetCreator::EmitEdgePart(int edge, bool, double from, double to, double elementEnd, bool cornerPieces)
{
    if (m_pending) {
        vdKitXY b;
        if (!m_kit->EdgePointAt(edge, elementEnd, b))
            return false;
        m_pending = false;
        if (!AddElement(m_pendingSite, m_pendingPoint, b))
            return false;
    }
    return !cornerPieces || AddCornerPiece(edge, from, to);
}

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
        // the chords' sagitta scaled by distance / offset radius.
        const double stray = want > 0.0 ? 1.5 * flatten * m_kit->Scale() * m_distance / want : 0.0;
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

bool vdOffsetCreator::AddElement(const vdKitSite& site, vdKitXY a, vdKitXY b)
{
    const double z = ElementZ();
    gePoint3 wa = World(a, z);
    const gePoint3 wb = World(b, z);
    bool inside = false;
    const int arc = ArcFor(site, a, b, inside);
    vdOffsetSupport support;
    double startMoved = 0.0;
    if (Meeting() && Dist(a, b) >= 1e-6 && ElementSupport(site, arc, inside, wa, wb, support)) {
        // A piece along an input arc starts on its exact circle. Near the arc's centre the
        // diagram's point lies well off that small circle (the chords turn it aside), so the
        // junction allows for the move.
        if (arc >= 0) {
            const vdKitXY p = OnCircle(XY(wa), support.p, support.r);
            startMoved = Dist(p, XY(wa));
            wa = gePoint3(p.x, p.y, wa.z);
        }
        if (MeetCurrent(support, wa, startMoved))
            startMoved = 0.0;
    }
    if (m_mode == modeRings && !m_keepDepth && !ContinuesAt(wa)) {
        if (!FinishContour())
            return false;
        StartContour();
    }
    if (arc >= 0) {
        if (Dist(a, b) < 1e-6)
            return true;
        // On the exact offset circle, however many chords the arc went in as.
        const double scale = m_kit->Scale();
        const vdKitXY ck = m_kit->ArcCentre(arc);
        const double rk = inside ? m_kit->ArcRadius(arc) - m_distance : m_kit->ArcRadius(arc) + m_distance;
        const vdKitXY centre{ck.x / scale + m_kit->ShiftX(), ck.y / scale + m_kit->ShiftY()};
        const double radius = rk / scale;
        const vdKitXY pa = OnCircle({wa.x, wa.y}, centre, radius), pb = OnCircle({wb.x, wb.y}, centre, radius);
        // One chord's piece never sweeps more than half a turn: more is rounding past the end.
        auto sweepTo = [&](vdKitXY from) {
            double sweep = Sweep(from, pb, centre, inside);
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
        m_run.sweep = sweep;
        m_run.startMoved = startMoved;
        m_run.endMoved = endMoved;
        return !afterLine || MeetRunFromLine(m_current->GetLastSpan());
    }
    switch (site.kind) {
    case vdSiteSegment: {
        gePoint3 start = wa;
        if (!MeetRunAtLineStart(start, wb))
            return false;
        const bool first = !m_current || m_current->IsEmpty();
        if (!AddLine(start, wb, vdKindLine))
            return false;
        if (first)
            m_firstIsOffsetLine = true;
        m_lastIsOffsetLine = true;
        return true;
    }
    case vdSitePoint: {
        if (Dist(a, b) < 1e-6)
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
            if (std::fabs(bulge) > 1.00000001)
                return false;
        }
        return AddArc(wa, wb, bulge);
    }
    default:
        return false;
    }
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
    const vdKitXY mid{(end.x + start.x) / 2.0, (end.y + start.y) / 2.0};
    const double reach = JunctionReach() + moved;
    if (!MeetSupports(here, next, mid, p) || Dist(p, XY(end)) > reach || Dist(p, XY(start)) > reach)
        return false;
    if (m_run.active) {
        const double turn = Turn(XY(m_run.end), p, m_run.centre);
        if ((m_run.sweep + turn) * m_run.sweep <= 0.0)
            return false;
        m_run.sweep += turn;
        m_run.end = gePoint3(p.x, p.y, m_run.end.z);
        m_run.endMoved = 0.0;
    } else {
        if (!MoveSpanEnd(last, true, p))
            return false;
        m_current->ClearCache();
        m_lastRunEndMoved = 0.0;
    }
    start = gePoint3(p.x, p.y, start.z);
    return true;
}

void vdOffsetCreator::MeetClosure()
{
    if (!Meeting() || !m_current || m_current->GetSpanCount() < 2)
        return;
    vdSpan* first = m_current->GetFirstSpan();
    vdSpan* last = m_current->GetLastSpan();
    const double gap = Dist(XY(last->GetEnd()), XY(first->GetStart()));
    const double moved = (m_firstIsRun ? m_firstRunMoved : 0.0) + m_lastRunEndMoved;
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

bool vdOffsetCreator::BandStep(int edge, bool reversed)
{
    const vdKitEdge& e = m_kit->Edge(edge);
    const double r1 = m_kit->Node(e.n1).clearance, r2 = m_kit->Node(e.n2).clearance;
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

gePoint3 vdOffsetCreator::World(vdKitXY p, double z) const
{
    const vdKitXY w = m_kit->ToWorld(p);
    return gePoint3(w.x, w.y, z);
}

double vdOffsetCreator::ElementZ() const
{
    return m_limit == m_distance ? -m_depth / m_kit->Scale() : 0.0;
}

double vdOffsetCreator::CornerZ(double clearance) const
{
    return m_limit == m_distance ? -clearance / m_kit->Scale() : 0.0;
}

bool vdOffsetCreator::ContinuesAt(const gePoint3& p)
{
    if (m_run.active)
        return m_run.end.IsNear(p, m_tolerance);
    return !m_current || m_current->ContinuesAt(p);
}

void vdOffsetCreator::StartContour()
{
    m_current = std::make_unique<vdContour>(m_nextId++, m_tolerance);
    m_firstIsOffsetLine = false;
    m_lastIsOffsetLine = false;
    m_firstIsRun = false;
    m_firstRunMoved = 0.0;
    m_lastRunEndMoved = 0.0;
}

bool vdOffsetCreator::MeetRunAtLineStart(gePoint3& lineStart, const gePoint3& lineEnd)
{
    if (!m_run.active || !m_run.end.IsNear(lineStart, m_tolerance))
        return true;
    const vdKitXY p = MeetCircle(XY(lineStart), XY(lineEnd), true, m_run.centre, m_run.radius);
    if (Dist(p, XY(lineStart)) >= m_tolerance)
        return true;
    m_run.sweep += Turn(XY(m_run.end), p, m_run.centre);
    m_run.end = gePoint3(p.x, p.y, m_run.end.z);
    lineStart = gePoint3(p.x, p.y, lineStart.z);
    return true;
}

bool vdOffsetCreator::MeetRunFromLine(vdSpan* line)
{
    if (!line || !line->GetEnd().IsNear(m_run.start, m_tolerance))
        return true;
    const vdKitXY p = MeetCircle(XY(line->GetStart()), XY(line->GetEnd()), false, m_run.centre, m_run.radius);
    if (Dist(p, XY(m_run.start)) >= m_tolerance)
        return true;
    m_run.sweep -= Turn(XY(m_run.start), p, m_run.centre);
    m_run.start = gePoint3(p.x, p.y, m_run.start.z);
    line->SetEnd(gePoint3(p.x, p.y, line->GetEnd().z));
    m_current->ClearCache();
    return true;
}

void vdOffsetCreator::MergeClosingRuns()
{
    if (!m_current || m_current->GetSpanCount() < 2)
        return;
    // Two arcs on one circle, the same way round, that together turn at most a quarter.
    auto joinable = [](vdSpan* x, vdSpan* y, gePoint2& centre, bool& ccw) {
        auto* a = dynamic_cast<vdArcSpan*>(x);
        auto* b = dynamic_cast<vdArcSpan*>(y);
        if (!a || !b || a->IsCounterClockwise() != b->IsCounterClockwise())
            return false;
        double ra = 0.0, rb = 0.0;
        gePoint2 ca, cb;
        const double sweep = a->GetSweepAngle(&ra, &ca) + b->GetSweepAngle(&rb, &cb);
        if (!ca.IsNear(cb, 1e-6) || std::fabs(ra - rb) > 1e-6 || std::fabs(sweep) > kPi / 2.0 + 1e-6)
            return false;
        centre = ca;
        ccw = a->IsCounterClockwise();
        return true;
    };
    gePoint2 centre;
    bool ccw = false;
    for (vdSpanPos pos = m_current->GetHeadPosition(); pos != m_current->EndPosition();) {
        vdSpanPos next = std::next(pos);
        if (next != m_current->EndPosition() && joinable(*pos, *next, centre, ccw)) {
            (*pos)->SetEnd((*next)->GetEnd());
            static_cast<vdArcSpan*>(*pos)->SetBulgeFromCentre(centre, ccw);
            delete m_current->RemoveSpanAt(next);
            continue;
        }
        pos = next;
    }
    // A ring that started inside an arc ends with the rest of it.
    vdSpan* first = m_current->GetFirstSpan();
    vdSpan* last = m_current->GetLastSpan();
    if (m_current->GetSpanCount() > 2 && last->GetEnd().IsNear(first->GetStart(), m_tolerance)
        && joinable(last, first, centre, ccw)) {
        first->SetStart(last->GetStart());
        static_cast<vdArcSpan*>(first)->SetBulgeFromCentre(centre, ccw);
        delete m_current->RemoveLastSpan();
    }
    m_current->ClearCache();
}

void vdOffsetCreator::MeetFirstRun()
{
    // A ring that began with an arc and ends with an offset line: they meet on the arc's circle.
    if (!m_current || !m_firstIsRun || !m_lastIsOffsetLine || m_current->GetSpanCount() < 2)
        return;
    vdSpan* line = m_current->GetLastSpan();
    vdSpan* first = m_current->GetFirstSpan();
    if (first->GetKind() != vdKindArc || !line->GetEnd().IsNear(first->GetStart(), m_tolerance))
        return;
    const vdKitXY p = MeetCircle(XY(line->GetStart()), XY(line->GetEnd()), false, m_firstRunCentre, m_firstRunRadius);
    if (Dist(p, XY(first->GetStart())) >= m_tolerance)
        return;
    line->SetEnd(gePoint3(p.x, p.y, line->GetEnd().z));
    first->SetStart(gePoint3(p.x, p.y, first->GetStart().z));
    static_cast<vdArcSpan*>(first)->SetBulgeFromCentre(gePoint2(m_firstRunCentre.x, m_firstRunCentre.y), m_firstRunCcw);
    m_current->ClearCache();
}

// Ends a pending arc run and makes sure the current contour goes on at a; a piece that does not
// continue it starts a new contour for the rejoiner.
bool vdOffsetCreator::BeginPieceAt(const gePoint3& a)
{
    if (!FlushArcRun())
        return false;
    if (!m_current)
        StartContour();
    if (!m_current->ContinuesAt(a)) {
        if (!FinishContour())
            return false;
        StartContour();
    }
    m_lastIsOffsetLine = false;
    m_lastRunEndMoved = 0.0;
    return true;
}

bool vdOffsetCreator::AddLine(const gePoint3& a, const gePoint3& b, int kind)
{
    if (!BeginPieceAt(a))
        return false;
    if (a.IsNear(b, 1e-8))
        return true;
    return m_current->AddLine(a, b, kind);
}

bool vdOffsetCreator::AddArc(const gePoint3& a, const gePoint3& b, double bulge)
{
    if (!BeginPieceAt(a))
        return false;
    return m_current->AddArc(a, b, bulge, vdKindArc);
}

bool vdOffsetCreator::FlushArcRun()
{
    if (!m_run.active)
        return true;
    m_run.active = false;
    if (!m_current)
        StartContour();
    if (!m_current->ContinuesAt(m_run.start)) {
        if (!FinishContour())
            return false;
        StartContour();
    }
    if (m_firstIsOffsetLine && !m_current->IsEmpty() && m_run.end.IsNear(m_current->GetFirstSpan()->GetStart(), m_tolerance)) {
        // The run closes the ring onto its first line.
        vdSpan* line = m_current->GetFirstSpan();
        const vdKitXY p = MeetCircle(XY(line->GetStart()), XY(line->GetEnd()), true, m_run.centre, m_run.radius);
        if (Dist(p, XY(m_run.end)) < m_tolerance) {
            m_run.sweep += Turn(XY(m_run.end), p, m_run.centre);
            m_run.end = gePoint3(p.x, p.y, m_run.end.z);
            line->SetStart(m_run.end);
            m_current->ClearCache();
        }
    }
    if (m_current->IsEmpty()) {
        m_firstIsRun = true;
        m_firstRunCentre = m_run.centre;
        m_firstRunRadius = m_run.radius;
        m_firstRunCcw = m_run.sweep > 0.0;
        m_firstRunMoved = m_run.startMoved;
    }
    m_lastRunEndMoved = m_run.endMoved;
    m_lastIsOffsetLine = false;
    // Pieces of at most a quarter turn.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(m_run.sweep) / (kPi / 2.0) - 1e-6)));
    const double a0 = std::atan2(m_run.start.y - m_run.centre.y, m_run.start.x - m_run.centre.x);
    const double bulge = std::tan(m_run.sweep / n / 4.0);
    gePoint3 from = m_run.start;
    for (int i = 1; i <= n; ++i) {
        const double a = a0 + m_run.sweep * i / n;
        const gePoint3 to = i == n ? m_run.end
                                   : gePoint3(m_run.centre.x + m_run.radius * std::cos(a),
                                              m_run.centre.y + m_run.radius * std::sin(a), m_run.start.z);
        if (!m_current->AddArc(from, to, bulge, vdKindArc))
            return false;
        from = to;
    }
    return true;
}

bool vdOffsetCreator::FinishContour()
{
    if (!FlushArcRun())
        return false;
    MeetFirstRun();
    MeetClosure();
    MergeClosingRuns();
    std::unique_ptr<vdContour> c = std::move(m_current);
    if (!c || c->IsEmpty())
        return true;
    m_tourMadeContour = true;
    if (++m_finished, !vdProgressHook::Global().Step()) {
        m_failed = true;
        return false;
    }
    if (c->GetSpanCount() == 1) {
        const int kind = c->GetFirstSpan()->GetKind();
        if (kind == vdKindOffsetPiece || kind == vdKindConnector)
            return true;
    }
    if (m_tool) {
        c.reset(c->CreateToolDepthContour(m_tool, m_metric));
        if (!c)
            return true;
    }
    if (Meeting() && !c->IsClosed() && !c->IsPoint()) {
        // Pieces of one ring from different tours meet where their curves cross, before they are
        // joined.
        m_pieces.push_back(std::move(c));
        return true;
    }
    vdContour* raw = c.release();
    if (!m_rejoiner || !m_rejoiner->AddContour(raw))
        delete raw;
    return true;
}

void vdOffsetCreator::HandOverPieces()
{
    const double gap = JunctionGap();
    for (auto& a : m_pieces) {
        vdSpan* last = a->GetLastSpan();
        const gePoint3 e = last->GetEnd();
        // The nearest start within the gap, the piece's own included.
        vdContour* best = nullptr;
        double bestGap = gap;
        for (auto& b : m_pieces) {
            const double d = Dist(XY(e), XY(b->GetFirstSpan()->GetStart()));
            if (d <= bestGap) {
                bestGap = d;
                best = b.get();
            }
        }
        if (!best || bestGap == 0.0 || !MeetEnds(last, best->GetFirstSpan(), JunctionReach()))
            continue;
        a->ClearCache();
        best->ClearCache();
    }
    for (auto& c : m_pieces) {
        vdContour* raw = c.release();
        if (!m_rejoiner || !m_rejoiner->AddContour(raw))
            delete raw;
    }
    m_pieces.clear();
}
