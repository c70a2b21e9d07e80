/*
 * Joins two band nodes with a cubic Bezier curve and runs its band tests on a polyline made from
 * that curve. The constructors set the control points and flatten at once; Crosses then walks the
 * polyline edges, while EdgeInside compares signed distances with the offsets stored by
 * SetOffsets. After a change to the end nodes or control points, flattened must be cleared before
 * Flatten is called, or the old polyline stays in use.
 */
#include "externallibs/powerapx/src/apx_spline.h"

#include <cmath>
#include <limits>

#include "externallibs/powerapx/src/apx_seg.h"

namespace apx {

namespace {
// Deep enough for any margin the library sets; stops runaway splitting on degenerate input.
constexpr int kMaxDepth = 40;

double LineDistance(Pt a, Pt d, Pt p) {
    double l = Len(d - a);
    // When a and d coincide there is no line to measure from, so the distance to the point a is
    // used.
    return l > 0.0 ? std::fabs(Cross(d - a, p - a)) / l : Len(p - a);
}
}  // namespace

ApxSpline::ApxSpline(const BandNode& s, const BandNode& e, double x, double flat)
    : ApxElem(s, e, kSpline), flatness(flat) {
    if (s.pos == e.pos) {
        valid = false;
        return;
    }
    double c = Len(e.pos - s.pos) * 0.3333333333333333;
    // x moves length from one handle to the other while their sum stays two thirds of the chord.
    // For a chord of 30 and x = 0.5, c is 10 and f is 4.5, giving handles of 14.5 and 5.5; the
    // factor 0.9 keeps both positive for x from -1 to 1.
    double f = 0.9 * x * c;
    ctrl1 = s.pos + (c + f) * Unit(s.dir);
    ctrl2 = e.pos - (c - f) * Unit(e.dir);
    Flatten();
}

ApxSpline::ApxSpline(const BandNode& s, const BandNode& e, Pt c1, Pt c2, double flat)
    : ApxElem(s, e, kSpline), ctrl1(c1), ctrl2(c2), valid(!(s.pos == e.pos)), flatness(flat) {
    if (valid) Flatten();
}

void ApxSpline::Flatten() {
    if (flattened) return;
    flattened = true;
    poly.clear();
    // Split appends only the far end of each piece, so the first point has to be in place before
    // it runs.
    poly.push_back(start.pos);
    Split(start.pos, ctrl1, ctrl2, end.pos, 0);
}

void ApxSpline::Split(Pt a, Pt b, Pt c, Pt d, int depth) {
    bool tiny = true;
    for (Pt p : {a, b, c, d}) tiny = tiny && std::fabs(p.x) < 1e-8 && std::fabs(p.y) < 1e-8;
    bool flat = tiny;
    if (!flat) {
        Pt ad = d - a;
        // Closeness to the chord's line is not enough: a handle can lie on that line yet point
        // backwards from its own end. The two dot products reject this unless the handle is
        // shorter than flatness.
        flat = LineDistance(a, d, b) < flatness && LineDistance(a, d, c) < flatness &&
               (Dot(b - a, ad) >= 0.0 || Len(b - a) < flatness) &&
               (Dot(c - d, ad) <= 0.0 || Len(c - d) < flatness);
    }
    if (flat || depth >= kMaxDepth) {
        poly.push_back(d);
        return;
    }
    // Halves the cubic by repeated midpoints. With values 0, 0, 8, 8 the steps give 0, 4, 8, then
    // 2 and 6, then the curve point 4.
    Pt ab = 0.5 * (a + b), bc = 0.5 * (b + c), cd = 0.5 * (c + d);
    Pt abc = 0.5 * (ab + bc), bcd = 0.5 * (bc + cd), mid = 0.5 * (abc + bcd);
    // The half nearer the start goes first, which keeps the points in curve order.
    Split(a, ab, abc, mid, depth + 1);
    Split(mid, bcd, cd, d, depth + 1);
}

bool ApxSpline::IsValid(bool) const { return valid; }

bool ApxSpline::Crosses(const BoundaryPiece& piece) const {
    if (!valid || poly.size() < 2) return false;
    for (size_t i = 1; i < poly.size(); ++i) {
        if (piece.kind == 1 || piece.kind == 2 || piece.kind == 3) {
            if (SegmentCrossesPiece(poly[i - 1], poly[i], piece, true)) return true;
        }
    }
    return false;
}

void ApxSpline::SetOffsets(double a, double b) {
    upper = a;
    lower = b;
    if (valid) Flatten();
}

// Returns the distance to the polyline, positive on its left. Edges are tried first, then inner
// vertices, then the two ends, and a later candidate wins only when it is strictly nearer.
double ApxSpline::SignedDistance(Pt p) const {
    double best = std::numeric_limits<double>::infinity();
    int side = 1;
    size_t n = poly.size();
    for (size_t i = 1; i < n; ++i) {
        Pt a = poly[i - 1], b = poly[i];
        // Skipping zero-length edges also protects the division by the edge length below.
        if (a == b || !ProjectsOntoSegment(a, b, p)) continue;
        double cr = Cross(b - a, p - a) / Len(b - a);
        if (std::fabs(cr) < best) {
            best = std::fabs(cr);
            side = cr >= 0.0 ? 1 : -1;
        }
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        Pt v = poly[i];
        double d = Len(p - v);
        if (d >= best) continue;
        Pt e1 = v - poly[i - 1], e2 = poly[i + 1] - v;
        double turn = Cross(e1, e2);
        if (std::fabs(turn) <= 1e-30) {
            best = d;
            side = Cross(e1, p - v) >= 0.0 ? 1 : -1;
            continue;
        }
        int outer = turn > 0.0 ? -1 : 1;  // a left turn has its outer side on the right
        // A vertex counts only for points past the end of the incoming edge and before the start
        // of the outgoing one, on the outer side of the bend, where neither edge has a
        // perpendicular foot.
        bool inWedge = Dot(p - v, e1) >= 0.0 && Dot(p - v, e2) <= 0.0 &&
                       (Cross(e1, p - v) >= 0.0 ? 1 : -1) == outer;
        if (inWedge) {
            best = d;
            side = outer;
        }
    }
    for (int k = 0; k < 2; ++k) {
        Pt q = k == 0 ? start.pos : end.pos;
        Pt t = k == 0 ? Unit(start.dir) : Unit(end.dir);
        double d = Len(p - q);
        if (d < best) {
            best = d;
            if (Orientation(q, q + t, p) == -1) side = -1;
        }
    }
    return side * best;
}

bool ApxSpline::PointInside(Pt p) {
    if (hasCached && cached == p) return true;
    Pt p0 = start.pos, p1 = end.pos;
    Pt o;
    // The normals at the two ends meet at o, which spans the sector the spline sweeps. A point on
    // o's side of the chord but outside that sector is accepted without a distance test. Parallel
    // normals give no such point, and the distance alone decides.
    bool meet = IntersectLines(p0, Perp(Unit(start.dir)), p1, Perp(Unit(end.dir)), &o) == 1;
    bool endLeft = Orientation(p0, p0 + Unit(start.dir), p1) == 1;
    int chordSide = Orientation(p0, p1, p);
    bool centreSide = endLeft ? chordSide == 1 : chordSide == -1;
    if (centreSide && meet && !InArcSector(p, o, p0, p1, endLeft, false)) return true;
    double d = SignedDistance(p);
    cached = p;
    hasCached = true;
    // Both limits are strict by 1e-10: with upper = 2 and lower = -1, a distance of 1.5 passes and
    // one of exactly 2 does not.
    return d < upper - 1e-10 && d > lower + 1e-10;
}

bool ApxSpline::EdgeInside(Pt p, Pt q) {
    if (!valid) return false;
    return PointInside(p) && PointInside(q);
}

}  // namespace apx
