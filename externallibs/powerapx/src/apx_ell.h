/*
 * Declares an elliptic arc whose constructor fixes the shape, after which valid and straight
 * decide how the other methods behave.
 */
#pragma once
// Elliptic arc element (kind 3), also the pieces of the bi-elliptic element.

#include "externallibs/powerapx/src/apx_elem.h"
#include "externallibs/powerapx/src/apx_seg.h"

namespace apx {

class ApxEll : public ApxElem {
public:
    ApxEll(const BandNode& start, const BandNode& end, double x = 0.0);
    bool IsValid(bool relaxed) const override;
    bool Crosses(const BoundaryPiece& piece) const override;
    void SetOffsets(double a, double b) override;
    bool EdgeInside(Pt p, Pt q) override;
    EllArc AsEllArc() const { return {centre, axis, axisA, axisB, start.pos, end.pos, ccw}; }

    Pt centre;
    Pt axis{1.0, 0.0};
    double axisA = 0.0, axisB = 0.0;
    bool ccw = true;
    bool straight = false;
    bool valid = true;
    // Limits of the signed distance, positive to the left of travel; set by SetOffsets and used
    // only when the element is not straight.
    double upper = 0.0, lower = 0.0;
    Pt cached;
    bool hasCached = false;
    StraightCopies copies;

private:
    bool PointOk(Pt p, bool strict);
};

}  // namespace apx
