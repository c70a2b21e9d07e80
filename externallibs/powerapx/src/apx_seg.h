#pragma once
// Straight line element: the fitted kind 1, and the fallback of every kind.

#include "externallibs/powerapx/src/apx_elem.h"

namespace apx {

class ApxSeg : public ApxElem {
public:
    ApxSeg(const BandNode& start, const BandNode& end, double x = 0.0);
    bool IsValid(bool relaxed) const override;
    bool Crosses(const BoundaryPiece& piece) const override;
    void SetOffsets(double a, double b) override;
    bool EdgeInside(Pt p, Pt q) override;

    Pt leftStart, leftEnd, rightStart, rightEnd;
};

// Shared by the straight shapes of the other kinds.
struct StraightCopies {
    Pt ls, le, rs, re;
    void Set(Pt s, Pt e, double a, double b);
    bool EdgeInside(Pt p, Pt q) const;
};

// Segment against a boundary piece: segments and arcs, and polylines edge by edge when asked.
bool SegmentCrossesPiece(Pt s, Pt e, const BoundaryPiece& piece, bool withPolylines);

}  // namespace apx
