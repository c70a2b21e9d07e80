#pragma once
// Greedy approximators: cover a curve's band nodes with the longest elements of one kind that
// stay in the band.

#include <memory>
#include <vector>

#include "externallibs/powerapx/src/apx_curve.h"
#include "externallibs/powerapx/src/apx_elem.h"

namespace apx {

class ApproximatorBase {
public:
    explicit ApproximatorBase(ApxCurve& curve, int candidates, bool oneCandidate);
    virtual ~ApproximatorBase() = default;

    // Stepwise, doubling, and doubling-and-bisection strategies; each returns a new element list.
    std::unique_ptr<ElemList> Run(bool twoSided);
    std::unique_ptr<ElemList> RunDoubling(bool twoSided);
    std::unique_ptr<ElemList> RunBisection(bool twoSided);

    bool CrossesBandEnds(ApxElem& elem, const BandNode& start, const BandNode& end, bool withGates);
    bool CoversPolyline(ApxElem& elem, const BandNode& start, const BandNode& end);
    std::unique_ptr<ApxElem> FitBetween(const BandNode& start, const BandNode& end, bool twoSided,
                                        bool relaxed);
    // The shape parameter of candidate c.
    double CandidateShape(int c) const;
    int Candidates() const { return candidates_; }
    void SetLookahead(Pt p) { lookahead_ = p; }

protected:
    virtual std::unique_ptr<ApxElem> Make(const BandNode& start, const BandNode& end, double x) = 0;
    virtual bool IsSegmentKind() const = 0;

    ApxCurve& curve_;
    double flatness_;

private:
    bool CrossesNearbyBoundary(ApxElem& elem, const Boundary& b, const BoundaryPiece* from,
                               const BoundaryPiece* to);
    std::unique_ptr<ElemList> Greedy(bool twoSided, int strategy);
    // Boxes over runs of kBlock pieces of each boundary (the last run may be shorter), made on
    // first use: a box the element cannot reach settles its run at once.
    static constexpr int kBlock = 8;
    const std::pmr::vector<Box>& Blocks(const Boundary& b);
    std::pmr::vector<Box> leftBlocks_{BufferResource()}, rightBlocks_{BufferResource()};
    bool blocksMade_ = false;
    // The same over runs of kBlock input edges: edgeBlocks_[k] holds the edges from vertex
    // kBlock k to vertex kBlock (k + 1), for every run that has all its edges.
    void MakeEdgeBlocks();
    std::pmr::vector<ApxVertex*> vertices_{BufferResource()};
    std::pmr::vector<Box> edgeBlocks_{BufferResource()};
    bool edgeBlocksMade_ = false;
    std::pmr::vector<BandNode> nodes_{BufferResource()};
    int candidates_;
    Pt lookahead_;
};

// The approximator for an element kind (1 to 5); nullptr for an unknown kind.
std::unique_ptr<ApproximatorBase> MakeApproximator(ApxCurve& curve, int kind, int candidates);

}  // namespace apx
