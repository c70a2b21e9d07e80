/*
 * Turns contours and a list of cutting depths into one buffer of moves. The constructor runs the
 * same building pass twice: once without a buffer to measure, then into a cursor of exactly that
 * size, and the result is kept when both passes agree. BuildMoves sets the tolerances and the home
 * position and picks one of three orders: contour by contour, level by level, or linked run by
 * linked run. All three go through CutContourAtLevel, which brings the tool down and then cuts
 * span by span. The passes share a cache of prepared arcs, so the contours must stay alive and
 * unchanged until the second one is done.
 */
#include "toolpath/mcContourGroupToolpath.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcTool.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcToolpathDocument.h"

IMPLEMENT_SERIAL(mcContourGroupToolpath, mcToolpath, 1)

namespace {
// The contour's own Z is added to the level: a point at Z -1 on level -5 becomes a move to -6. The
// sum is made in double and rounded to float once.
mcMovePoint MoveAt(const gePoint3& p, float levelZ, float a)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z + levelZ), a};
}
}  // namespace

// The state of one building pass: the same decisions with and without a buffer.
struct mcContourGroupToolpath::Build {
    const mcContourGroupToolpath& tp;
    // Null in the measuring pass.
    mcMoveCursor* buffer;
    mcRampingData ramping;
    bool hasRamping = false;
    double arcTol = 0.0;
    double pointTol = 0.0;
    // Where the next move starts. A step that writes a move without bringing this along would
    // break the path for all that follow.
    mcMovePoint current;
    // Counted in 64 bits: a measuring pass over many passes of a fine fill passes what an int
    // holds, and the sum must say so rather than wrap.
    int64_t offset = 0;
    std::vector<gePoint3> scratch;
    // Keyed by span address and owned by the constructor, so it outlives a single pass.
    ArcCache& arcs;

