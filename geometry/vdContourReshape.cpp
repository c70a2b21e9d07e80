// vdContour: transforms, conversions between span kinds, smoothing, linearising, z editing and the
// tidying of short spans, flat arcs and rounded corners.
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>

#include "geometry/geIntersect.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"

// Reshapes a contour in place by editing its list of spans, m_spans, which the contour owns: a
// span that is replaced or dropped is deleted here, so a caller's pointer to it dies too.
// Neighbouring spans each store their own copy of the joint between them, so a step that removes a
// span or moves a joint writes the same point into both sides. The loops that insert or erase take
// care which list position they go on from. Measurements may be cached, hence the ClearCache calls
// after changes of geometry.
bool vdContour::Transform(const geMatrix3& m)
{
    // An equilateral triangle tells whether the transform is a similarity and whether it mirrors.
    const gePoint2 a = m.TransformXY({0.0, 0.0});
    const gePoint2 b = m.TransformXY({100.0, 0.0});
    const gePoint2 c = m.TransformXY({50.0, 86.60254037844386});
    const double ab = (b - a).Length(), bc = (c - b).Length(), ca = (a - c).Length();
    // Equal sides mean that circles stay circles and arcs can be kept. Doubling x alone gives
    // sides of 200, 132.3 and 132.3: circles become ellipses, which an arc span cannot hold, so
    // the arcs turn into Beziers before any point moves.
    if (std::fabs(ab - bc) > 1e-9 || std::fabs(bc - ca) > 1e-9 || std::fabs(ca - ab) > 1e-9) {
        ConvertArcsToBeziers();
    } else {
        double area = 0.0;
        const gePoint2 corners[4] = {a, b, c, a};
        // Trapezoid sum, positive for a counterclockwise triangle. Untransformed corners give
        // about +4330 and a mirror in x gives -4330; a mirror swaps the turning direction of each
        // arc, so the bulges must change sign with it.
        for (int i = 1; i < 4; ++i)
            area += (corners[i].y + corners[i - 1].y) * (corners[i - 1].x - corners[i].x) / 2.0;
        if (area < 0.0)
            NegateBulges();
    }
    bool ok = true;
    for (vdSpan* span : m_spans)
        if (!span->TransformXY(m)) {
            ok = false;
            break;
        }
    // Needed after a failure as well, because the spans before the failing one have already moved.
    ClearCache();
    return ok;
}

// Swaps each arc for its Bezier within the same list node, so order and positions hold. It stops
// at the first arc that cannot be converted, leaving the earlier ones converted.
bool vdContour::ConvertArcsToBeziers()
{
    for (auto pos = m_spans.begin(); pos != m_spans.end(); ++pos) {
        if (!(*pos)->IsArc())
            continue;
        const auto* arc = dynamic_cast<const vdArcSpan*>(*pos);
        vdBezierSpan* bezier = arc ? vdArcToBezier(*arc) : nullptr;
        if (!bezier)
            return false;
        delete *pos;
        *pos = bezier;
    }
    return true;
}

// Returns the new span, owned by the contour, or null with nothing changed when the span is not in
// this contour, is already a Bezier or cannot be converted. On success the span passed in is
// deleted.
vdSpan* vdContour::ConvertSpanToBezier(vdSpan* span)
{
    auto pos = FindSpan(span);
    if (pos == m_spans.end() || span->IsBezier())
        return nullptr;
    vdSpan* bezier = nullptr;
    if (span->IsArc()) {
        const auto* arc = dynamic_cast<const vdArcSpan*>(span);
        bezier = arc ? vdArcToBezier(*arc) : nullptr;
    } else {
        const gePoint2 s = span->GetStartXY(), e = span->GetEndXY();
        // Control points on the chord keep the shape straight: a span from x 0 to x 10 gets them
        // at 3 and 7.
        bezier = new vdBezierSpan(span->GetStart(), span->GetEnd(), s + (e - s) * 0.3, s + (e - s) * 0.7);
    }
    if (!bezier)
        return nullptr;
    ReplaceSpanAt(pos, bezier);
    delete span;
    return bezier;
}

