#include "geometry/vdVoronoiBridge.h"

#include "util/utAppServices.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdProgress.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVisitor.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "externallibs/voronoi/vdVoronoiAbort.h"
#include "util/utMessageBox.h"
#include "util/utPerfTimer.h"
#include "util/utStringTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

// Where one contour's sites are while it is being loaded.
struct vdSiteFeeder {
    vdVoronoiKit* kit = nullptr;
    bool started = false;
    int current = -1; // the toolkit point the next site starts from
    int first = -1;   // the contour's first toolkit point
    bool closed = false;
    gePoint3 last;
    const vdSpan* lastSpan = nullptr;
    const vdContour* contour = nullptr;
    bool refused = false; // the toolkit would not take a point (not a finite number)
};

namespace {

constexpr unsigned kMessageStyle = 0x80;
constexpr double kMetricNestingTol = 0.001;
constexpr double kInchNestingTol = 0.00003937007874;
constexpr double kMetricFlattenTol = 0.01;
constexpr double kInchFlattenTol = 0.0003937007874;
// Arcs flatter than this go in as segments.
constexpr double kFlatBulge = 1e-8;
// An edge touches the input when one of its nodes is this near to it (toolkit units).
constexpr double kTouchesInput = 1e-10;
// Joints straighter than this are where a curve was flattened, not corners (degrees; 180 is a
// straight continuation).
constexpr double kFlatteningJoint = 160.0;
constexpr int kPropagationSteps = 11;

// The restart count put into the time-limit text. The text comes from the language bundle, so
// it is only used as a format when it holds exactly one "%d" and no other directive.
std::wstring FormatRestarts(const std::wstring& text, int restarts)
{
    size_t at = std::wstring::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%')
            continue;
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            ++i;
            continue;
        }
        if (at != std::wstring::npos || i + 1 >= text.size() || text[i + 1] != L'd')
            return text + L" (" + std::to_wstring(restarts) + L")";
        at = i;
    }
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == at) {
            out += std::to_wstring(restarts);
            ++i;
        } else if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L'%') {
            out += L'%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return at == std::wstring::npos ? out + L" (" + std::to_wstring(restarts) + L")" : out;
}

bool SamePoint(const vdVoronoiSites& sites, int a, int b)
{
    if (a == b)
        return true;
    const vdKitPointSite& p = sites.points[a];
    const vdKitPointSite& q = sites.points[b];
    return p.x == q.x && p.y == q.y;
}

gePoint2 SegmentDirection(const vdVoronoiSites& sites, const vdKitSegmentSite& s)
{
    const vdKitPointSite& a = sites.points[s.start];
    const vdKitPointSite& b = sites.points[s.end];
    return gePoint2(b.x - a.x, b.y - a.y);
}

} // namespace

vdVoronoiBridge::vdVoronoiBridge(std::unique_ptr<vdVoronoiKit> kit)
    : m_kit(kit ? std::move(kit) : std::make_unique<vdVoronoiKit>())
{
    m_kit->SetQuiet(true);
    m_kit->SetTimeLimitHook([this](vdVoronoiKit& k) { TimeLimitHook(k); });
    m_kit->SetExitHook(&vdVoronoiBridge::AbortHook);
    // The passes over a big diagram after its computation take seconds: the bar moves on.
    m_kit->SetBeat(&vdProgress::Beat);
}

vdVoronoiBridge::~vdVoronoiBridge()
{
    Release();
}

bool vdVoronoiBridge::Build(vdContourGroup* group, bool checkNesting, bool metric, bool keepArcs,
                            bool markCorners, bool insideOnly, bool bothSides, vdProgress* progress)
{
    m_failed = false;
    m_cornersMarked = false;
    m_released = false;
    m_metric = metric;
    m_insideOnly = insideOnly;
    m_bothSides = bothSides;
    m_flags.reset();
    m_timer = std::make_unique<utPerfTimer>(false);

    if (!group || group->IsEmpty()) {
        m_failed = true;
        return false;
    }
    if (checkNesting) {
        // The tree orients every contour by its nesting level and is gone again at once; it only
        // lists the group's contours.
        const vdContourTree tree(group, false, true, true, metric ? kMetricNestingTol : kInchNestingTol, progress);
        if (tree.IsError()) {
            // A cancel by the user needs no message.
            if (!vdProgress::CancelRequested())
                utMessageBoxId(IdsNoNesting, kMessageStyle);
            m_failed = true;
            return false;
        }
    }

    m_kit->Reset();
    const double tol = metric ? kMetricFlattenTol : kInchFlattenTol;
    m_kit->SetArcTolerance(tol);
    size_t fed = 0;
    for (const vdContour* contour : group->GetContours()) {
        if ((++fed & 0xff) == 0)
            vdProgress::Beat();
        if (contour && !FeedContour(*contour, keepArcs, tol)) {
            // Coordinates that are not numbers: the diagram cannot be had.
            utMessageBoxId(IdsComputeFailed, kMessageStyle);
            FreeKitData();
            m_failed = true;
            return false;
        }
    }
    if (!ComputeDiagram(markCorners))
        m_failed = true;
    return !m_failed;
}

