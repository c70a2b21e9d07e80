// vdContour: editing the span list as a list.
#include <algorithm>
#include <iterator>
#include <memory>

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"

// Walks the list from the front, so fetching spans by rising index in a loop costs quadratic time.
// An index outside 0 to count - 1 gives null.
vdSpan* vdContour::GetSpan(int index) const
{
    if (index < 0 || index >= GetSpanCount())
        return nullptr;
    return *std::next(m_spans.begin(), index);
}

// Compares pointers, not geometry, and gives -1 for a span that is not in this contour.
int vdContour::GetSpanIndex(const vdSpan* span) const
{
    int i = 0;
    for (const vdSpan* s : m_spans) {
        if (s == span)
            return i;
        ++i;
    }
    return -1;
}

// An unknown span gives end(), which the callers here test before they use the position.
vdSpanPos vdContour::FindSpan(const vdSpan* span) { return std::find(m_spans.begin(), m_spans.end(), span); }

// Hands back the span at pos and then moves pos on, from the last span round to the first. On a
// non-empty list pos therefore never comes to rest on end(), so a caller must stop by counting or
// by recognising the span it began with.
vdSpan* vdContour::GetNextWrapping(vdSpanPos& pos)
{
    if (pos == m_spans.end())
        return nullptr;
    vdSpan* span = *pos;
    if (++pos == m_spans.end())
        pos = m_spans.begin();
    return span;
}

// Mirror of GetNextWrapping: the current span is returned first, and stepping back from the first
// span lands on the last.
vdSpan* vdContour::GetPrevWrapping(vdSpanPos& pos)
{
    if (pos == m_spans.end())
        return nullptr;
    vdSpan* span = *pos;
    pos = pos == m_spans.begin() ? std::prev(m_spans.end()) : std::prev(pos);
    return span;
}

// Wraps round the list only when the contour is closed. True needs two different neighbours: a
// closed contour of two spans finds the same span on both sides and gives false, though both
// outputs are still filled in.
bool vdContour::GetNeighbours(vdSpanPos pos, vdSpan*& previous, vdSpan*& next)
{
    previous = next = nullptr;
    if (pos == m_spans.end())
        return false;
    const bool closed = IsClosed();
    if (pos != m_spans.begin())
        previous = *std::prev(pos);
    else if (closed)
        previous = m_spans.back();
    if (std::next(pos) != m_spans.end())
        next = *std::next(pos);
    else if (closed)
        next = m_spans.front();
    return previous && next && previous != next;
}

void vdContour::RemoveAllSpans()
{
    DeleteSpans();
    ClearCache();
    m_linkMark = 0;
}

// Unlinks the span without deleting it, so the caller owns the result. The cached measures go
// because the shape has changed.
vdSpan* vdContour::RemoveFirstSpan()
{
    if (m_spans.empty())
        return nullptr;
    vdSpan* span = m_spans.front();
    m_spans.pop_front();
    ClearCache();
    return span;
}

vdSpan* vdContour::RemoveLastSpan()
{
    if (m_spans.empty())
        return nullptr;
    vdSpan* span = m_spans.back();
    m_spans.pop_back();
    ClearCache();
    return span;
}

vdSpan* vdContour::RemoveSpanAt(vdSpanPos pos)
{
    if (pos == m_spans.end())
        return nullptr;
    vdSpan* span = *pos;
    m_spans.erase(pos);
    ClearCache();
    return span;
}

// Deleting null does nothing, so an empty contour needs no test of its own and simply gives false.
bool vdContour::DeleteFirstSpan()
{
    vdSpan* span = RemoveFirstSpan();
    delete span;
    return span != nullptr;
}

bool vdContour::DeleteLastSpan()
{
    vdSpan* span = RemoveLastSpan();
    delete span;
    return span != nullptr;
}

// Deletes from first up to and including last, in list order and without wrapping. If last does
// not come after first, everything to the end of the list goes; if first is not found, nothing
// does.
void vdContour::RemoveSpanRange(const vdSpan* first, const vdSpan* last)
{
    auto pos = FindSpan(first);
    while (pos != m_spans.end()) {
        vdSpan* span = *pos;
        pos = m_spans.erase(pos);
        delete span;
        if (span == last)
            break;
    }
    ClearCache();
}

bool vdContour::InsertSpanBefore(vdSpanPos pos, vdSpan* span)
{
    if (!span || pos == m_spans.end())
        return false;
    m_spans.insert(pos, span);
    return true;
}

// The span that was at pos is neither deleted nor returned, so the caller must already hold it. On
// false the new span still belongs to the caller.
bool vdContour::ReplaceSpanAt(vdSpanPos pos, vdSpan* span)
{
    if (!span || pos == m_spans.end())
        return false;
    *pos = span;
    ClearCache();
    return true;
}

