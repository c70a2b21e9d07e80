#pragma once
// Geometric predicates and polynomial solvers of the curve approximation. Everything works in the
// library's normalised coordinates (the input's longer side spans 0..1), which is why the
// tolerances below are absolute constants.

#include <algorithm>
#include <cmath>

namespace apx {

struct Pt {
    double x = 0.0;
    double y = 0.0;
};

inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator-(Pt a) { return {-a.x, -a.y}; }
inline Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
inline Pt operator*(Pt a, double k) { return {k * a.x, k * a.y}; }
inline bool operator==(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }
inline double Dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
inline double Cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
inline double Len2(Pt a) { return a.x * a.x + a.y * a.y; }
inline double Len(Pt a) { return std::sqrt(Len2(a)); }
// A quarter-turn counter-clockwise: points to the left of the direction.
inline Pt Perp(Pt d) { return {-d.y, d.x}; }
// The unit vector of d; a zero vector stays zero rather than turning into NaNs.
inline Pt Unit(Pt d) {
    double l = Len(d);
    return l > 0.0 ? Pt{d.x / l, d.y / l} : Pt{0.0, 0.0};
}

// A circular arc: centre, start, end (taken to lie on the same circle) and its direction.
struct Arc {
    Pt c, s, e;
    bool ccw = true;
};

// An elliptic arc: centre, unit first axis u, full axis lengths along and across u, start, end,
// direction.
struct EllArc {
    Pt c;
    Pt u{1.0, 0.0};
    double axisA = 0.0;
    double axisB = 0.0;
    Pt s, e;
    bool ccw = true;
};

constexpr double kOrientEps = 1e-12;
constexpr double kTwoDegrees = 0.0349065850398866;

int Orientation(Pt p, Pt q, Pt r, double eps = kOrientEps);

// Status 0 no solution, 1 one solution, 2 many (one of them returned).
int Solve2x2(const double m[4], const double rhs[2], double sol[2]);
int IntersectLines(Pt o, Pt d, Pt p, Pt e, Pt* crossing);

bool ProjectsOntoSegment(Pt a, Pt b, Pt c);
bool SegmentsIntersect(Pt a, Pt b, Pt c, Pt d);
bool InArcSector(Pt x, Pt c, Pt s, Pt e, bool ccw, bool halfTurn);
inline bool InArcSector(Pt x, const Arc& arc, bool halfTurn = false) {
    return InArcSector(x, arc.c, arc.s, arc.e, arc.ccw, halfTurn);
}
bool CoincidentArcsOverlap(const Arc& a1, const Arc& a2);
bool IsNearStraightAhead(Pt a, Pt b, Pt c, bool side);

struct LineArcCrossing {
    double t = 0.0;
    Pt p;
};
int IntersectLineArc(Pt o, Pt u, const Arc& arc, LineArcCrossing out[2]);
bool SegmentCrossesArc(Pt a, Pt b, const Arc& arc);

// Relative margin of the quick circle tests below: a millionth of the squared radius, far wider
// than the rounding of the exact tests, so a quick "no" is always the exact tests' answer.
constexpr double kCircleMargin = 1e-6;

// True when the segment a-b certainly does not meet the circle about c of squared radius r2: it
// lies wholly inside the disc, or wholly outside it. False means "not settled".
inline bool SegmentMissesCircle(Pt a, Pt b, Pt c, double r2) {
    const double lo = r2 * (1.0 - kCircleMargin), hi = r2 * (1.0 + kCircleMargin);
    const Pt ca = c - a, cb = c - b, ab = b - a;
    const double da = Len2(ca), db = Len2(cb);
    if (da < lo && db < lo) return true;
    if (da > hi && db > hi) {
        // Both ends outside: the segment misses the circle when its nearest point to the centre
        // is an end, or when its line passes outside.
        if (Dot(ca, ab) <= 0.0 || Dot(cb, ab) >= 0.0) return true;
        const double cr = Cross(ab, ca);
        if (cr * cr > hi * Len2(ab)) return true;
    }
    return false;
}

// A rectangle holding a stretch of boundary pieces, aligned with the stretch: the points
// a + s u + t Perp(u) with s in [s0, s1] and t in [t0, t1], u a unit vector. Lined up with the
// stretch, it stays as thin as the stretch is straight whatever its direction.
struct Box {
    Pt a, u;
    double s0, s1, t0, t1;
};

// True when the rectangle lies wholly inside the disc about c of squared radius r2, or wholly
// outside the circle, so that nothing in it can meet the circle.
inline bool BoxMissesCircle(const Box& b, Pt c, double r2) {
    const double lo = r2 * (1.0 - kCircleMargin), hi = r2 * (1.0 + kCircleMargin);
    const Pt d = c - b.a;
    const double cs = Dot(d, b.u), ct = Cross(b.u, d);
    const double fs = std::max(std::fabs(b.s0 - cs), std::fabs(b.s1 - cs));
    const double ft = std::max(std::fabs(b.t0 - ct), std::fabs(b.t1 - ct));
    if (fs * fs + ft * ft < lo) return true;
    const double ns = cs < b.s0 ? b.s0 - cs : (cs > b.s1 ? cs - b.s1 : 0.0);
    const double nt = ct < b.t0 ? b.t0 - ct : (ct > b.t1 ? ct - b.t1 : 0.0);
    return ns * ns + nt * nt > hi;
}
// An arc's sector prepared for BoxOutsideSector.
struct Sector {
    Sector() = default;
    explicit Sector(const Arc& arc);
    Pt c, ds, de;       // the centre and the rays to the arc's ends
    double size = 0.0;  // at least the radius
    bool ccw = true;
    bool small = true;  // InArcSector's reading of the arc as at most a half-turn
};
// True when every point of the rectangle lies certainly outside the arc's sector, as
// InArcSector (not a half-turn) would tell each of them, with a margin far wider than the
// rounding of the crossing points the exact tests compute. False means "not settled".
bool BoxOutsideSector(const Box& b, const Sector& sector);
bool ArcsIntersect(const Arc& a1, const Arc& a2);

bool SegmentCrossesEllipticArc(Pt p, Pt q, const EllArc& ell);
double EllipticArcDistance(Pt p, const EllArc& ell, Pt dS, Pt dE);

// Roots unsorted; SolveQuadratic answers -1 when every x is a root.
int SolveQuadratic(double a, double b, double c, double roots[2]);
int SolveCubic(double a, double b, double c, double d, double roots[3]);
int SolveQuartic(double a, double b, double c, double d, double e, double roots[4]);

}  // namespace apx
