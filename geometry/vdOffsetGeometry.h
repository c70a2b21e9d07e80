#pragma once

// The plane geometry the offset creator's stages share: where the curves of ring pieces meet,
// moving a piece's end along its curve, sweeps and turns about a centre.

#include <algorithm>
#include <cmath>

#include "externallibs/voronoi/vdVoronoiKit.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdOffsetCreator.h"
#include "geometry/vdSpan.h"

namespace vdOffsetGeometry {
inline constexpr double kPi = 3.14159265358979323846;

inline double Dist(vdKitXY a, vdKitXY b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Arcs whose radii at their common point differ in direction by less than this (as a sine) meet
// tangentially.
inline constexpr double kTangentSine = 1e-6;
// The bridge hands arcs over as chords within this; offset pieces on the exact circles meet the
// pieces beside them only within it.
inline double ChordTolerance(bool metric) { return metric ? 0.01 : 0.0003937007874; }

// The sweep from the angle from to the angle to, in (0, 2 pi) counter-clockwise or (-2 pi, 0)
// clockwise.
inline double SweepBetween(double from, double to, bool ccw)
{
    double s = to - from;
    while (s < 0.0)
        s += 2.0 * kPi;
    while (s >= 2.0 * kPi)
        s -= 2.0 * kPi;
    return ccw ? s : s - 2.0 * kPi;
}

// The sweep from a to b around c, as SweepBetween.
inline double Sweep(vdKitXY a, vdKitXY b, vdKitXY c, bool ccw)
{
    return SweepBetween(std::atan2(a.y - c.y, a.x - c.x), std::atan2(b.y - c.y, b.x - c.x), ccw);
}

// The signed angle from a to b around c, in (-pi, pi].
inline double Turn(vdKitXY a, vdKitXY b, vdKitXY c)
{
    double t = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
    while (t > kPi)
        t -= 2.0 * kPi;
    while (t <= -kPi)
        t += 2.0 * kPi;
    return t;
}

// Where the line through a and b meets the circle, nearest to a (fromStart) or b; the foot of the
// perpendicular from the centre when it passes by (a tangent line that rounding moved off).
inline vdKitXY MeetCircle(vdKitXY a, vdKitXY b, bool fromStart, vdKitXY c, double r)
{
    const double len = Dist(a, b);
    if (len == 0.0)
        return a;
    const vdKitXY u{(b.x - a.x) / len, (b.y - a.y) / len};
    const vdKitXY w{a.x - c.x, a.y - c.y};
    const double p = w.x * u.x + w.y * u.y;
    const double disc = p * p - (w.x * w.x + w.y * w.y - r * r);
    const double near = fromStart ? 0.0 : len;
    double t = -p;
    if (disc > 0.0) {
        const double t1 = -p - std::sqrt(disc), t2 = -p + std::sqrt(disc);
        t = std::fabs(t1 - near) < std::fabs(t2 - near) ? t1 : t2;
    }
    return {a.x + t * u.x, a.y + t * u.y};
}

inline vdKitXY XY(const gePoint3& p) { return {p.x, p.y}; }

// Tidying straightens arcs flatter than a contour's tolerance. Offsets carry the coarse nesting
// tolerance of their callers, but an arc the drawing holds must reach the toolpath as an arc: a
// chord in its place cuts into the part by the arc's sagitta. Only arcs flatter than what any
// toolpath keeps as an arc are straightened.
inline void TidyKeepingArcs(vdContourGroup& group, bool metric)
{
    const double flat = metric ? 0.001 : 0.00004;
    for (vdContour* c : group.GetContours()) {
        const double tol = c->GetTolerance();
        c->SetTolerance(std::min(tol, flat));
        c->Tidy();
        c->SetTolerance(tol);
    }
}

// Where two pieces of a ring meet when both run on curves of their own: the offsets of two sites
// cross there. The point nearest to near, or false when the curves do not cross (parallel lines,
// concentric circles).
inline bool MeetSupports(const vdOffsetSupport& s, const vdOffsetSupport& t, vdKitXY near, vdKitXY& out)
{
    if (!s.circle && !t.circle) {
        const double dx = s.q.x - s.p.x, dy = s.q.y - s.p.y, ex = t.q.x - t.p.x, ey = t.q.y - t.p.y;
        const double cross = dx * ey - dy * ex;
        if (std::fabs(cross) <= 1e-12 * std::hypot(dx, dy) * std::hypot(ex, ey))
            return false;
        const double u = ((t.p.x - s.p.x) * ey - (t.p.y - s.p.y) * ex) / cross;
        out = {s.p.x + u * dx, s.p.y + u * dy};
        return true;
    }
    if (s.circle != t.circle) {
        const vdOffsetSupport& line = s.circle ? t : s;
        const vdOffsetSupport& circle = s.circle ? s : t;
        if (Dist(line.p, line.q) == 0.0)
            return false;
        const vdKitXY a = MeetCircle(line.p, line.q, true, circle.p, circle.r);
        // The other crossing, mirrored about the foot of the perpendicular from the centre.
        const double len = Dist(line.p, line.q);
        const vdKitXY u{(line.q.x - line.p.x) / len, (line.q.y - line.p.y) / len};
        const double foot = (circle.p.x - line.p.x) * u.x + (circle.p.y - line.p.y) * u.y;
        const double ta = (a.x - line.p.x) * u.x + (a.y - line.p.y) * u.y;
        const vdKitXY b{line.p.x + (2.0 * foot - ta) * u.x, line.p.y + (2.0 * foot - ta) * u.y};
        out = Dist(a, near) <= Dist(b, near) ? a : b;
        return true;
    }
    const double d = Dist(s.p, t.p);
    if (d <= 1e-12 * std::max(s.r, t.r))
        return false;
    const vdKitXY u{(t.p.x - s.p.x) / d, (t.p.y - s.p.y) / d};
    const double along = (s.r * s.r - t.r * t.r + d * d) / (2.0 * d);
    // Circles that only touch (or miss by rounding) meet on the line of centres.
    const double h = std::sqrt(std::max(0.0, s.r * s.r - along * along));
    const vdKitXY a{s.p.x + along * u.x - h * u.y, s.p.y + along * u.y + h * u.x};
    const vdKitXY b{s.p.x + along * u.x + h * u.y, s.p.y + along * u.y - h * u.x};
    out = Dist(a, near) <= Dist(b, near) ? a : b;
    return true;
}

// The curve a finished piece runs on; false for a piece too short to tell.
inline bool SupportOfSpan(const vdSpan* span, vdOffsetSupport& out)
{
    if (!span)
        return false;
    // The length walks the piece at 1e-9, thousands of chords for an arc; it is never shorter
    // than the distance of the piece's ends, so ends well apart settle it without the walk.
    const gePoint3 s = span->GetStart(), e = span->GetEnd();
    const bool apart = (span->IsLine() || span->IsArc()) && Dist(XY(s), XY(e)) >= 2e-9;
    if (!apart && span->GetLength(1e-9) < 1e-9)
        return false;
    if (const auto* arc = dynamic_cast<const vdArcSpan*>(span)) {
        gePoint3 c;
        const double r = arc->GetCentre(c);
        if (!(r > 0.0) || c.IsUnset())
            return false;
        out = {true, {c.x, c.y}, {}, r};
        return true;
    }
    out = {false, XY(span->GetStart()), XY(span->GetEnd()), 0.0};
    return true;
}

// Moves one end of a piece to p along its own curve; false (nothing changed) when that would
// turn the piece round or shrink it to nothing.
inline bool MoveSpanEnd(vdSpan* span, bool atEnd, vdKitXY p)
{
    const gePoint3 fixed = atEnd ? span->GetStart() : span->GetEnd();
    const gePoint3 moved = atEnd ? span->GetEnd() : span->GetStart();
    if (Dist(XY(fixed), p) < 1e-9)
        return false;
    if (auto* arc = dynamic_cast<vdArcSpan*>(span)) {
        gePoint3 c;
        if (!(arc->GetCentre(c) > 0.0))
            return false;
        const bool ccw = arc->IsCounterClockwise();
        const vdKitXY centre{c.x, c.y};
        const double before = Sweep(XY(arc->GetStart()), XY(arc->GetEnd()), centre, ccw);
        const vdKitXY from = atEnd ? XY(fixed) : p, to = atEnd ? p : XY(fixed);
        const double after = Sweep(from, to, centre, ccw);
        // A piece that would go the long way round came out of the wrong side of its other end.
        if (std::fabs(after - before) > kPi / 2.0)
            return false;
        const gePoint3 q(p.x, p.y, moved.z);
        atEnd ? arc->SetEnd(q) : arc->SetStart(q);
        arc->SetBulgeFromCentre(gePoint2(centre.x, centre.y), ccw);
        return true;
    }
    const double dot = (XY(moved).x - XY(fixed).x) * (p.x - XY(fixed).x) + (XY(moved).y - XY(fixed).y) * (p.y - XY(fixed).y);
    if (dot <= 0.0)
        return false;
    const gePoint3 q(p.x, p.y, moved.z);
    atEnd ? span->SetEnd(q) : span->SetStart(q);
    return true;
}

// Where the curve a that ends at e crosses the curve b that starts at s, the crossing nearest the
// middle of the two ends, when it lies within reach of both ends.
inline bool CrossWithin(const vdOffsetSupport& a, const gePoint3& e, const vdOffsetSupport& b, const gePoint3& s,
                        double reach, vdKitXY& p)
{
    return MeetSupports(a, b, {(e.x + s.x) / 2.0, (e.y + s.y) / 2.0}, p) && Dist(p, XY(e)) <= reach
           && Dist(p, XY(s)) <= reach;
}

// Moves the end of last and the start of first (its successor) to where their curves cross, when
// that lies within reach of both; false, with both as they were, otherwise.
inline bool MeetEnds(vdSpan* last, vdSpan* first, double reach)
{
    vdOffsetSupport a, b;
    vdKitXY p;
    const gePoint3 e = last->GetEnd(), s = first->GetStart();
    if (!SupportOfSpan(last, a) || !SupportOfSpan(first, b) || !CrossWithin(a, e, b, s, reach, p))
        return false;
    const double keepBulge = last->IsArc() ? static_cast<vdArcSpan*>(last)->GetBulge() : 0.0;
    if (!MoveSpanEnd(last, true, p))
        return false;
    if (MoveSpanEnd(first, false, p))
        return true;
    last->SetEnd(e);
    if (auto* arc = dynamic_cast<vdArcSpan*>(last))
        arc->SetBulge(keepBulge);
    return false;
}

inline vdKitXY OnCircle(vdKitXY p, vdKitXY c, double r)
{
    const double d = Dist(p, c);
    if (d == 0.0)
        return p;
    return {c.x + (p.x - c.x) * r / d, c.y + (p.y - c.y) * r / d};
}
}  // namespace vdOffsetGeometry
