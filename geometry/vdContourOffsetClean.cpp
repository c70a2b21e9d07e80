// vdContour: turning raw clearance-band offsets into machinable paths. The band walker reaches every
// offset element through straight spokes: a piece (kind 3) leads out to the offset, a connector (kind 4)
// leads back. Spikes (out and straight back) go, short loops at sharp corners are trimmed, and each
// corner (connector then piece) becomes one joining arc. Joining arcs carry the mark bit 0x100 in their
// kind word while the clean-up runs.
#include <cmath>
#include <iterator>
#include <memory>

#include "geometry/geIntersect.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"

namespace {
constexpr int kJoiningArcMark = 0x100;

bool IsPiece(const vdSpan* s) { return s->GetKind() == vdKindOffsetPiece; }
bool IsConnector(const vdSpan* s) { return s->GetKind() == vdKindConnector; }
// The merge, cut and split passes pick their spans with this test, so arcs that were in the offset
// before the corners were joined are left alone.
bool IsMarkedArc(const vdSpan* s) { return (s->GetStoredKind() & kJoiningArcMark) != 0 && s->IsArc(); }

// The centre of an arc span and its turning direction.
gePoint2 ArcCentre(const vdArcSpan& arc)
{
    gePoint3 c;
    arc.GetCentre(c);
    return c.XY();
}

// Where the span meets the circle (P, r): 0, 1 or 2 points. Straight spans as segments, the rest as arcs.
int SpanCircleHits(const vdSpan* span, const gePoint3& p, double r, gePoint3 hits[2])
{
    // The intersection is taken as that of the whole line, so each point is kept only if its
    // parameter u along the segment lies in 0 to 1, with a hair of slack for the ends. For a
    // segment from (0,0) to (10,0), a hit at (12,0) gives u = 1.2 and is dropped. A line of zero
    // length gives no hits, which also avoids the division by zero.
    if (span->IsLine()) {
        gePoint3 o1, o2;
        const int n = geIntersectLineCircle(span->GetStart(), span->GetEnd(), p, r, o1, o2);
        const gePoint3 d = span->GetEnd() - span->GetStart();
        const double len2 = d.LengthSquared();
        int count = 0;
        for (int i = 0; i < n && len2 > 0.0; ++i) {
            const gePoint3& q = i == 0 ? o1 : o2;
            const double u = (q - span->GetStart()).Dot(d) / len2;
            if (u >= -1e-12 && u <= 1.0 + 1e-12)
                hits[count++] = q;
        }
        return count;
    }
    // A span that is neither line nor arc, such as the single point RemoveSpike can leave behind,
    // meets nothing.
    const auto* arc = dynamic_cast<const vdArcSpan*>(span);
    if (!arc)
        return 0;
    gePoint3 centre;
    return geIntersectArcCircle(*arc, p.XY(), r, hits[0], hits[1], centre);
}

// The part of span from a to b: a line of the span's kind, or an arc (kind 0) about its centre.
vdSpan* SpanPart(const vdSpan* span, const gePoint3& a, const gePoint3& b)
{
    if (const auto* arc = span->IsArc() ? dynamic_cast<const vdArcSpan*>(span) : nullptr)
        return new vdArcSpan(a, b, ArcCentre(*arc), arc->IsCounterClockwise());
    return new vdLineSpan(a, b, span->GetKind());
}
}  // namespace

// True when only spokes are left and nothing of the offset itself. An empty contour also gives
// true, as the loop finds no exception.
bool vdContour::IsAllOffsetPieces() const
{
    for (const vdSpan* span : m_spans)
        if (!IsPiece(span) && !IsConnector(span))
            return false;
    return true;
}

// Cuts off the part of the span that starts inside the circle. False means there is nothing to
// trim here: the span starts outside, or no crossing was found. True with a null result means the
// whole span is swallowed; true with a result hands the caller a new span to own, while the
// original is untouched. With radius 5 about (0,0), a line from (3,0) to (9,0) gives a result from
// (5,0) to (9,0).
bool vdContour::TrimSpanStartInCircle(const vdSpan* span, const gePoint3& centre, double radius,
                                      vdSpan*& result) const
{
    result = nullptr;
    if ((span->GetStart() - centre).Length() > radius)
        return false;
    // Only the two ends are tested, so an arc that bulges out of the circle and comes back still
    // counts as swallowed.
    if ((span->GetEnd() - centre).Length() < radius)
        return true;
    gePoint3 hits[2];
    const int n = SpanCircleHits(span, centre, radius, hits);
    if (n == 0)
        return false;
    gePoint3 hit = hits[0];
    // Of two crossings the one nearer the end is the last way out of the circle, so the part kept
    // does not dip back in.
    if (n == 2 && (hits[1] - span->GetEnd()).LengthSquared() < (hits[0] - span->GetEnd()).LengthSquared())
        hit = hits[1];
    // A remainder this short is treated as nothing left, so no sliver span is created.
    if (hit.IsNear(span->GetEnd(), m_tolerance * 0.01))
        return true;
    result = SpanPart(span, hit, span->GetEnd());
    return true;
}

