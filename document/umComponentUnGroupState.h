// The ungrouping of a component group: made after the members were placed on the top level with
// their own pictures, it keeps the group's GUID, properties and picture (first memory file) and
// takes that picture off the drawing. Undo takes the members' pictures (second file) and groups
// the members again at the group's place; redo dissolves it again.
#pragma once
#include <memory>
#include <vector>

#include "drawing/umVectorUndoRedoState.h"

class cmObjectNode;
class cmObjectNodeProperties;

class umComponentUnGroupState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umComponentUnGroupState)
public:
    static constexpr unsigned groupSuffixId = 786;
    // The node-property fields kept, and those given back.
    static constexpr unsigned recordMask = 0xFCEF;
    static constexpr unsigned restoreMask = 0xFDFF;

    // members: the nodes that were in the group (a hidden one has no picture); position: the top-
    // level node the group followed (nil: the head).
    umComponentUnGroupState(int32_t kind, umUndoDocument* document, const GUID& groupPreview,
                            const std::vector<GUID>& memberPreviews, const cmObjectNode* group,
                            const std::vector<GUID>& members, const GUID& position);
    ~umComponentUnGroupState() override;

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;

private:
    GUID m_group{};
    GUID m_groupPreview{};
    GUID m_position{};
    std::unique_ptr<cmObjectNodeProperties> m_properties;
    std::vector<GUID> m_members;
    // The top level as the ungrouping left it, for redo.
    std::vector<GUID> m_orderAfter;
};
