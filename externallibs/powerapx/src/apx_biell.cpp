/*
 * Classifies the two end directions against the chord and builds a line, one ellipse or two from
 * that. When straight is false, first is set and second may be null, and the tests combine
 * whichever parts exist.
 */
#include "externallibs/powerapx/src/apx_biell.h"

namespace apx {

ApxBiEll::ApxBiEll(const BandNode& s, const BandNode& e, double x) : ApxElem(s, e, kBiEll) {
    constexpr double kAlong = 0.03490658503988659;
    Pt p0 = s.pos, p1 = e.pos, t0 = Unit(s.dir), t1 = Unit(e.dir);
    double f = Len(p1 - p0);
    Pt u = f > 0.0 ? (1.0 / f) * (p1 - p0) : t0;
    // s0 and s1 tell to which side of the chord each direction leans. A curve that leaves to one
    // side and returns from it has opposite signs, and one ellipse serves.
    int s0 = Orientation(p0, p0 + u, p0 + t0, kAlong);
    int s1 = Orientation(p0, p0 + u, p1 + t1, kAlong);
    if (s0 == 0 && s1 == 0 && Orientation(p0, p0 + Perp(t0), p1) == -1) {
        straight = true;
        return;
    }
    if (s0 != 0 && s1 != 0 && s0 != s1) {
        first = std::make_unique<ApxEll>(s, e, x);
        return;
    }
    Pt n = Perp(u), m = p0 + 0.5 * (p1 - p0);
    // The junction leaves the chord's middle by half the difference of the leanings: with f = 4
    // and directions 0.5 and 0 across the chord, e0 = 1, e1 = 0 and the shift is 0.5.
    double e0 = Dot(n, (f / 2.0) * t0), e1 = Dot(n, (f / 2.0) * t1);
    BandNode j;
    j.pos = m + ((e0 - e1) / 2.0) * n;
    j.dir = Unit((p1 - (f / 2.5) * t1) - (p0 + (f / 2.5) * t0));
    j.left = s.left;
    j.right = s.right;
    j.vertex = s.vertex;
    j.offset = 0.0;
    j.baseOffset = 0.0;
    first = std::make_unique<ApxEll>(s, j, x);
    second = std::make_unique<ApxEll>(j, e, x);
}

bool ApxBiEll::IsValid(bool relaxed) const {
    if (straight) return straightValid;
    return first->IsValid(relaxed) && (!second || second->IsValid(relaxed));
}

bool ApxBiEll::Crosses(const BoundaryPiece& piece) const {
    if (straight) return piece.kind != 2 && SegmentCrossesPiece(start.pos, end.pos, piece, true);
    return first->Crosses(piece) || (second && second->Crosses(piece));
}

void ApxBiEll::SetOffsets(double a, double b) {
    if (straight) {
        copies.Set(start.pos, end.pos, a, b);
        return;
    }
    first->SetOffsets(a, b);
    if (second) second->SetOffsets(a, b);
}

bool ApxBiEll::EdgeInside(Pt p, Pt q) {
    if (straight) return copies.EdgeInside(p, q);
    return first->EdgeInside(p, q) && (!second || second->EdgeInside(p, q));
}

}  // namespace apx
