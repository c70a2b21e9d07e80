/*
 * Joins two band nodes with circular arcs and tests the result against a band. BiarcEnds reduces
 * the nodes to a chord and turn angles; Build combines these with the shape parameter x into
 * centres, junction and radii, after which PrepareBoxTest caches what the box test needs. Crosses
 * and MayCrossBox use the arcs themselves, while EdgeInside and EdgesInsideBox use the offset
 * copies, so SetOffsets has to run before those two. A shape of kNone marks ends that gave no
 * usable curve.
 */
#include "externallibs/powerapx/src/apx_biarc.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace apx {

namespace {

// For c < 0 and s = -1e-13 this gives +pi, where atan2 would give about -pi, so rounding noise in
// s cannot flip the sign of a half turn.
double Angle(double s, double c) {
    if (std::fabs(c) < 1e-12) return s < 0.0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    if (std::fabs(s) < 1e-12) return c > 0.0 ? 0.0 : std::numbers::pi;
    return std::atan2(s, c);
}
}  // namespace

ApxBiarc::ApxBiarc(const BandNode& s, const BandNode& e, double x) : ApxElem(s, e, kBiarc) {
    Build(BiarcEnds(s, e), x);
    PrepareBoxTest();
}

// The ends must satisfy Fits(s, e): Build places the arcs from them, while the crossing tests read
// start.pos and end.pos.
ApxBiarc::ApxBiarc(const BandNode& s, const BandNode& e, const BiarcEnds& ends, double x)
    : ApxElem(s, e, kBiarc) {
    Build(ends, x);
    PrepareBoxTest();
}

void ApxBiarc::PrepareBoxTest() {
    if (shape == kNone || shape == kStraight) return;
    sq1_ = Len2(start.pos - c1);
    sector1_ = Sector(FirstArc());
    if (shape == kOneArc) return;
    sq2_ = Len2(junction - c2);
    sector2_ = Sector(SecondArc());
}

// Angles are measured from the start direction: a is the turn to the chord, b the turn to the end
// direction. The early returns leave both at zero, so only kGeneral may use them.
BiarcEnds::BiarcEnds(const BandNode& s, const BandNode& e)
    : p0(s.pos), p1(e.pos), startDir(s.dir), endDir(e.dir) {
    t0 = Unit(s.dir);
    t1 = Unit(e.dir);
    n0 = Perp(t0);
    n1 = Perp(t1);
    g = Len(p1 - p0);
    if (g < 1e-10) {
        kind = kTooShort;
        return;
    }
    const Pt ch = (1.0 / g) * (p1 - p0);
    cosa = Dot(ch, t0);
    sina = Cross(t0, ch);
    cosb = Dot(t0, t1);
    sinb = Cross(t0, t1);
    if (std::fabs(sinb) < 1e-10 && cosb > 1e-10) {
        kind = kParallelEnds;
        return;
    }
    // These are cot(a) and cot(b / 2), which agree when the chord takes half the end turn, as on a
    // single circle. A quarter circle has a = 45 and b = 90 degrees, and both sides are 1.
    if (std::fabs(sina) > 1e-12 && std::fabs(1.0 - cosb) > 1e-12 &&
        std::fabs(cosa / sina - sinb / (1.0 - cosb)) < 1e-10) {
        kind = kOnOneCircle;
        return;
    }
    kind = kGeneral;
    // Right turns are mirrored so that b lies between 0 and pi and Build needs one set of ranges;
    // Build flips the signs back.
    mirrored = sinb < 0.0;
    const double sa = mirrored ? -sina : sina, sb = mirrored ? -sinb : sinb;
    a = Angle(sa, cosa);
    b = Angle(sb, cosb);
    sinHalfB = std::sin(b / 2);
}

bool BiarcEnds::Fits(const BandNode& s, const BandNode& e) const {
    // Bit for bit: ends that compare equal may still differ in the sign of a zero, which the
    // results could carry.
    auto same = [](Pt p, Pt q) {
        return std::bit_cast<std::uint64_t>(p.x) == std::bit_cast<std::uint64_t>(q.x) &&
               std::bit_cast<std::uint64_t>(p.y) == std::bit_cast<std::uint64_t>(q.y);
    };
    return same(p0, s.pos) && same(startDir, s.dir) && same(p1, e.pos) && same(endDir, e.dir);
}

