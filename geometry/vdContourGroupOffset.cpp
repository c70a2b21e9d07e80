// Offsetting a contour group as the profile, pocket and inlay operations ask: outwards, inwards,
// by one distance or a series, and one-sided offsets of open contours. Every operation works on a
// copy through a Voronoi bridge and an offset creator; the group itself is never changed.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "util/utAppServices.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdContourTreeLinker.h"
#include "geometry/vdOffsetCreator.h"
#include "geometry/vdProgress.h"
#include "geometry/vdVoronoiBridge.h"
#include "externallibs/voronoi/vdVoronoiKit.h"
#include "util/utMessageBox.h"

namespace {
constexpr unsigned kOffsetMessageStyle = 0x80;  // as the bridge's own messages

// The nesting tolerance of offsetting: a hundred times the contours' own, within bounds.
double NestingTolerance(const vdContourGroup& group, bool metric)
{
    // The group must not be empty. In metric a contour tolerance of 0.0001 gives 0.01, while 0.001
    // would give 0.1 and is held at 0.05; the other bound is 0.05 / 25.4.
    return std::min(100.0 * group.GetFirstContour()->GetTolerance(), metric ? 0.05 : 0.001968503937);
}

void OrientByNesting(vdContourGroup* group, double tol, vdProgress* progress)
{
    // The tree does its work on the group while it is constructed, so the object itself is not
    // needed afterwards.
    vdContourTree tree(group, false, true, true, tol, progress);
}

// The frame an outward offset works inside: the box grown by margin, counter-clockwise.
vdContour* Frame(const geBox2& box, double margin, double tolerance)
{
    // A box from (0,0) to (10,10) with margin 6 gives corners (-6,-6) and (16,16). The last line
    // returns to the first corner, which closes the frame.
    const double x0 = box.minX - margin, y0 = box.minY - margin;
    const double x1 = box.maxX + margin, y1 = box.maxY + margin;
    auto frame = std::make_unique<vdContour>(-2, tolerance);
    frame->AddLine(gePoint2(x0, y0), gePoint2(x1, y0));
    frame->LineTo(x1, y1);
    frame->LineTo(x0, y1);
    frame->LineTo(x0, y0);
    return frame.release();
}

// The clockwise perpendicular of a direction: the right-hand side of travel.
gePoint2 RightNormal(const gePoint2& dir) { return gePoint2(dir.y, -dir.x); }

bool IsEndCap(const vdSpan* span, const gePoint2& start, const gePoint2& end, double tol)
{
    // The offset around the end of an open contour is an arc centred on that end, so the centre
    // tells a cap from the other arcs. The kind must be tested before the cast.
    if (span->GetKind() != vdKindArc)
        return false;
    gePoint3 centre;
    static_cast<const vdArcSpan*>(span)->GetCentre(centre);
    return centre.XY().IsNear(start, tol) || centre.XY().IsNear(end, tol);
}
}  // namespace

bool vdContourGroup::RemoveLargestContour()
{
    auto largest = m_contours.end();
    // Starting below zero lets a contour of zero area be picked too; of equal areas the earlier
    // one goes.
    double most = -1.0;
    for (auto it = m_contours.begin(); it != m_contours.end(); ++it) {
        const double area = std::fabs((*it)->GetSignedArea());
        if (area > most) {
            most = area;
            largest = it;
        }
    }
    if (largest == m_contours.end())
        return false;
    delete *largest;
    m_contours.erase(largest);
    return true;
}

