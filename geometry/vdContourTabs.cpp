// Holding tabs: runs of tab line spans that lift the cutter by the tab height over a short length of
// a profile path, shaped either as a flat top with vertical ramps or as a triangle.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"

namespace {
bool IsTab(const vdSpan* span) { return span && span->GetKind() == vdKindTabLine; }

bool IsStraightKind(int kind)
{
    return (kind >= vdKindLine && kind <= vdKindConnector) || (kind >= vdKindLeadInLine && kind <= vdKindLine10)
           || kind == vdKindIslandLinkOut || kind == vdKindIslandLinkBack;
}

// The line kind that stands for an arc kind (a lead-in arc's piece stays a lead-in).
int LineKindOf(int arcKind)
{
    switch (arcKind) {
    case vdKindLeadInArc: return vdKindLeadInLine;
    case vdKindLeadOutArc: return vdKindLeadOutLine;
    case vdKindArc13: return vdKindLine10;
    default: return vdKindLine;
    }
}

// Whether an arc has a circle of its own: a bulge, and a centre away from its chord's middle.
bool HasCircle(const vdArcSpan& arc, double tolerance)
{
    if (arc.GetBulge() == 0.0)
        return false;
    gePoint3 centre;
    const double radius = arc.GetCentre(centre);
    return radius > tolerance && std::fabs((arc.GetStart().XY() - centre.XY()).Length() - radius) <= tolerance
           && std::fabs((arc.GetEnd().XY() - centre.XY()).Length() - radius) <= tolerance;
}
}  // namespace

bool vdContour::StraightenShortArc(vdSpan* span)
{
    if (!span || !span->IsArc() || (span->GetEnd().XY() - span->GetStart().XY()).Length() >= m_tolerance)
        return false;
    const auto pos = FindSpan(span);
    if (pos == m_spans.end())
        return false;
    ReplaceSpanAt(pos, new vdLineSpan(span->GetStart(), span->GetEnd(), LineKindOf(span->GetKind())));
    delete span;
    return true;
}

double vdTabRampRatio(double t)
{
    if (t < 0.0 || t > 1.0)
        return 0.0;
    return t <= 0.5 ? 2.0 * t : 2.0 * (1.0 - t);
}

bool vdContour::AddTabAt(const gePoint2& point, double length, double height, bool, double maxDistance)
{
    if (m_spans.empty() || point.IsUnset() || length <= 0.0 || height <= 0.0)
        return false;
    const double total = GetLength();
    const vdContourCarriage centre(this, point);
    if (centre.GetSpanIndex() < 0 || (centre.GetPoint(this) - point).Length() > maxDistance)
        return false;
    // A tab never takes the whole of a closed contour.
    const double half = std::min(length, 0.9 * total) / 2.0;
    vdContourCarriage rear = centre, front = centre;
    const int count = GetSpanCount();
    if (!rear.MoveBy(this, -half) || !front.MoveBy(this, half) || rear.GetSpanIndex() < 0
        || rear.GetSpanIndex() >= count || front.GetSpanIndex() < 0 || front.GetSpanIndex() >= count)
        return false;
    vdSpan* s1 = GetSpan(rear.GetSpanIndex());
    vdSpan* s2 = GetSpan(front.GetSpanIndex());
    double t1 = rear.GetFraction(), t2 = front.GetFraction();
    const bool wraps = IsClosed() && !IsPoint();
    if (s1 == s2 && (t1 <= t2 || !wraps))
        return MakeTabOnSpan(s1, std::min(t1, t2), std::max(t1, t2), height);
    if (s1 == s2) {
        // The tab went round a closed contour and both its ends fall on one span, the rear ahead of
        // the front: the tab is all but the gap between them, not the gap itself. Cut the span at the
        // front end so the ends lie on two spans.
        vdSpan* head = nullptr;
        vdSpan* tail = nullptr;
        if (!SplitSpanAt(s1, t2, false, &head, &tail))
            return false;
        s1 = tail;
        s2 = head;
        t1 = (t1 - t2) / (1.0 - t2);
        t2 = 1.0;
    }

    // The span after s1 is taken before s1 is cut: its pieces go in before it.
    auto pos = std::next(FindSpan(s1));
    if (!MakeTabOnSpan(s1, t1, 1.0, height))
        return false;
    for (int steps = 0; steps <= 2 * count; ++steps) {
        if (pos == m_spans.end()) {
            if (!wraps)
                return false;
            pos = m_spans.begin();
        }
        vdSpan* span = *pos;
        if (span == s2)
            return MakeTabOnSpan(s2, 0.0, t2, height);
        const auto next = std::next(pos);
        if (!MakeTabOnSpan(span, 0.0, 1.0, height))
            return false;
        pos = next;
    }
    return false;
}

