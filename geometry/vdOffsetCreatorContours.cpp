#include "geometry/vdOffsetCreator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiBridge.h"
#include "externallibs/voronoi/vdVoronoiKit.h"

#include "geometry/vdOffsetGeometry.h"
#include "geometry/vdProgress.h"

using namespace vdOffsetGeometry;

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
    m_leadStub = nullptr;
    m_trailStub = nullptr;
}

bool vdOffsetCreator::MeetRunAtLineStart(gePoint3& lineStart, const gePoint3& lineEnd)
{
    if (!m_run.active || !m_run.end.IsNear(lineStart, m_tolerance))
        return true;
    const vdKitXY p = MeetCircle(XY(lineStart), XY(lineEnd), true, m_run.centre, m_run.radius);
    // A crossing past the line's end would turn the line round.
    const double dot = (lineEnd.x - lineStart.x) * (lineEnd.x - p.x) + (lineEnd.y - lineStart.y) * (lineEnd.y - p.y);
    if (Dist(p, XY(lineStart)) >= m_tolerance || dot <= 0.0)
        return true;
    m_run.sweep += Turn(XY(m_run.end), p, m_run.centre);
    m_run.end = gePoint3(p.x, p.y, m_run.end.z);
    m_run.endMet = true;
    lineStart = gePoint3(p.x, p.y, lineStart.z);
    return true;
}