bool vdContour::ConvertSpanToLine(vdSpan* span)
{
    auto pos = FindSpan(span);
    if (pos == m_spans.end() || span->GetKind() == vdKindLine)
        return false;
    // Only the two end points carry over, so a curve collapses to its chord. They are read before
    // the old span is deleted.
    ReplaceSpanAt(pos, new vdLineSpan(span->GetStart(), span->GetEnd(), vdKindLine));
    delete span;
    return true;
}

bool vdContour::ConvertSpanToArc(vdSpan* span)
{
    auto pos = FindSpan(span);
    if (pos == m_spans.end() || span->IsArc())
        return false;
    vdArcSpan* arc = nullptr;
    // The curve's point at 0.5 stands for its shape. A straight span has no such shape to offer,
    // so it takes the fixed value 1.0 instead.
    if (span->IsBezier())
        arc = new vdArcSpan(span->GetStart(), span->GetEnd(), span->PointAt(0.5, 0.0001), vdKindArc);
    else
        arc = new vdArcSpan(span->GetStart(), span->GetEnd(), 1.0, vdKindArc);
    ReplaceSpanAt(pos, arc);
    delete span;
    return true;
}

void vdContour::NegateBulges()
{
    for (vdSpan* span : m_spans)
        if (auto* arc = dynamic_cast<vdArcSpan*>(span); arc && span->IsArc())
            arc->SetBulge(-arc->GetBulge());
}

// Lines up the control points on either side of the joint along one direction, the bisector of the
// two chord directions, so the curve passes through without a kink. Each sits a third of its own
// chord away: chords of 3 and 6 give distances of 0.999 and 1.998. The spans must be given in
// chain order, as the joint is read from the start of b.
bool vdContour::SmoothBezierJoint(vdSpan* a, vdSpan* b)
{
    if (!a || !b || !a->IsBezier() || !b->IsBezier())
        return false;
    const gePoint2 joint = b->GetStartXY();
    gePoint2 u = joint - a->GetStartXY();
    gePoint2 w = b->GetEndXY() - joint;
    const double lu = u.Length(), lw = w.Length();
    // A chord without length has no direction, and dividing by it would spoil both control points.
    if (lu < 1e-11 || lw < 1e-11)
        return false;
    u /= lu;
    w /= lw;
    gePoint2 d = u + w;
    if (d.Length() < 1e-14)
        d = gePoint2(w.y, -w.x);  // the spans double back: cross the joint square to the second
    else
        d.Normalise();
    a->SetControlPoint(1, joint - d * (0.333 * lu));
    b->SetControlPoint(0, joint + d * (0.333 * lw));
    ClearCache();
    return true;
}

void vdContour::SmoothBezierJoints()
{
    if (m_spans.size() < 2)
        return;
    const bool closed = IsClosed();
    // On a closed contour the last span precedes the first, so the closing joint is smoothed too;
    // on an open one the first span has nothing before it.
    vdSpan* previous = closed ? m_spans.back() : nullptr;
    for (vdSpan* span : m_spans) {
        if (previous && previous->IsBezier() && span->IsBezier())
            SmoothBezierJoint(previous, span);
        previous = span;
    }
    vdSpan* first = m_spans.front();
    if (!closed && first->IsBezier()) {
        // The first Bezier of an open chain has no joint to follow: give it a start as even as its end.
        const gePoint2 s = first->GetStartXY(), e = first->GetEndXY();
        // How far the second control point has strayed from its even place two thirds along the
        // chord. This must follow the loop, which may have just moved that point.
        const gePoint2 d = first->GetControlPoint(1) - (s + (e - s) * 0.66666);
        if (d.LengthSquared() < 1e-14)
            return;
        // The same offset is applied at one third. For a chord from (0,0) to (3,0) with its second
        // control point at (2,1), the first lands at about (1,1), giving a symmetrical bow.
        first->SetControlPoint(0, s + (e - s) * 0.333333 + d);
    }
    ClearCache();
}