bool vdVoronoiBridge::FeedContour(const vdContour& contour, bool keepArcs, double tol)
{
    vdSiteFeeder feeder;
    feeder.kit = m_kit.get();
    feeder.closed = contour.IsClosed();
    feeder.lastSpan = contour.GetLastSpan();
    feeder.contour = &contour;
    // A single point refuses to flatten and gives no site.
    contour.Flatten(&vdVoronoiBridge::AddSiteCallback, &feeder, keepArcs, tol);
    return !feeder.refused;
}

bool vdVoronoiBridge::AddSiteCallback(const gePoint3& point, int position, const vdSpan* span, int lineFlag,
                                      void* data)
{
    auto& f = *static_cast<vdSiteFeeder*>(data);
    vdVoronoiKit& kit = *f.kit;
    if (position == vdFlattenFirst) {
        // Later span starts repeat the previous span's end.
        if (!f.started) {
            f.current = f.first = kit.AddPoint(point.x, point.y);
            f.started = true;
            f.refused = f.current < 0;
        }
        f.last = point;
        return !f.refused;
    }
    if (!f.started)
        return true;

    // A span passed whole (arcs kept) says its own kind; only a real arc that is not flat
    // becomes an arc site.
    const auto* arc = lineFlag == 1 ? nullptr : dynamic_cast<const vdArcSpan*>(span);
    if (arc && std::abs(arc->GetBulge()) < kFlatBulge)
        arc = nullptr;
    gePoint3 centre;
    if (arc && (arc->GetCentre(centre) <= 0.0 || centre.IsUnset()))
        arc = nullptr;

    int added;
    if (position == vdFlattenLast && f.closed && span == f.lastSpan) {
        // The closing piece runs back onto the first point; no new point.
        added = arc ? kit.AddArc(f.current, f.first, centre.x, centre.y, arc->IsCounterClockwise())
                    : kit.AddSegment(f.current, f.first);
    } else {
        added = arc ? kit.AddPointArc(point.x, point.y, f.current, centre.x, centre.y, arc->GetBulge() > 0.0)
                    : kit.AddPointSegment(point.x, point.y, f.current);
        if (added >= 0)
            f.current = added;
    }
    f.refused = added < 0;
    f.last = point;
    return !f.refused;
}

bool vdVoronoiBridge::ComputeDiagram(bool markCorners)
{
    m_timer->Start();
    // Code that runs inside a longer operation uses that operation's progress bar.
    std::unique_ptr<vdProgress> own;
    // A worker thread never opens a bar: its job's owner shows one.
    if (vdProgress::ActiveCount() == 0 && !vdProgressHook::HasThreadHook())
        own = std::make_unique<vdProgress>(utGetString(IdsComputing));
    const bool ok = RunKit();
    if (ok && markCorners && !MarkCorners())
        m_failed = true;
    if (own) {
        own->Close();
        own.reset();
    }
    m_timer->Stop();
    return ok;
}

bool vdVoronoiBridge::RunKit()
{
    m_kit->SetQuiet(true);
    m_kit->ResetRestartCount();
    try {
        m_kit->ComputeVD();
        return true;
    } catch (const vdVoronoiAbort&) {
        // A cancel by the user needs no message; anything else does.
        if (!vdProgress::CancelRequested())
            utMessageBoxId(IdsComputeFailed, kMessageStyle);
        FreeKitData();
        m_kit->ResetRestartCount();
        return false;
    }
}

void vdVoronoiBridge::TimeLimitHook(vdVoronoiKit& kit)
{
    if (!m_timer)
        return;
    const double seconds = m_elapsed ? m_elapsed() : m_timer->GetSeconds();
    const int limit = GetAppServices().GetToolpathGeometryFixingTimeout();
    if (seconds > limit && kit.RestartCount() > kRestartsBeforeTimeLimit) {
        std::wstring text;
        if (!utLoadString(IdsTimeLimit, text))
            text = utUnknownStringText;
        utMessageBox(FormatRestarts(text, kit.RestartCount()), kMessageStyle);
        throw vdVoronoiAbort("time limit of the diagram computation passed");
    }
}

void vdVoronoiBridge::AbortHook(int exitCode)
{
    throw vdVoronoiAbort("Voronoi toolkit ended with code " + std::to_string(exitCode));
}