bool vdOffsetCreator::MeetRunFromLine(vdSpan* line)
{
    if (!line || !line->GetEnd().IsNear(m_run.start, m_tolerance))
        return true;
    const vdKitXY p = MeetCircle(XY(line->GetStart()), XY(line->GetEnd()), false, m_run.centre, m_run.radius);
    // A crossing behind the line's start would turn the line round.
    if (Dist(p, XY(m_run.start)) >= m_tolerance || !MoveSpanEnd(line, true, p))
        return true;
    m_run.sweep -= Turn(XY(m_run.start), p, m_run.centre);
    m_run.start = gePoint3(p.x, p.y, m_run.start.z);
    m_run.startMet = true;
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

void vdOffsetCreator::RangeRun()
{
    m_run.ranged = false;
    m_run.endMet = false;
    m_run.leadSet = false;
    m_run.cornered = false;
    if (!m_run.inside || m_run.arc < 0 || m_run.arc >= m_kit->ArcCount())
        return;
    const vdKitArcSite& arc = m_kit->Arc(m_run.arc);
    const int n = static_cast<int>(m_inputPoints.size());
    if (arc.start < 0 || arc.start >= n || arc.end < 0 || arc.end >= n || arc.start == arc.end
        || !m_inputPoints[static_cast<size_t>(arc.start)] || !m_inputPoints[static_cast<size_t>(arc.end)])
        return;
    // The arc runs counter-clockwise from its start to its end, and so does a ring inside it.
    const vdKitXY c = m_kit->ArcCentre(m_run.arc);
    const vdKitXY s = *m_inputPoints[static_cast<size_t>(arc.start)], e = *m_inputPoints[static_cast<size_t>(arc.end)];
    const double span = Sweep(s, e, c, true);
    if (!(span > 0.0))
        return;
    m_run.ranged = true;
    m_run.from = std::atan2(s.y - c.y, s.x - c.x);
    m_run.span = span;
}

double vdOffsetCreator::RunAngle(const gePoint3& p) const
{
    double t = std::atan2(p.y - m_run.centre.y, p.x - m_run.centre.x) - m_run.from;
    // Centred on the range, so a point off it reads as before its start or past its end,
    // whichever is nearer.
    const double mid = m_run.span / 2.0;
    while (t > mid + kPi)
        t -= 2.0 * kPi;
    while (t <= mid - kPi)
        t += 2.0 * kPi;
    return t;
}

double vdOffsetCreator::RunAngleSlack() const
{
    return std::min(0.01, m_tolerance / m_run.radius);
}

gePoint3 vdOffsetCreator::RunPoint(double angle, double z) const
{
    const double a = m_run.from + angle;
    return gePoint3(m_run.centre.x + m_run.radius * std::cos(a), m_run.centre.y + m_run.radius * std::sin(a), z);
}

bool vdOffsetCreator::RunBeginsContour() const
{
    return !m_current || m_current->IsEmpty() || !m_current->ContinuesAt(m_run.start);
}

void vdOffsetCreator::SettleRun(bool first, RunPart& part) const
{
    part = {m_run.start, m_run.end, m_run.sweep, 0.0, 0.0};
    if (!m_run.ranged)
        return;
    // The diagram's points where the chords' offsets meet the pieces beside the arc lie off the
    // true junctions along those pieces by about distance x half a chord's angle. On a small
    // circle inside the arc that is a large angle, enough to put a run's end outside the arc's
    // angles or its sweep the wrong way round; the true run never leaves them.
    const double slack = RunAngleSlack();
    auto off = [&](double t) { return t < -slack || t > m_run.span + slack; };
    const double ts = RunAngle(m_run.start), te = RunAngle(m_run.end);
    double a = ts, b = te;
    if (first && !m_run.startMet)
        a = m_run.leadSet ? m_run.leadAt : off(ts) ? std::clamp(ts, 0.0, m_run.span) : ts;
    if (!m_run.endMet && off(te))
        b = std::clamp(te, 0.0, m_run.span);
    if (b < a - slack)
        return;
    // A run that ends where it starts, give or take rounding, holds nothing; an end no neighbour
    // put there gives way.
    if (b < a && first && !m_run.startMet)
        a = b;
    else if (b < a && !m_run.endMet)
        b = a;
    // Angles measured from the range read the same however far the diagram's points strayed:
    // the sweep between them, never the wrong way round.
    part.sweep = std::max(0.0, b - a);
    if (std::fabs(a - ts) * m_run.radius > 1e-9) {
        part.from = RunPoint(a, m_run.start.z);
        part.lead = a - ts;
    }
    if (!m_run.endMet && std::fabs(te - b) * m_run.radius > 1e-9) {
        part.to = RunPoint(b, m_run.end.z);
        part.trail = te - b;
    }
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
    RunPart part;
    SettleRun(m_current->IsEmpty(), part);
    // A run the junctions left without any of its arc: the pieces either side meet at its point.
    const bool empty = m_run.ranged && part.sweep * m_run.radius < 1e-6 && part.from.IsNear(part.to, 1e-6);
    if (empty && part.lead == 0.0 && part.trail == 0.0) {
        // A ring that would have begun with it closes onto the next piece as far off.
        if (m_current->IsEmpty())
            m_firstRunMoved = m_run.startMoved;
        return true;
    }
    if (part.trail == 0.0 && m_firstIsOffsetLine && !m_current->IsEmpty()
        && part.to.IsNear(m_current->GetFirstSpan()->GetStart(), m_tolerance)) {
        // The run closes the ring onto its first line.
        vdSpan* line = m_current->GetFirstSpan();
        const vdKitXY p = MeetCircle(XY(line->GetStart()), XY(line->GetEnd()), true, m_run.centre, m_run.radius);
        if (Dist(p, XY(part.to)) < m_tolerance) {
            part.sweep += Turn(XY(part.to), p, m_run.centre);
            part.to = gePoint3(p.x, p.y, part.to.z);
            line->SetStart(part.to);
            m_current->ClearCache();
        }
    }
    if (m_current->IsEmpty()) {
        m_firstIsRun = true;
        m_firstRunCentre = m_run.centre;
        m_firstRunRadius = m_run.radius;
        m_firstRunCcw = part.sweep > 0.0;
        m_firstRunMoved = m_run.startMoved;
    }
    m_lastRunEndMoved = m_run.endMoved;
    m_lastIsOffsetLine = false;
    // The diagram's own ends of a ranged run, where it has them off the arc's angles, stay as
    // stubs on the circle: a piece of another tour may meet the ring there. A ring that closes on
    // itself leaves them out (MeetClosure).
    auto stub = [&](const gePoint3& a, const gePoint3& b, double sweep, vdSpan*& kept) {
        const int before = m_current->GetSpanCount();
        if (!m_current->AddArc(a, b, std::tan(sweep / 4.0), vdKindArc))
            return false;
        if (m_current->GetSpanCount() > before)
            kept = m_current->GetLastSpan();
        return true;
    };
    if (part.lead != 0.0 && !stub(m_run.start, part.from, part.lead, m_leadStub))
        return false;
    if (!empty) {
        // Pieces of at most a quarter turn.
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(part.sweep) / (kPi / 2.0) - 1e-6)));
        const double a0 = std::atan2(part.from.y - m_run.centre.y, part.from.x - m_run.centre.x);
        const double bulge = std::tan(part.sweep / n / 4.0);
        gePoint3 from = part.from;
        for (int i = 1; i <= n; ++i) {
            const double a = a0 + part.sweep * i / n;
            const gePoint3 to = i == n ? part.to
                                       : gePoint3(m_run.centre.x + m_run.radius * std::cos(a),
                                                  m_run.centre.y + m_run.radius * std::sin(a), part.from.z);
            if (!m_current->AddArc(from, to, bulge, vdKindArc))
                return false;
            from = to;
        }
    }
    return part.trail == 0.0 || stub(part.to, m_run.end, part.trail, m_trailStub);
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

