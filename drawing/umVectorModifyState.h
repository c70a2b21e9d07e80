// Objects about to be changed in place: the state copies them at once. Undo swaps the changed
// objects for the copies, keeping the changed ones for redo, which swaps them back.
#pragma once
#include "drawing/umVectorUndoRedoState.h"

class umVectorModifyState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umVectorModifyState)
public:
    umVectorModifyState(int32_t kind, const vcCadObject* object);
    umVectorModifyState(int32_t kind, const vcCadObjectList* objects);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;

private:
    bool Swap(umUndoDocument* document, std::unique_ptr<CMemFile>& keep, std::unique_ptr<CMemFile>& restore);
};