void vdVoronoiBridge::FreeKitData()
{
    m_kit->Reset();
    m_flags.reset();
    m_released = true;
}

void vdVoronoiBridge::Release()
{
    if (!m_released)
        FreeKitData();
    m_timer.reset();
}

void vdVoronoiBridge::ToWorld(gePoint2& p) const
{
    const vdKitXY w = m_kit->ToWorld({p.x, p.y});
    p.x = w.x;
    p.y = w.y;
}

void vdVoronoiBridge::ToWorld(gePoint3& p) const
{
    const vdKitXY w = m_kit->ToWorld({p.x, p.y});
    p.x = w.x;
    p.y = w.y;
    p.z /= Scale();
}

bool vdVoronoiBridge::InitSites()
{
    if (m_failed || m_released || !m_kit->HasDiagram())
        return false;
    if (m_flags)
        return true;
    if (m_kit->HasSquaredClearances())
        m_kit->TakeSquareRoots();
    if (!m_kit->PointPointPassDone())
        m_kit->RunPointPointPass();
    m_kit->SelectInnerEdges(m_bothSides || !m_insideOnly ? vdSideBoth : vdSideLeft);
    auto flags = std::make_unique<vdEdgeFlags>();
    if (!flags->Allocate(m_kit->EdgeCount()))
        return false;
    for (int e : m_kit->InnerEdges())
        flags->SetInner(e);
    m_flags = std::move(flags);
    return true;
}

bool vdVoronoiBridge::MarkCorners()
{
    if (!InitSites())
        return false;
    // The diagram's arrays are read directly: the passes below touch every inner edge.
    const vdVoronoiDiagram& diagram = *m_kit->Diagram();
    const auto& edges = diagram.Edges();
    const auto& nodes = diagram.Nodes();
    const vdVoronoiSites& sites = diagram.Sites();
    size_t seen = 0;
    for (int e : diagram.InnerEdges()) {
        if ((++seen & 0xfff) == 0)
            vdProgress::Beat();
        const vdKitEdge& edge = edges[e];
        if (edge.deleted || !edge.left.Exists() || !edge.right.Exists())
            continue;
        if (!(nodes[edge.n1].clearance < kTouchesInput || nodes[edge.n2].clearance < kTouchesInput))
            continue;
        const bool leftSegment = edge.left.kind == vdSiteSegment;
        const bool rightSegment = edge.right.kind == vdSiteSegment;
        if (!leftSegment && !rightSegment)
            continue;
        if (leftSegment != rightSegment) {
            // A point beside a segment: the normal at a joint that bends away from this side.
            MarkCorner(e);
            continue;
        }
        const vdKitSegmentSite& left = sites.segments[edge.left.index];
        const vdKitSegmentSite& right = sites.segments[edge.right.index];
        const vdKitSegmentSite* ending;
        const vdKitSegmentSite* starting;
        bool leftEnds;
        if (SamePoint(sites, left.end, right.start)) {
            ending = &left;
            starting = &right;
            leftEnds = true;
        } else if (SamePoint(sites, right.end, left.start)) {
            ending = &right;
            starting = &left;
            leftEnds = false;
        } else {
            continue;
        }
        double angle = gePoint2::AngleBetween(SegmentDirection(sites, *ending), SegmentDirection(sites, *starting)) *
                       180.0 / std::numbers::pi;
        if (angle > 180.0)
            angle = 360.0 - angle;
        if (angle > kFlatteningJoint) {
            MarkCorner(e);
        } else if (leftEnds) {
            // Beside a piece too short to give the joint a direction the edge is not sharpened
            // either; it starts no run of marks.
            const double s2 = Scale() * Scale();
            if (SegmentDirection(sites, left).LengthSquared() / s2 < 1e-6 ||
                SegmentDirection(sites, right).LengthSquared() / s2 < 1e-6)
                m_flags->SetCorner(e);
        }
    }
    m_cornersMarked = true;
    return true;
}

void vdVoronoiBridge::MarkCorner(int edge)
{
    m_flags->SetCorner(edge);
    Propagate(edge);
}

