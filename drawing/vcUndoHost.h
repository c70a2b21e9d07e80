// The job's undo history as the drawing's tools and objects add to it: a finished change handed
// over as one undo step.
#pragma once
#include <memory>

class umUndoRedoState;

class vcUndoHost {
public:
    virtual ~vcUndoHost() = default;
    // The history takes the step; false when it was refused (the step is gone then).
    virtual bool AddUndoState(std::unique_ptr<umUndoRedoState> state) = 0;
    bool AddUndoState(umUndoRedoState* state);
};
