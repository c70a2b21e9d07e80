// The state of one walk of a toolpath's moves into a sink: machine output, simulation, drawing
// of tiles, projection. A simulation that runs in steps keeps one across calls, so everything a
// walk needs to carry on lives here.
#pragma once
#include <cfloat>
#include <cstdint>
#include <memory>

#include "toolpath/mcToolpathInfo.h"
#include "toolpath/mcToolpathOutput.h"

class mcToolpath;

class mcSimulationState {
public:
    enum Result { NotStarted = 0, Finished = 1, MoreToDo = 2, SinkFailed = 3 };
    static constexpr int ChildLevels = 10;

    // A cursor into a child toolpath of a composite toolpath.
    struct ChildCursor {
        mcToolpath* toolpath = nullptr;
        int index = -1;
        std::unique_ptr<mcSimulationState> state;
    };

    // Builds the header from the toolpath (or copies header when given), asks the sink for
    // features 1, 4, 9 and 10 and reads the toolpath's "IsRotaryToolpath". Failed for a rotary
    // toolpath with a sink without rotary moves, or a header that cannot be filled.
    mcSimulationState(mcToolpath* toolpath, mcToolpathOutput* sink, const mcToolpathInfo* header);
    ~mcSimulationState();
    mcSimulationState(const mcSimulationState&) = delete;
    mcSimulationState& operator=(const mcSimulationState&) = delete;

    // Drops the header, for a state whose creator ends the sink's output itself.
    void ReleaseHeader();
    bool IsFailed() const { return failed; }

    int status = NotStarted;
    int mode = 0;              // 0 run through, 1 to the next rapid after cutting, 2 one move
    int cursor = -1;           // offset of the next record in the toolpath's move buffer, -1 none
    bool firstMove = true;     // until the first rapid has gone to the sink
    mcOutputMove move;
    bool supportsArcs = false;
    bool supportsRotary = false;
    bool supportsRapidPlunge = false;
    bool supportsTapeSplitting = false;
    bool rotary = false;
    // The end of the last move handed over; the largest float until then.
    float lastPosition[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    int currentRecord = -1;    // the record just walked
    int64_t moveCount = 0;  // over every toolpath the state walks: may pass what an int counts
    mcToolpathInfo header;
    bool failed = false;
    mcToolpath* toolpath = nullptr;
    mcToolpathOutput* sink = nullptr;
    int arcCountdown = 0;      // pieces of the current arc still to hand over, one move at a time
    ChildCursor children[ChildLevels];
};
