#pragma once
// Transition elements between a line segment and its neighbour, one builder per element kind.

#include <memory>

#include "externallibs/powerapx/src/apx_elem.h"

namespace apx {

class ApxSeg;

struct TransitionResult {
    std::unique_ptr<ApxElem> elem;
    // Control points the cubic neighbour keeps after being split (cubic builder only).
    bool hasControls = false;
    Pt ctrl1, ctrl2;
};

TransitionResult MakeBiarcTransition(const ApxElem& seg, const ApxElem& neighbour, double reach, bool segFirst);
TransitionResult MakeEllTransition(const ApxElem& seg, const ApxElem& neighbour, double reach, bool segFirst);
TransitionResult MakeSplineTransition(const ApxElem& seg, const ApxElem& neighbour, double reach,
                                      bool segFirst, double flatness);
TransitionResult MakeBiEllTransition(const ApxElem& seg, const ApxElem& neighbour, double reach, bool segFirst);

// Fillet of radius rho between the line p -> q and the arc about c from a to e. On success q and a
// become the touch points, centre the fillet's centre and ccw its direction.
bool SolveTangentArc(Pt p, Pt& q, Pt c, Pt& a, Pt e, bool arcCcw, double rho, Pt* centre, bool* ccw);

}  // namespace apx