// The mirror of TrimSpanStartInCircle for walking backwards: the end lies in the circle, the
// crossing nearer the start is used, and the result runs from the start to it. The return value
// and ownership follow the same rules.
bool vdContour::TrimSpanEndInCircle(const vdSpan* span, const gePoint3& centre, double radius, vdSpan*& result) const
{
    result = nullptr;
    if ((span->GetEnd() - centre).Length() > radius)
        return false;
    if ((span->GetStart() - centre).Length() < radius)
        return true;
    gePoint3 hits[2];
    const int n = SpanCircleHits(span, centre, radius, hits);
    if (n == 0)
        return false;
    gePoint3 hit = hits[0];
    if (n == 2 &&
        (hits[1] - span->GetStart()).LengthSquared() < (hits[0] - span->GetStart()).LengthSquared())
        hit = hits[1];
    if (hit.IsNear(span->GetStart(), m_tolerance * 0.01))
        return true;
    result = SpanPart(span, span->GetStart(), hit);
    return true;
}

// A piece shorter than distance is stretched until it ends on the circle of that radius about its
// own start, and the path inside the circle is dropped. With distance 5, a piece from (0,0) to
// (3,0) followed by a line up to (3,10) becomes a piece from (0,0) to (3,4), and the line then
// starts at (3,4). Returns the number of short pieces found, whether or not anything could be
// trimmed after them.
int vdContour::TrimAfterShortPieces(double distance)
{
    int shortPieces = 0;
    bool open = false;
    gePoint3 p;
    vdSpan* trimmed = nullptr;
    bool wrapped = false;
    for (auto pos = m_spans.begin();;) {
        if (pos == m_spans.end()) {
            // A trim still open at the tail goes on round the front, once.
            if (!open || wrapped)
                break;
            wrapped = true;
            pos = m_spans.begin();
            continue;
        }
        vdSpan* span = *pos;
        // The second lap exists only to finish the trim still open at the tail; once that closes,
        // the remaining spans have already been walked.
        if (wrapped && !open)
            break;
        if (IsPiece(span)) {
            if (wrapped && (span == trimmed || span->GetChordLength() < 0.999 * distance))
                break;  // round to where the walk began: this piece has had its turn
            if (span->GetChordLength() < 0.999 * distance) {
                ++shortPieces;
                open = true;
                p = span->GetStart();
                trimmed = span;
            }
            ++pos;
            continue;
        }
        if (!open) {
            ++pos;
            continue;
        }
        // A connector belongs to the next corner, so the trim stops in front of it and leaves it
        // whole.
        if (IsConnector(span)) {
            open = false;
            ++pos;
            continue;
        }
        vdSpan* outside = nullptr;
        if (!TrimSpanStartInCircle(span, p, distance, outside)) {
            open = false;
            ++pos;
        } else if (!outside) {
            // The piece takes over the end of the swallowed span, so the path has no gap even if
            // the next span stops the trim.
            trimmed->SetEnd(span->GetEnd());
            pos = m_spans.erase(pos);
            delete span;
        } else {
            trimmed->SetEnd(outside->GetStart());
            *pos = outside;
            delete span;
            open = false;
            ++pos;
        }
    }
    ClearCache();
    return shortPieces;
}