void ApxBiarc::Build(const BiarcEnds& f, double x) {
    const Pt p0 = f.p0, p1 = f.p1, t0 = f.t0, n0 = f.n0, n1 = f.n1;
    const double g = f.g;
    if (f.kind == BiarcEnds::kTooShort) return;
    if (f.kind == BiarcEnds::kParallelEnds) {
        if (std::fabs(f.sina) < 1e-10) {
            shape = f.cosa > 0.1 ? kStraight : kNone;
            return;
        }
        // Two equal arcs bend opposite ways, each over half the chord, so the radius is (g / 2) /
        // (2 sin a). With g = 2 and sina = 0.5 it is 1.
        double r = 1.0 / (4.0 * f.sina);
        shape = kParallel;
        ccw1 = f.sina > 0.0;
        ccw2 = !ccw1;
        junction = p0 + 0.5 * (p1 - p0);
        c1 = p0 + (g * r) * n0;
        c2 = p1 - (g * r) * n0;
        r1 = r2 = std::fabs(g * r);
        return;
    }
    if (f.kind == BiarcEnds::kOnOneCircle) {
        // With b = 2a, cosa / sinb equals 1 / (2 sina). For a half turn both terms vanish, so the
        // limit is used and the radius is half the chord.
        double r = std::fabs(f.sinb) < 1e-12 ? (f.sina > 0.0 ? 0.5 : -0.5) : f.cosa / f.sinb;
        shape = kOneArc;
        c1 = p0 + (g * r) * n0;
        ccw1 = r > 0.0;
        r1 = std::fabs(g * r);
        junction = p1;
        return;
    }
    const double a = f.a, b = f.b;
    double t;
    // t is the turn of the first arc and leaves b - t for the second; x shifts the split. With a =
    // 0.4 and b = 1 the middle range gives t = 0.4 for x = 0, 0.52 for x = 1 and 0.22 for x = -1.
    // In the first range a = 0, b = 1 and x = 0 give t = -0.5, an S of 0.5 right and 1.5 left.
    if (0.75 * b - std::numbers::pi < a && a < 0.125 * b) {
        shape = kRegion2;
        t = 2 * a - 0.5 * b + 0.3 * x * b;
    } else if (0.125 * b <= a && a <= 0.875 * b) {
        shape = kRegion3;
        t = x < 0.0 ? a + 0.3 * x * (b - a) : a + 0.3 * x * a;
    } else if (0.875 * b < a && a < 0.25 * b + std::numbers::pi) {
        shape = kRegion4;
        t = 2 * a - 0.5 * b + 0.3 * x * b;
    } else {
        shape = kFallback;
        t = (std::fabs(a) < 0.003490658503988659 || std::fabs(a - b) < 0.003490658503988659) ? b / 2 : a;
    }
    double d1 = 2.0 * std::sin(t / 2) * f.sinHalfB;
    double d2 = 2.0 * f.sinHalfB * std::sin((b - t) / 2);
    if (std::fabs(d1) < 1e-12 || std::fabs(d2) < 1e-12) {
        shape = kNone;  // the junction would sit at an end: no finite radius
        return;
    }
    double rr1 = std::sin((t + b) / 2 - a) / d1;
    double rr2 = std::sin(a - t / 2) / d2;
    if (f.mirrored) {
        rr1 = -rr1;
        rr2 = -rr2;
        t = -t;
    }
    if (!std::isfinite(rr1) || !std::isfinite(rr2)) {
        shape = kNone;
        return;
    }
    c1 = p0 + (g * rr1) * n0;
    c2 = p1 + (g * rr2) * n1;
    junction = p0 + (g * rr1 * std::sin(t)) * t0 + (g * rr1 * (1.0 - std::cos(t))) * n0;
    ccw1 = rr1 > 0.0;
    ccw2 = rr2 > 0.0;
    r1 = std::fabs(g * rr1);
    r2 = std::fabs(g * rr2);
}

// The radius is measured from s alone, so e must lie on the same circle.
ApxBiarc::ApxBiarc(Pt centre, const BandNode& s, const BandNode& e, bool ccw)
    : ApxElem(s, e, kBiarc), c1(centre), junction(e.pos), ccw1(ccw), shape(kOneArc),
      r1(Len(s.pos - centre)) {
    PrepareBoxTest();
}

Arc ApxBiarc::FirstArc() const {
    return {c1, start.pos, shape == kOneArc ? end.pos : junction, ccw1};
}

bool ApxBiarc::IsValid(bool) const { return shape != kNone; }

bool ApxBiarc::Crosses(const BoundaryPiece& piece) const {
    if (shape == kNone) return false;
    if (shape == kStraight) return SegmentCrossesPiece(start.pos, end.pos, piece, false);
    if (piece.kind == 1) {
        // Most pieces lie a band width inside or outside the arcs' circles: settled before the
        // arcs are made up.
        if (!SegmentMissesCircle(piece.start, piece.end, c1, sq1_) &&
            SegmentCrossesArc(piece.start, piece.end, FirstArc()))
            return true;
        return shape != kOneArc && !SegmentMissesCircle(piece.start, piece.end, c2, sq2_) &&
               SegmentCrossesArc(piece.start, piece.end, SecondArc());
    }
    if (piece.kind == 2) {
        if (ArcsIntersect(piece.AsArc(), FirstArc())) return true;
        return shape != kOneArc && ArcsIntersect(piece.AsArc(), SecondArc());
    }
    return false;
}

