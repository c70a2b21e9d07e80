// vdContour: flattening, measures, closest points, containment, corners and derived contours.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"

// Measures a contour, searches it for points and corners, and builds new contours from its spans.
// Flatten feeds points to a callback, ForEachPoint drops the repeated joints, and the extents,
// area, centroid, length and containment work on the resulting polyline. Extents, signed area and
// centroid are stored in the contour on first use and reused while those members count as set. The
// Create methods return a new contour that the caller owns, or null. vdCrossingStep is the unit of
// the containment test: ContainsPoint calls it once per polyline edge, and an odd number of flips
// means inside.
void vdCrossingStep(const gePoint2& p, const gePoint2& a, const gePoint2& b, bool& inside)
{
    // The lower end of an edge counts and the upper end does not, so a vertex shared by two rising
    // edges flips once. A horizontal edge meets neither condition, which also keeps the division
    // below from having a zero divisor.
    if ((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) {
        // X of the edge at the height of p; only crossings to the right count. For p (0,1), a
        // (2,0), b (4,4): 4 + (-2)(-3)/(-4) = 2.5, greater than 0, so inside flips.
        if (b.x + (a.x - b.x) * (p.y - b.y) / (a.y - b.y) > p.x)
            inside = !inside;
    }
}

// False also covers a walk that stopped partway, so the callback may already have received points
// by then.
bool vdContour::Flatten(vdFlattenCallback callback, void* userData, bool endsOnly, double tol) const
{
    if (tol <= 0.0 || m_spans.empty() || IsPoint())
        return false;
    // Running out of memory, in the callback's own growing vectors as well, ends as a plain false;
    // other exceptions pass through.
    try {
        for (const vdSpan* span : m_spans)
            if (!span->Flatten(callback, userData, endsOnly, tol))
                return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

namespace {
// Walks the flattened points that a measure uses: the very first point, then every later point with a
// non-zero code (the first point of each later span repeats the previous end).
template <typename F>
bool ForEachPoint(const vdContour& c, double tol, F f)
{
    // The callback captures nothing, so its state travels through the user pointer. The context
    // lives on this stack frame and is valid just for the duration of the Flatten call.
    struct Context {
        F* f;
        bool first = true;
    } ctx{&f};
    auto cb = [](const gePoint3& p, int code, const vdSpan*, int, void* user) {
        auto* x = static_cast<Context*>(user);
        // For two lines A-B and B-C the spans deliver A, B, B, C; the second B carries the first
        // code and is skipped, so f sees A, B, C.
        if (code != vdFlattenFirst || x->first) {
            (*x->f)(p);
            x->first = false;
        }
        return true;
    };
    return c.Flatten(cb, &ctx, false, tol);
}
}  // namespace

// Overwrites from index 0 and grows the vector when needed but does not shrink it. A vector of 10
// filled with 4 points still has size 10, so callers must use the returned count. A failed walk
// returns 0, even if some entries were already overwritten.
int vdContour::GetPoints(std::vector<gePoint2>& points, double tol) const
{
    if (tol <= 0.0)
        tol = m_tolerance;
    size_t n = 0;
    const bool ok = ForEachPoint(*this, tol, [&](const gePoint3& p) {
        if (n >= points.size())
            points.resize(n + 1);
        points[n++] = p.XY();
    });
    return ok ? static_cast<int>(n) : 0;
}

const geBox2& vdContour::GetExtents() const
{
    // An empty box doubles as the mark for "not computed yet".
    if (!m_extents.IsEmpty() || m_spans.empty())
        return m_extents;
    // Flatten refuses a point contour, so its single position is added directly.
    if (IsPoint()) {
        m_extents.AddPoint(m_spans.front()->GetStartXY());
        return m_extents;
    }
    geBox2 box;
    ForEachPoint(*this, m_tolerance, [&](const gePoint3& p) { box.AddPoint(p.XY()); });
    m_extents = box;
    return m_extents;
}

// Sums the trapezium between each edge and the x axis. With y upwards a counterclockwise contour
// is positive: the unit square from (0,0) through (1,0) and (1,1) gets its 1 from the top edge,
// (1+1)(1-0)/2.
double vdContour::GetSignedArea() const
{
    if (m_areaValid)
        return m_signedArea;
    if (m_spans.empty() || IsPoint())
        return 0.0;
    double sum = 0.0;
    gePoint2 prev;
    bool started = false;
    ForEachPoint(*this, m_tolerance, [&](const gePoint3& p) {
        const gePoint2 q = p.XY();
        if (started)
            sum += (q.y + prev.y) * (prev.x - q.x) / 2.0;
        prev = q;
        started = true;
    });
    // An open contour is measured as if a straight edge ran from its end back to its start, with
    // the same formula as above.
    if (!IsClosed()) {
        const gePoint2 f = m_spans.front()->GetStartXY();
        const gePoint2 l = m_spans.back()->GetEndXY();
        sum += (f.y + l.y) * (l.x - f.x) / 2.0;
    }
    m_signedArea = sum;
    m_areaValid = true;
    return sum;
}

double vdContour::GetArea() const { return std::fabs(GetSignedArea()); }

// A single span gives the midpoint between its ends, even when it is curved. Longer contours use
// the area centroid of the flattened outline.
gePoint2 vdContour::ComputeCentroid() const
{
    if (m_spans.empty())
        return {};
    if (m_spans.size() == 1)
        return gePoint2::Midpoint(m_spans.front()->GetStartXY(), m_spans.front()->GetEndXY());
    // Here a is twice the signed area, which is why the divisor at the end is 3a and not 6a. The
    // unit square gives a = 2 and cx = 3, so x = 3/6 = 0.5. The sign of the orientation cancels
    // out.
    double a = 0.0, cx = 0.0, cy = 0.0;
    auto edge = [&](const gePoint2& p, const gePoint2& q) {
        const double c = p.x * q.y - p.y * q.x;
        a += c;
        cx += c * (p.x + q.x);
        cy += c * (p.y + q.y);
    };
    gePoint2 prev;
    bool started = false;
    ForEachPoint(*this, m_tolerance, [&](const gePoint3& p) {
        if (started)
            edge(prev, p.XY());
        prev = p.XY();
        started = true;
    });
    if (!IsClosed())
        edge(m_spans.back()->GetEndXY(), m_spans.front()->GetStartXY());
    // An outline that encloses nothing, such as a line traced there and back, has no area to
    // divide by.
    if (a == 0.0)
        return {};
    return {cx / (3.0 * a), cy / (3.0 * a)};
}

gePoint2 vdContour::GetCentroid() const
{
    if (m_centroid.IsUnset())
        m_centroid = ComputeCentroid();
    return m_centroid;
}

// Adds up the chords of the flattened contour at its own tolerance. The gap of an open contour is
// not included, and a contour that cannot be flattened gives 0.
double vdContour::GetLength() const
{
    std::vector<gePoint2> points;
    const int n = GetPoints(points, m_tolerance);
    double length = 0.0;
    for (int i = 1; i < n; ++i)
        length += (points[i] - points[i - 1]).Length();
    return length;
}

gePoint2 vdContour::GetClosestPoint(const gePoint2& p, int* spanIndex, double* t, double tol) const
{
    // This early return leaves spanIndex and t untouched.
    if (p.IsUnset() || m_spans.empty())
        return {};
    if (tol <= 0.0)
        tol = m_tolerance;
    // Starting bound for the search; if no span comes below it, spanIndex is reported as -1.
    double best = 99999998000000.02;
    int bestIndex = -1;
    double bestT = 0.0;
    gePoint2 bestPoint;
    int i = 0;
    for (const vdSpan* span : m_spans) {
        double u = 0.0;
        gePoint2 q;
        const double d = span->GetClosestPoint(p, &u, &q, tol);
        // The strict comparison keeps the earlier span on a tie, for example at a corner shared by
        // two spans.
        if (d < best) {
            best = d;
            bestIndex = i;
            bestT = u;
            bestPoint = q;
        }
        ++i;
    }
    if (spanIndex)
        *spanIndex = bestIndex;
    if (t)
        *t = bestT;
    return bestPoint;
}

bool vdContour::ContainsPoint(const gePoint2& p, double tol) const
{
    if (IsPoint() || m_spans.empty())
        return false;
    // Rejects points outside the stored box before the costlier walk over the outline.
    if (!GetExtents().ContainsStrictly(p, 0.0))
        return false;
    if (tol <= 0.0)
        tol = m_tolerance;
    bool inside = false;
    gePoint2 prev;
    bool started = false;
    ForEachPoint(*this, tol, [&](const gePoint3& q) {
        if (started)
            vdCrossingStep(p, prev, q.XY(), inside);
        prev = q.XY();
        started = true;
    });
    return inside;
}

bool vdContour::GetZRange(double& lowest, double& highest) const
{
    if (m_spans.empty())
        return false;
    // The first start plus the end of each span covers the joints as well. Heights between the
    // ends of a span are not looked at, and both outputs stay untouched for an empty contour.
    lowest = highest = m_spans.front()->GetStart().z;
    for (const vdSpan* span : m_spans) {
        lowest = std::min(lowest, span->GetEnd().z);
        highest = std::max(highest, span->GetEnd().z);
    }
    return true;
}

gePoint3 vdContour::GetLowestPoint() const
{
    if (m_spans.empty())
        return {};
    gePoint3 best = m_spans.front()->GetStart();
    // An open contour is judged by its two ends alone, even if a joint between them lies lower. On
    // equal y the smaller x wins, as it does for closed contours.
    if (!IsClosed()) {
        const gePoint3 end = m_spans.back()->GetEnd();
        if (best.y < end.y || (best.y == end.y && best.x < end.x))
            return best;
        return end;
    }
    // Span ends are the candidates here, so the lowest spot within a curved span is not
    // considered.
    for (const vdSpan* span : m_spans) {
        const gePoint3& e = span->GetEnd();
        if (e.y < best.y || (e.y == best.y && e.x < best.x))
            best = e;
    }
    return best;
}

// Returns the span that starts at the corner, or end() when there is none. Passing that position
// back in continues with the joint after it; a null or end position starts from the beginning. The
// angle is in degrees.
vdSpanPos vdContour::FindCorner(vdSpanPos* pos, double angle, double minLength)
{
    if (angle <= 0.0)
        return m_spans.end();
    const double limit = angle * 0.017453292519943295;
    vdSpanPos it;
    const vdSpan* previous = nullptr;
    if (pos && *pos != m_spans.end()) {
        previous = **pos;
        it = std::next(*pos);
    } else {
        it = m_spans.begin();
        // On a closed contour the last span precedes the first, so the joint at the start is
        // tested too.
        if (IsClosed() && !m_spans.empty())
            previous = m_spans.back();
    }
    for (; it != m_spans.end(); ++it) {
        const vdSpan* span = *it;
        if (previous) {
            // An angle of pi between the two directions counts as going straight on. With an angle
            // of pi/2 the turn is pi/2, which exceeds the limit of about 0.785 for 45 degrees.
            const double turn =
                std::fabs(std::numbers::pi - gePoint2::AngleBetween(previous->GetEndDirection(true), span->GetStartDirection(true)));
            // Both neighbours must be longer than minLength, so a tiny span on either side hides
            // the corner; 0 or less switches this off.
            if (turn > limit &&
                (minLength <= 0.0 || (previous->GetChordLength() > minLength && span->GetChordLength() > minLength)))
                return it;
        }
        previous = span;
    }
    return m_spans.end();
}

bool vdContour::HasCorner(double angle, double minLength)
{
    if (angle <= 0.0)
        return false;
    return FindCorner(nullptr, angle, minLength) != m_spans.end();
}

double vdContour::GetLeadInLength(double tol) const
{
    if (tol <= 0.0)
        tol = m_tolerance;
    double length = 0.0;
    for (const vdSpan* span : m_spans) {
        const int kind = span->GetKind();
        // Just the unbroken run at the front counts; lead-in spans after another kind are not
        // added.
        if (kind != vdKindLeadInArc && kind != vdKindLeadInLine)
            break;
        length += span->GetLength(tol);
    }
    return length;
}

bool vdContour::HasBezier() const
{
    return std::any_of(m_spans.begin(), m_spans.end(), [](const vdSpan* s) { return s->GetKind() == vdKindBezier; });
}

bool vdContour::HasArc() const
{
    return std::any_of(m_spans.begin(), m_spans.end(), [](const vdSpan* s) { return s->IsArc(); });
}

namespace {
gePoint2 ChordOf(const vdSpan* s) { return s->GetEndXY() - s->GetStartXY(); }

// Whether spans[first..last] can become one line at tol.
bool RunIsStraight(const std::vector<const vdSpan*>& spans, size_t first, size_t last, double tol)
{
    // Checking the two ends is enough because CreateMerged grows a run one span at a time: each
    // inner span was the last one in an earlier call.
    if (spans[first]->IsArc() || spans[last]->IsArc())
        return false;
    const gePoint3 start = spans[first]->GetStart();
    const gePoint3 end = spans[last]->GetEnd();
    for (size_t k = first; k <= last; ++k) {
        const vdSpan* span = spans[k];
        gePoint2 chord = span->GetStartXY() - start.XY();
        gePoint2 dir = ChordOf(span);
        // Vectors of 0.0001 or shorter give no dependable direction. The first span is skipped
        // here too, as its start is the run's start.
        if (chord.LengthSquared() > 1e-8 && dir.LengthSquared() > 1e-8) {
            chord.Normalise();
            dir.Normalise();
            // For unit vectors the squared sum is 2 + 2cos, so 3.48 means cos 0.74, about 42
            // degrees. This stops runs that double back, whose points could still lie close to the
            // segment.
            if ((chord + dir).LengthSquared() < 3.48)
                return false;
        }
        // Each span end must lie within tol of the final segment.
        const gePoint3 foot = gePoint3::ClosestPointOnSegment(start, end, span->GetEnd());
        if (!foot.IsNear(span->GetEnd(), tol))
            return false;
    }
    return true;
}
}  // namespace

vdContour* vdContour::CreateMerged(double tol) const
{
    if (tol <= 0.0 || m_spans.empty())
        return nullptr;
    if (m_spans.size() == 1)
        return Clone();
    auto result = std::make_unique<vdContour>();
    result->m_id = m_id;
    result->m_tolerance = m_tolerance;
    result->m_linkMark = m_linkMark;
    result->m_uuid = m_uuid;
    result->m_forcedOpen = m_forcedOpen;
    const std::vector<const vdSpan*> spans(m_spans.begin(), m_spans.end());
    const size_t n = spans.size();
    for (size_t i = 0; i < n;) {
        size_t j = i;
        // Takes the longest run that can be reached step by step. The whole run is tested again
        // each time because a new end moves the line that the earlier points are measured against.
        while (j + 1 < n && RunIsStraight(spans, i, j + 1, tol))
            ++j;
        bool ok = true;
        if (i == j) {
            const vdSpan* s = spans[i];
            if (s->IsArc())
                ok = result->AddArc(s->GetStart(), s->GetEnd(), static_cast<const vdArcSpan*>(s)->GetBulge(), s->GetKind());
            else
                ok = result->AddLine(s->GetStart(), s->GetEnd(), s->GetKind());
        } else {
            const gePoint3 a = spans[i]->GetStart(), b = spans[j]->GetEnd();
            // A run that ends where it began would make a line without length, so it is left out.
            // If it is the entire contour, a single point at that position remains.
            if (!a.IsNear(b, 1e-10))
                ok = result->AddLine(a, b, vdKindLine);
            else if (j + 1 == n && result->IsEmpty())
                ok = result->MoveTo(a);
        }
        if (!ok)
            return nullptr;
        i = j + 1;
    }
    result->ClearCache();
    return result.release();
}

// The result is flat: each point gets z 0, whatever the height of the source. A contour that
// yields no points gives null.
vdContour* vdContour::CreateLinearised(double tol, double maxLength) const
{
    if (tol <= 0.0)
        tol = m_tolerance;
    std::vector<gePoint2> points;
    const int n = GetPoints(points, tol);
    if (n == 0)
        return nullptr;
    auto result = std::make_unique<vdContour>();
    result->m_tolerance = m_tolerance;
    if (!result->MoveTo(gePoint3(points[0], 0.0)))
        return nullptr;
    for (int i = 1; i < n; ++i) {
        const gePoint2 a = points[i - 1], b = points[i];
        const double len = (b - a).Length();
        if (maxLength > 0.0 && len > maxLength) {
            // A length of 10 with maxLength 4 gives 2 inner points and three pieces of 3.33. An
            // exact multiple is divided once more: 8 gives three pieces of 2.67.
            const int steps = static_cast<int>(len / maxLength);
            for (int k = 1; k <= steps; ++k)
                if (!result->LineTo(gePoint3(a + (b - a) * (double(k) / (steps + 1)), 0.0), vdKindLine))
                    return nullptr;
        }
        if (!result->LineTo(gePoint3(b, 0.0), vdKindLine))
            return nullptr;
    }
    return result.release();
}

// Copies whole spans until length is reached and cuts the last one. Without wrap, or on an open
// contour, a length beyond the end yields the whole contour; with wrap a closed one is run through
// again.
vdContour* vdContour::CreateLeadingPart(double length, double tol, bool wrap) const
{
    if (IsPoint() || length <= 0.0 || m_spans.empty())
        return nullptr;
    if (tol <= 0.0)
        tol = m_tolerance;
    auto result = std::make_unique<vdContour>();
    result->m_tolerance = m_tolerance;
    const bool closed = IsClosed();
    double before = 0.0;
    for (;;) {
        const double passStart = before;
        for (const vdSpan* span : m_spans) {
            const double len = span->GetLength(tol);
            if (before + len < length) {
                if (!result->AppendSpanCopy(span, tol))
                    return nullptr;
                before += len;
                continue;
            }
            const double wanted = length - before;
            // A remainder this small is dropped instead of producing a sliver. Past this check len
            // is at least 0.001 too, so the division below is sound.
            if (wanted < 0.001)
                return result.release();
            vdSpan *first = nullptr, *second = nullptr;
            // With 6 already copied, a span of 8 and a length of 10, the cut falls at 4/8 = 0.5.
            if (!span->SplitAt(wanted / len, first, second) || !first) {
                delete first;
                delete second;
                return nullptr;
            }
            delete second;
            std::unique_ptr<vdSpan> piece(first);
            // AddSpan takes ownership when it succeeds, so the piece is released afterwards and is
            // still freed here on failure.
            if (piece->IsLine()) {
                if (!result->AddSpan(piece.get()))
                    return nullptr;
                piece.release();
            } else if (!result->AppendSpanCopy(piece.get(), tol)) {
                return nullptr;
            }
            return result.release();
        }
        // Wrapping round a contour without length would never reach the length.
        if (!closed || !wrap || before <= passStart)
            break;
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}

// Lines are cloned as they are; other spans become chords at z 0. A failure partway leaves the
// chords added so far, so the caller should discard the contour, as CreateLeadingPart does.
bool vdContour::AppendSpanCopy(const vdSpan* span, double tol)
{
    if (!span)
        return false;
    if (span->IsLine()) {
        vdSpan* copy = span->Clone();
        if (!copy)
            return false;
        if (!AddSpan(copy)) {
            delete copy;
            return false;
        }
        return true;
    }
    if (tol <= 0.0)
        tol = m_tolerance;
    std::vector<gePoint2> points;
    span->FlattenToPoints(points, tol, true);
    if (points.empty())
        return false;
    size_t i = 0;
    // Only an empty contour needs the first point. Otherwise it is taken to be the current end,
    // and the loop starts at the second point.
    if (IsEmpty()) {
        if (!MoveTo(gePoint3(points[0], 0.0)))
            return false;
    }
    for (i = 1; i < points.size(); ++i)
        if (!LineTo(gePoint3(points[i], 0.0), vdKindLine))
            return false;
    return true;
}
