/*
 * Answers the geometric questions of curve fitting: on which side a point lies, whether segments,
 * circular arcs and elliptic arcs meet, and how far a point is from an elliptic arc. Orientation
 * and the sector test built on it carry most of the decisions: crossings are first found on the
 * full line, circle or ellipse and then kept only if they fall in the arc's sector. The elliptic
 * routines work in a frame aligned with the axes and hand their equations to the polynomial
 * solvers, each of which falls back to a lower degree when its leading coefficient vanishes.
 * Nothing is kept between calls.
 */
#include "externallibs/powerapx/src/apx_primitives.h"

#include <algorithm>
#include <cmath>

namespace apx {

namespace {
constexpr double kZero2x2 = 1e-12;
constexpr double kTiny = 1e-50;
constexpr double kTinyDisc = 1e-100;
constexpr double kTwoThirdsPi = 2.0943951023931953;

bool NearZero(double v) { return std::fabs(v) <= kZero2x2; }

// Roots of y^2 + b*y + c = 0 by the cancellation-free formula: two above a discriminant of 0,
// a double root within 1e-100 of it, none below.
int MonicQuadratic(double b, double c, double roots[2]) {
    double disc = b * b - 4.0 * c;
    if (std::fabs(disc) <= kTinyDisc) {
        roots[0] = -b / 2.0;
        return 1;
    }
    if (disc < 0.0) return 0;
    double sq = std::sqrt(disc);
    // The square root is given the sign of b, so the two terms never cancel; the other root
    // follows from the product c. For b = -3, c = 2: q = 2, then 2 / 2 = 1.
    double q = b > 0.0 ? -(b + sq) / 2.0 : -(b - sq) / 2.0;
    roots[0] = q;
    if (std::fabs(q) > kTiny) {
        roots[1] = c / q;
        return 2;
    }
    roots[1] = -b - q;
    return 2;
}
}  // namespace

// Returns 1 when r is left of p to q, -1 when right, 0 when within eps. The tolerance applies to
// twice the triangle's area, not to a distance: with p and q 0.001 apart, r may be 1e-9 off the
// line and still give 0.
int Orientation(Pt p, Pt q, Pt r, double eps) {
    double v = (q.y - p.y) * (q.x - r.x) + (q.y - r.y) * (p.x - q.x);
    if (v < -eps) return -1;
    if (v > eps) return 1;
    return 0;
}

// Elimination on a matrix stored row by row, pivoting on the larger entry of column pc. For {2, 1,
// 4, 3} and {3, 7} the pivot is 4, f = -0.5 and reduced = -0.5, so the solution is (1, 1).
int Solve2x2(const double m[4], const double rhs[2], double sol[2]) {
    int pc = 0;
    if (NearZero(m[0]) && NearZero(m[2])) {
        if (NearZero(m[1]) && NearZero(m[3])) {
            if (NearZero(rhs[0]) && NearZero(rhs[1])) {
                sol[0] = sol[1] = 0.0;
                return 2;
            }
            return 0;
        }
        pc = 1;
    }
    int oc = 1 - pc;
    int pr = std::fabs(m[pc]) > std::fabs(m[2 + pc]) ? 0 : 1;
    int orow = 1 - pr;
    double pivot = m[2 * pr + pc];
    double k = m[2 * orow + pc] / pivot;
    double f = m[2 * orow + oc] - k * m[2 * pr + oc];
    double reduced = rhs[orow] - k * rhs[pr];
    if (std::fabs(f) > kZero2x2) {
        sol[oc] = reduced / f;
        sol[pc] = (rhs[pr] - m[2 * pr + oc] * sol[oc]) / pivot;
        return 1;
    }
    // The rows are dependent but agree: the free unknown is set to 0 and one of the many solutions
    // is returned.
    if (NearZero(reduced)) {
        sol[oc] = 0.0;
        sol[pc] = rhs[pr] / pivot;
        return 2;
    }
    return 0;
}

// Solves o + s d = p + t e for s and t. The crossing is written only for status 1, so callers must
// test for exactly that; parallel and coincident lines leave it untouched.
int IntersectLines(Pt o, Pt d, Pt p, Pt e, Pt* crossing) {
    const double m[4] = {d.x, -e.x, d.y, -e.y};
    const double rhs[2] = {p.x - o.x, p.y - o.y};
    double sol[2] = {0.0, 0.0};
    int status = Solve2x2(m, rhs, sol);
    if (status == 1 && crossing) *crossing = o + sol[0] * d;
    return status;
}

// Tests only whether the foot of c falls between a and b, ends included; c may be far off the
// line. With a equal to b it holds for every c.
bool ProjectsOntoSegment(Pt a, Pt b, Pt c) {
    Pt ab = b - a;
    return Dot(c - a, ab) >= 0.0 && Dot(c - b, ab) <= 0.0;
}

bool SegmentsIntersect(Pt a, Pt b, Pt c, Pt d) {
    Pt p = a, q = b, r = c, s = d;
    // The longer segment becomes the first base line: the area tolerance of Orientation then means
    // the narrower strip around it.
    if (Len2(d - c) >= Len2(b - a)) {
        p = c;
        q = d;
        r = a;
        s = b;
    }
    int t = Orientation(p, q, r);
    int u = Orientation(p, q, s);
    if (t == 0) {
        if (ProjectsOntoSegment(p, q, r)) return true;
        // Here r is on the line but beyond the segment, and s is off the line, so the two cannot
        // meet.
        if (u != 0) return false;
        if (ProjectsOntoSegment(p, q, s)) return true;
    } else {
        if (u == t) return false;
        if (u == 0) return ProjectsOntoSegment(p, q, s);
    }
    int v = Orientation(r, s, p);
    int w = Orientation(r, s, q);
    if (v == 0) {
        if (ProjectsOntoSegment(r, s, p)) return true;
        // If t is not 0, r and s lie on opposite sides of p-q while p and q both read as on r-s,
        // which only the tolerance allows; that counts as meeting.
        return w == 0 && (ProjectsOntoSegment(r, s, q) || t != 0 || u != 0);
    }
    if (w == v) return false;
    if (w != 0) return true;
    return ProjectsOntoSegment(r, s, q);
}

// Compares directions from c only, so the distance of x is ignored. Below a half-turn x must pass
// both ray tests, otherwise one is enough; points on a ray count as inside. Counter-clockwise from
// (1, 0) to (0, 1) about the origin, (1, 1) gives os = 1 and oe = -1: inside. Equal s and e read
// as the full circle unless halfTurn is set.
bool InArcSector(Pt x, Pt c, Pt s, Pt e, bool ccw, bool halfTurn) {
    int os = Orientation(c, s, x);
    int oe = Orientation(c, e, x);
    bool small = halfTurn;
    if (!small) {
        int k = Orientation(c, s, e);
        small = ccw ? k == 1 : k == -1;
    }
    if (small) return ccw ? (os != -1 && oe != 1) : (os != 1 && oe != -1);
    return ccw ? (os != -1 || oe != 1) : (os != 1 || oe != -1);
}

// Both arcs must lie on the same circle, since the sector test ignores radii. Touching ends count
// as overlap.
bool CoincidentArcsOverlap(const Arc& a1, const Arc& a2) {
    return InArcSector(a2.s, a1) || InArcSector(a2.e, a1) || InArcSector(a1.s, a2) ||
           InArcSector(a1.e, a2);
}

// Accepts c ahead of a in a strip whose half-width is a fixed fraction of the length of a-b, not
// in a cone. For ab = (1, 0) and ac = (2, 0.03), cr = 0.03 and d = 2, which passes for side true.
bool IsNearStraightAhead(Pt a, Pt b, Pt c, bool side) {
    Pt ab = b - a;
    double l2 = Len2(ab);
    if (std::sqrt(l2) <= 1e-12) return true;
    Pt ac = c - a;
    double cr = Cross(ab, ac) / l2;
    double d = Dot(ab, ac) / l2;
    if (!(std::fabs(cr) < kTwoDegrees) || !(d > 0.0)) return false;
    return side ? cr >= 0.0 : cr <= 0.0;
}

// The line is unbounded and u must be a unit vector, as l and t are distances along it. With
// squared radius 0.25 and od = 0.09 the crossings are at l - 0.4 and l + 0.4, in that order. A
// tangent line gives one crossing at the foot.
int IntersectLineArc(Pt o, Pt u, const Arc& arc, LineArcCrossing out[2]) {
    double l = Dot(u, arc.c - o);
    Pt f = o + l * u;
    double r2 = Len2(arc.s - arc.c);
    double od = Len2(f - arc.c);
    if (r2 + 1e-10 < od) return 0;
    if (od < r2 - 1e-10) {
        double a = std::sqrt(r2 - od);
        int n = 0;
        const LineArcCrossing cand[2] = {{l - a, f - a * u}, {l + a, f + a * u}};
        for (const auto& cr : cand)
            if (InArcSector(cr.p, arc)) out[n++] = cr;
        return n;
    }
    if (!InArcSector(f, arc)) return 0;
    out[0] = {l, f};
    return 1;
}

bool SegmentCrossesArc(Pt a, Pt b, const Arc& arc) {
    // Most segments tested lie well inside or well outside the circle: settled from squared
    // distances alone.
    if (SegmentMissesCircle(a, b, arc.c, Len2(arc.s - arc.c))) return false;
    double len = Len(b - a);
    if (len <= 0.0) return false;  // a point has no direction to cut the circle with
    Pt n = (1.0 / len) * (b - a);
    double l = Dot(n, arc.c - a);
    Pt f = a + l * n;
    double d = Len2(arc.s - arc.c) - Len2(f - arc.c);
    // Unlike IntersectLineArc, a line that merely touches the circle does not count.
    if (d <= 1e-20) return false;
    double m = std::sqrt(d);
    if (l - m >= 0.0 && l - m <= len && InArcSector(f - m * n, arc)) return true;
    return l + m >= 0.0 && l + m <= len && InArcSector(f + m * n, arc);
}

Sector::Sector(const Arc& arc) : c(arc.c), ds(arc.s - arc.c), de(arc.e - arc.c), ccw(arc.ccw) {
    // The sum of absolute coordinates is never below the true length, so size bounds the radius
    // without a square root.
    size = std::max(std::fabs(ds.x) + std::fabs(ds.y), std::fabs(de.x) + std::fabs(de.y));
    const int k = Orientation(arc.c, arc.s, arc.e);
    small = ccw ? k == 1 : k == -1;
}

bool BoxOutsideSector(const Box& b, const Sector& sector) {
    // For a ray from the centre in direction d, Cross(d, x - c) over the rectangle is linear in
    // its two coordinates, so its least and greatest values sit at corners.
    const Pt ac = b.a - sector.c;
    // Bounds the distance from the centre to any point of the rectangle.
    const double reach = std::fabs(ac.x) + std::fabs(ac.y) + std::max(std::fabs(b.s0), std::fabs(b.s1)) +
                         std::max(std::fabs(b.t0), std::fabs(b.t1));
    // The orientation tests count a product within kOrientEps as zero, and a crossing point may
    // sit a little off the segment or circle it was computed on: a margin of a ten-millionth of
    // the distances involved, far above the rounding and far below any piece's length.
    const double margin = 2.0 * kOrientEps + sector.size * 1e-7 * (1.0 + reach);
    // The terms in s and t are independent, so each takes its own minimum; Cross(d, Perp(u))
    // equals Dot(d, u), hence kt.
    auto lowest = [&](Pt d) {
        const double ks = Cross(d, b.u), kt = Dot(d, b.u);
        return Cross(d, ac) + std::min(ks * b.s0, ks * b.s1) + std::min(kt * b.t0, kt * b.t1);
    };
    auto highest = [&](Pt d) {
        const double ks = Cross(d, b.u), kt = Dot(d, b.u);
        return Cross(d, ac) + std::max(ks * b.s0, ks * b.s1) + std::max(kt * b.t0, kt * b.t1);
    };
    // The complement of InArcSector's inside rule for every point at once: right of the start
    // ray or left of the end ray (counter-clockwise; mirrored clockwise), either for an arc of
    // at most a half-turn, both for a larger one.
    if (sector.ccw) {
        const bool sRight = highest(sector.ds) < -margin;
        if (sector.small && sRight) return true;
        if (!sector.small && !sRight) return false;
        return lowest(sector.de) > margin;
    }
    const bool sLeft = lowest(sector.ds) > margin;
    if (sector.small && sLeft) return true;
    if (!sector.small && !sLeft) return false;
    return highest(sector.de) < -margin;
}

bool ArcsIntersect(const Arc& a1, const Arc& a2) {
    double r1s = Len2(a1.s - a1.c);
    double r2s = Len2(a2.s - a2.c);
    double a = Len2(a2.c - a1.c);
    double c = r1s - r2s;
    if (a < 1e-20) return std::fabs(c) < 1e-20 ? CoincidentArcsOverlap(a1, a2) : false;
    // k / dist is how far along the centre line the common chord lies, h half its length. Radii 5
    // and 3 with centres 4 apart give a = 16, c = 16, k = 16, h2 = 9: points 4 along and 3 to each
    // side.
    double k = (a + c) / 2.0;
    double h2 = r1s - k * k / a;
    if (h2 <= 1e-20) return false;  // tangent circles do not count
    double dist = std::sqrt(a);
    Pt n = (1.0 / dist) * (a2.c - a1.c);
    Pt base = a1.c + (k / dist) * n;
    double h = std::sqrt(h2);
    const Pt cand[2] = {base + h * Perp(n), base - h * Perp(n)};
    for (Pt x : cand)
        if (InArcSector(x, a1) && InArcSector(x, a2)) return true;
    return false;
}

namespace {
// Coordinates with the ellipse's centre as origin and its first axis as x; u must be a unit
// vector. Being a rotation and a shift, it preserves orientation, so ccw stays valid inside it.
struct EllFrame {
    Pt c, u;
    Pt Local(Pt p) const {
        Pt d = p - c;
        return {Dot(d, u), Cross(u, d)};
    }
    Pt LocalDir(Pt d) const { return {Dot(d, u), Cross(u, d)}; }
};
}  // namespace

bool SegmentCrossesEllipticArc(Pt p, Pt q, const EllArc& ell) {
    EllFrame fr{ell.c, ell.u};
    Pt lp = fr.Local(p), lq = fr.Local(q);
    double alpha = ell.axisA * ell.axisA / 4.0;
    double beta = ell.axisB * ell.axisB / 4.0;
    if (alpha <= 0.0 || beta <= 0.0) return false;  // a collapsed ellipse has no inside
    auto inside = [&](Pt l) { return l.x * l.x / alpha + l.y * l.y / beta < 1.0; };
    bool pin = inside(lp), qin = inside(lq);
    if (pin && qin) return false;
    // One end inside means exactly one crossing, found without solving: seen from the inner end,
    // the arc covers the directions from s to e, so the crossing is on it when the outer end lies
    // in that sector.
    if (pin != qin) {
        Pt out = pin ? q : p, in = pin ? p : q;
        return InArcSector(out, in, ell.s, ell.e, ell.ccw, false);
    }
    Pt ls = fr.Local(ell.s), le = fr.Local(ell.e);
    Pt pts[2];
    int n = 0;
    double w = lp.y - lq.y;
    double g = lq.x - lp.x;
    if (std::fabs(w) <= 1e-12) {
        double rad = alpha * (1.0 - lp.y * lp.y / beta);
        if (rad >= 0.0) {
            double x = std::sqrt(rad);
            double lo = std::min(lp.x, lq.x), hi = std::max(lp.x, lq.x);
            for (double xr : {x, -x})
                if (xr > lo && xr < hi) pts[n++] = {xr, lp.y};
        }
    } else if (std::fabs(g) > 1e-12) {
        // The line is w x + g y = k; putting y from it into the ellipse leaves a quadratic in x.
        // Its roots belong to the whole line, hence the projection test.
        double k = lp.y * g + lp.x * w;
        double roots[2];
        int cnt = SolveQuadratic(beta * g * g + alpha * w * w, -2.0 * alpha * k * w,
                                 alpha * k * k - alpha * beta * g * g, roots);
        if (cnt < 0) return true;
        for (int i = 0; i < cnt; ++i) {
            Pt r{roots[i], (k - roots[i] * w) / g};
            if (ProjectsOntoSegment(lp, lq, r)) pts[n++] = r;
        }
    } else {
        double rad = beta * (1.0 - lp.x * lp.x / alpha);
        if (rad >= 0.0) {
            double y = std::sqrt(rad);
            double lo = std::min(lp.y, lq.y), hi = std::max(lp.y, lq.y);
            for (double yr : {y, -y})
                if (yr > lo && yr < hi) pts[n++] = {lp.x, yr};
        }
    }
    for (int i = 0; i < n; ++i)
        if (InArcSector(pts[i], Pt{0.0, 0.0}, ls, le, ell.ccw, false)) return true;
    return false;
}

// Signed distance, positive to the left of travel; dS and dE are the directions at the ends. On
// the unit circle counter-clockwise from (1, 0) to (0, 1), (0.6, 0.6) gives about 0.15 and (1, 1)
// about -0.41.
double EllipticArcDistance(Pt p, const EllArc& ell, Pt dS, Pt dE) {
    EllFrame fr{ell.c, ell.u};
    Pt lp = fr.Local(p), ls = fr.Local(ell.s), le = fr.Local(ell.e);
    Pt lds = fr.LocalDir(dS), lde = fr.LocalDir(dE);
    double a = ell.axisA / 2.0, b = ell.axisB / 2.0;
    double X = lp.x, Y = lp.y;
    double a2 = a * a, b2 = b * b, d = a2 - b2;
    double roots[4];
    // The roots are the y values of points whose normal passes through p. For equal axes d is 0
    // and the quartic drops to a quadratic.
    int n = SolveQuartic(d * d, 2.0 * b2 * Y * d, a2 * b2 * X * X + b2 * b2 * Y * Y - b2 * d * d,
                         -2.0 * b2 * b2 * Y * d, -b2 * b2 * b2 * Y * Y, roots);
    // The ends are the starting candidates, so a result exists even when no foot lies on the arc's
    // side of the chord.
    double best = std::min(Len2(lp - ls), Len2(lp - le));
    for (int i = 0; i < n; ++i) {
        double y = roots[i];
        double den = b2 * Y - b2 * y + a2 * y;
        if (den == 0.0) continue;  // no foot from this root
        Pt foot{a2 * X * y / den, y};
        int o = Orientation(ls, le, foot);
        if (ell.ccw ? o == 1 : o == -1) continue;
        best = std::min(best, Len2(lp - foot));
    }
    double mag = std::sqrt(best);
    int k = Orientation(ls, le, lp);
    bool in = (a > 0.0 && b > 0.0) && X * X / a2 + Y * Y / b2 < 1.0000000001;
    int os = Orientation(ls, ls + lds, lp);
    int oe = Orientation(le, le + lde, lp);
    bool positive;
    // Beyond the chord on the arc's side the ellipse itself decides the sign; on the other side
    // the two end tangents do.
    if (ell.ccw) {
        positive = (k == -1) ? in : (os != -1 && oe != -1);
    } else {
        positive = (k == 1) ? !in : (os == 1 || oe == 1);
    }
    return positive ? mag : -mag;
}

int SolveQuadratic(double a, double b, double c, double roots[2]) {
    const double small = 1.0 / 128.0;
    // Scaling all three coefficients leaves the roots unchanged but lifts tiny ones clear of the
    // absolute thresholds below. All zeros are excluded, or the loop would never end.
    while (std::fabs(a) <= small && std::fabs(b) <= small && std::fabs(c) <= small &&
           !(a == 0.0 && b == 0.0 && c == 0.0)) {
        a *= 128.0;
        b *= 128.0;
        c *= 128.0;
    }
    if (std::fabs(a) > kTiny) {
        double disc = b * b - 4.0 * a * c;
        if (disc <= 0.0) {
            if (std::fabs(disc) <= kTinyDisc) {
                roots[0] = -b / (2.0 * a);
                return 1;
            }
            return 0;
        }
        double sq = std::sqrt(disc);
        // Avoids cancellation as in MonicQuadratic: 2, -6, 4 gives q = 4 and the roots 4 / 2 = 2
        // and 4 / 4 = 1.
        double q = b > 0.0 ? -(b + sq) / 2.0 : -(b - sq) / 2.0;
        roots[0] = q / a;
        if (std::fabs(q) > kTiny) {
            roots[1] = c / q;
            return 2;
        }
        return 1;
    }
    if (std::fabs(b) > kTiny) {
        roots[0] = -c / b;
        return 1;
    }
    return std::fabs(c) <= kTiny ? -1 : 0;
}

int SolveCubic(double a, double b, double c, double d, double roots[3]) {
    if (a != 1.0) {
        if (std::fabs(a) <= kTiny) return SolveQuadratic(b, c, d, roots);
        b /= a;
        c /= a;
        d /= a;
    }
    // Shifting x by o removes the square term and leaves y^3 - 3 r y + q = 0; each root is shifted
    // back by o.
    double o = b / 3.0;
    double r = o * o - c / 3.0;
    double q = d + o * (2.0 * o * o - c);
    if (std::fabs(r) <= kTiny) {
        roots[0] = (q == 0.0 ? 0.0 : -std::cbrt(q)) - o;
        return 1;
    }
    double h = q / 2.0;
    double u = h * h - r * r * r;
    if (u < 0.0) {
        // u < 0 implies r > 0, so the square root is real.
        double sr = std::sqrt(r);
        double arg = std::clamp(h / (r * sr), -1.0, 1.0);
        double th = std::acos(arg) / 3.0;
        double m = -2.0 * sr;
        roots[0] = m * std::cos(th) - o;
        roots[1] = m * std::cos(th + kTwoThirdsPi) - o;
        roots[2] = m * std::cos(th - kTwoThirdsPi) - o;
        return 3;
    }
    // Cardano's formula with both terms of one sign. For x^3 - 3x + 2: r = 1, h = 1, u = 0, so t =
    // -1 and y1 = -2; t equals r / t, which adds the double root 1.
    double t = -(h < 0.0 ? -1.0 : (h > 0.0 ? 1.0 : 0.0)) * std::cbrt(std::sqrt(u) + std::fabs(h));
    if (std::fabs(t) <= kTiny) {
        roots[0] = -o;
        return 1;
    }
    double y1 = t + r / t;
    roots[0] = y1 - o;
    if (std::fabs(t - r / t) <= kTiny) {
        roots[1] = -y1 / 2.0 - o;
        return 2;
    }
    return 1;
}

int SolveQuartic(double a, double b, double c, double d, double e, double roots[4]) {
    if (a != 1.0) {
        if (std::fabs(a) <= kTiny) {
            if (std::fabs(b) > kTiny) return SolveCubic(1.0, c / b, d / b, e / b, roots);
            return SolveQuadratic(c, d, e, roots);
        }
        b /= a;
        c /= a;
        d /= a;
        e /= a;
    }
    double v = b / 4.0;
    double p = c - 6.0 * v * v;
    double q = d + v * (8.0 * v * v - 2.0 * c);
    double r = e + v * (v * (c - 3.0 * v * v) - d);
    int n = 0;
    if (std::fabs(q) <= kTiny) {
        double z[2];
        // Without a linear term this is a quadratic in y^2. For y^4 - 5y^2 + 4 it yields 4 and 1,
        // hence 2, -2, 1 and -1; a negative value yields nothing.
        int nz = MonicQuadratic(p, r, z);
        for (int i = 0; i < nz; ++i)
            if (std::fabs(z[i]) <= kTinyDisc) z[i] = 0.0;
        if (nz == 2 && std::fabs(z[0] - z[1]) <= kTinyDisc) {
            z[0] = (z[0] + z[1]) / 2.0;
            nz = 1;
        }
        for (int i = 0; i < nz; ++i) {
            if (z[i] > 0.0) {
                double s = std::sqrt(z[i]);
                roots[n++] = s - v;
                roots[n++] = -s - v;
            } else if (z[i] == 0.0) {
                roots[n++] = -v;
            }
        }
        return n;
    }
    double zr[3];
    // Ferrari's method: a root z of this cubic makes (y^2 + z)^2 equal to (t y - s)^2, which
    // splits the quartic into two quadratics. For y^4 - 7y^2 + 6y, z = -3, U = 9 and V = 1, so s =
    // 3, t = 1 and the roots are -3, 2, 1 and 0.
    int nc = SolveCubic(1.0, -p / 2.0, -r, p * r / 2.0 - q * q / 8.0, zr);
    if (nc < 0) {
        roots[0] = 0.0;
        return 1;
    }
    if (nc == 0) return 0;
    double z = zr[0];
    double U = z * z - r;
    double V = 2.0 * z - p;
    if (U < -kTinyDisc || V < -kTinyDisc) return 0;
    if (std::fabs(U) <= kTinyDisc) U = 0.0;
    if (std::fabs(V) <= kTinyDisc) V = 0.0;
    double s = std::sqrt(std::max(U, 0.0));
    double t = std::sqrt(std::max(V, 0.0));
    // The product 2 t s must equal q, so t takes the sign of q; the wrong sign would solve the
    // quartic with q negated.
    if (q < 0.0) t = -t;
    double y[2];
    int k = MonicQuadratic(t, z - s, y);
    for (int i = 0; i < k; ++i) roots[n++] = y[i] - v;
    k = MonicQuadratic(-t, z + s, y);
    for (int i = 0; i < k; ++i) roots[n++] = y[i] - v;
    return n;
}

}  // namespace apx