bool vdContour::MakeTabOnSpan(vdSpan* span, double a, double b, double height)
{
    if (!span)
        return false;
    const double d = b - a;
    if (span->GetLength(m_tolerance) * d < 0.001 && d < 0.01)
        return true;  // too short to hold anything
    if (d > 0.99)
        return ConvertSpanToTabSpans(span, height);
    if (FindSpan(span) == m_spans.end())
        return false;
    vdSpan* first = nullptr;
    vdSpan* second = nullptr;
    vdSpan* part = nullptr;
    vdSpan* before = nullptr;
    vdSpan* after = nullptr;
    if (a <= 0.0001) {
        if (!SplitSpanAt(span, b, false, &first, &second))
            return false;
        part = first;
        after = second;
    } else if (b > 0.9999) {
        if (!SplitSpanAt(span, a, false, &first, &second))
            return false;
        before = first;
        part = second;
    } else {
        if (!SplitSpanAt(span, a, false, &first, &second))
            return false;
        before = first;
        vdSpan* rest = second;
        if (!SplitSpanAt(rest, (b - a) / (1.0 - a), false, &first, &second))
            return false;
        part = first;
        after = second;
    }
    // A tab end a hair from an arc's end leaves a piece shorter than any machine resolves, too
    // short to tell a circle: it is cut as the line it is.
    StraightenShortArc(before);
    StraightenShortArc(after);
    return ConvertSpanToTabSpans(part, height);
}

bool vdContour::ConvertSpanToTabSpans(vdSpan* span, double height)
{
    if (!span)
        return false;
    if (IsTab(span))
        return true;
    if (IsStraightKind(span->GetKind())) {
        auto* tab = new vdTabLineSpan(span->GetStart(), span->GetEnd(), height);
        if (!ReplaceSpan(span, tab)) {
            delete tab;
            return false;
        }
        delete span;
        return true;
    }
    const auto pos = FindSpan(span);
    std::vector<gePoint3> points;
    if (pos == m_spans.end() || span->FlattenToPoints(points, m_tolerance, true) < 2)
        return false;
    // Every chord at the span's start z, as the arc lies in that plane. The chords of an arc
    // remember it, so that a flat tab is still cut as the arc.
    const double z = span->GetStart().z;
    // Only an arc with a circle of its own is remembered: a straight arc's centre is the middle of
    // its chord, and a run of its chords cut as an arc about it would be a half circle.
    const auto* arc = dynamic_cast<const vdArcSpan*>(span);
    if (arc && !HasCircle(*arc, m_tolerance))
        arc = nullptr;
    gePoint2 centre;
    if (arc)
        arc->GetSweepAngle(nullptr, &centre);
    for (size_t i = 1; i < points.size(); ++i) {
        const gePoint3 a(points[i - 1].x, points[i - 1].y, z), b(points[i].x, points[i].y, z);
        auto* chord = new vdTabLineSpan(a, b, height);
        if (arc)
            chord->SetSourceArc(centre, arc->IsCounterClockwise());
        m_spans.insert(pos, chord);
    }
    m_spans.erase(pos);
    delete span;
    ClearCache();
    return true;
}

bool vdContour::ShapeTabs(bool triangular)
{
    if (m_spans.empty())
        return true;
    const auto anchor = std::find_if(m_spans.begin(), m_spans.end(), [](const vdSpan* s) { return !IsTab(s); });
    if (anchor == m_spans.end())
        return true;  // all tab: no run has an edge to start from
    const bool wraps = IsClosed() && !IsPoint();
    const auto last = std::prev(m_spans.end());
    // One step on, wrapping round a closed contour; end() where an open one stops.
    auto advance = [&](vdSpanPos p) {
        if (!wraps && p == last)
            return m_spans.end();
        ++p;
        return (p == m_spans.end() && wraps) ? m_spans.begin() : p;
    };
    const int limit = GetSpanCount() + 1;
    int visits = 0;
    auto pos = advance(anchor);
    while (pos != m_spans.end() && pos != anchor) {
        if (!wraps && pos == last)
            break;  // a run that would begin at the very end is not shaped
        if (!IsTab(*pos)) {
            if (++visits > limit)
                return false;
            pos = advance(pos);
            continue;
        }
        const auto first = pos;
        auto runLast = pos;
        double length = 0.0;
        for (;;) {
            if (++visits > limit)
                return false;
            length += (*pos)->GetLength(m_tolerance);
            runLast = pos;
            pos = advance(pos);
            if (pos == m_spans.end() || pos == anchor || !IsTab(*pos))
                break;
        }
        // pos is the span after the run (or none): shaping inserts only before it.
        if (!ShapeTabRun(first, runLast, length, triangular))
            return false;
    }
    ClearCache();
    return true;
}