void vdVoronoiBridge::Propagate(int edge)
{
    // Along a flattened curve the joint's edge runs on into the area as edges that rise at 45
    // degrees between the same kind of segments; they are marked too, as far as they go.
    const vdVoronoiDiagram& diagram = *m_kit->Diagram();
    const auto& edges = diagram.Edges();
    const auto& nodes = diagram.Nodes();
    const double scale = Scale();
    int e = edge;
    for (int step = 0; step < kPropagationSteps; ++step) {
        const vdKitEdge& cur = edges[e];
        const bool atEnd = nodes[cur.n2].clearance > nodes[cur.n1].clearance;
        const int node = atEnd ? cur.n2 : cur.n1;
        if (nodes[node].clearance / scale < 1e-7)
            return;
        const int ccw = atEnd ? cur.ccw2 : cur.ccw1;
        const int cw = atEnd ? cur.cw2 : cur.cw1;
        if (ccw < 0 || cw < 0)
            return;
        const bool ccwCorner = m_flags->IsCorner(ccw);
        const bool cwCorner = m_flags->IsCorner(cw);
        if (ccwCorner && cwCorner)
            return;
        if (!ccwCorner && !cwCorner && ccw != cw)
            return;
        const int next = ccwCorner ? cw : ccw;
        const vdKitEdge& n = edges[next];
        if (n.left.kind != vdSiteSegment || n.right.kind != vdSiteSegment)
            return;
        const vdKitNode& a = nodes[n.n1];
        const vdKitNode& b = nodes[n.n2];
        const double dx = std::abs(b.x - a.x) / scale;
        const double dy = std::abs(b.y - a.y) / scale;
        const double rise = std::atan2(std::abs(b.clearance - a.clearance), std::hypot(b.x - a.x, b.y - a.y)) *
                            180.0 / std::numbers::pi;
        if (!((dx < 0.00001 && dy < 0.00001) || (rise > 44.0 && rise < 46.0)))
            return;
        m_flags->SetCorner(next);
        e = next;
    }
}

bool vdVoronoiBridge::VisitOffsets(vdVisitor* visitor, bool visitAll)
{
    if (!visitor || m_failed || !InitSites())
        return false;
    m_flags->ClearVisited();
    if (!visitor->BeginVisit(m_cornersMarked, *this))
        return false;
    const vdVoronoiDiagram& diagram = *m_kit->Diagram();
    const auto& edges = diagram.Edges();
    const auto& nodes = diagram.Nodes();
    for (int e : diagram.InnerEdges()) {
        const vdKitEdge& edge = edges[e];
        if (m_flags->IsVisited(e) || edge.deleted || !edge.left.Exists() || !edge.right.Exists())
            continue;
        // Tours start where the area's skeleton meets an input point.
        int start;
        if (nodes[edge.n1].inputPoint >= 0)
            start = edge.n1;
        else if (nodes[edge.n2].inputPoint >= 0)
            start = edge.n2;
        else
            continue;
        if (!visitor->BeginCurve(*this) || !Walk(*visitor, start, e, visitAll) || !visitor->EndCurve(*this))
            return false;
    }
    return visitor->EndVisit(*this);
}

bool vdVoronoiBridge::Walk(vdVisitor& visitor, int startNode, int startEdge, bool visitAll)
{
    const vdVoronoiDiagram& diagram = *m_kit->Diagram();
    const auto& edges = diagram.Edges();
    const auto& nodes = diagram.Nodes();
    // A tour passes each edge at most once per side; more steps mean the diagram's links are
    // broken, and the walk fails rather than running on.
    const long maxSteps = 2L * diagram.EdgeCount() + 2;
    int n = startNode;
    int e = startEdge;
    for (long steps = 0;; ++steps) {
        if (steps > maxSteps)
            return false;
        const vdKitEdge& edge = edges[e];
        const bool reversed = n != edge.n1;
        if (visitAll || !m_flags->IsCorner(e)) {
            if (!visitor.VisitElement(e, reversed, m_flags->IsVisited(e), *this))
                return false;
        }
        m_flags->SetVisited(e);
        const int m = reversed ? edge.n1 : edge.n2;
        int next = e;
        if (nodes[m].clearance != 0.0) {
            const bool atStart = m == edge.n1;
            const int ccw = atStart ? edge.ccw1 : edge.ccw2;
            const int cw = atStart ? edge.cw1 : edge.cw2;
            if (m_flags->IsInner(ccw))
                next = ccw;
            else if (m_flags->IsInner(cw))
                next = cw;
        }
        n = m;
        e = next;
        if (n == startNode && e == startEdge)
            return true;
    }
}

double vdVoronoiBridge::GetMaxClearance()
{
    if (m_failed || !InitSites())
        return 0.0;
    const vdVoronoiDiagram& diagram = *m_kit->Diagram();
    const auto& edges = diagram.Edges();
    const auto& nodes = diagram.Nodes();
    double best = 0.0;
    for (int e : diagram.InnerEdges()) {
        const vdKitEdge& edge = edges[e];
        if (edge.deleted || !edge.left.Exists() || !edge.right.Exists())
            continue;
        best = std::max({best, nodes[edge.n1].clearance, nodes[edge.n2].clearance});
    }
    return best / Scale();
}
