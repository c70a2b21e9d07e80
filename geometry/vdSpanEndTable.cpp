#include "geometry/vdSpanEndTable.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/geBox2.h"
#include "geometry/geIntersect.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

namespace {
// Points of the result that are points of the input come back exactly (the clipper hands input vertices
// back as they went in), so these margins only absorb rounding.
constexpr double kKeyMargin = 1e-9;
constexpr double kPointMargin = 1e-7;

// A point of the circle lies on the arc's sweep when it is this near (squared) to the arc.
constexpr double kOnArc2 = 1e-16;

bool Same(const gePoint2& a, const gePoint2& b) { return (a - b).LengthSquared() < kPointMargin * kPointMargin; }

// The position after pos, wrapping to the head on a closed contour; EndPosition() at the end of an open
// one.
vdSpanPos NextPos(vdContour& c, vdSpanPos pos, bool closed)
{
    ++pos;
    if (pos == c.EndPosition() && closed)
        pos = c.GetHeadPosition();
    return pos;
}

// Ends an arc clone exactly at cut on its circle and keeps the circle: the bulge is taken from the
// original centre so that moving the end does not move the centre.
void EndArcOnCircle(vdSpan& span, const gePoint3& cut, const gePoint2& centre)
{
    auto* arc = dynamic_cast<vdArcSpan*>(&span);
    if (!arc) {
        span.SetEnd(cut);
        return;
    }
    const bool ccw = arc->IsCounterClockwise();
    arc->SetEnd(cut);
    arc->SetBulgeFromCentre(centre, ccw);
}
// Where the line of the straight span next meets the arc's circle within the arc's sweep, nearest to cut
// and within sqrt(10) tol of it: cut moves there and the circle's centre is written. False when none.
bool CutOnCircle(const vdArcSpan& arc, const vdSpan& next, double tol, gePoint3& cut, gePoint2& centre)
{
    gePoint3 c3;
    const double r = arc.GetCentre(c3);
    if (r <= 0.0)
        return false;
    c3.z = next.GetStart().z;
    gePoint3 o[2];
    const int n = geIntersectLineCircle(next.GetStart(), next.GetEnd(), c3, r, o[0], o[1]);
    const gePoint3* best = nullptr;
    double bestD = 10.0 * tol * tol;
    for (int i = 0; i < n; ++i) {
        const double d = (o[i].XY() - cut.XY()).LengthSquared();
        if (d <= bestD && arc.GetClosestPoint(o[i].XY(), nullptr, nullptr, tol) < kOnArc2) {
            best = &o[i];
            bestD = d;
        }
    }
    if (!best)
        return false;
    cut = gePoint3(best->XY(), cut.z);
    centre = c3.XY();
    return true;
}

// Where the arc's circle meets the circle of the arc next (already restored), nearest to cut and
// within sqrt(10) tol of it: cut moves there, the next arc starts there on its own circle, and the
// first circle's centre is written. Two overlapping circles welded meet at such a point: the clipper's
// vertex lies between two chords, off both circles. False when the circles do not meet near cut.
bool CutOnCircles(const vdArcSpan& arc, vdSpan& next, double tol, gePoint3& cut, gePoint2& centre)
{
    auto* nextArc = dynamic_cast<vdArcSpan*>(&next);
    if (!nextArc || !next.IsArc())
        return false;
    gePoint3 c1, c2;
    const double r1 = arc.GetCentre(c1);
    const double r2 = nextArc->GetCentre(c2);
    gePoint2 o[2];
    if (r1 <= 0.0 || r2 <= 0.0 || !geIntersectCircles(c1.x, c1.y, r1, c2.x, c2.y, r2, o[0].x, o[0].y, o[1].x, o[1].y))
        return false;
    const gePoint2* best = nullptr;
    double bestD = 10.0 * tol * tol;
    for (const gePoint2& p : o) {
        const double d = (p - cut.XY()).LengthSquared();
        if (d <= bestD) {
            best = &p;
            bestD = d;
        }
    }
    if (!best)
        return false;
    cut = gePoint3(*best, cut.z);
    centre = c1.XY();
    const bool ccw = nextArc->IsCounterClockwise();
    next.SetStart(cut);
    nextArc->SetBulgeFromCentre(c2.XY(), ccw);
    return true;
}
}  // namespace

vdSpanEndTable::vdSpanEndTable(vdContourGroup* reference, bool owning) : m_group(reference), m_owning(owning)
{
    if (!m_group)
        return;
    geBox2 box;
    m_group->AddExtentsTo(box);
    if (box.IsEmpty())
        return;
    m_reference = gePoint2(2.0 * box.maxX - box.minX, 2.0 * box.maxY - box.minY);
    for (const vdContour* c : m_group->GetContours())
        for (const vdSpan* s : c->GetSpans()) {
            m_entries.push_back({true, Key(s->GetStartXY()), s});
            m_entries.push_back({false, Key(s->GetEndXY()), s});
        }
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

vdSpanEndTable::~vdSpanEndTable()
{
    if (m_owning)
        delete m_group;
}

const vdSpan* vdSpanEndTable::FindReference(const vdSpan& line, double tol, std::vector<gePoint2>& points,
                                            bool& reversed) const
{
    const gePoint2 start = line.GetStartXY(), end = line.GetEndXY();
    const double key = Key(start);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key - kKeyMargin,
                               [](const Entry& e, double k) { return e.key < k; });
    for (; it != m_entries.end() && it->key <= key + kKeyMargin; ++it) {
        const vdSpan* s = it->span;
        if (s->IsPoint())
            continue;
        const gePoint2 from = it->isStart ? s->GetStartXY() : s->GetEndXY();
        if (!Same(from, start))
            continue;
        points.clear();
        s->FlattenToPoints(points, tol, true);
        if (points.size() < 2)
            continue;
        if (!it->isStart)
            std::reverse(points.begin(), points.end());
        if (Same(points[1], end)) {
            reversed = !it->isStart;
            return s;
        }
    }
    return nullptr;
}