bool vdContour::ReplaceSpan(const vdSpan* oldSpan, vdSpan* newSpan) { return ReplaceSpanAt(FindSpan(oldSpan), newSpan); }

// Takes over all spans of other and deletes it. On false other is untouched and stays with the
// caller.
bool vdContour::Append(vdContour* other)
{
    if (!other || other->IsEmpty() || other == this)
        return false;
    if (!m_spans.empty()) {
        // Whatever the gap, both sides of the joint move to its middle so that the spans meet
        // exactly: an end at x = 10 and a start at x = 10.02 both become 10.01.
        const gePoint3 mid = (m_spans.back()->GetEnd() + other->m_spans.front()->GetStart()) * 0.5;
        m_spans.back()->SetEnd(mid);
        other->m_spans.front()->SetStart(mid);
        m_id = std::min(m_id, other->m_id);
    }
    // The splice moves the list nodes and leaves other empty, so deleting it next cannot take the
    // moved spans along.
    m_spans.splice(m_spans.end(), other->m_spans);
    delete other;
    ClearCache();
    return true;
}

// Moves span and everything after it into a new contour that the caller owns; this one keeps the
// spans before it. With drop the named span is deleted instead of moved, so dropping the last span
// shortens this contour and still returns null.
vdContour* vdContour::SplitOff(const vdSpan* span, bool drop)
{
    auto pos = FindSpan(span);
    if (pos == m_spans.end())
        return nullptr;
    auto result = std::make_unique<vdContour>();
    result->m_id = m_id;
    result->m_tolerance = m_tolerance;
    while (pos != m_spans.end()) {
        vdSpan* s = *pos;
        pos = m_spans.erase(pos);
        if (drop && s == span) {
            delete s;
            continue;
        }
        if (!result->AddSpan(s))
            result->m_spans.push_back(s);  // consecutive spans always continue; keep them regardless
    }
    ClearCache();
    if (result->IsEmpty())
        return nullptr;
    result->m_uuid = m_uuid;
    return result.release();
}

// Replaces span by its two parts, after which the caller's pointer to span is dangling. The
// outputs are set only when a real split took place, and stay null when the contour was merely
// rotated.
bool vdContour::SplitSpanAt(vdSpan* span, double t, bool makeStart, vdSpan** firstPart, vdSpan** secondPart)
{
    if (firstPart)
        *firstPart = nullptr;
    if (secondPart)
        *secondPart = nullptr;
    auto pos = FindSpan(span);
    if (pos == m_spans.end())
        return false;
    const bool closed = IsClosed();
    // At or beyond either end there is nothing to cut; the request can only mean that a closed
    // contour should start at that end of the span.
    if (t <= 0.0 || t >= 1.0) {
        if (!makeStart || !closed)
            return false;
        if (t <= 0.0) {
            const bool wasFirst = m_spans.front() == span;
            SetStartSpan(span);
            return !wasFirst;
        }
        // The end of this span is the start of the following one, which after the last span is the
        // first.
        auto next = std::next(pos);
        SetStartSpan(next == m_spans.end() ? m_spans.front() : *next);
        return true;
    }
    vdSpan *a = nullptr, *b = nullptr;
    // A split that yields only one part counts as failed: that part is deleted and the list still
    // holds the original span.
    if (!span->SplitAt(t, a, b) || !a || !b) {
        delete a;
        delete b;
        return false;
    }
    *pos = a;
    m_spans.insert(std::next(pos), b);
    delete span;
    if (firstPart)
        *firstPart = a;
    if (secondPart)
        *secondPart = b;
    // Starting at b puts the cut at the contour's start and a at the end of the list: A B C cut in
    // B becomes B2 C A B1.
    if (makeStart && closed)
        return SetStartSpan(b);
    ClearCache();
    return true;
}

bool vdContour::SplitSpanAtIndex(int index, double t)
{
    vdSpan* span = GetSpan(index);
    if (!span)
        return false;
    SplitSpanAt(span, t, true);
    return true;
}

// Shortens the existing span and adds a new one for the rest, so pos and pointers to the span stay
// valid and now mean the first part. The test is written so that a NaN parameter is refused too.
bool vdContour::SplitLineSpan(vdSpanPos pos, double t)
{
    if (pos == m_spans.end() || !(t > 0.0 && t < 1.0) || !(*pos)->IsLine())
        return false;
    vdSpan* span = *pos;
    const gePoint3 p = span->GetStart() + (span->GetEnd() - span->GetStart()) * t;
    // The new span must be built before SetEnd moves the old end, which it reads. A line from x =
    // 0 to 10 with t = 0.25 becomes 0 to 2.5 and 2.5 to 10.
    m_spans.insert(std::next(pos), new vdLineSpan(p, span->GetEnd(), vdKindLine));
    span->SetEnd(p);
    return true;
}

