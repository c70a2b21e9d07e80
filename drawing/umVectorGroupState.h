// Objects about to be replaced by a group: the state copies the members at once. Undo swaps the
// group for the members; redo swaps them back.
#pragma once
#include "drawing/umVectorUndoRedoState.h"

class umVectorGroupState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umVectorGroupState)
public:
    umVectorGroupState(int32_t kind, const UUID& groupGuid, const vcCadObjectList* members);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;

    const UUID& GetGroupGuid() const { return m_groupGuid; }

private:
    UUID m_groupGuid;
};
