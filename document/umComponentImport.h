// The import of a component file: undo takes the component out of the tree and its picture off
// the drawing, redo puts the component back and makes its picture again with the same GUID.
#pragma once
#include "document/umComponentMover.h"
#include "drawing/umUndoRedoState.h"

class cmObjectNode;
class vcCadObject;

class umComponentImport : public umUndoRedoState {
    DECLARE_DYNAMIC(umComponentImport)
public:
    // After the import; the preview may be none.
    umComponentImport(int32_t kind, umUndoDocument* document, const cmObjectNode* node, const vcCadObject* preview);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
    int32_t GetMemorySize() const override;

private:
    umComponentMover m_mover;
    GUID m_node{};
    GUID m_preview{};
};
