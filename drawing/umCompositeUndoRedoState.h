// The states of one closed batch, oldest first, undone newest first and redone oldest first as one
// step.
#pragma once
#include <list>
#include <memory>

#include "drawing/umUndoRedoState.h"

class umCompositeUndoRedoState : public umUndoRedoState {
    DECLARE_DYNAMIC(umCompositeUndoRedoState)
public:
    using StateList = std::list<std::unique_ptr<umUndoRedoState>>;

    umCompositeUndoRedoState(int32_t kind, StateList states) : umUndoRedoState(kind), m_states(std::move(states)) {}

    // Stop at the first member that fails and take back what the members before it did, so a
    // failed step leaves the drawing as it was.
    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
    int32_t GetMemorySize() const override;

    const StateList& GetStates() const { return m_states; }
    // Every member handed over, oldest first; the state is left empty.
    StateList TakeStates()
    {
        StateList taken;
        taken.swap(m_states);
        return taken;
    }

private:
    StateList m_states;
};