// The same trim in the other direction: a connector shorter than distance has its start moved back
// along the path to the circle about its own end. A piece stops the walk here, as a connector does
// in TrimAfterShortPieces. Returns the number of short connectors found.
int vdContour::TrimBeforeShortConnectors(double distance)
{
    int shortConnectors = 0;
    bool open = false;
    gePoint3 p;
    vdSpan* trimmed = nullptr;
    bool wrapped = false;
    // Walking backwards with a forward iterator: pos is one past the span looked at.
    for (auto pos = m_spans.end();;) {
        if (pos == m_spans.begin()) {
            if (!open || wrapped)
                break;
            wrapped = true;
            pos = m_spans.end();
            continue;
        }
        auto here = std::prev(pos);
        vdSpan* span = *here;
        if (wrapped && !open)
            break;
        if (IsConnector(span)) {
            if (wrapped && (span == trimmed || span->GetChordLength() < 0.999 * distance))
                break;
            if (span->GetChordLength() < 0.999 * distance) {
                ++shortConnectors;
                open = true;
                p = span->GetEnd();
                trimmed = span;
            }
            pos = here;
            continue;
        }
        if (!open) {
            pos = here;
            continue;
        }
        if (IsPiece(span)) {
            open = false;
            pos = here;
            continue;
        }
        vdSpan* outside = nullptr;
        if (!TrimSpanEndInCircle(span, p, distance, outside)) {
            open = false;
            pos = here;
        } else if (!outside) {
            trimmed->SetStart(span->GetStart());
            // Erasing gives the position after the removed span, which is again one past the next
            // span to look at, so the backward walk needs no further step.
            pos = m_spans.erase(here);
            delete span;
        } else {
            trimmed->SetStart(outside->GetEnd());
            *here = outside;
            delete span;
            open = false;
            pos = here;
        }
    }
    ClearCache();
    return shortConnectors;
}

// Takes out connector c and the piece k that follows it, possibly round the end of a closed
// contour, and deletes both. The next span is pulled back to where the connector began, which
// keeps the path connected. Returns the position to go on from, or the end when nothing follows.
// The two erases in a row rely on a container whose other positions stay valid.
vdSpanPos vdContour::RemoveSpike(vdSpanPos c, vdSpanPos k, bool closed)
{
    vdSpan* connector = *c;
    vdSpan* piece = *k;
    auto n = std::next(k);
    if (n == m_spans.end() && closed)
        n = m_spans.begin();
    if (n == m_spans.end() && !closed) {
        // The spike ends an open path: the path now ends where the spike began.
        m_spans.erase(c);
        m_spans.erase(k);
        delete connector;
        delete piece;
        ClearCache();
        return m_spans.end();
    }
    // The step past the piece has come round to the spike itself, so the spike was the whole
    // contour.
    if (n == m_spans.end() || *n == connector || *n == piece) {
        RemoveAllSpans();
        return m_spans.end();
    }
    (*n)->SetStart(connector->GetStart());
    m_spans.erase(c);
    m_spans.erase(k);
    delete connector;
    delete piece;
    ClearCache();
    // A lone remaining span is reduced to a point at its start, so the contour is not empty but
    // has no length.
    if (m_spans.size() == 1) {
        const gePoint3 at = m_spans.front()->GetStart();
        delete m_spans.front();
        m_spans.front() = new vdSpan(at);
        return m_spans.begin();
    }
    return n;
}

// False means there is nothing left to machine: the contour was empty, held only spokes, or
// collapsed once its spikes were gone. True is also the answer when no spike was found.
bool vdContour::RemoveOffsetSpikes(double distance)
{
    if (m_spans.empty() || IsAllOffsetPieces())
        return false;
    const bool closed = IsClosed();
    bool removed = false;
    gePoint3 p;
    for (auto pos = m_spans.begin(); pos != m_spans.end();) {
        vdSpan* span = *pos;
        if (!IsConnector(span)) {
            ++pos;
            continue;
        }
        p = span->GetEnd();
        auto k = std::next(pos);
        const bool wraps = k == m_spans.end();
        if (wraps)
            k = closed ? m_spans.begin() : m_spans.end();
        if (k == m_spans.end() || *k == span || !IsPiece(*k) ||
            !(*k)->GetEnd().IsNear(span->GetStart(), m_tolerance)) {
            ++pos;
            continue;
        }
        removed = true;
        // When the piece was the last span of a closed contour, the walk resumes at the front.
        // That cannot go on for ever, as each restart has cost the contour two spans.
        pos = RemoveSpike(pos, k, closed);
        // The span that followed the spike is looked at too: it may be the connector of the next one.
        if (wraps)
            break;
    }
    if (!removed)
        return true;
    ClearCache();
    if (m_spans.size() >= 3)
        return true;
    // With fewer than three spans left, the path survives only if some end lies further than
    // distance from p, the tip of the last connector examined. With distance 5 and the tip at
    // (0,0), spans between (3,0) and (0,4) are removed, while an end at (6,0) keeps them.
    for (const vdSpan* span : m_spans)
        if ((span->GetStart() - p).Length() > distance || (span->GetEnd() - p).Length() > distance)
            return true;
    RemoveAllSpans();  // the path has collapsed onto its spokes
    return false;
}

