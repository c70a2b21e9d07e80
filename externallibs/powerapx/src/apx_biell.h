#pragma once
// Bi-elliptic element (kind 5): one elliptic arc for a C shape, two meeting at a junction node
// otherwise, or a straight line.

#include <memory>

#include "externallibs/powerapx/src/apx_ell.h"

namespace apx {

class ApxBiEll : public ApxElem {
public:
    ApxBiEll(const BandNode& start, const BandNode& end, double x = 0.0);
    bool IsValid(bool relaxed) const override;
    bool Crosses(const BoundaryPiece& piece) const override;
    void SetOffsets(double a, double b) override;
    bool EdgeInside(Pt p, Pt q) override;

    bool straight = false;
    std::unique_ptr<ApxEll> first;
    std::unique_ptr<ApxEll> second;  // absent for a single ellipse
    bool straightValid = true;
    StraightCopies copies;
};

}  // namespace apx