namespace {
// Control index (0 or 1) of an arc converted to a Bezier.
bool ArcBezierControl(const vdSpan* arc, int index, gePoint2& control)
{
    const auto* a = dynamic_cast<const vdArcSpan*>(arc);
    if (!a)
        return false;
    // The converted curve is needed only for its control point and is freed on return.
    std::unique_ptr<vdBezierSpan> bezier(vdArcToBezier(*a));
    if (!bezier)
        return false;
    control = bezier->GetControlPoint(index);
    return true;
}
}  // namespace

// Replaces a and the span b that directly follows it by one span from a's start to b's end; on
// success both old spans are deleted. The order of the arguments matters, and the last span is
// followed by the first only in a closed contour.
bool vdContour::MergeAdjacentSpans(vdSpan* a, vdSpan* b)
{
    if (!a || !b)
        return false;
    auto posA = FindSpan(a);
    auto posB = FindSpan(b);
    if (posA == m_spans.end() || posB == m_spans.end())
        return false;
    const bool closed = IsClosed();
    auto afterA = std::next(posA);
    if (afterA == m_spans.end()) {
        if (!closed)
            return false;
        afterA = m_spans.begin();
    }
    if (afterA != posB)
        return false;

    if (a->GetStart().IsNear(b->GetEnd(), m_tolerance)) {
        // The two make a loop of their own: drop them and join the spans on either side.
        ClearCache();
        // With no more than these two spans the loop is the whole contour, so it is kept and the
        // merge refused.
        if (m_spans.size() <= 2)
            return false;
        vdSpan* before = nullptr;
        vdSpan* after = nullptr;
        if (posA != m_spans.begin())
            before = *std::prev(posA);
        else if (closed)
            before = m_spans.back();
        if (std::next(posB) != m_spans.end())
            after = *std::next(posB);
        else if (closed)
            after = m_spans.front();
        m_spans.erase(posA);
        m_spans.erase(FindSpan(b));
        delete a;
        delete b;
        // If one span is left in a closed contour it is its own neighbour on both sides, and its
        // ends are not moved.
        if (before && after && before != after) {
            const gePoint3 mid = (before->GetEnd() + after->GetStart()) * 0.5;
            before->SetEnd(mid);
            after->SetStart(mid);
        }
        return true;
    }

    // The merged kind follows the curved partner. A Bezier wins over an arc or a line, an arc wins
    // over a line, and of two arcs the first one's bulge is used.
    const int ka = a->GetKind(), kb = b->GetKind();
    const bool bezA = ka == vdKindBezier, bezB = kb == vdKindBezier;
    const bool arcA = vdSpan::IsArcKind(ka), arcB = vdSpan::IsArcKind(kb);
    const gePoint3 s = a->GetStart(), e = b->GetEnd();
    vdSpan* merged = nullptr;
    gePoint2 c1, c2;
    if (bezA && bezB) {
        merged = new vdBezierSpan(s, e, a->GetControlPoint(0), b->GetControlPoint(1));
    } else if (bezA && arcB) {
        if (ArcBezierControl(b, 1, c2))
            merged = new vdBezierSpan(s, e, a->GetControlPoint(0), c2);
    } else if (bezA) {
        // A line has no control point, so one is placed half its length back from its end along
        // its direction: 5 units back for a line of length 10. A shorter line than the limit gives
        // no curve here.
        const double half = b->GetChordLength() / 2.0;
        if (half > 0.00001)
            merged = new vdBezierSpan(s, e, a->GetControlPoint(0), b->GetEndXY() - b->GetEndDirection(true) * half);
    } else if (ka == vdKindLine && bezB) {
        const double half = a->GetChordLength() / 2.0;
        if (half > 0.00001)
            merged = new vdBezierSpan(s, e, a->GetStartXY() + a->GetStartDirection(true) * half, b->GetControlPoint(1));
    } else if (ka == vdKindLine && arcB) {
        merged = new vdArcSpan(s, e, static_cast<const vdArcSpan*>(b)->GetBulge(), vdKindArc);
    } else if (arcA && bezB) {
        if (ArcBezierControl(a, 0, c1))
            merged = new vdBezierSpan(s, e, c1, b->GetControlPoint(1));
    } else if (arcA) {
        merged = new vdArcSpan(s, e, static_cast<const vdArcSpan*>(a)->GetBulge(), vdKindArc);
    }
    // Two lines arrive here, and so does any pair above for which no control point could be found.
    if (!merged)
        merged = new vdLineSpan(s, e, vdKindLine);
    *posA = merged;
    m_spans.erase(FindSpan(b));
    delete a;
    delete b;
    ClearCache();
    return true;
}

