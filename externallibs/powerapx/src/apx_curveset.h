#pragma once
// The driver of one approximation run: the set of curves, normalisation, preprocessing,
// refinement and band-mode fitting.

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "externallibs/powerapx/src/apx_curve.h"

namespace apx {

struct VoronoiState;

class ApxCurveSet {
public:
    std::vector<std::unique_ptr<ApxCurve>> curves;
    double left = 0.0, right = 0.0;
    int kind = 1;
    bool twoSided = true;
    int strategy = 2;
    bool transitions = false;
    int candidates = 1;
    bool voronoi = false;
    // Voronoi mode: the toolkit and lists of the approximation that runs this set.
    VoronoiState* voronoiState = nullptr;
    // Band mode: false when nothing reads a curve's band once its elements are fitted (no
    // transition pass, nobody looking at the set afterwards): each curve then gives its band's
    // memory back before the next is built, so the next works in memory still in the cache.
    bool keepBands = true;

    void SetTolerances(double l, double r);
    void SetEndConstraints(bool startFixed, bool endFixed);
    bool Approximate();
    bool ApproximateCurves(int strategy, bool twoSided, int kind);
    bool CheckBandOverlaps();
};

// Maps all vertices into the unit range (the longer side spans 0..1). False when the vertices
// have no extent at all (none, or all on one point) or a coordinate is not a finite number:
// nothing can be scaled into the unit range.
bool NormaliseCurves(ApxCurveSet& set, double& scale, Pt& offset);
void PreprocessCurves(ApxCurveSet& set);
void ComputeTangents(ApxCurveSet& set);
// Narrows the bands of curves with runs of sharp turns and replaces them by fitted polylines;
// nullptr (and the set deleted) on failure.
std::unique_ptr<ApxCurveSet> RefineCurves(std::unique_ptr<ApxCurveSet> set, int passes);
std::unique_ptr<ApxCurveSet> RebuildCurves(ApxCurveSet& set, std::deque<std::pair<double, double>>& saved);

}  // namespace apx
