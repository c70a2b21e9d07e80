// The deletion of components: made with the nodes' GUIDs, it takes them out of the tree at once;
// undo puts them back at their places, redo takes them out again.
#pragma once
#include <vector>

#include "document/umComponentMover.h"
#include "drawing/umUndoRedoState.h"

class umComponentDelete : public umUndoRedoState {
    DECLARE_DYNAMIC(umComponentDelete)
public:
    umComponentDelete(int32_t kind, umUndoDocument* document, const std::vector<GUID>& nodes);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
    // 32 and the mover's size.
    int32_t GetMemorySize() const override;

    // Whether the construction took anything out.
    bool HasNodes() const { return m_mover.IsOut(); }

private:
    umComponentMover m_mover;
};
