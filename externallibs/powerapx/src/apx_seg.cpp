/*
 * Models the stretch between two band nodes as a straight chord with two parallel copies of it.
 * SetOffsets builds the copies and EdgeInside reads them, so SetOffsets has to run first. The
 * piece test behind Crosses is a free function, which lets curved kinds run it on each edge of
 * their own polylines.
 */
#include "externallibs/powerapx/src/apx_seg.h"

namespace apx {

// Shifts along the unit normal, so a and b are plain distances: with s (0,0), e (10,0), a = 2 and
// b = -1 the copies lie at y = 2 and y = -1.
void StraightCopies::Set(Pt s, Pt e, double a, double b) {
    Pt n = Perp(Unit(e - s));
    ls = s + a * n;
    le = e + a * n;
    rs = s + b * n;
    re = e + b * n;
}

bool StraightCopies::EdgeInside(Pt p, Pt q) const {
    return !SegmentsIntersect(p, q, ls, le) && !SegmentsIntersect(p, q, rs, re);
}

bool SegmentCrossesPiece(Pt s, Pt e, const BoundaryPiece& piece, bool withPolylines) {
    switch (piece.kind) {
        case 1:
            return SegmentsIntersect(s, e, piece.start, piece.end);
        case 2:
            return SegmentCrossesArc(s, e, piece.AsArc());
        case 3: {
            if (!withPolylines) return false;
            Pt a = piece.start;
            for (Pt b : piece.inner) {
                if (SegmentsIntersect(s, e, a, b)) return true;
                a = b;
            }
            // The loop ends at the last inner point, so the closing edge is still due; without
            // inner points it is the whole chord.
            return SegmentsIntersect(s, e, a, piece.end);
        }
        default:
            return false;
    }
}

ApxSeg::ApxSeg(const BandNode& start, const BandNode& end, double) : ApxElem(start, end, kSeg) {}

bool ApxSeg::IsValid(bool relaxed) const {
    // Without a piece on both sides there is no sector to test against, so the segment passes.
    if (relaxed || !start.left || !start.right) return true;
    // The segment must leave its start node into the band: between the two boundaries' pieces.
    return InArcSector(end.pos, start.pos, start.left->start, start.right->start, false, false);
}

bool ApxSeg::Crosses(const BoundaryPiece& piece) const {
    return SegmentCrossesPiece(start.pos, end.pos, piece, false);
}

void ApxSeg::SetOffsets(double a, double b) {
    StraightCopies c;
    c.Set(start.pos, end.pos, a, b);
    leftStart = c.ls;
    leftEnd = c.le;
    rightStart = c.rs;
    rightEnd = c.re;
}

bool ApxSeg::EdgeInside(Pt p, Pt q) {
    return !SegmentsIntersect(p, q, leftStart, leftEnd) && !SegmentsIntersect(p, q, rightStart, rightEnd);
}

}  // namespace apx