    Build(const mcContourGroupToolpath& owner, mcMoveCursor* cursor, const mcRampingData* data, ArcCache& cache)
        : tp(owner), buffer(cursor), ramping(data ? *data : mcRampingData()), hasRamping(data != nullptr), arcs(cache)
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
        // WriteLinkMove returns the offset after the move, not its length, so the starting offset
        // is taken off again: from 40 to 57 adds 17.
        const int at = At();
        offset += tp.WriteLinkMove(current, to, buffer, at) - at;
    }
    void Retract()
    {
        const int at = At();
        offset += tp.WriteRetractMove(current, buffer, at) - at;
    }
    // Link to the contour's start at safe Z and open it.
    void Enter(const vdContour& c)
    {
        const gePoint3 s = c.GetStartPoint();
        Link({static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(tp.m_posData.GetSafeZ()), current.a});
        Mark(mcMoveContourStart);
    }
    void Close()
    {
        Retract();
        Mark(mcMoveContourEnd);
    }
    bool RampingOn() const { return hasRamping && ramping.m_doRamping && ramping.m_rampingDistance > 0.0; }

    // Brings the tool down to the contour's start unless it is already at that Z, then cuts the
    // spans in order. previousLevel is the Z of the depth cut before, or of the start depth for
    // the first one; it decides whether there is enough height to ramp through.
    void CutContourAtLevel(const vdContour& c, float levelZ, float previousLevel)
    {
        const gePoint3 s = c.GetStartPoint();
        const float targetZ = static_cast<float>(s.z + levelZ);
        // The exact comparison works because MoveAt rounds the same sum to float: after a linking
        // feed to this start the Z is identical, and no second descent is written.
        if (current.z != targetZ) {
            if (RampingOn() && previousLevel - targetZ > 0.001)
                RampIntoContour(c, levelZ, previousLevel, targetZ);
            else
                Link({static_cast<float>(s.x), static_cast<float>(s.y), targetZ, current.a});
        }
        for (const vdSpan* span : c.GetSpans())
            CutSpan(*span, levelZ);
    }

    void CutSpan(const vdSpan& span, float levelZ)
    {
        const int kind = span.GetKind();
        const mcMovePoint end = MoveAt(span.GetEnd(), levelZ, current.a);
        // Writes nothing and leaves the current position alone, so a contour of just a point
        // amounts to the descent made before its spans.
        if (kind == vdKindPoint)
            return;
        if (kind == vdKindArc || kind == vdKindLeadInArc || kind == vdKindLeadOutArc || kind == vdKindArc13) {
            if (const auto* arc = dynamic_cast<const vdArcSpan*>(&span)) {
                // An arc is prepared the first time it is met and reused at every further depth
                // and in the second pass. The level is not part of the key, as the Z comes in
                // through the current and end positions.
                auto [it, fresh] = arcs.try_emplace(&span);
                if (fresh)
                    mcPrepareArcMoves(*arc, arcTol, it->second);
                const int64_t n = mcWriteArcMoves(it->second, current, end, buffer, At());
                if (n > 0) {
                    offset += n;
                    current = end;
                    return;
                }
            }
            // Reached when the arc yields no moves or the span is not an arc object after all. A
            // straight feed keeps the path connected to the next span.
            Line(mcMoveTypeFeed, end);
            return;
        }
        if (kind == 16) {
            Line(mcMoveTypePlunge, end);
            return;
        }
        if (span.IsBezier()) {
            // Followed along its flattening, the end exactly where the span ends.
            scratch.clear();
            span.FlattenToPoints(scratch, arcTol, false);
            // Stops one point short, leaving the last to the feed below: of 5 points the loop
            // takes 4. Written as i + 1 so that an empty list does not wrap around.
            for (size_t i = 0; i + 1 < scratch.size(); ++i)
                Line(mcMoveTypeFeed, MoveAt(scratch[i], levelZ, current.a));
        }
        Line(mcMoveTypeFeed, end);
    }

    // Goes down along the first part of the contour instead of straight. Falls back to a plain
    // link to the target when the contour is shorter than a tenth of the ramp distance (under 5
    // for a distance of 50), or when no leading part or plan can be made.
    void RampIntoContour(const vdContour& c, float levelZ, float previousLevel, float targetZ)
    {
        const gePoint3 s = c.GetStartPoint();
        const double h = static_cast<double>(previousLevel) - targetZ;
        const double d = ramping.m_rampingDistance;
        if (h >= 0.001 && RampingOn() && c.GetLength() >= 0.1 * d) {
            // With equal levels the whole descent comes from the contour's own Z, so the entry is
            // not shifted by it: levels of -3 and a start Z of -2 enter at -3 and ramp to -5.
            const float entryZ = levelZ == previousLevel ? previousLevel : static_cast<float>(previousLevel + s.z);
            Link({static_cast<float>(s.x), static_cast<float>(s.y), entryZ, current.a});
            std::unique_ptr<vdContour> path(c.CreateLeadingPart(d, arcTol, true));
            mcRampPlan plan;
            if (path && !path->IsEmpty()) {
                // Puts the path on the final depth, which WriteRamp then uses as the floor for its
                // moves.
                path->SetZ(targetZ);
                if (ramping.PlanRamp(*path, h, arcTol, false, plan)) {
                    WriteRamp(*path, plan, h);
                    return;
                }
            }
        }
        // The tool may already stand at the ramp entry if planning failed after that link; this
        // then takes it the rest of the way.
        Link({static_cast<float>(s.x), static_cast<float>(s.y), targetZ, current.a});
    }

    // Zigzags out and back along the path, n times, losing the same height in every half. It ends
    // over the contour's start, from where the caller cuts the full contour.
    void WriteRamp(const vdContour& path, const mcRampPlan& plan, double h)
    {
        const int n = plan.passes;
        if (n <= 0)
            return;
        // Two halves per pass share the height: h = 6 with 3 passes gives 1 per half.
        const double q = h / (2.0 * n);
        const double lr = plan.length;
        double level = current.z;
        std::vector<gePoint3> forward, backward;
        for (const vdSpan* span : path.GetSpans())
            forward.push_back(span->GetEnd());
        // Starts in reverse order lead back to the beginning: for spans 0-1, 1-2, 2-3 the way out
        // is 1, 2, 3 and the way back 2, 1, 0.
        for (auto it = path.GetSpans().rbegin(); it != path.GetSpans().rend(); ++it)
            backward.push_back((*it)->GetStart());
        auto half = [&](const std::vector<gePoint3>& points) {
            double travelled = 0.0;
            gePoint3 last(current.x, current.y, current.z);
            for (const gePoint3& p : points) {
                travelled += std::hypot(p.x - last.x, p.y - last.y);
                last = p;
                const double ratio = lr > 0.0 ? std::min(1.0, travelled / lr) : 1.0;
                // Height falls in proportion to the distance travelled, never below the path's Z.
                // From level -2 with q = 1 and a length of 20, a point 5 along lies at -2.25.
                const double z = std::max(p.z, level - q * ratio);
                const mcMovePoint next{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(z), current.a};
                // Steps too small to matter are dropped, but their length has already been
                // counted, so the slope does not drift.
                if (next.IsNear3D(current, pointTol))
                    continue;
                Line(mcMoveTypePlunge, next);
            }
            level -= q;
        };
        for (int i = 0; i < n; ++i) {
            half(forward);
            half(backward);
        }
    }

    // Cuts all depths of a contour before moving to the next. A link to the next contour is
    // followed at a single depth alone; with several, the tool would be at the deepest level while
    // the next contour has to begin at the first.
    void CutByContour(const std::vector<const vdContour*>& contours, const mcToolpathDepths& depths)
    {
        const int n = depths.GetCount();
        bool stayDown = false;
        for (const vdContour* c : contours) {
            if (c->IsEmpty())
                continue;
            if (stayDown)
                Line(mcMoveTypeFeed, MoveAt(c->GetStartPoint(), tp.m_posData.DepthToZ(depths.GetDepth(0)), current.a));
            else
                Enter(*c);
            float previous = tp.m_posData.DepthToZ(depths.GetStartDepth());
            for (int i = 0; i < n; ++i) {
                const float levelZ = tp.m_posData.DepthToZ(depths.GetDepth(i));
                CutContourAtLevel(*c, levelZ, previous);
                previous = levelZ;
            }
            if (n != 1 || c->GetLinkMark() == 0) {
                Close();
                stayDown = false;
            } else {
                stayDown = true;
            }
        }
    }

    // Cuts all contours at one depth before going deeper. Neighbours are then on the same level,
    // so links are followed whatever the number of depths.
    void CutByLevel(const std::vector<const vdContour*>& contours, const mcToolpathDepths& depths)
    {
        float previous = tp.m_posData.DepthToZ(depths.GetStartDepth());
        for (int i = 0; i < depths.GetCount(); ++i) {
            const float levelZ = tp.m_posData.DepthToZ(depths.GetDepth(i));
            bool stayDown = false;
            for (const vdContour* c : contours) {
                if (c->IsEmpty())
                    continue;
                if (stayDown) {
                    const mcMovePoint target = MoveAt(c->GetStartPoint(), levelZ, current.a);
                    // A link that drops on the spot is a plunge; one that travels or does not go
                    // down is a feed.
                    const bool below = current.IsNear(target, 0.000001) && target.z < current.z;
                    Line(below ? mcMoveTypePlunge : mcMoveTypeFeed, target);
                } else {
                    Enter(*c);
                }
                CutContourAtLevel(*c, levelZ, previous);
                if (c->GetLinkMark() == 0) {
                    Close();
                    stayDown = false;
                } else {
                    stayDown = true;
                }
            }
            // Changed after the whole level, so that every contour on it ramps from the same
            // height.
            previous = levelZ;
        }
    }

    // Takes a chain of linked contours as one unit and cuts it at all depths before the next
    // chain. Between depths the tool goes back to the chain's start by way of safe Z.
    void CutByLinkedRun(const std::vector<const vdContour*>& contours, const mcToolpathDepths& depths)
    {
        const int count = static_cast<int>(contours.size());
        for (int first = 0; first < count;) {
            if (contours[static_cast<size_t>(first)]->IsEmpty()) {
                ++first;
                continue;
            }
            const int last = FindLinkedRunEnd(contours, first);
            float previous = tp.m_posData.DepthToZ(depths.GetStartDepth());
            for (int i = 0; i < depths.GetCount(); ++i) {
                const float levelZ = tp.m_posData.DepthToZ(depths.GetDepth(i));
                const gePoint3 s = contours[static_cast<size_t>(first)]->GetStartPoint();
                Link({static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(tp.m_posData.GetSafeZ()),
                      tp.m_posData.m_homeA});
                // Marked at the first depth and closed after the last, so a run carries one start
                // and one end mark however many depths it has.
                if (i == 0)
                    Mark(mcMoveContourStart);
                for (int k = first; k <= last; ++k) {
                    const vdContour* c = contours[static_cast<size_t>(k)];
                    if (c->IsEmpty())
                        continue;
                    if (k != first)
                        Line(mcMoveTypeFeed, MoveAt(c->GetStartPoint(), levelZ, current.a));
                    CutContourAtLevel(*c, levelZ, previous);
                }
                previous = levelZ;
            }
            Close();
            first = last + 1;
        }
    }
};