// Spans the corner from the connector's start to the piece's end with an arc whose radius is about
// the mean leg length. Null when these two points coincide, since there is then no chord to take a
// direction from. The caller owns the arc.
vdArcSpan* vdContour::CreateJoiningArc(const vdSpan* connector, const vdSpan* piece) const
{
    const gePoint3 a = connector->GetStart(), b = piece->GetEnd();
    if (a.IsNear(b, m_tolerance))
        return nullptr;
    const gePoint2 m = gePoint2::Midpoint(a.XY(), b.XY());
    const gePoint2 j = connector->GetEndXY();
    const double r = (connector->GetChordLength() + piece->GetChordLength()) / 2.0;
    gePoint2 n = (b.XY() - a.XY()).Perpendicular();
    n.Normalise();
    const double jm = (j - m).Length();
    // The height of the arc above its chord: radius less the distance from corner to chord
    // midpoint. For a corner at (0,0) with legs to (3,4) and (-3,4), r is 5, jm is 4 and the arc
    // rises 1 above the chord. It cannot be negative, as the median of a triangle is never longer
    // than the mean of the sides beside it. The side it rises on depends only on the direction
    // from a to b.
    const double e = jm < 1e-7 ? r : r - jm;
    return new vdArcSpan(a, b, m - n * e, vdKindArc);
}

// The arc takes the piece's slot and the connector's slot goes, so for a corner that wraps round a
// closed contour the arc ends up at the front. Both old spans are deleted. The caller tells an arc
// from a removed loop by testing the returned position for the mark.
vdSpanPos vdContour::ReplaceCornerByArc(vdSpanPos c, vdSpanPos k, bool closed)
{
    vdSpan* connector = *c;
    vdSpan* piece = *k;
    if (vdArcSpan* arc = CreateJoiningArc(connector, piece)) {
        arc->SetKind(vdKindArc | kJoiningArcMark);
        *k = arc;
        m_spans.erase(c);
        delete connector;
        delete piece;
        ClearCache();
        return k;
    }
    // The corner is a loop: both legs go and the span after them starts where they began.
    auto after = std::next(k);
    auto n = after;
    if (n == m_spans.end() && closed)
        n = m_spans.begin();
    if (n != m_spans.end() && *n != connector && *n != piece)
        (*n)->SetStart(connector->GetStart());
    m_spans.erase(c);
    m_spans.erase(k);
    delete connector;
    delete piece;
    ClearCache();
    return after;
}

// Makes neighbouring joining arcs meet where their circles cross, instead of at the end they
// shared. In a closed contour the first span is also paired with the last. Arcs whose circles do
// not cross stay as they are.
void vdContour::MergeMarkedArcs()
{
    if (m_spans.size() < 2)
        return;
    const bool closed = IsClosed();
    for (auto pos = m_spans.begin(); pos != m_spans.end() && m_spans.size() >= 2;) {
        auto prevPos = pos;
        if (pos == m_spans.begin()) {
            if (!closed) {
                ++pos;
                continue;
            }
            prevPos = std::prev(m_spans.end());
        } else {
            --prevPos;
        }
        auto* first = dynamic_cast<vdArcSpan*>(*prevPos);
        auto* second = dynamic_cast<vdArcSpan*>(*pos);
        if (!first || !second || !IsMarkedArc(first) || !IsMarkedArc(second)) {
            ++pos;
            continue;
        }
        if (first->GetStart().IsNear(second->GetEnd(), m_tolerance)) {
            // The two arcs close a loop of their own.
            auto after = std::next(pos);
            if (after == prevPos)
                after = m_spans.end();  // the pair was the whole contour
            auto n = after;
            if (n == m_spans.end() && closed)
                n = m_spans.begin();
            if (n != m_spans.end() && *n != first && *n != second)
                (*n)->SetStart(first->GetStart());
            m_spans.erase(prevPos);
            m_spans.erase(pos);
            delete first;
            delete second;
            pos = after;
            continue;
        }
        const gePoint2 c1 = ArcCentre(*first), c2 = ArcCentre(*second);
        const double r1 = std::fabs(first->GetSignedRadius()), r2 = std::fabs(second->GetSignedRadius());
        double x3, y3, x4, y4;
        if (geIntersectCircles(c1.x, c1.y, r1, c2.x, c2.y, r2, x3, y3, x4, y4)) {
            // Circles usually cross twice; the crossing nearer the middle of the pair's outer ends
            // is used. For circles of radius 5 about (0,0) and (6,0), with the pair running from
            // (0,5) to (6,5), the middle is (3,5), so (3,4) is chosen over (3,-4).
            const gePoint2 mid = gePoint2::Midpoint(first->GetStartXY(), second->GetEndXY());
            const gePoint2 q1(x3, y3), q2(x4, y4);
            const gePoint2 q = (q1 - mid).LengthSquared() <= (q2 - mid).LengthSquared() ? q1 : q2;
            const gePoint3 meet(q, second->GetEnd().z);
            *prevPos = new vdArcSpan(first->GetStart(), meet, c1, first->IsCounterClockwise());
            *pos = new vdArcSpan(meet, second->GetEnd(), c2, second->IsCounterClockwise());
            delete first;
            delete second;
        }
        ++pos;
    }
    ClearCache();
}

