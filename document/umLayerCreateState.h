// A layer added to the drawing. Undo takes the (by then empty) layer out, keeping it serialised with
// its place in the layer list; redo puts it back at that place.
#pragma once
#include <memory>

#include "document/umUndoRedoState.h"
#include "platform/CFile.h"

class vcCadLayer;

class umLayerCreateState : public umUndoRedoState {
    DECLARE_DYNAMIC(umLayerCreateState)
public:
    // After the layer was added.
    umLayerCreateState(int32_t kind, const vcCadLayer* layer);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
    // 32 plus the bytes of the saved layer.
    int32_t GetMemorySize() const override;

    const UUID& GetLayerGuid() const { return m_layer; }

private:
    UUID m_layer{};
    std::unique_ptr<CMemFile> m_saved;
};