mcContourGroupToolpath::mcContourGroupToolpath() = default;

// Takes the tool over: the caller must not delete it or give it to another owner.
mcContourGroupToolpath::mcContourGroupToolpath(const std::wstring& name, mcTool* tool, const mcToolpathDepths& depths,
                                               bool grouped, bool byLevel, const mcToolpathPosData& posData,
                                               const mcRampingData* ramping, const vdContourGroup* contours,
                                               veEntityGroup* vectors)
    : mcContourGroupToolpath(name, std::shared_ptr<mcTool>(tool), depths, grouped, byLevel, posData, ramping, contours,
                             vectors)
{
}

mcContourGroupToolpath::mcContourGroupToolpath(const std::wstring& name, std::shared_ptr<mcTool> tool,
                                               const mcToolpathDepths& depths, bool grouped, bool byLevel,
                                               const mcToolpathPosData& posData, const mcRampingData* ramping,
                                               const vdContourGroup* contours, veEntityGroup* vectors)
    : mcToolpath(name, std::move(tool), posData, vectors), m_depths(depths), m_grouped(grouped), m_byLevel(byLevel)
{
    if (!contours || contours->IsEmpty())
        return;
    const std::vector<const vdContour*> list(contours->GetContours().begin(), contours->GetContours().end());
    ArcCache arcs;
    size_t spans = 0;
    for (const vdContour* c : list)
        spans += static_cast<size_t>(c->GetSpanCount());
    // There are at most as many arcs as spans, so this is room enough for the whole cache.
    arcs.reserve(spans);
    const int64_t size = BuildMoves(list, ramping, nullptr, arcs);
    if (!mcFitsMoveBuffer(size)) {
        // A toolpath's moves are counted and stored in 32 bits: one that would pass that is
        // refused as such, not made empty.
        RefuseTooManyMoves();
        return;
    }
    if (size <= mcMinMoveBufferSize)
        return;
    mcMoveCursor cursor(static_cast<int>(size));
    if (cursor.GetSize() != size)
        return;
    // A different size or an overflow means the passes did not agree; the buffer is dropped rather
    // than kept half right.
    if (BuildMoves(list, ramping, &cursor, arcs) != size || cursor.Overflowed())
        return;
    SetMoveBuffer(std::move(cursor.Data()));
}

