#include "toolpath/mcProfileToolpath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdTabLineSpan.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcTool.h"
#include "toolpath/mcLeadData.h"
#include "util/utThreadPool.h"

IMPLEMENT_SERIAL(mcProfileToolpath, mcToolpath, 1)

namespace {
bool IsLeadIn(int kind)
{
    return kind == vdKindLeadInLine || kind == vdKindLeadInArc;
}

bool IsArcKindForLap(int kind)
{
    return kind == vdKindArc || kind == vdKindLeadInArc || kind == vdKindLeadOutArc || kind == vdKindArc13;
}

double DistanceXY(const mcMovePoint& a, const gePoint3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}
}  // namespace

// The state of one building pass: the same decisions with and without a buffer.
struct mcProfileToolpath::Build {
    const mcProfileToolpath& tp;
    mcMoveCursor* buffer;
    mcRampingData& ramping;
    bool firstPass;
    bool fluting;
    // Counted in 64 bits: a measuring pass over many passes of many contours passes what an int
    // holds, and the sum must say so rather than wrap.
    int64_t offset = 0;
    mcMovePoint current;
    double pointTol = 0.0;
    double profileTol = 0.0;  // arcs are kept whole above 0
    double flatTol = 0.0;     // the profile tolerance, or the fallback without one
    float startZ = 0.0f;
    float finalZ = 0.0f;
    // Of the pass being cut.
    float level = 0.0f;
    double tabOffset = 0.0;
    bool rampOnLeadIn = false;
    std::vector<gePoint3> scratch;

    Build(const mcProfileToolpath& owner, mcMoveCursor* cursor, mcRampingData& data, bool first, bool flute)
        : tp(owner), buffer(cursor), ramping(data), firstPass(first), fluting(flute)
    {
    }

    int At() const { return mcWriteOffset(buffer, offset); }
    void Line(int32_t type, const mcMovePoint& to)
    {
        offset += mcWriteLineMove(type, current, to, buffer, At());
        current = to;
    }
    void Mark(int32_t type) { offset += mcWritePointMove(type, current, buffer, At()); }
    void Link(const mcMovePoint& to)
    {
        const int at = At();
        offset += tp.WriteLinkMove(current, to, buffer, at) - at;
    }
    void Retract()
    {
        const int at = At();
        offset += tp.WriteRetractMove(current, buffer, at) - at;
    }

    // The offset above the level of a point of a tab line: the tab top on the levels below it.
    double TabLift(double z) const
    {
        const double lift = z - tabOffset;
        return lift > 0.0 ? lift : 0.0;
    }

    // A point of the lap or of a ramp (rampMode) at the level plus its offset, never above the start Z.
    void LinePoint(const gePoint3& p, int kind, bool rampMode, double rampOffset)
    {
        double lift;
        if (kind == vdKindTabLine)
            lift = rampMode ? std::max(TabLift(p.z), rampOffset) : TabLift(p.z);
        else
            lift = rampMode ? rampOffset : p.z;
        const float z = std::min(static_cast<float>(level + lift), startZ);
        const mcMovePoint next{static_cast<float>(p.x), static_cast<float>(p.y), z, 0.0f};
        if (next.IsNear3D(current, 0.00001))
            return;
        int32_t type = rampMode ? mcMoveTypePlunge : mcMoveTypeFeed;
        if (kind == vdKindTabLine && current.IsNear(next, pointTol) && next.z < current.z)
            type = mcMoveTypePlunge;
        Line(type, next);
    }

    // An arc span's end: one arc record with its pieces, or a line point when the arc is too flat.
    void ArcPoint(const vdArcSpan& arc, int kind)
    {
        const gePoint3& e = arc.GetEnd();
        bool whole = std::fabs(arc.GetBulge()) >= 0.000001 && arc.GetSagittaSquared() >= profileTol * profileTol;
        if (whole) {
            scratch.clear();
            whole = arc.FlattenToPoints(scratch, profileTol, true) >= 3;
        }
        if (whole) {
            const mcMovePoint end{static_cast<float>(e.x), static_cast<float>(e.y), static_cast<float>(level + e.z), 0.0f};
            const int64_t n = mcWriteArcOrLineMoves(arc, current, end, buffer, At(), profileTol, scratch);
            if (n > 0) {
                offset += n;
                current = end;
                return;
            }
        }
        LinePoint(e, kind, false, 0.0);
    }