// Puts a straight cut between q1 and q2 in place of the stretch of arc between them. The new spans
// are inserted behind pos and the old arc stays in the list, so after true the caller must erase
// and delete it. False, with nothing changed, when the points coincide or either is off the arc's
// sweep.
bool vdContour::CutChordIntoArc(const vdArcSpan* arc, vdSpanPos pos, const gePoint2& centre, const gePoint3& q1,
                                const gePoint3& q2)
{
    if (!arc || pos == m_spans.end() || q1.IsNear(q2, m_tolerance) || !arc->IsOnSweep(q1.XY(), centre) ||
        !arc->IsOnSweep(q2.XY(), centre))
        return false;
    const gePoint3 s = arc->GetStart(), e = arc->GetEnd();
    const bool firstNearer = (q1 - s).LengthSquared() <= (q2 - s).LengthSquared();
    const gePoint3 q = firstNearer ? q1 : q2;
    const gePoint3 q2nd = firstNearer ? q2 : q1;
    const bool ccw = arc->IsCounterClockwise();
    // Each new span is inserted before this fixed position, so they end up in travel order: arc,
    // line, arc.
    auto at = std::next(pos);
    gePoint3 from = s;
    if (!q.IsNear(s, m_tolerance)) {
        m_spans.insert(at, new vdArcSpan(s, q, centre, ccw));
        from = q;
    }
    // A crossing that falls on an end of the arc leaves no arc on that side, and the line then
    // uses the arc's exact end point so that no small gap opens.
    const bool toEnd = q2nd.IsNear(e, m_tolerance);
    m_spans.insert(at, new vdLineSpan(from, toEnd ? e : q2nd, vdKindLine));
    if (!toEnd)
        m_spans.insert(at, new vdArcSpan(q2nd, e, centre, ccw));
    ClearCache();
    return true;
}

// Compares each joining arc with the later ones and cuts both along the chord between the two
// crossings of their circles. An arc is cut only if both crossings lie on its sweep, so one of a
// pair may be cut and the other not.
void vdContour::CutIntersectingMarkedArcs()
{
    for (auto a = m_spans.begin(); a != m_spans.end();) {
        auto* arcA = IsMarkedArc(*a) ? dynamic_cast<vdArcSpan*>(*a) : nullptr;
        if (!arcA) {
            ++a;
            continue;
        }
        const gePoint2 cA = ArcCentre(*arcA);
        const double rA = std::fabs(arcA->GetSignedRadius());
        bool cutA = false;
        for (auto b = std::next(a); b != m_spans.end(); ++b) {
            auto* arcB = IsMarkedArc(*b) ? dynamic_cast<vdArcSpan*>(*b) : nullptr;
            if (!arcB)
                continue;
            const gePoint2 cB = ArcCentre(*arcB);
            const double rB = std::fabs(arcB->GetSignedRadius());
            double x3, y3, x4, y4;
            if (!geIntersectCircles(cA.x, cA.y, rA, cB.x, cB.y, rB, x3, y3, x4, y4))
                continue;
            const double z = arcA->GetEnd().z;
            const gePoint3 q1(x3, y3, z), q2(x4, y4, z);
            // Both cuts are made from the same two points before either old arc is deleted. The
            // search then stops, because one of the two arcs compared is no longer part of the
            // path.
            const bool cutB = CutChordIntoArc(arcB, b, cB, q1, q2);
            cutA = CutChordIntoArc(arcA, a, cA, q1, q2);
            if (cutB) {
                m_spans.erase(b);
                delete arcB;
            }
            if (cutA || cutB)
                break;
        }
        // Taken before the erase: if arc A was cut, this is the first of the spans inserted behind
        // it.
        auto resume = std::next(a);
        if (cutA) {
            m_spans.erase(a);
            delete arcA;
        }
        a = resume;
    }
    ClearCache();
}

