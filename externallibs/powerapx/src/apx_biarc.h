#pragma once
// Biarc element: two tangent-continuous circular arcs between two band nodes (kind 2).

#include "externallibs/powerapx/src/apx_elem.h"
#include "externallibs/powerapx/src/apx_seg.h"

namespace apx {

// What a biarc between two band nodes takes from the nodes alone, whatever its shape
// parameter: worked out once for the candidates between the same two nodes.
struct BiarcEnds {
    BiarcEnds(const BandNode& start, const BandNode& end);
    // True when these are the ends of the given nodes (same places and directions).
    bool Fits(const BandNode& start, const BandNode& end) const;

    enum Kind { kTooShort, kParallelEnds, kOnOneCircle, kGeneral };
    Pt p0, p1, startDir, endDir;  // the nodes' places and directions as given
    Pt t0, t1, n0, n1;
    double g = 0.0, cosa = 0.0, sina = 0.0, cosb = 0.0, sinb = 0.0;
    int kind = kTooShort;
    // kGeneral: the turn angles (mirrored to a left turn) and the sine of half the end turn.
    bool mirrored = false;
    double a = 0.0, b = 0.0, sinHalfB = 0.0;
};

class ApxBiarc : public ApxElem {
public:
    enum Shape {
        kNone = -1,
        kStraight = 0,
        kParallel = 1,
        kRegion2 = 2,
        kRegion3 = 3,
        kRegion4 = 4,
        kOneArc = 5,
        kFallback = 6
    };
    ApxBiarc(const BandNode& start, const BandNode& end, double x = 0.0);
    ApxBiarc(const BandNode& start, const BandNode& end, const BiarcEnds& ends, double x);
    // A single arc about a given centre from start to end.
    ApxBiarc(Pt centre, const BandNode& start, const BandNode& end, bool ccw);

    bool IsValid(bool relaxed) const override;
    bool Crosses(const BoundaryPiece& piece) const override;
    bool MayCrossBox(const Box& box) const override;
    bool EdgesInsideBox(const Box& box) const override;
    void SetOffsets(double a, double b) override;
    bool EdgeInside(Pt p, Pt q) override;

    bool IsTwoArcs() const { return shape != kNone && shape != kStraight && shape != kOneArc; }
    // First arc: start to junction (to the end for a single arc); second: junction to end.
    Arc FirstArc() const;
    Arc SecondArc() const { return {c2, junction, end.pos, ccw2}; }

    Pt c1, c2, junction;
    bool ccw1 = true, ccw2 = true;
    int shape = kNone;
    double r1 = 0.0, r2 = 0.0;
    Pt leftStart, leftEnd, leftJunction, rightStart, rightEnd, rightJunction;
    bool left1 = false, right1 = false, left2 = false, right2 = false;
    // Squared radii of the four offset arcs, as the crossing test measures them.
    double leftSq1 = 0.0, rightSq1 = 0.0, leftSq2 = 0.0, rightSq2 = 0.0;
    StraightCopies straight;

private:
    void Build(const BiarcEnds& ends, double x);
    // What the box test asks of each arc, made once: the squared radius and the sector.
    void PrepareBoxTest();
    double sq1_ = 0.0, sq2_ = 0.0;
    Sector sector1_, sector2_;
};

}  // namespace apx
