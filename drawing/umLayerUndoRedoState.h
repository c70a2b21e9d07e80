// Layers created, deleted and moved in the layer list. The create and delete states keep an empty
// layer serialised with its place in the list while it is out of the drawing; a layer that holds
// objects is never saved (its objects belong to other states), and the step then fails.
#pragma once
#include <memory>

#include "drawing/umUndoRedoState.h"
#include "platform/CFile.h"

class vcCadLayer;
class vcCadLayerManager;

class umLayerUndoRedoState : public umUndoRedoState {
    DECLARE_DYNAMIC(umLayerUndoRedoState)
public:
    // 32 plus the bytes of the saved layers.
    int32_t GetMemorySize() const override;
    const UUID& GetLayerGuid() const { return m_layer; }

protected:
    umLayerUndoRedoState(int32_t kind, const vcCadLayer* layer);
    // The empty layer with its position, into a new file; null for a layer with objects.
    static std::unique_ptr<CMemFile> SaveLayer(const vcCadLayerManager& layers, const vcCadLayer& layer);
    // Saves the layer into the file and takes it out of the drawing.
    bool TakeOut(umUndoDocument* document, std::unique_ptr<CMemFile>& file) const;
    // Puts the saved layer back at its position and drops the file.
    static bool PutBack(umUndoDocument* document, std::unique_ptr<CMemFile>& file);

    UUID m_layer{};
    std::unique_ptr<CMemFile> m_first;
    std::unique_ptr<CMemFile> m_second;
};

// A layer added to the drawing: undo takes the (by then empty) layer out, redo puts it back.
class umLayerCreateState : public umLayerUndoRedoState {
    DECLARE_DYNAMIC(umLayerCreateState)
public:
    // After the layer was added.
    umLayerCreateState(int32_t kind, const vcCadLayer* layer);
    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
};

// A layer deleted from the drawing: the reverse of a creation.
class umLayerDeleteState : public umLayerUndoRedoState {
    DECLARE_DYNAMIC(umLayerDeleteState)
public:
    // After the layer was emptied and before it is removed: it is saved with its position at once.
    umLayerDeleteState(int32_t kind, const vcCadLayer* layer, const vcCadLayerManager* layers);
    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
};

// A layer moved one place in the list; towards the head (up) when the direction is set.
class umLayerOrderChange : public umUndoRedoState {
    DECLARE_DYNAMIC(umLayerOrderChange)
public:
    static constexpr int KindMoveUp = 821;
    static constexpr int KindMoveDown = 822;

    // After the move.
    umLayerOrderChange(int32_t kind, const UUID& layer, bool movedUp);
    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
    int32_t GetMemorySize() const override { return 52; }

private:
    bool Move(umUndoDocument* document, bool up) const;

    UUID m_layer{};
    bool m_movedUp = false;
};