// Replaces Beziers, and arcs unless keepArcs is set, by runs of lines within tol; zero or less
// means the contour's own tolerance. On failure the spans already replaced stay as lines.
bool vdContour::Linearise(double tol, bool keepArcs)
{
    if (tol <= 0.0)
        tol = m_tolerance;
    bool ok = true;
    for (auto pos = m_spans.begin(); pos != m_spans.end();) {
        const vdSpan* span = *pos;
        // Taken first because LineariseSpan erases the node at pos. The new lines go in ahead of
        // pos, so going on from next also avoids visiting them.
        const auto next = std::next(pos);
        if (span->IsBezier() || (!keepArcs && span->IsArc())) {
            if (!LineariseSpan(pos, tol)) {
                ok = false;
                break;
            }
        }
        pos = next;
    }
    ClearCache();
    return ok;
}

bool vdContour::LineariseSpan(vdSpanPos pos, double tol)
{
    if (pos == m_spans.end())
        return false;
    vdSpan* span = *pos;
    if (span->GetKind() == vdKindLine)
        return true;
    std::vector<gePoint2> points;
    auto collect = [](const gePoint3& p, int, const vdSpan*, int, void* user) {
        static_cast<std::vector<gePoint2>*>(user)->push_back(p.XY());
        return true;
    };
    // Nothing has been touched yet, so a failed flattening leaves the span as it was.
    if (!span->Flatten(collect, &points, false, tol > 0.0 ? tol : m_tolerance) || points.size() < 2)
        return false;
    // The lines lie at the span's start z; the last one keeps the span's end z so the chain stays
    // joined to the span that follows (a ramped span would otherwise leave a step).
    const double z = span->GetStart().z;
    for (size_t i = 1; i < points.size(); ++i) {
        // The outermost ends come from the span itself, not from the flattened points, so the
        // joints with its neighbours stay exact. With only two points, one line takes both.
        const gePoint3 from = i == 1 ? span->GetStart() : gePoint3(points[i - 1], z);
        const gePoint3 to = i + 1 == points.size() ? span->GetEnd() : gePoint3(points[i], z);
        m_spans.insert(pos, new vdLineSpan(from, to, vdKindLine));
    }
    m_spans.erase(pos);
    delete span;
    ClearCache();
    return true;
}

namespace {
// Walks the span ends in order and writes a new z into each; every later start takes the previous end,
// so the chain stays joined exactly.
template <typename F>
void RewriteZ(vdSpanList& spans, F newZ)
{
    vdSpan* previous = nullptr;
    for (vdSpan* span : spans) {
        if (previous) {
            span->SetStart(previous->GetEnd());
        } else {
            gePoint3 s = span->GetStart();
            s.z = newZ(s.z);
            span->SetStart(s);
        }
        gePoint3 e = span->GetEnd();
        e.z = newZ(e.z);
        span->SetEnd(e);
        previous = span;
    }
}
}  // namespace

void vdContour::OffsetZ(double dz)
{
    // Asked before the rewrite, which sets the first start and the last end separately; Close is
    // then called only for a contour that was closed to begin with.
    const bool closed = IsClosed();
    RewriteZ(m_spans, [dz](double z) { return z + dz; });
    if (closed)
        Close(m_tolerance);
}

bool vdContour::SetZ(double z)
{
    if (m_spans.empty())
        return false;
    const bool closed = IsClosed();
    RewriteZ(m_spans, [z](double) { return z; });
    // An open contour has nothing to rejoin, so it succeeds outright.
    return closed ? Close(m_tolerance) : true;
}

