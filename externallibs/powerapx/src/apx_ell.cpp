/*
 * Builds one elliptic arc through two band nodes, tangent to their directions, and tests it
 * against the band. The constructor settles the shape and reports failure through valid, so
 * IsValid comes first. Tangents lying along the chord give a straight segment instead, and the
 * later methods branch on straight. SetOffsets must run before EdgeInside, which compares signed
 * distances with those limits.
 */
#include "externallibs/powerapx/src/apx_ell.h"

#include <cmath>

namespace apx {

namespace {
constexpr double kNearParallel = 0.03490658503988659;
}

ApxEll::ApxEll(const BandNode& s, const BandNode& e, double x) : ApxElem(s, e, kEll) {
    Pt p0 = s.pos, p1 = e.pos, t0 = Unit(s.dir), t1 = Unit(e.dir);
    double g = Len(p1 - p0);
    if (g <= 0.0) {
        valid = false;
        return;
    }
    Pt u = (1.0 / g) * (p1 - p0);
    Pt m = p0 + 0.5 * (p1 - p0);
    int s0 = Orientation(p0, p0 + u, p0 + t0);
    int s1 = Orientation(p0, p0 + u, p1 + t1);
    // Both tangents lie on the chord's line: a straight element fits only if the end node is ahead
    // of the start direction.
    if (s0 == 0 && s1 == 0) {
        straight = Orientation(p0, p0 + Perp(t0), p1) == -1;
        valid = straight;
        return;
    }
    if (s0 == s1 || s0 == 0 || s1 == 0) {
        valid = false;  // an S shape or a tangent along the chord: no single elliptic arc
        return;
    }
    ccw = Orientation(p0, p0 + t0, p1) == 1;
    Pt h, k;
    if (std::fabs(Cross(t0, t1)) < kNearParallel) {
        centre = m;
        if (std::fabs(Dot(u, t0)) < kNearParallel) {
            // Tangents square to the chord: x changes only the axis along them. With g = 0.2 and x
            // = 0.5 the axes are 0.29 and 0.2; x = 0 gives a half circle.
            axis = t0;
            axisA = g * (1.0 + 0.9 * x);
            axisB = g;
            return;
        }
        if (Dot(t0, t1) > 0.0) {
            // Both tangents run nearly along the chord, one just to each side of it: the two
            // conjugate semi-diameters would be nearly parallel and the ellipse a needle whose
            // arc doubles back past the nodes, out of the band. The element is a straight line.
            straight = Orientation(p0, p0 + Perp(t0), p1) == -1;
            valid = straight;
            return;
        }
        h = p0 - m;
        k = (g / 2.0) * t0;
    } else {
        Pt sp, d0, d1, q;
        if (IntersectLines(p0, t0, p1, t1, &sp) != 1) {
            valid = false;
            return;
        }
        // An ellipse touching both tangents at the nodes has its centre on the line from their
        // crossing through the chord's midpoint. The end normals pick two points there, and x
        // slides their mean towards the midpoint.
        Pt w = Unit(m - sp);
        if (IntersectLines(p0, Perp(t0), sp, w, &d0) != 1 || IntersectLines(p1, Perp(t1), sp, w, &d1) != 1) {
            valid = false;
            return;
        }
        if (Dot(d0 - m, w) < 0.0) d0 = 2.0 * m - d0;
        if (Dot(d1 - m, w) < 0.0) d1 = 2.0 * m - d1;
        centre = 0.5 * (d0 + d1);
        centre = centre + (0.9 * x) * (m - centre);
        Pt sp2 = 2.0 * centre - sp;
        if (IntersectLines(sp, t0, sp2, t1, &q) != 1) {
            valid = false;
            return;
        }
        h = p0 - centre;
        // Two tangents parallel to t1 cut the start tangent at sp and q; the product of their
        // distances from p0 is the squared semi-diameter along t0.
        k = std::sqrt(Len(sp - p0) * Len(q - p0)) * t0;
    }
    if (std::fabs(Dot(h, k)) > 1e-10) {
        // Rytz's construction turns conjugate semi-diameters into axes: h = (1, 0), k = (1, 1)
        // give e1 = 2.236, e2 = 1 and full lengths 3.236 and 1.236.
        Pt hp = Perp(h);
        double e1 = Len(k + hp), e2 = Len(k - hp);
        if (e1 <= 0.0 || e2 <= 0.0) {
            valid = false;
            return;
        }
        axis = Unit((1.0 / e1) * (k + hp) + (1.0 / e2) * (k - hp));
        axisA = e1 + e2;
        axisB = std::fabs(e1 - e2);
    } else if (Len(k) > Len(h)) {
        axis = Unit(k);
        if (Orientation(centre, centre + axis, p0) == -1) axis = -axis;
        axisA = 2.0 * Len(k);
        axisB = 2.0 * Len(h);
    } else {
        axis = Unit(h);
        axisA = 2.0 * Len(h);
        axisB = 2.0 * Len(k);
    }
    // The negated comparisons reject NaN as well as zero.
    if (!(axisA > 0.0) || !(axisB > 0.0) || !std::isfinite(axisA) || Len2(axis) == 0.0) valid = false;
}

bool ApxEll::IsValid(bool) const { return valid; }

bool ApxEll::Crosses(const BoundaryPiece& piece) const {
    if (!valid) return false;
    if (straight) return SegmentCrossesPiece(start.pos, end.pos, piece, true) && piece.kind != 2;
    EllArc arc = AsEllArc();
    if (piece.kind == 1) return SegmentCrossesEllipticArc(piece.start, piece.end, arc);
    if (piece.kind == 3) {
        Pt a = piece.start;
        for (Pt b : piece.inner) {
            if (SegmentCrossesEllipticArc(a, b, arc)) return true;
            a = b;
        }
        return SegmentCrossesEllipticArc(a, piece.end, arc);
    }
    return false;
}

void ApxEll::SetOffsets(double a, double b) {
    if (!valid) return;
    if (straight) {
        copies.Set(start.pos, end.pos, a, b);
        return;
    }
    // Both limits move inwards by 1e-10, so a point within that distance of the band's edge is
    // refused.
    upper = a - 1e-10;
    lower = b + 1e-10;
}

bool ApxEll::PointOk(Pt p, bool strict) {
    Pt p0 = start.pos, p1 = end.pos;
    Pt o;
    bool meet = IntersectLines(p0, Perp(Unit(start.dir)), p1, Perp(Unit(end.dir)), &o) == 1;
    bool centreSide = Orientation(p0, p1, p) == (ccw ? 1 : -1);
    // Points beyond the arc's zone are judged by the neighbouring elements.
    if (centreSide && meet && !InArcSector(p, o, p0, p1, ccw, false)) return true;
    double d = EllipticArcDistance(p, AsEllArc(), Unit(start.dir), Unit(end.dir));
    return strict ? (d < upper && d > lower) : (d <= upper && d >= lower);
}

bool ApxEll::EdgeInside(Pt p, Pt q) {
    if (!valid) return false;
    if (straight) return copies.EdgeInside(p, q);
    // Edges passed in chain order share a node, so p needs its own distance only when it was not
    // the previous q.
    if (!(hasCached && cached == p) && !PointOk(p, false)) return false;
    cached = q;
    hasCached = true;
    return PointOk(q, true);
}

}  // namespace apx