void vdContour::SplitMarkedArcs()
{
    for (auto pos = m_spans.begin(); pos != m_spans.end(); ++pos) {
        auto* arc = IsMarkedArc(*pos) ? dynamic_cast<vdArcSpan*>(*pos) : nullptr;
        if (!arc)
            continue;
        // Each half turns through half the angle about the same centre: tan(theta/8) from tan(theta/4).
        const double b = arc->GetBulge();
        // A half circle has bulge 1, which gives 1 / (1 + 1.4142) = 0.4142, the bulge of a quarter
        // circle. The sign carries over, so both halves turn the same way as the whole.
        const double half = b / (1.0 + std::sqrt(1.0 + b * b));
        const gePoint3 mid(arc->GetMidArcPoint(), arc->GetStart().z);
        // The first half goes in front and the second takes the arc's own slot, so the loop steps
        // past both and does not split them again. Both get the plain arc kind, which removes the
        // mark.
        m_spans.insert(pos, new vdArcSpan(arc->GetStart(), mid, half, vdKindArc));
        *pos = new vdArcSpan(mid, arc->GetEnd(), half, vdKindArc);
        delete arc;
    }
    ClearCache();
}

// The order matters: spikes go first so that the trims see real corners, the trims settle the leg
// lengths before arcs are built from them, and the marks last until merging and cutting are done.
// After false the contour may still hold bare spokes, so callers must go by the return value and
// not by whether it is empty.
bool vdContour::CleanOffsetPath(double distance)
{
    if (!RemoveOffsetSpikes(distance))
        return false;
    TrimAfterShortPieces(distance);
    TrimBeforeShortConnectors(distance);
    // The trims can swallow every real span, so the test made before them is repeated.
    if (m_spans.empty() || IsAllOffsetPieces())
        return false;
    const bool closed = IsClosed();
    int arcs = 0;
    for (auto pos = m_spans.begin(); pos != m_spans.end();) {
        vdSpan* span = *pos;
        auto k = std::next(pos);
        const bool wraps = k == m_spans.end();
        if (wraps)
            k = closed ? m_spans.begin() : m_spans.end();
        if (!IsConnector(span) || k == m_spans.end() || *k == span || !IsPiece(*k)) {
            ++pos;
            continue;
        }
        // Trimming moves the ends of the legs, so a corner may have turned into a spike since the
        // first pass.
        if (span->GetStart().IsNear((*k)->GetEnd(), m_tolerance)) {
            pos = RemoveSpike(pos, k, closed);
        } else {
            pos = ReplaceCornerByArc(pos, k, closed);
            if (pos != m_spans.end() && IsMarkedArc(*pos)) {
                ++arcs;
                ++pos;
            }
        }
        if (wraps)
            break;
    }
    // Merging and cutting work on pairs, so a single arc has nothing to be compared with.
    if (arcs > 1) {
        MergeMarkedArcs();
        CutIntersectingMarkedArcs();
    }
    // Needed even for a single arc, since this step also takes the mark off.
    SplitMarkedArcs();
    ClearCache();
    RemoveShortSpans(0.00001);
    return !m_spans.empty();
}

// A contour of four spans counts as degenerate when fewer than two are ordinary lines, arcs or
// lead arcs, for example one line among three spokes. A single span is judged by its chord against
// the tolerance. Other span counts, including none, give false.
bool vdContour::IsDegenerate() const
{
    if (m_spans.size() == 4) {
        int plain = 0;
        for (const vdSpan* span : m_spans) {
            const int kind = span->GetKind();
            if (kind == vdKindArc || kind == vdKindLine || kind == vdKindLeadInArc || kind == vdKindLeadOutArc ||
                kind == vdKindArc13)
                ++plain;
        }
        return plain < 2;
    }
    if (m_spans.size() == 1)
        return m_spans.front()->GetChordLength() < m_tolerance;
    return false;
}