    // The Z a tab point of the lap is cut at on this level.
    float TabZ(double z) const { return std::min(static_cast<float>(level + TabLift(z)), startZ); }

    // A run of tab chords cut from one arc and flat on this level, from it on: cut as that arc
    // (the tab holds the arc's chords; cutting them would leave facets on a round part). The
    // position after the run, or it when there is no such run or the tool is not at its start.
    vdSpanList::const_iterator TabArc(vdSpanList::const_iterator it, vdSpanList::const_iterator end)
    {
        const auto* first = dynamic_cast<const vdTabLineSpan*>(*it);
        if (!first || !first->HasSourceArc())
            return it;
        const float z = TabZ(first->GetStart().z);
        const gePoint3& s = first->GetStart();
        if (std::fabs(current.z - z) > 1e-5f || std::hypot(current.x - s.x, current.y - s.y) > pointTol)
            return it;
        const gePoint2& centre = first->GetSourceArcCentre();
        const bool ccw = first->IsSourceArcCounterClockwise();
        auto next = it;
        const vdTabLineSpan* last = nullptr;
        double turned = 0.0;  // the run stays within a half circle: one arc move holds no more
        for (; next != end; ++next) {
            const auto* chord = dynamic_cast<const vdTabLineSpan*>(*next);
            if (!chord || !chord->HasSourceArc() || chord->GetSourceArcCentre().x != centre.x ||
                chord->GetSourceArcCentre().y != centre.y || chord->IsSourceArcCounterClockwise() != ccw ||
                TabZ(chord->GetStart().z) != z || TabZ(chord->GetEnd().z) != z)
                break;
            const gePoint2 from = chord->GetStart().XY() - centre, to = chord->GetEnd().XY() - centre;
            turned += std::fabs(std::atan2(from.Cross(to), from.Dot(to)));
            if (turned > 3.14159)
                break;
            last = chord;
        }
        if (!last)
            return it;
        const gePoint3 a(s.x, s.y, 0.0), b(last->GetEnd().x, last->GetEnd().y, 0.0);
        if (a.IsNear(b, pointTol))
            return it;
        // Both ends on one circle about the centre, or no arc: a centre in the middle of the chord
        // would make a half circle of it.
        const double ra = (a.XY() - centre).Length(), rb = (b.XY() - centre).Length();
        if (!(ra > pointTol) || std::fabs(ra - rb) > pointTol)
            return it;
        const vdArcSpan arc(a, b, centre, ccw);
        const mcMovePoint to{static_cast<float>(b.x), static_cast<float>(b.y), z, 0.0f};
        const int64_t n = mcWriteArcOrLineMoves(arc, current, to, buffer, At(), profileTol, scratch);
        if (n <= 0)
            return it;
        offset += n;
        current = to;
        return next;
    }

    void CutLap(const vdContour& c)
    {
        const vdSpanList& spans = c.GetSpans();
        for (auto it = spans.begin(); it != spans.end(); ++it) {
            const vdSpan* span = *it;
            const int kind = span->GetKind();
            if (kind == vdKindPoint || (rampOnLeadIn && IsLeadIn(kind)))
                continue;
            if (profileTol > 0.0 && kind == vdKindTabLine) {
                if (const auto after = TabArc(it, spans.end()); after != it) {
                    it = std::prev(after);
                    continue;
                }
            }
            if (profileTol > 0.0 && IsArcKindForLap(kind)) {
                if (const auto* arc = dynamic_cast<const vdArcSpan*>(span)) {
                    ArcPoint(*arc, kind);
                    continue;
                }
            }
            scratch.clear();
            span->FlattenToPoints(scratch, flatTol, false);
            for (const gePoint3& p : scratch)
                LinePoint(p, kind, false, 0.0);
        }
    }