void vdSpanEndTable::RestorePass(vdContour& c, double tol) const
{
    const bool closed = c.IsClosed();
    std::vector<gePoint2> pts;
    vdSpanPos pos = c.GetHeadPosition();
    while (pos != c.EndPosition()) {
        vdSpan* first = *pos;
        bool reversed = false;
        const vdSpan* ref = first->IsLine() ? FindReference(*first, tol, pts, reversed) : nullptr;
        if (!ref) {
            ++pos;
            continue;
        }
        const size_t chords = pts.size() - 1;
        if (chords == 1) {
            // A straight reference gives nothing back; a curve that flattened into one chord replaces it.
            if (!vdSpan::IsLineKind(ref->GetKind())) {
                vdSpan* clone = ref->Clone();
                if (clone && (!reversed || clone->Reverse())) {
                    clone->SetStart(first->GetStart());
                    clone->SetEnd(first->GetEnd());
                    c.ReplaceSpanAt(pos, clone);
                    delete first;
                } else {
                    delete clone;
                }
            }
            ++pos;
            continue;
        }

        // The run: line spans from pos that end at the flattened points 1, 2, ... in turn.
        const size_t total = static_cast<size_t>(c.GetSpanCount());
        std::vector<vdSpanPos> run;
        vdSpanPos it = pos;
        while (run.size() < chords && run.size() < total && it != c.EndPosition() && (*it)->IsLine() &&
               Same((*it)->GetEndXY(), pts[run.size() + 1])) {
            run.push_back(it);
            it = NextPos(c, it, closed);
            if (it == pos)
                break;
        }

        std::unique_ptr<vdSpan> clone(ref->Clone());
        if (!clone || (reversed && !clone->Reverse())) {
            ++pos;
            continue;
        }
        gePoint3 cut = (*run.back())->GetEnd();
        vdSpanPos after = it;  // the first span that stays
        bool onCircle = false;  // the cut moved onto the circle, and so the next edge's start
        // A part of an arc keeps the arc's centre: the split is found by a nearest-point search, and
        // the end set afterwards must not pull the centre off.
        gePoint2 centre;
        const auto* arcClone = dynamic_cast<const vdArcSpan*>(clone.get());  // valid until the split
        const bool isArc = arcClone != nullptr;
        if (arcClone) {
            gePoint3 c3;
            arcClone->GetCentre(c3);
            centre = c3.XY();
        }
        const bool partial = run.size() < chords;
        if (partial) {
            // The run follows only part of the reference. The span that leaves the curve still belongs
            // to it when it ends on the curve: the clipper cut the curve's chord there.
            if (it != c.EndPosition() && it != pos && (*it)->IsLine() &&
                clone->GetClosestPoint((*it)->GetEndXY(), nullptr, nullptr, tol) <= 10.0 * tol * tol) {
                run.push_back(it);
                cut = (*it)->GetEnd();
                after = NextPos(c, it, closed);
                // The cut lies on the chord, up to tol off the curve. Where the next edge is straight
                // it goes to where that edge's line meets the arc, so the arc stays on its circle and
                // the edge on its line.
                if (arcClone && after != c.EndPosition() && after != pos && (*after)->IsLine())
                    onCircle = CutOnCircle(*arcClone, **after, tol, cut, centre);
                else if (arcClone && after != c.EndPosition() && after != pos)
                    CutOnCircles(*arcClone, **after, tol, cut, centre);
            } else if (arcClone && it != c.EndPosition() && it != pos && (*it)->IsArc()) {
                // The run ends where a restored arc goes on: both arcs meet where their circles do.
                CutOnCircles(*arcClone, **it, tol, cut, centre);
            }
            double t = 0.0;
            clone->GetClosestPoint(cut.XY(), &t, nullptr, tol);
            vdSpan* a = nullptr;
            vdSpan* b = nullptr;
            const bool split = clone->SplitAt(t, a, b);
            delete b;
            if (!split || !a) {
                delete a;
                ++pos;
                continue;
            }
            clone.reset(a);
        }
        // A run across the end of a closed contour: turn the contour so that it starts with the run.
        if (closed && pos != c.GetHeadPosition() &&
            std::find(run.begin(), run.end(), c.GetHeadPosition()) != run.end() && !c.SetStartSpan(first)) {
            ++pos;
            continue;
        }
        clone->SetStart(first->GetStart());
        if (isArc && partial)
            EndArcOnCircle(*clone, cut, centre);
        else
            clone->SetEnd(cut);
        if (onCircle)
            (*after)->SetStart(cut);

        const bool done = after == pos || (closed && after == c.GetHeadPosition());
        c.InsertSpanBefore(pos, clone.release());
        for (const vdSpanPos& r : run)
            delete c.RemoveSpanAt(r);
        // Past the end of the run; a run that came round to its own start, or wrapped to the head,
        // leaves nothing unseen.
        if (done)
            break;
        pos = after;
    }
    c.ClearCache();
}

vdContour* vdSpanEndTable::RestoreCurves(const vdContour* contour, double tol) const
{
    if (m_entries.empty() || !contour || contour->IsEmpty() || tol <= 0.0)
        return nullptr;
    std::unique_ptr<vdContour> copy(contour->Clone());
    if (!copy)
        return nullptr;
    RestorePass(*copy, tol);
    // Runs that follow a reference span backwards are found from their far end.
    copy->Reverse();
    RestorePass(*copy, tol);
    copy->Reverse();
    if (copy->IsEmpty())
        return nullptr;
    return copy.release();
}
