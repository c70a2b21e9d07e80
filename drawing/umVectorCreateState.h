// Objects created and added to their layers. Undo takes them out (keeping them in memory); redo
// puts them back.
#pragma once
#include "drawing/umVectorUndoRedoState.h"

class umVectorCreateState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umVectorCreateState)
public:
    using umVectorUndoRedoState::umVectorUndoRedoState;

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
};