    // Walks the contour from its start along length: either writes the descent from the level
    // plus drop to the level (path null), or collects the points into path at the final Z plus
    // their own z.
    void RampWalk(const vdContour& c, double length, double drop, std::vector<gePoint3>* path)
    {
        double travelled = 0.0;
        bool started = false;
        gePoint3 previous;  // the previous point as the contour holds it
        for (const vdSpan* span : c.GetSpans()) {
            const int kind = span->GetKind();
            if (kind == vdKindPoint)
                continue;
            if (!started) {
                previous = span->GetStart();
                started = true;
                if (path)
                    path->push_back({previous.x, previous.y, finalZ + previous.z});
            }
            scratch.clear();
            span->FlattenToPoints(scratch, flatTol, false);
            for (gePoint3 p : scratch) {
                double d = std::hypot(p.x - previous.x, p.y - previous.y);
                bool last = false;
                if (travelled + d > length + 0.0000001) {
                    const double remaining = length - travelled;
                    if (remaining < pointTol)
                        return;
                    if (remaining < d - pointTol)
                        p = previous + (p - previous) * (remaining / d);
                    d = std::min(d, remaining);
                    last = true;
                }
                travelled += d;
                previous = p;
                if (path) {
                    path->push_back({p.x, p.y, finalZ + p.z});
                } else {
                    const double rampOffset = (1.0 - std::min(1.0, travelled / length)) * drop;
                    LinePoint(p, kind, true, rampOffset);
                }
                if (last)
                    return;
            }
        }
    }

    double FlattenedLength(const vdContour& c)
    {
        double length = 0.0;
        for (const vdSpan* span : c.GetSpans()) {
            if (span->GetKind() == vdKindPoint)
                continue;
            scratch.clear();
            span->FlattenToPoints(scratch, flatTol, true);
            for (size_t i = 1; i < scratch.size(); ++i)
                length += std::hypot(scratch[i].x - scratch[i - 1].x, scratch[i].y - scratch[i - 1].y);
        }
        return length;
    }

    void ZigZagRamp(const vdContour& c, double lr, int passes, float target)
    {
        if (!(current.z > target) || !(lr > 0.0))
            return;
        std::vector<gePoint3> path;
        RampWalk(c, lr, 0.0, &path);
        if (path.size() < 2) {
            const gePoint3 s = c.GetStartPoint();
            Link({static_cast<float>(s.x), static_cast<float>(s.y), target, 0.0f});
            return;
        }
        if (passes < 1)
            return;
        const double q = (static_cast<double>(current.z) - target) / (2.0 * passes);
        double s = current.z;
        auto half = [&](bool forward) {
            double t = 0.0;
            const size_t n = path.size();
            for (size_t k = 1; k < n; ++k) {
                const gePoint3& from = forward ? path[k - 1] : path[n - k];
                const gePoint3& p = forward ? path[k] : path[n - 1 - k];
                t += std::hypot(p.x - from.x, p.y - from.y);
                const double z = std::max(p.z, s - q * std::min(1.0, t / lr));
                const mcMovePoint next{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(z), 0.0f};
                if (next.IsNear3D(current, pointTol))
                    continue;
                Line(mcMoveTypePlunge, next);
            }
            s -= q;
        };
        for (int i = 0; i < passes; ++i) {
            half(true);
            half(false);
        }
    }

    void OneWayRamp(vdContour& c, double plannedLength, double drop)
    {
        const double length =
            ramping.UsesWholeContour() && c.IsClosed() ? FlattenedLength(c) : plannedLength;
        if (!(length > 0.0)) {
            Link({current.x, current.y, level, 0.0f});
            return;
        }
        RampWalk(c, length, drop, nullptr);
        if (!c.IsClosed() || IsLeadIn(c.GetFirstSpan()->GetKind()))
            return;
        // The lap starts where the ramp ended.
        int index = -1;
        double t = 0.0;
        c.GetClosestPoint({current.x, current.y}, &index, &t, flatTol);
        if (index < 0)
            return;
        if (!firstPass)
            t = t < 0.5 ? 0.0 : 1.0;
        if (!c.SetStartAt(index, t))
            return;
        const gePoint3 s = c.GetStartPoint();
        const double d = DistanceXY(current, s);
        if (d > pointTol && d < 20.0 * pointTol)
            Line(mcMoveTypePlunge, {static_cast<float>(s.x), static_cast<float>(s.y), current.z, 0.0f});
    }

    void RampMoves(vdContour& c, float target, double drop)
    {
        if (current.z <= target)
            return;
        mcRampPlan plan;
        if (!ramping.PlanRamp(c, static_cast<double>(current.z) - target, flatTol, fluting, plan)) {
            Link({current.x, current.y, target, 0.0f});
            return;
        }
        rampOnLeadIn = plan.onLeadIn;
        if (plan.twoWay)
            ZigZagRamp(c, plan.length, plan.passes, target);
        else
            OneWayRamp(c, plan.length, drop);
    }

