#include "toolpath/mcSimulationState.h"

#include "toolpath/mcToolpath.h"

mcSimulationState::mcSimulationState(mcToolpath* tp, mcToolpathOutput* out, const mcToolpathInfo* copy)
    : toolpath(tp), sink(out)
{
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
        currentRecord = mcFirstMoveRecord(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), supportsArcs);
    }
}

mcSimulationState::~mcSimulationState() = default;

void mcSimulationState::ReleaseCursor()
{
    currentRecord = -1;
    previousRecord = -1;
    for (ChildCursor& c : children) {
        c.toolpath = nullptr;
        c.index = -1;
        c.state.reset();
    }
}