// Follows link marks from first to the contour whose mark is 0, or to the last non-empty one if
// the list ends sooner. Marks 1, 1, 0, 0 give the run 0 to 2, then 3 alone. Empty contours after
// the first are passed over and their marks ignored.
int mcContourGroupToolpath::FindLinkedRunEnd(const std::vector<const vdContour*>& contours, int first)
{
    const int count = static_cast<int>(contours.size());
    int last = first;
    for (int k = first; k < count; ++k) {
        const vdContour* c = contours[static_cast<size_t>(k)];
        if (k != first && c->IsEmpty())
            continue;
        last = k;
        if (c->GetLinkMark() == 0)
            break;
    }
    return last;
}

// Returns the total size of the moves, with or without a buffer. Nothing here may depend on
// whether there is one, or the two passes would differ.
int64_t mcContourGroupToolpath::BuildMoves(const std::vector<const vdContour*>& contours, const mcRampingData* ramping,
                                       mcMoveCursor* buffer, ArcCache& arcs) const
{
    Build b(*this, buffer, ramping, arcs);
    const bool metric = m_posData.m_inMM;
    b.pointTol = metric ? 0.001 : 0.001 / 25.4;
    // A hundredth of the tool's radius: 0.06 for a radius of 6. Without a tool or a usable radius
    // it is ten times the point tolerance, and the negated test catches a NaN too.
    b.arcTol = m_tool ? m_tool->GetRadius(metric) / 100.0 : 0.0;
    if (!(b.arcTol > 0.0))
        b.arcTol = 10.0 * b.pointTol;
    b.current = {m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ, m_posData.m_homeA};
    b.Mark(mcMoveToolpathStart);
    if (!m_grouped)
        b.CutByContour(contours, m_depths);
    else if (m_byLevel)
        b.CutByLevel(contours, m_depths);
    else
        b.CutByLinkedRun(contours, m_depths);
    const mcMovePoint home{m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ, m_posData.m_homeA};
    b.offset += mcWritePointMove(mcMoveToolpathEnd, home, buffer, b.At());
    return b.offset;
}

// Selects the vectors this toolpath was made from in the active document; does nothing without
// vectors or a document.
void mcContourGroupToolpath::PrepareForEditing()
{
    if (!GetVectorGroup())
        return;
    if (mcToolpathDocument* doc = mcGetActiveToolpathDocument())
        doc->SelectEntityGroup(GetVectorGroup());
}

// The order is base data, version, depths, grouped flag, and reading must match it. Data before
// version 2 has no flag and loads as ungrouped; a version newer than this class knows is refused.
void mcContourGroupToolpath::Serialize(CArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << Version;
        m_depths.Serialize(ar);
        ar << static_cast<uint8_t>(m_grouped ? 1 : 0);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > Version)
        throw PersistError(L"mcContourGroupToolpath::Serialize - wrong version");
    // Read into locals and assigned at the end, so an exception on the way leaves the depths and
    // the flag as they were.
    mcToolpathDepths depths;
    depths.Serialize(ar);
    bool grouped = false;
    if (version >= 2) {
        uint8_t flag = 0;
        ar >> flag;
        grouped = flag != 0;
    }
    m_depths = depths;
    m_grouped = grouped;
}