// Both the direction of each span and their order in the list must turn, or the ends would no
// longer meet.
bool vdContour::Reverse()
{
    if (m_spans.empty())
        return true;
    for (vdSpan* span : m_spans)
        if (!span->Reverse())
            return false;
    m_spans.reverse();
    // Only a known area turns over (an unknown one stays a plain 0, as stored files hold it).
    if (m_areaValid)
        m_signedArea = -m_signedArea;
    return true;
}

// Rotates the list of a closed contour without changing a span. The nodes before pos move to the
// back, so A B C D started at C becomes C D A B.
bool vdContour::SetStartSpan(const vdSpan* span)
{
    if (!span || !IsClosed())
        return false;
    if (m_spans.front() == span)
        return true;
    auto pos = FindSpan(span);
    if (pos == m_spans.end())
        return false;
    m_spans.splice(m_spans.end(), m_spans, m_spans.begin(), pos);
    return true;
}

// Considers span starts only, measured in XY, and cuts no span. The strict comparison lets the
// earliest of equally near starts win.
bool vdContour::SetStartNearest(const gePoint2& point)
{
    if (!IsClosed() || IsEmpty())
        return false;
    double best = 1e16;
    const vdSpan* found = nullptr;
    for (const vdSpan* span : m_spans) {
        const double d = (span->GetStartXY() - point).LengthSquared();
        if (d < best) {
            best = d;
            found = span;
        }
    }
    if (!found)
        return false;
    if (found == m_spans.front())
        return true;
    return SetStartSpan(found);
}

// A parameter inside the span cuts it there; at or past an end the contour is only rotated, to
// this span or to the following one.
bool vdContour::SetStartAt(int index, double t)
{
    vdSpan* span = GetSpan(index);
    if (!span || !IsClosed())
        return false;
    if (t <= 0.0)
        return SetStartSpan(span);
    if (t >= 1.0) {
        vdSpanPos pos = FindSpan(span);
        ++pos;
        return SetStartSpan(pos == m_spans.end() ? m_spans.front() : *pos);
    }
    return SplitSpanAt(span, t, true);
}

// Among equally low starts the first in the list wins, so a contour already starting at the lowest
// height is left alone.
bool vdContour::SetStartAtLowestZ()
{
    if (!IsClosed() || IsEmpty())
        return false;
    const vdSpan* lowest = m_spans.front();
    for (const vdSpan* span : m_spans)
        if (span->GetStart().z < lowest->GetStart().z)
            lowest = span;
    return SetStartSpan(lowest);
}

// Finds the closest pair of span starts between the contours and passes on the other contour's
// point. The target stays unset if either list is empty.
bool vdContour::SetStartNearestTo(const vdContour& other)
{
    double best = 99999999999.999;
    gePoint2 target;
    for (const vdSpan* mine : m_spans)
        for (const vdSpan* theirs : other.m_spans) {
            const double d = (mine->GetStartXY() - theirs->GetStartXY()).LengthSquared();
            if (d < best) {
                best = d;
                target = theirs->GetStartXY();
            }
        }
    if (target.IsUnset())
        return false;
    return SetStartNearest(target);
}

// Makes one contour of this one and a closed island by running a link out, round the island and
// back. On success the island is deleted; on false it stays with the caller.
bool vdContour::JoinIsland(vdContour* island, double distance, bool searchAll)
{
    if (!island || island == this || !island->IsClosed() || island->IsEmpty() || IsEmpty())
        return false;
    double best = geUnset;
    vdSpan* mine = nullptr;
    vdSpan* theirs = nullptr;
    const double stop = distance * distance;
    bool done = false;
    // Without searchAll only the start of the first span is tried against the island. The search
    // also ends at the first pair closer than distance, which need not be the nearest.
    for (vdSpan* m : m_spans) {
        for (vdSpan* t : island->m_spans) {
            const double d = (m->GetStartXY() - t->GetStartXY()).LengthSquared();
            if (d < best) {
                best = d;
                mine = m;
                theirs = t;
                if (d < stop) {
                    done = true;
                    break;
                }
            }
        }
        if (done || !searchAll)
            break;
    }
    if (!mine || !island->SetStartSpan(theirs))
        return false;
    const gePoint3 from = mine->GetStart();
    const gePoint3 to = island->GetStartPoint();
    auto pos = FindSpan(mine);
    // All three insertions go before the same pos, so they line up as link out, island spans, link
    // back, mine. The island was rotated to start at to and is closed, so it also ends where the
    // link back begins.
    m_spans.insert(pos, new vdLineSpan(from, to, vdKindIslandLinkOut));
    m_spans.splice(pos, island->m_spans);
    m_spans.insert(pos, new vdLineSpan(to, from, vdKindIslandLinkBack));
    delete island;
    ClearCache();
    return true;
}