namespace {
// The pieces' starts by grid cell, so the start nearest an end within the gap is found among the
// few in the end's own and neighbouring cells instead of among every piece. A cell is twice the
// gap wide, so two points within the gap are never more than one cell apart, rounding included.
class PieceStartGrid {
public:
    // False when the grid cannot hold the starts (a gap that is no distance, a coordinate that
    // is no number or too far for a cell index): the caller scans every piece then.
    bool Build(const std::vector<std::unique_ptr<vdContour>>& pieces, double gap)
    {
        if (!(gap > 0.0) || !std::isfinite(gap))
            return false;
        m_cell = 2.0 * gap;
        m_keys.resize(pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            Key key;
            if (!KeyOf(XY(pieces[i]->GetFirstSpan()->GetStart()), key))
                return false;
            m_keys[i] = key;
            m_cells[key].push_back(i);
        }
        return true;
    }

    // The piece whose start is nearest to p within the gap, later pieces winning ties (as a scan
    // in order keeping the last of the nearest does), kNone when none is; false when p has no cell.
    bool Nearest(const std::vector<std::unique_ptr<vdContour>>& pieces, vdKitXY p, double gap, double& found,
                 size_t& best) const
    {
        best = kNone;
        found = gap;
        Key at;
        if (!KeyOf(p, at))
            return false;
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto cell = m_cells.find({at.first + dx, at.second + dy});
                if (cell == m_cells.end())
                    continue;
                for (size_t i : cell->second) {
                    const double d = Dist(p, XY(pieces[i]->GetFirstSpan()->GetStart()));
                    if (d < found || (d == found && (best == kNone || i > best))) {
                        found = d;
                        best = i;
                    }
                }
            }
        return true;
    }

    // A piece's start moved: it is filed under its new cell. False when it cannot be filed.
    bool Moved(size_t i, vdKitXY start)
    {
        Key key;
        if (!KeyOf(start, key))
            return false;
        if (key == m_keys[i])
            return true;
        auto& old = m_cells[m_keys[i]];
        old.erase(std::find(old.begin(), old.end(), i));
        m_cells[key].push_back(i);
        m_keys[i] = key;
        return true;
    }

    static constexpr size_t kNone = static_cast<size_t>(-1);

private:
    using Key = std::pair<long long, long long>;
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return std::hash<long long>()(k.first) * 0x9E3779B97F4A7C15ull ^ std::hash<long long>()(k.second);
        }
    };

    bool KeyOf(vdKitXY p, Key& key) const
    {
        constexpr double kLimit = 1e15;
        const double x = std::floor(p.x / m_cell), y = std::floor(p.y / m_cell);
        if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit))
            return false;
        key = {static_cast<long long>(x), static_cast<long long>(y)};
        return true;
    }

    double m_cell = 0.0;
    std::vector<Key> m_keys;
    std::unordered_map<Key, std::vector<size_t>, KeyHash> m_cells;
};

// The piece whose start is nearest to e within the gap by a scan of every piece, later pieces
// winning ties.
size_t NearestStartByScan(const std::vector<std::unique_ptr<vdContour>>& pieces, vdKitXY e, double gap,
                          double& found)
{
    size_t best = PieceStartGrid::kNone;
    found = gap;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double d = Dist(e, XY(pieces[i]->GetFirstSpan()->GetStart()));
        if (d <= found) {
            found = d;
            best = i;
        }
    }
    return best;
}
}  // namespace

void vdOffsetCreator::MeetPieceEnds(std::vector<std::unique_ptr<vdContour>>& pieces, double gap, double reach,
                                    bool scanAll)
{
    PieceStartGrid grid;
    bool indexed = !scanAll && grid.Build(pieces, gap);
    size_t seen = 0;
    for (auto& a : pieces) {
        if ((++seen & 0xfff) == 0)
            vdProgress::Beat();
        vdSpan* last = a->GetLastSpan();
        const gePoint3 e = last->GetEnd();
        double bestGap = gap;
        size_t at = PieceStartGrid::kNone;
        if (!indexed || !grid.Nearest(pieces, XY(e), gap, bestGap, at))
            at = NearestStartByScan(pieces, XY(e), gap, bestGap);
        vdContour* best = at == PieceStartGrid::kNone ? nullptr : pieces[at].get();
        if (!best || bestGap == 0.0 || !MeetEnds(last, best->GetFirstSpan(), reach))
            continue;
        a->ClearCache();
        best->ClearCache();
        if (indexed)
            indexed = grid.Moved(at, XY(best->GetFirstSpan()->GetStart()));
    }
}

void vdOffsetCreator::HandOverPieces()
{
    MeetPieceEnds(m_pieces, JunctionGap(), JunctionReach());
    for (auto& c : m_pieces) {
        vdContour* raw = c.release();
        if (!m_rejoiner || !m_rejoiner->AddContour(raw))
            delete raw;
    }
    m_pieces.clear();
}