bool vdContour::ShapeTabRun(vdSpanPos first, vdSpanPos last, double runLength, bool triangular)
{
    if (first == m_spans.end() || last == m_spans.end() || runLength <= 0.0 || !IsTab(*first) || !IsTab(*last))
        return false;
    auto* firstTab = static_cast<vdTabLineSpan*>(*first);
    const double height = firstTab->GetHeight();
    if (height <= 0.0)
        return false;
    if (!triangular)
        return InsertTabRamps(first, last, *first, *last, height);

    const bool wraps = IsClosed() && !IsPoint();
    double before = 0.0;
    auto pos = first;
    for (;;) {
        if (!IsTab(*pos))
            return false;
        auto* tab = static_cast<vdTabLineSpan*>(*pos);
        const bool atLast = pos == last;
        auto next = std::next(pos);
        const double own = tab->GetLength(m_tolerance);
        tab->SetHeight(height);
        const double l = before / runLength, m = (before + own) / runLength;
        if (l < 0.49 && m > 0.51) {
            if (!SplitTabSpan(tab, pos, l, m))
                return false;
        } else {
            tab->SetRatios(vdTabRampRatio(l), vdTabRampRatio(m));
            tab->ApplyHeight(false);
        }
        before += own;
        if (atLast)
            break;
        if (next == m_spans.end()) {
            if (!wraps)
                break;
            next = m_spans.begin();
        }
        pos = next;
    }
    ClearCache();
    return true;
}

bool vdContour::SplitTabSpan(vdSpan* span, vdSpanPos pos, double l, double m)
{
    if (!IsTab(span) || pos == m_spans.end() || *pos != span || !(m > l))
        return false;
    vdSpan* a = nullptr;
    vdSpan* b = nullptr;
    if (!span->SplitAt((0.5 - l) / (m - l), a, b) || !IsTab(a) || !IsTab(b)) {
        delete a;
        delete b;
        return false;
    }
    auto* up = static_cast<vdTabLineSpan*>(a);
    auto* down = static_cast<vdTabLineSpan*>(b);
    up->SetRatios(vdTabRampRatio(l), 1.0);
    up->ApplyHeight(false);
    down->SetRatios(1.0, vdTabRampRatio(m));
    down->ApplyHeight(false);
    *pos = down;
    m_spans.insert(pos, up);
    delete span;
    ClearCache();
    return true;
}

bool vdContour::InsertTabRamps(vdSpanPos first, vdSpanPos last, vdSpan* firstSpan, vdSpan* lastSpan, double height)
{
    if (first == m_spans.end() || last == m_spans.end() || !firstSpan || !lastSpan)
        return false;
    const gePoint3 lift(0.0, 0.0, height);
    auto* up = new vdTabLineSpan(firstSpan->GetStart(), firstSpan->GetStart() + lift, height);
    up->SetRatios(0.0, 1.0);
    m_spans.insert(first, up);
    auto* down = new vdTabLineSpan(lastSpan->GetEnd() + lift, lastSpan->GetEnd(), height);
    down->SetRatios(1.0, 0.0);
    m_spans.insert(std::next(last), down);

    const bool wraps = IsClosed() && !IsPoint();
    auto raise = [height](vdSpan* span) {
        if (!IsTab(span))
            return false;
        auto* tab = static_cast<vdTabLineSpan*>(span);
        tab->SetHeight(height);
        tab->SetRatios(1.0, 1.0);
        tab->ApplyHeight(false);
        return true;
    };
    ClearCache();
    if (!raise(*last))
        return false;
    for (auto pos = first; pos != last;) {
        if (!raise(*pos))
            return false;
        ++pos;
        if (pos == m_spans.end()) {
            if (!wraps)
                break;
            pos = m_spans.begin();
        }
    }
    return true;
}
