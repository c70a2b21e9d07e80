/*
 * Undo step for ungrouping a component group, the mirror of the grouping step. Here m_first holds
 * the group's picture while the group is dissolved, and m_second holds the members' pictures while
 * it exists. Undo saves the members' pictures, builds the group again and loads its picture; Redo
 * dissolves the group, restores the top-level order and loads the members' pictures. The state of
 * m_first decides which direction is allowed.
 */
#include "document/umComponentUnGroupState.h"

#include "components/BramlexModelManager.h"
#include "components/cmObjectNode.h"
#include "document/umComponentObjects.h"
#include "drawing/umUndoDocument.h"
#include "drawing/vcCadObject.h"

IMPLEMENT_DYNAMIC(umComponentUnGroupState, umVectorUndoRedoState)

umComponentUnGroupState::umComponentUnGroupState(int32_t kind, umUndoDocument* document, const GUID& groupPreview,
                                                 const std::vector<GUID>& memberPreviews, const cmObjectNode* group,
                                                 const std::vector<GUID>& members, const GUID& position)
    : umVectorUndoRedoState(kind, static_cast<const vcCadObject*>(nullptr)),
      m_groupPreview(groupPreview),
      m_position(position),
      m_properties(std::make_unique<cmObjectNodeProperties>()),
      m_members(members)
{
    m_guids = memberPreviews;
    if (group) {
        m_group = group->GetGuid();
        m_properties->CopyFrom(group, recordMask);
        // The geometry is not kept; Undo has the group update its bounds after the members are
        // back in it.
        m_properties->ResetGeometry();
    }
    m_first = umSaveComponentObjects(document, {groupPreview}, 1, nullptr);
    // A nil parent stands for the top level. The members already stand there, so the list includes
    // them.
    if (BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr)
        manager->GetChildIds(m_orderAfter, GUID{});
}

umComponentUnGroupState::~umComponentUnGroupState() = default;

bool umComponentUnGroupState::Undo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    if (!manager || !m_first || m_members.empty())
        return false;
    // Without member pictures, as when all members are hidden, the save is skipped, because it
    // returns none for an empty list and Undo would wrongly stop.
    if (!m_guids.empty()) {
        std::unique_ptr<CMemFile> members = umSaveComponentObjects(document, m_guids, 0, nullptr);
        if (!members)
            return false;
        m_second = std::move(members);
    }
    cmGroupNode* group = manager->CreateGroup(m_members, &m_position, false, groupSuffixId);
    if (!group)
        return false;
    // The members in their order inside the group, which decides how they combine.
    manager->ReorderChildren(m_members, group->GetGuid());
    // The recorded properties go on before the bounds are updated and before the picture is loaded
    // with m_group as its component.
    group->CopyFrom(m_properties.get(), restoreMask);
    group->SetPreviewObjectId(m_groupPreview);
    group->UpdateBounds();
    manager->UpdateBounds();
    const bool back = umLoadComponentObjects(document, m_first, 1, &m_group, nullptr);
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    return back;
}

bool umComponentUnGroupState::Redo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    // A filled m_first means the group is still dissolved. Undo empties it by loading the picture,
    // which opens the way for Redo.
    if (!manager || m_first)
        return false;
    std::unique_ptr<CMemFile> saved = umDissolveComponentGroup(document, manager, m_group, m_groupPreview);
    if (!saved)
        return false;
    m_first = std::move(saved);
    if (!m_orderAfter.empty())
        manager->ReorderChildren(m_orderAfter, GUID{});
    // No second file means the members had no pictures to bring back, which counts as success.
    const bool back = !m_second || umLoadComponentObjects(document, m_second, 0, nullptr, nullptr);
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    return back;
}
