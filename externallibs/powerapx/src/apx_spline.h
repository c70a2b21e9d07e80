#pragma once
// Cubic Bezier spline element (kind 4).

#include <vector>

#include "externallibs/powerapx/src/apx_elem.h"

namespace apx {

class ApxSpline : public ApxElem {
public:
    // flatness: how far the flattened polyline may stray from the cubic.
    ApxSpline(const BandNode& start, const BandNode& end, double x, double flatness);
    // A spline with given control points (a transition keeps the shape it was split to).
    ApxSpline(const BandNode& start, const BandNode& end, Pt c1, Pt c2, double flatness);
    bool IsValid(bool relaxed) const override;
    bool Crosses(const BoundaryPiece& piece) const override;
    void SetOffsets(double a, double b) override;
    bool EdgeInside(Pt p, Pt q) override;
    bool PointInside(Pt p);
    void Flatten();

    Pt ctrl1, ctrl2;
    std::vector<Pt> poly;
    bool flattened = false;
    bool valid = true;
    double upper = 0.0, lower = 0.0;
    Pt cached;
    bool hasCached = false;
    double flatness;

private:
    void Split(Pt a, Pt b, Pt c, Pt d, int depth);
    double SignedDistance(Pt p) const;
};

}  // namespace apx