// Only a false is final: it rules out a crossing in the box. A true, which a line gets at once,
// leaves the decision to Crosses.
bool ApxBiarc::MayCrossBox(const Box& box) const {
    if (shape == kNone) return false;
    if (shape == kStraight) return true;
    // A run the arc's circle passes through may still lie beyond the arc's ends.
    if (!BoxMissesCircle(box, c1, sq1_) && !BoxOutsideSector(box, sector1_)) return true;
    return shape != kOneArc && !BoxMissesCircle(box, c2, sq2_) && !BoxOutsideSector(box, sector2_);
}

// Positive offsets lie to the left, where a counterclockwise arc has its centre: with r = 5 and a
// = 1 the copy's radius is 4, or 6 for a clockwise arc. A copy whose radius falls below 1e-12 has
// shrunk away, and the edge tests skip it by its flag.
void ApxBiarc::SetOffsets(double a, double b) {
    if (shape == kNone) return;
    if (shape == kStraight) {
        straight.Set(start.pos, end.pos, a, b);
        return;
    }
    auto copyRadius = [](double r, bool ccw, double w) { return ccw ? r - w : r + w; };
    auto scaled = [](Pt c, Pt p, double k) { return c + k * (p - c); };
    Pt firstEnd = shape == kOneArc ? end.pos : junction;
    double la = copyRadius(r1, ccw1, a), ra = copyRadius(r1, ccw1, b);
    left1 = la >= 1e-12;
    right1 = ra >= 1e-12;
    if (left1) {
        leftStart = scaled(c1, start.pos, la / r1);
        leftJunction = scaled(c1, firstEnd, la / r1);
        if (shape == kOneArc) leftEnd = leftJunction;
    }
    if (right1) {
        rightStart = scaled(c1, start.pos, ra / r1);
        rightJunction = scaled(c1, firstEnd, ra / r1);
        if (shape == kOneArc) rightEnd = rightJunction;
    }
    if (left1) leftSq1 = Len2(leftStart - c1);
    if (right1) rightSq1 = Len2(rightStart - c1);
    if (shape == kOneArc) return;
    double lb = copyRadius(r2, ccw2, a), rb = copyRadius(r2, ccw2, b);
    left2 = lb >= 1e-12;
    right2 = rb >= 1e-12;
    // This replaces the junction copy made from the first arc. Both centres and the junction lie
    // on one line, so the two agree up to rounding.
    if (left2) {
        leftJunction = scaled(c2, junction, lb / r2);
        leftEnd = scaled(c2, end.pos, lb / r2);
    }
    if (right2) {
        rightJunction = scaled(c2, junction, rb / r2);
        rightEnd = scaled(c2, end.pos, rb / r2);
    }
    if (left2) leftSq2 = Len2(leftJunction - c2);
    if (right2) rightSq2 = Len2(rightJunction - c2);
}

// For arcs, true means only that the edge crosses none of the existing offset copies; an edge
// wholly outside the band passes too. Before SetOffsets no copy exists and nothing is rejected.
bool ApxBiarc::EdgeInside(Pt p, Pt q) {
    if (shape == kNone) return false;
    if (shape == kStraight) return straight.EdgeInside(p, q);
    bool one = shape == kOneArc;
    // Each offset arc is made up only for an edge its circle does not settle.
    if (left1 && !SegmentMissesCircle(p, q, c1, leftSq1) &&
        SegmentCrossesArc(p, q, {c1, leftStart, one ? leftEnd : leftJunction, ccw1}))
        return false;
    if (!one && left2 && !SegmentMissesCircle(p, q, c2, leftSq2) &&
        SegmentCrossesArc(p, q, {c2, leftJunction, leftEnd, ccw2}))
        return false;
    if (right1 && !SegmentMissesCircle(p, q, c1, rightSq1) &&
        SegmentCrossesArc(p, q, {c1, rightStart, one ? rightEnd : rightJunction, ccw1}))
        return false;
    if (!one && right2 && !SegmentMissesCircle(p, q, c2, rightSq2) &&
        SegmentCrossesArc(p, q, {c2, rightJunction, rightEnd, ccw2}))
        return false;
    return true;
}

// A true settles the edges within the box at once, as the box clears the whole circles. A false is
// no verdict, so edges are then tested singly.
bool ApxBiarc::EdgesInsideBox(const Box& box) const {
    if (shape == kNone || shape == kStraight) return false;
    const bool one = shape == kOneArc;
    if (left1 && !BoxMissesCircle(box, c1, leftSq1)) return false;
    if (right1 && !BoxMissesCircle(box, c1, rightSq1)) return false;
    if (!one && left2 && !BoxMissesCircle(box, c2, leftSq2)) return false;
    if (!one && right2 && !BoxMissesCircle(box, c2, rightSq2)) return false;
    return true;
}

}  // namespace apx
