// Objects about to be deleted: the state copies them at once, and undo puts the copies back.
#pragma once
#include "drawing/umVectorUndoRedoState.h"

class umVectorDeleteState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umVectorDeleteState)
public:
    umVectorDeleteState(int32_t kind, const vcCadObject* object);
    umVectorDeleteState(int32_t kind, const vcCadObjectList* objects);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
};
