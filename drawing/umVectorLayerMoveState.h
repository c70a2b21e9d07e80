// Objects moved from one layer to another: undo moves them back, redo moves them again.
#pragma once
#include "drawing/umVectorUndoRedoState.h"

class vcCadLayer;

class umVectorLayerMoveState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umVectorLayerMoveState)
public:
    umVectorLayerMoveState(int32_t kind, const vcCadObjectList* objects, const vcCadLayer* source,
                           const vcCadLayer* destination);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;

private:
    bool Move(umUndoDocument* document, const UUID& from, const UUID& to) const;

    UUID m_source;
    UUID m_destination;
};
