/*
 * Prepares a walk over a toolpath's moves: header, sink features, then the first record. Problems
 * are noted in the failed flag instead of thrown, so a creator has to ask IsFailed.
 */
#include "toolpath/mcSimulationState.h"

#include "toolpath/mcToolpath.h"

mcSimulationState::mcSimulationState(mcToolpath* tp, mcToolpathOutput* out, const mcToolpathInfo* copy)
    : toolpath(tp), sink(out)
{
    // A given header is enough by itself; only without one is a missing toolpath a failure.
    if (copy)
        header = *copy;
    else if (!tp || !header.SetFromToolpath(tp))
        failed = true;
    if (sink) {
        supportsArcs = sink->SupportsFeature(mcFeatureArcs);
        supportsRotary = sink->SupportsFeature(mcFeatureRotary);
        supportsRapidPlunge = sink->SupportsFeature(mcFeatureRapidPlunge);
        supportsTapeSplitting = sink->SupportsFeature(mcFeatureTapeSplitting);
    }
    if (tp) {
        rotary = tp->IsRotary();
        if (rotary && !supportsRotary)
            failed = true;
        // Needs supportsArcs, so the sink must have been asked before this.
        cursor = mcFirstMoveRecord(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), supportsArcs);
    }
}

mcSimulationState::~mcSimulationState() = default;

void mcSimulationState::ReleaseHeader()
{
    header = mcToolpathInfo();
}