// Drops spans whose ends lie closer than length in 3D and returns how many went. Closing a gap
// moves the neighbours' ends, which can make a span already passed too short, so passes repeat
// until one removes nothing or at most one span is left.
int vdContour::RemoveShortSpans(double length)
{
    if (IsPoint())
        return 0;
    const bool closed = IsClosed();
    int removed = 0;
    bool again = true;
    while (again && !m_spans.empty()) {
        again = false;
        for (auto pos = m_spans.begin(); pos != m_spans.end();) {
            vdSpan* span = *pos;
            if ((span->GetEnd() - span->GetStart()).Length() >= length) {
                ++pos;
                continue;
            }
            vdSpan* previous = pos != m_spans.begin() ? *std::prev(pos) : (closed ? m_spans.back() : nullptr);
            vdSpan* next = std::next(pos) != m_spans.end() ? *std::next(pos) : (closed ? m_spans.front() : nullptr);
            // In a closed contour of one span the wrap-around finds the span itself, which is
            // about to be deleted and must not be written to.
            if (previous == span)
                previous = nullptr;
            if (next == span)
                next = nullptr;
            if (previous && next) {
                // Both neighbours meet halfway. An arc lies in one plane, so when just one
                // neighbour is an arc, its z wins: a gap from z 0 to z 4 joins at 2 between two
                // lines, but at 0 after an arc ending at 0.
                gePoint3 join = (span->GetStart() + span->GetEnd()) * 0.5;
                if (previous->IsArc() != next->IsArc())
                    join.z = previous->IsArc() ? previous->GetEnd().z : next->GetEnd().z;
                previous->SetEnd(join);
                next->SetStart(join);
            } else if (previous) {
                // At the end of an open chain the remaining neighbour stretches over the gap, so
                // the chain's own end point stays put.
                previous->SetEnd(span->GetEnd());
            } else if (next) {
                next->SetStart(span->GetStart());
            }
            pos = m_spans.erase(pos);
            delete span;
            ++removed;
            again = true;
        }
        if (m_spans.size() <= 1)
            break;
    }
    ClearCache();
    return removed;
}

// Makes one pass that drops spans of practically no length and replaces arcs too flat to matter,
// either by the sharp corner they round off or by their chord.
void vdContour::Tidy()
{
    const double t = m_tolerance;
    for (auto pos = m_spans.begin(); pos != m_spans.end();) {
        vdSpan* span = *pos;
        vdSpan *previous = nullptr, *next = nullptr;
        const bool both = GetNeighbours(pos, previous, next);
        if (span->GetLength(t) < 1e-10 && both) {
            const gePoint3 mid = (span->GetStart() + span->GetEnd()) * 0.5;
            previous->SetEnd(mid);
            next->SetStart(mid);
            pos = m_spans.erase(pos);
            delete span;
            continue;
        }
        auto* arc = span->IsArc() ? dynamic_cast<vdArcSpan*>(span) : nullptr;
        const double bulge = arc ? std::fabs(arc->GetBulge()) : 1.0;
        // Half the chord times the bulge is the arc's height over its chord: a chord of 10 with
        // bulge 0.001 rises 0.005, which is flat at a tolerance of 0.01. Arcs with a bulge of 0.4
        // or more are kept however small.
        if (!arc || bulge >= 0.4 || span->GetChordLength() / 2.0 * bulge >= t) {
            ++pos;
            continue;
        }
        if (both && previous->IsLine() && next->IsLine()) {
            const gePoint2 corner = geIntersectSegments(previous->GetStartXY(), previous->GetEndXY(),
                                                        next->GetStartXY(), next->GetEndXY(), true);
            // The corner replaces the arc only if it lies within tolerance of the arc's middle, so
            // the path barely moves. Lines without an intersection leave it unset, and the arc
            // becomes its chord.
            if (!corner.IsUnset() && gePoint2::IsNear(corner, arc->GetMidArcPoint(), t)) {
                previous->SetEndXY(corner);
                next->SetStartXY(corner);
                pos = m_spans.erase(pos);
                delete span;
                continue;
            }
        }
        *pos = new vdLineSpan(span->GetStart(), span->GetEnd(), vdKindLine);
        delete span;
        ++pos;
    }
    ClearCache();
}