    void EnterContour(vdContour& c, double drop)
    {
        const gePoint3 s = c.GetStartPoint();
        const vdSpan* first = c.GetFirstSpan();
        const double h = first->GetKind() == vdKindTabLine ? TabLift(first->GetStart().z) : s.z;
        const mcMovePoint target{static_cast<float>(s.x), static_cast<float>(s.y),
                                 std::min(startZ, static_cast<float>(level + h)), 0.0f};
        if (!ramping.m_doRamping) {
            Link(target);
            return;
        }
        const float rampTarget = ramping.m_rampingType == mcRampSpiral ? level : target.z;
        if (!(current.z <= startZ && current.IsNear(target, pointTol)))
            Link({target.x, target.y, std::min(startZ, current.z), 0.0f});
        RampMoves(c, rampTarget, drop);
    }

    // Where the link to a contour goes: above its start at the safe Z.
    mcMovePoint Above(const vdContour& c) const
    {
        const gePoint3 s = c.GetStartPoint();
        return {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(tp.m_posData.GetSafeZ()), 0.0f};
    }

    // Where a link to that point leaves the tool when it had to move there.
    mcMovePoint AfterLink(const mcMovePoint& above) const { return {above.x, above.y, above.z, tp.m_posData.m_homeA}; }

    void CutContour(vdContour& c, const std::vector<double>& depths)
    {
        Link(Above(c));
        CutFromAbove(c, depths);
    }

    // The contour's moves after the link to it: they depend on the contour and on where the
    // link left the tool, nothing else.
    void CutFromAbove(vdContour& c, const std::vector<double>& depths)
    {
        Mark(mcMoveContourStart);
        float previous = startZ;
        const bool lapsOnLastOnly = ramping.UsesWholeContour() && c.IsClosed();
        for (size_t i = 0; i < depths.size(); ++i) {
            level = tp.m_posData.DepthToZ(depths[i]);
            tabOffset = static_cast<double>(level) - finalZ;
            rampOnLeadIn = false;
            EnterContour(c, static_cast<double>(previous) - level);
            if (!fluting && (!lapsOnLastOnly || i + 1 == depths.size()))
                CutLap(c);
            previous = level;
        }
        Retract();
        Mark(mcMoveContourEnd);
    }
};

