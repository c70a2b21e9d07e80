// The creation of a component: undo takes the instance, its master model and its picture out of
// the job into a memory file, redo brings the same objects (same GUIDs) back to the same place.
#pragma once
#include <memory>

#include "drawing/umUndoRedoState.h"
#include "platform/CFile.h"

class cmObjectNode;

class umComponentCreate : public umUndoRedoState {
    DECLARE_DYNAMIC(umComponentCreate)
public:
    static constexpr int32_t fileVersion = 1;

    // After the instance was added to the tree. With refill, undo first renders the component alone
    // into the working relief.
    umComponentCreate(int32_t kind, const cmObjectNode* instance, bool refill);
    ~umComponentCreate() override;

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;
    // 72 and the memory file.
    int32_t GetMemorySize() const override;

    const GUID& GetNodeGuid() const { return m_node; }
    bool HasSavedComponent() const { return m_file != nullptr; }

private:
    GUID m_node{};
    GUID m_master{};
    bool m_refill = false;
    // Where the instance stood among its siblings (nil: the head), noted by undo for redo.
    GUID m_preceding{};
    std::unique_ptr<CMemFile> m_file;
};
