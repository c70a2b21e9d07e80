// A group about to be replaced by its members: the state copies the group at once. Undo swaps the
// members for the group; redo swaps them back.
#pragma once
#include "drawing/umVectorUndoRedoState.h"

class vcCadObjectGroup;

class umVectorUnGroupState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umVectorUnGroupState)
public:
    // nested: nested groups are dissolved too, so their members are what comes back.
    umVectorUnGroupState(int32_t kind, const vcCadObjectGroup* group, bool nested);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;

private:
    bool m_nested;
};