namespace {
bool SameBits(const mcMovePoint& a, const mcMovePoint& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

mcProfileToolpath::mcProfileToolpath() = default;

mcProfileToolpath::mcProfileToolpath(const std::wstring& name, mcTool* tool, const mcProfileToolpathData& data,
                                     const mcRampingData& ramping, const mcLeadData& leads,
                                     const mcToolpathPosData& posData, vdContourGroup* contours,
                                     veEntityGroup* vectors, bool optimiseStarts, double tolerance,
                                     bool& leadsTrimmed, bool fluting, vdContourGroup** cutContours)
    : mcToolpath(name, tool, posData, vectors), m_data(data), m_tolerance(tolerance)
{
    leadsTrimmed = false;
    if (cutContours)
        *cutContours = nullptr;
    if (!contours || contours->IsEmpty())
        return;
    const bool reversed = m_data.IsReversed();
    if (reversed && !fluting)
        Orient(*contours, optimiseStarts);

    std::unique_ptr<vdContourGroup> withLeads;
    if (leads.m_doLeadIn || leads.m_doLeadOut) {
        const bool leftSide = m_data.m_profileType == mcProfileInside ? !reversed : reversed;
        bool trimmed = false;
        withLeads.reset(leads.ApplyLeads(contours, leftSide, trimmed));
        if (withLeads)
            leadsTrimmed = trimmed;
    }
    vdContourGroup& work = withLeads ? *withLeads : *contours;

    mcRampingData ramp = ramping;
    if (!ramp.m_doRamping && !fluting && CanBuildSideBySide(work)) {
        // Without ramps the contours are not changed by their moves: the first pass only places
        // the starts, and each contour's moves can be made apart and joined in order. (Placed
        // once: placing them again from the same ends finds every start where it is.)
        PlaceStarts(work, optimiseStarts);
        if (cutContours)
            *cutContours = work.Clone();
        bool tooMany = false;
        std::vector<uint8_t> moves = BuildMovesSideBySide(work, ramp, tooMany);
        if (tooMany)
            RefuseTooManyMoves();
        if (moves.size() <= static_cast<size_t>(mcMinMoveBufferSize)) {
            if (cutContours) {
                delete *cutContours;
                *cutContours = nullptr;
            }
            return;
        }
        SetMoveBuffer(std::move(moves));
        if (reversed)
            Orient(*contours, optimiseStarts);
        return;
    }
    int64_t size = BuildMoves(work, nullptr, optimiseStarts, ramp, true, fluting);
    if (size <= mcMinMoveBufferSize)
        return;
    if (cutContours)
        *cutContours = work.Clone();
    if (ramp.m_doRamping) {
        // A ramp may move a contour's start: the starts found so far are kept.
        optimiseStarts = false;
        size = BuildMoves(work, nullptr, false, ramp, false, fluting);
    }
    if (!mcFitsMoveBuffer(size)) {
        // A toolpath's moves are counted and stored in 32 bits: one that would pass that is
        // refused as such, not made empty.
        RefuseTooManyMoves();
        if (cutContours) {
            delete *cutContours;
            *cutContours = nullptr;
        }
        return;
    }
    mcMoveCursor cursor(static_cast<int>(size));
    if (cursor.GetSize() != size)
        return;
    if (BuildMoves(work, &cursor, optimiseStarts, ramp, false, fluting) != size || cursor.Overflowed())
        return;
    SetMoveBuffer(std::move(cursor.Data()));
    if (reversed)
        Orient(*contours, optimiseStarts);
}

void mcProfileToolpath::Orient(vdContourGroup& contours, bool optimiseStarts) const
{
    if (m_data.m_profileType == mcProfileOnVector && !optimiseStarts) {
        // Open vectors keep the direction they were drawn in.
        for (vdContour* c : contours.GetContours())
            if (c->IsClosed())
                c->Reverse();
        return;
    }
    contours.Reverse();
}

int64_t mcProfileToolpath::BuildMoves(vdContourGroup& contours, mcMoveCursor* buffer, bool optimise,
                                      mcRampingData& ramping, bool firstPass, bool fluting) const
{
    Build b(*this, buffer, ramping, firstPass, fluting);
    SetTolerances(b);
    const std::vector<double>& depths = m_data.m_passDepths;
    const mcMovePoint home{m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ, m_posData.m_homeA};
    b.current = home;
    b.Mark(mcMoveToolpathStart);
    gePoint2 from(home.x, home.y);
    for (vdContour* c : contours.GetContours()) {
        if (c->IsEmpty())
            continue;
        if (optimise && c->IsClosed())
            c->SetStartNearest(from);
        const gePoint2 startXY = c->GetStartPoint().XY();
        b.CutContour(*c, depths);
        if (ramping.m_doRamping && c->IsClosed())
            c->SetStartNearest(startXY);
        from = c->GetEndPoint().XY();
    }
    b.offset += mcWritePointMove(mcMoveToolpathEnd, home, buffer, b.At());
    return b.offset;
}

void mcProfileToolpath::SetTolerances(Build& b) const
{
    const bool metric = m_posData.m_inMM;
    b.pointTol = metric ? 0.001 : 0.001 / 25.4;
    b.profileTol = m_tolerance;
    b.flatTol = m_tolerance;
    if (!(b.flatTol > 0.0)) {
        b.flatTol = m_tool ? m_tool->GetRadius(metric) / 100.0 : 0.0;
        if (!(b.flatTol > 0.0))
            b.flatTol = 10.0 * b.pointTol;
    }
    const std::vector<double>& depths = m_data.m_passDepths;
    b.startZ = m_posData.DepthToZ(m_data.m_startDepth);
    b.finalZ = m_posData.DepthToZ(depths.empty() ? 0.0 : depths.back());
}

bool mcProfileToolpath::CanBuildSideBySide(const vdContourGroup& contours)
{
    return contours.GetCount() > 1 && utThreadPool::Shared().ThreadCount() > 1 && !utThreadPool::InTask();
}

void mcProfileToolpath::PlaceStarts(vdContourGroup& contours, bool optimise) const
{
    if (!optimise)
        return;
    gePoint2 from(m_posData.m_homeX, m_posData.m_homeY);
    for (vdContour* c : contours.GetContours()) {
        if (c->IsEmpty())
            continue;
        if (c->IsClosed())
            c->SetStartNearest(from);
        from = c->GetEndPoint().XY();
    }
}

std::vector<uint8_t> mcProfileToolpath::BuildMovesSideBySide(vdContourGroup& contours, mcRampingData& noRamp,
                                                             bool& tooMany) const
{
    tooMany = false;
    const std::vector<vdContour*> list(contours.GetContours().begin(), contours.GetContours().end());
    const std::vector<double>& depths = m_data.m_passDepths;

    // Each contour's moves from where the link to it leaves the tool when it had to move there:
    // measured first, side by side, and written later straight into their place in the block.
    struct Piece {
        int64_t size = 0;
        mcMovePoint entry, exit;
        int64_t place = -1;  // where its bytes start in the block; -1 when the join made them itself
    };
    std::vector<Piece> pieces(list.size());
    // The pieces are measured and written in blocks of contours, a block to a worker (a task of
    // the pool for each contour of a big job cost more than the contour's moves); the bar of the
    // running operation moves on meanwhile.
    constexpr size_t kPieceBlock = 64;
    vdRunEach(
        list.size(), kPieceBlock,
        [&](size_t i) {
            vdContour& c = *list[i];
            if (c.IsEmpty())
                return;
            Piece& piece = pieces[i];
            Build b(*this, nullptr, noRamp, false, false);
            SetTolerances(b);
            piece.entry = b.AfterLink(b.Above(c));
            b.current = piece.entry;
            b.CutFromAbove(c, depths);
            piece.size = b.offset;
            piece.exit = b.current;
        },
        nullptr, false);

    // The links joined with the pieces, once measuring and once writing. A link that leaves the
    // tool elsewhere (the previous contour ended right above this one's start) makes that
    // contour's moves again from there.
    const mcMovePoint home{m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ, m_posData.m_homeA};
    auto join = [&](mcMoveCursor* buffer) {
        Build b(*this, buffer, noRamp, false, false);
        SetTolerances(b);
        b.current = home;
        b.Mark(mcMoveToolpathStart);
        for (size_t i = 0; i < list.size(); ++i) {
            vdProgress::Step();  // the running operation's bar moves on; the join is not cancelled
            vdContour& c = *list[i];
            if (c.IsEmpty())
                continue;
            Piece& piece = pieces[i];
            b.Link(b.Above(c));
            if (!SameBits(b.current, piece.entry)) {
                piece.place = -1;
                b.CutFromAbove(c, depths);
                continue;
            }
            piece.place = b.offset;
            b.offset += piece.size;
            b.current = piece.exit;
        }
        b.offset += mcWritePointMove(mcMoveToolpathEnd, home, buffer, b.At());
        return b.offset;
    };
    const int64_t size = join(nullptr);
    if (!mcFitsMoveBuffer(size)) {
        tooMany = true;
        return {};
    }
    mcMoveCursor cursor(static_cast<int>(size));
    if (cursor.GetSize() != size || join(&cursor) != size || cursor.Overflowed())
        return {};
    // Each piece written where the join left room for it: the same decisions as when it was
    // measured, so it fills exactly that room.
    std::vector<char> fits(list.size(), 1);
    vdRunEach(
        list.size(), kPieceBlock,
        [&](size_t i) {
            const Piece& piece = pieces[i];
            if (piece.place < 0)
                return;
            vdContour& c = *list[i];
            // Inside the block, whose size an int holds.
            mcMoveCursor window(cursor, static_cast<int>(piece.place), static_cast<int>(piece.size));
            Build b(*this, &window, noRamp, false, false);
            SetTolerances(b);
            b.offset = piece.place;
            b.current = piece.entry;
            b.CutFromAbove(c, depths);
            fits[i] = b.offset == piece.place + piece.size && !window.Overflowed() &&
                      SameBits(b.current, piece.exit);
        },
        nullptr, false);
    if (std::find(fits.begin(), fits.end(), 0) != fits.end())
        return {};
    return std::move(cursor.Data());
}

void mcProfileToolpath::Serialize(CArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << Version;
        m_data.Serialize(ar);
        ar << m_tolerance;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > Version)
        throw PersistError(L"mcProfileToolpath::Serialize - wrong version");
    mcProfileToolpathData data;
    data.Serialize(ar);
    double tolerance = 0.0;
    if (version >= 2)
        ar >> tolerance;
    m_data = data;
    m_tolerance = tolerance;
}