// Clones the group, adds a frame for an outward offset, builds the diagram from the clone and lets
// the creator walk it. Afterwards the frame's own rings are taken out, and the rest is oriented,
// flattened and linked as asked.
vdContourGroup* vdContourGroup::CreateOffsetContours(double distance, double step, int count, bool keepArcs,
                                                     bool link, bool* unmatched, bool keepDepth, bool bothSides,
                                                     const vdToolProfile* tool, vdProgress* progress)
{
    if (IsEmpty())
        return nullptr;
    const bool metric = GetAppServices().IsJobMetric();
    const double tol = NestingTolerance(*this, metric);
    std::unique_ptr<vdContourGroup> copy(Clone());
    if (!copy || copy->IsEmpty())
        return nullptr;
    // A zero distance needs no diagram: the answer is the oriented copy with its depths kept, and
    // unmatched is not written.
    if (distance == 0.0) {
        OrientByNesting(copy.get(), tol, progress);
        return copy.release();
    }

    geBox2 inputBox;
    copy->AddExtentsTo(inputBox);
    if (distance > 0.0) {
        // Outwards the area to offset into lies between the contours and a frame well beyond them.
        if (inputBox.IsEmpty())
            return nullptr;
        // The margin leaves room for the whole series: distance 2, step 1 and count 3 give 3 x (2
        // + 3) = 15. A negative step or count adds nothing.
        const double margin = 3.0 * (distance + std::max(step, 0.0) * std::max(count, 0));
        copy->AddContourAtHead(Frame(inputBox, margin, GetFirstContour()->GetTolerance()));
    }

    vdVoronoiBridge bridge;
    if (!bridge.Build(copy.get(), true, metric, keepArcs, true, true, bothSides, progress))
        return nullptr;
    vdOffsetCreator creator(metric, tol);
    // The creator gets the distance without its sign; what makes an offset go outwards is the
    // frame added above.
    const double d = std::fabs(distance);
    std::unique_ptr<vdContourGroup> result;
    if (step <= 0.0) {
        result.reset(creator.CreateOffsetsAtDistance(d, keepDepth, &bridge, tool));
        if (result) {
            if (bothSides)
                result->RemovePoints();
            if (distance > 0.0) {
                // The frame's ring encloses the others: for a box from 0 to 10 and distance 2 the
                // frame runs from -6 to 16 and its ring from -4 to 14, while the contours' rings
                // reach only from -2 to 12.
                result->RemoveLargestContour();  // the frame's ring
                if (!result->IsEmpty() && !bothSides)
                    OrientByNesting(result.get(), tol, progress);
            }
        }
    } else {
        result.reset(creator.CreateOffsets(d, step, 0.0, count, 0.0, false, true, &bridge));
        if (result && distance > 0.0) {
            if (count > 0) {
                // The frame gives one ring for each step, and the margin keeps these outside the
                // contours' rings, so the largest contour is the frame's each time.
                for (int i = 0; i < count; ++i)
                    result->RemoveLargestContour();
            } else {
                // As many frame rings as rings: they run counter-clockwise around everything.
                for (auto it = result->m_contours.begin(); it != result->m_contours.end();) {
                    // A ring must pass the input box on all four sides and run counter-clockwise
                    // to go. Erasing hands back the next position, so only the other branch steps
                    // on.
                    const geBox2& box = (*it)->GetExtents();
                    if ((*it)->IsClosed() && !(*it)->IsClockwise() && box.minX < inputBox.minX
                        && box.minY < inputBox.minY && box.maxX > inputBox.maxX && box.maxY > inputBox.maxY) {
                        delete *it;
                        it = result->m_contours.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            if (count <= 0)
                OrientByNesting(result.get(), tol, progress);
            else
                result->Reverse();
        }
    }
    // The bridge was built from the copy, so it is released before the copy is deleted.
    bridge.Release();
    copy.reset();
    // A walk of the diagram that broke off is said, as a diagram that could not be computed is:
    // without it the operation would only find that nothing came of the offset.
    if (!result && creator.IsFailed() && !vdProgress::CancelRequested())
        utMessageBoxId(vdVoronoiBridge::IdsComputeFailed, kOffsetMessageStyle);
    if (!result || result->IsEmpty())
        return nullptr;
    if (!keepDepth)
        result->SetZ(0.0);
    // A series or an unlinked offset leaves here without writing unmatched, so a caller that reads
    // it must set it first.
    if (step > 0.0 || !link)
        return result.release();
    bool missing = false;
    // A failed nesting or a cancelled linking drops the finished offsets as well, and the caller
    // gets null.
    if (!LinkOffsets(*result, distance, missing, progress))
        return nullptr;
    if (unmatched)
        *unmatched = missing;
    return result.release();
}

// Follows the outward single offset up to the removal of the frame's ring. A null answer with
// failed still false means there was nothing to offset or no ring came out, not that the diagram
// broke.
vdContourGroup* vdContourGroup::CreateOuterRings(double distance, bool keepArcs, bool& failed, vdProgress* progress,
                                                 const geBox2* gridBox) const
{
    failed = false;
    if (IsEmpty() || distance <= 0.0)
        return nullptr;
    const bool metric = GetAppServices().IsJobMetric();
    std::unique_ptr<vdContourGroup> copy(Clone());
    if (!copy || copy->IsEmpty())
        return nullptr;
    geBox2 inputBox;
    copy->AddExtentsTo(inputBox);
    if (inputBox.IsEmpty())
        return nullptr;
    copy->AddContourAtHead(Frame(inputBox, 3.0 * distance, GetFirstContour()->GetTolerance()));
    vdVoronoiBridge bridge;
    // The grid has to be set before the build, which is where the diagram is computed. An empty
    // box counts as none.
    if (gridBox && !gridBox->IsEmpty())
        bridge.Kit().SetGridBox(gridBox->minX, gridBox->minY, gridBox->maxX, gridBox->maxY);
    if (!bridge.Build(copy.get(), true, metric, keepArcs, true, true, false, progress)) {
        failed = true;
        return nullptr;
    }
    vdOffsetCreator creator(metric, NestingTolerance(*this, metric));
    std::unique_ptr<vdContourGroup> rings(creator.CreateOffsetsAtDistance(distance, false, &bridge, nullptr));
    if (rings)
        rings->RemoveLargestContour();  // the frame's ring
    bridge.Release();
    copy.reset();
    if (!rings && creator.IsFailed()) {
        failed = true;
        // Only a walk that broke off is reported here, and not after a cancel; the bridge reports
        // its own failures.
        if (!vdProgress::CancelRequested())
            utMessageBoxId(vdVoronoiBridge::IdsComputeFailed, kOffsetMessageStyle);
    }
    return rings.release();
}

vdContourGroup* vdContourGroup::FinishOuterRings(vdContourGroup* rings, double distance, bool* unmatched,
                                                 vdProgress* progress)
{
    // Ownership is taken before the checks, so the rings are deleted on each early return.
    std::unique_ptr<vdContourGroup> result(rings);
    if (!result || result->IsEmpty() || IsEmpty())
        return nullptr;
    OrientByNesting(result.get(), NestingTolerance(*this, GetAppServices().IsJobMetric()), progress);
    result->SetZ(0.0);
    bool missing = false;
    if (!LinkOffsets(*result, distance, missing, progress))
        return nullptr;
    if (unmatched)
        *unmatched = missing;
    return result.release();
}

bool vdContourGroup::LinkOffsets(vdContourGroup& offsets, double distance, bool& unmatched, vdProgress* progress)
{
    // Without a distance or offsets there is nothing to link: this answers false and reports
    // unmatched as true.
    if (distance == 0.0 || offsets.IsEmpty()) {
        unmatched = true;
        return false;
    }
    unmatched = false;
    // With a single source all offsets must come from it, so no nesting is needed. Closed ones
    // also move their start near the source's start; open ones keep theirs.
    if (GetCount() == 1) {
        const vdContour* source = GetFirstContour();
        const gePoint2 start = source->GetStartPoint().XY();
        for (vdContour* c : offsets.m_contours) {
            c->SetUuid(source->GetUuid());
            c->SetGroupIndex(source->GetGroupIndex());
            if (c->IsClosed())
                c->SetStartNearest(start);
        }
        return true;
    }
    // Offsets and sources nested together: each offset finds its source beside it in the tree.
    vdContourGroup both(false);
    // The ids serve as marks during the nesting, 1 for an offset and 2 for a source. Source ids 7
    // and 9 both become 2 and are put back below, while the offsets keep 1. The shared group does
    // not own its contours and is filled directly, because AddContour would delete empty ones.
    std::vector<int> sourceIds;
    for (vdContour* c : offsets.m_contours) {
        c->SetId(1);
        both.m_contours.push_back(c);
    }
    for (vdContour* c : m_contours) {
        sourceIds.push_back(c->GetId());
        c->SetId(2);
        both.m_contours.push_back(c);
    }
    bool ok = false;
    {
        // The inner block ends the tree's life before the shared list it was built on is emptied.
        vdContourTree tree(&both, false, false, false, 10.0 * offsets.GetFirstContour()->GetTolerance(), progress);
        if (!tree.IsError()) {
            vdContourTreeLinker linker(1, distance > 0.0, true, progress);
            tree.Visit(linker, true);
            unmatched = linker.HasUnmatched();
            ok = !linker.IsCancelled();
        }
    }
    both.DetachAll();
    size_t i = 0;
    // The nesting worked on the shared list, so this group's order is unchanged and the saved ids
    // match by position. This runs after a failure or a cancel too.
    for (vdContour* c : m_contours)
        c->SetId(sourceIds[i++]);
    return ok;
}

vdContourGroup* vdContourGroup::CutRingAtEnds(vdContour* ring, const vdContour& open)
{
    // A ring made of left side, cap, right side, cap is started at the first cap and loses it,
    // leaving right side, cap, left side. The split at the remaining cap then gives the two sides
    // as separate pieces. A ring without caps comes back whole.
    auto pieces = std::make_unique<vdContourGroup>(true);
    std::unique_ptr<vdContour> rest(ring);
    const gePoint2 start = open.GetStartPoint().XY(), end = open.GetEndPoint().XY();
    const double tol = open.GetTolerance();
    const vdSpan* firstCap = nullptr;
    for (const vdSpan* s : rest->GetSpans())
        if (IsEndCap(s, start, end, tol)) {
            firstCap = s;
            break;
        }
    if (firstCap) {
        // The first cap goes from the head, the later ones split the ring there.
        if (rest->IsClosed())
            rest->SetStartSpan(firstCap);
        // An open ring cannot be given a new start, so its first cap may lie further along; the
        // loop below then splits there.
        if (rest->GetFirstSpan() == firstCap)
            delete rest->RemoveFirstSpan();
        for (;;) {
            const vdSpan* cap = nullptr;
            for (const vdSpan* s : rest->GetSpans())
                if (IsEndCap(s, start, end, tol)) {
                    cap = s;
                    break;
                }
            if (!cap)
                break;
            vdContour* after = rest->SplitOff(cap, true);
            pieces->AddContour(rest.release());
            // Nothing follows the cap, so the piece just added was the last.
            if (!after)
                return pieces.release();
            rest.reset(after);
        }
    }
    // What follows the last cap; if taking off the cap left no spans, AddContour deletes the empty
    // contour.
    pieces->AddContour(rest.release());
    return pieces.release();
}

bool vdContourGroup::KeepOffsetSide(const vdContour& open, double distance, bool rightSide)
{
    const double tol = open.GetTolerance();
    const gePoint2 s = open.GetStartPoint().XY(), e = open.GetEndPoint().XY();
    // The distance must be positive, as it also serves as a radius below. For a line from (0,0) to
    // (10,0) and distance 2 the right side has its ends at (0,-2) and (10,-2), the left side at
    // (0,2) and (10,2).
    const double side = rightSide ? distance : -distance;
    const gePoint2 sideStart = s + RightNormal(open.GetFirstSpan()->GetStartDirection(true)) * side;
    const gePoint2 sideEnd = e + RightNormal(open.GetLastSpan()->GetEndDirection(true)) * side;
    auto touches = [&](const gePoint2& p, const gePoint2& offsetEnd, const gePoint2& inputEnd) {
        // The first test picks the side, since the matching point on the other side is two
        // distances away. The second asks that the point really lies at the offset distance from
        // the contour's end.
        return p.IsNear(offsetEnd, distance / 2.0) && std::fabs((p - inputEnd).Length() - distance) < tol;
    };
    for (auto it = m_contours.begin(); it != m_contours.end();) {
        vdContour* c = *it;
        const gePoint2 ps = c->GetStartPoint().XY(), pe = c->GetEndPoint().XY();
        // One matching end is enough, so a side that came out in several pieces keeps its first
        // and last. A piece that matches both ways counts as forward and is not turned.
        const bool forward = !c->IsClosed() && (touches(ps, sideStart, s) || touches(pe, sideEnd, e));
        const bool backward = !c->IsClosed() && (touches(pe, sideStart, s) || touches(ps, sideEnd, e));
        if (!forward && !backward) {
            delete c;
            it = m_contours.erase(it);
            continue;
        }
        if (!forward)
            c->Reverse();
        ++it;
    }
    if (GetCount() < 2)
        return true;
    vdContourRejoiner rejoiner;
    // The pieces pass to the rejoiner and its result is taken back whatever it answers, so the
    // group is refilled on failure too.
    while (!IsEmpty())
        rejoiner.AddContour(RemoveFirstContour());
    const bool ok = rejoiner.Rejoin(tol, false, nullptr, true);
    TakeContours(rejoiner.TakeResult());
    return ok;
}

vdContourGroup* vdContourGroup::OpenOffsetRings(vdContourGroup* rings, const vdContour& open, double distance,
                                                bool rightSide)
{
    auto pieces = std::make_unique<vdContourGroup>(true);
    // The answer is an empty group rather than null when there are no rings, so callers can use it
    // unchecked.
    if (!rings)
        return pieces.release();
    // Each ring is detached before it is cut, because cutting takes it over; only the emptied
    // group is left to delete.
    while (!rings->IsEmpty())
        pieces->TakeContours(CutRingAtEnds(rings->RemoveFirstContour(), open));
    delete rings;
    pieces->KeepOffsetSide(open, distance, rightSide);
    return pieces.release();
}

vdContourGroup* vdContourGroup::CreateOffsetMixed(double distance, double step, int count, bool keepArcs, bool link,
                                                  vdProgress* progress)
{
    if (IsEmpty())
        return nullptr;
    // These two only list contours that stay owned by this group. Points go into neither and so
    // give no offset.
    vdContourGroup open(false), closed(false);
    for (vdContour* c : m_contours) {
        if (c->IsPoint())
            continue;
        (c->IsClosed() ? closed : open).m_contours.push_back(c);
    }
    auto detach = [&] {
        open.DetachAll();
        closed.DetachAll();
    };
    if (open.IsEmpty()) {
        detach();
        bool unmatched = false;
        return CreateOffsetContours(distance, step, count, keepArcs, link, &unmatched, false, false, nullptr,
                                    progress);
    }
    auto result = std::make_unique<vdContourGroup>(true);
    const double d = std::fabs(distance);
    // Each open contour is offset alone on both sides with the positive distance, then cut at its
    // caps to leave the wanted side. Unlinked rings are asked for because the UUID and group index
    // are copied below.
    for (vdContour* o : open.m_contours) {
        vdContourGroup single(false);
        single.m_contours.push_back(o);
        vdContourGroup* rings =
            single.CreateOffsetContours(d, 0.0, 0, keepArcs, false, nullptr, false, true, nullptr, progress);
        single.DetachAll();
        std::unique_ptr<vdContourGroup> pieces(OpenOffsetRings(rings, *o, d, distance >= 0.0));
        // Only a single open piece can stand for the whole contour; several pieces keep the
        // direction they have and are not given its UUID or group index.
        if (pieces->GetCount() == 1 && !pieces->GetFirstContour()->IsClosed()) {
            vdContour* piece = pieces->GetFirstContour();
            const gePoint2 s = o->GetStartPoint().XY();
            // The signed distance puts a negative offset on the left. For a line from (0,0) to
            // (10,0) and -2 the target is (0,2); a piece from (10,2) to (0,2) ends there, so it is
            // reversed to run with its source.
            const gePoint2 target = s + RightNormal(o->GetFirstSpan()->GetStartDirection(true)) * distance;
            if ((piece->GetEndPoint().XY() - target).Length() < (piece->GetStartPoint().XY() - target).Length())
                piece->Reverse();
            piece->SetUuid(o->GetUuid());
            piece->SetGroupIndex(o->GetGroupIndex());
        }
        result->TakeContours(pieces.release());
    }
    // The closed contours are offset together, so that their nesting counts, and come after the
    // open ones' parallels. Whether any stayed unmatched is not passed on.
    if (!closed.IsEmpty()) {
        bool unmatched = false;
        result->TakeContours(
            closed.CreateOffsetContours(distance, step, count, keepArcs, link, &unmatched, false, false, nullptr,
                                        progress));
    }
    detach();
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}
