/*
 * Undo step for grouping components, which swaps pictures through two memory files. The inherited
 * m_first holds the members' pictures while the group exists, and m_second holds the group's
 * picture while it is dissolved. Each direction fills one file and uses up the other, so Undo
 * needs m_first and Redo needs m_second.
 */
#include "document/umComponentGroupState.h"

#include "components/BramlexModelManager.h"
#include "document/umComponentObjects.h"
#include "drawing/umUndoDocument.h"
#include "drawing/vcCadObject.h"

IMPLEMENT_DYNAMIC(umComponentGroupState, umVectorUndoRedoState)

umComponentGroupState::umComponentGroupState(int32_t kind, umUndoDocument* document, const GUID& groupPreview,
                                             const GUID& group, const std::vector<GUID>& memberPreviews,
                                             const std::vector<GUID>& rootOrder)
    : umVectorUndoRedoState(kind, static_cast<const vcCadObject*>(nullptr)),
      m_groupPreview(groupPreview),
      m_group(group),
      m_order(rootOrder)
{
    m_guids = memberPreviews;
    // Also fills m_members with the components' GUIDs, in the order of memberPreviews. If a
    // preview is not found, m_first stays empty and Undo refuses.
    m_first = umSaveComponentObjects(document, memberPreviews, 0, &m_members);
}

bool umComponentGroupState::Undo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    if (!manager || !m_first)
        return false;
    std::unique_ptr<CMemFile> saved = umDissolveComponentGroup(document, manager, m_group, m_groupPreview);
    if (!saved)
        return false;
    m_second = std::move(saved);
    const bool back = umLoadComponentObjects(document, m_first, 0, nullptr, nullptr);
    if (!m_order.empty())
        manager->ReorderChildren(m_order, GUID{});
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    return back;
}

bool umComponentGroupState::Redo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    if (!manager || !m_second)
        return false;
    // No node list is passed: m_members is filled already, and the call would append the same
    // GUIDs again.
    std::unique_ptr<CMemFile> members = umSaveComponentObjects(document, m_guids, 0, nullptr);
    if (!members)
        return false;
    m_first = std::move(members);
    cmGroupNode* group = manager->CreateGroup(m_members, nullptr, true, groupSuffixId);
    if (!group)
        return false;
    // Set before the load below, which names m_group as the picture's component; the next Undo
    // also finds the group by this GUID.
    group->SetGuid(m_group);
    group->SetPreviewObjectId(m_groupPreview);
    const bool back = umLoadComponentObjects(document, m_second, 1, &m_group, nullptr);
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    return back;
}
