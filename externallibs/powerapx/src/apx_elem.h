#pragma once
// Base of the fitted elements.

#include "externallibs/powerapx/src/band_boundary.h"

namespace apx {

class ApxElem {
public:
    enum Kind { kSeg = 1, kBiarc = 2, kEll = 3, kSpline = 4, kBiEll = 5 };
    ApxElem(const BandNode& start, const BandNode& end, int kind)
        : start(start), end(end), kind(kind) {}
    virtual ~ApxElem() = default;
    ApxElem(const ApxElem&) = delete;
    ApxElem& operator=(const ApxElem&) = delete;

    virtual bool IsValid(bool relaxed) const = 0;
    virtual bool Crosses(const BoundaryPiece& piece) const = 0;
    virtual void SetOffsets(double, double) {}
    virtual bool EdgeInside(Pt, Pt) { return false; }
    // False when the element certainly crosses no piece lying wholly inside the box; true when
    // it may (the pieces must then be tested one by one).
    virtual bool MayCrossBox(const Box&) const { return true; }
    // True when every edge lying wholly inside the box is certainly inside the element's band
    // (EdgeInside would hold for each); false when they must be tested one by one.
    virtual bool EdgesInsideBox(const Box&) const { return false; }

    BandNode start;
    BandNode end;
    int kind;
};

}  // namespace apx
