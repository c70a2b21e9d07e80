#pragma once
// Geometric predicates and polynomial solvers of the curve approximation. Everything works in the
// library's normalised coordinates (the input's longer side spans 0..1), which is why the
// tolerances below are absolute constants.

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
bool ArcsIntersect(const Arc& a1, const Arc& a2);

bool SegmentCrossesEllipticArc(Pt p, Pt q, const EllArc& ell);
double EllipticArcDistance(Pt p, const EllArc& ell, Pt dS, Pt dE);

// Roots unsorted; SolveQuadratic answers -1 when every x is a root.
int SolveQuadratic(double a, double b, double c, double roots[2]);
int SolveCubic(double a, double b, double c, double d, double roots[3]);
int SolveQuartic(double a, double b, double c, double d, double e, double roots[4]);

}  // namespace apx