bool vdContour::SharpenArcCorners(double radius, bool convex, double extraLength)
{
    if (m_spans.empty())
        return false;
    if (GetSignedArea() < 0.0)
        return true;
    if (radius == 0.0 || extraLength <= 0.0)
        return false;
    bool changed = false;
    for (auto pos = m_spans.begin(); pos != m_spans.end();) {
        auto* arc = (*pos)->IsArc() ? dynamic_cast<vdArcSpan*>(*pos) : nullptr;
        // With convex set only positive bulges qualify, otherwise negative or zero ones.
        if (!arc || (convex ? !(arc->GetBulge() > 0.0) : !(arc->GetBulge() <= 0.0))) {
            ++pos;
            continue;
        }
        double r = 0.0;
        gePoint2 centre;
        const double theta = arc->GetSweepAngle(&r, &centre);
        const double half = std::cos(theta / 2.0);
        if (!(std::fabs(r - radius) < m_tolerance) || half == 0.0) {
            ++pos;
            continue;
        }
        // The tangents at the arc's ends meet at r / cos(theta / 2) from the centre. For r 10 and
        // a quarter turn that is 14.14, or 4.14 beyond the arc, so an extraLength of 5 allows the
        // corner and 4 does not. Near a half turn the distance grows without bound and fails the
        // test below.
        const double apexDistance = std::fabs(r / half);
        if (!(apexDistance < extraLength + r)) {
            ++pos;
            continue;
        }
        gePoint2 toStart = arc->GetStartXY() - centre, toEnd = arc->GetEndXY() - centre;
        toStart.Normalise();
        toEnd.Normalise();
        gePoint2 bisector = toStart + toEnd;
        if (bisector.LengthSquared() < 1e-28) {
            ++pos;
            continue;
        }
        bisector.Normalise();
        const gePoint2 apex = centre + bisector * apexDistance;

        vdSpan *previous = nullptr, *next = nullptr;
        GetNeighbours(pos, previous, next);
        // A neighbour points at the apex when its direction and the way on to (or from) the apex agree
        // within 3 degrees.
        auto aims = [&apex](const gePoint2& way, const vdSpan* s) {
            if (way.LengthSquared() < 1e-28)
                return false;
            return std::fabs(gePoint2::AngleBetween(way, s->GetEndXY() - s->GetStartXY()) - std::numbers::pi) <=
                   0.05235987755982989;
        };
        vdSpan* arcSpan = *pos;
        // Lines already heading for the apex are simply extended to it. They must be two different
        // spans, as a single line closing the contour would have both its ends moved.
        if (previous && next && previous != next && previous->IsLine() && next->IsLine() &&
            aims(apex - previous->GetEndXY(), previous) && aims(next->GetStartXY() - apex, next)) {
            previous->SetEndXY(apex);
            next->SetStartXY(apex);
            pos = m_spans.erase(pos);
        } else {
            const gePoint3 a(apex, arcSpan->GetStart().z);
            // Otherwise two new lines run through the apex at the arc's start z, the second taking
            // up any change of z. The first goes in before pos and the second takes over the arc's
            // node, so one step forward passes both.
            m_spans.insert(pos, new vdLineSpan(arcSpan->GetStart(), a, vdKindLine));
            *pos = new vdLineSpan(a, arcSpan->GetEnd(), vdKindLine);
            ++pos;
        }
        delete arcSpan;
        changed = true;
    }
    // False also means that no arc qualified, in which case the contour is unchanged.
    if (!changed)
        return false;
    ClearCache();
    return true;
}
