/*
 * Swaps the members for the stored group on undo, and the group for the stored members on redo.
 * Both directions rebuild the incoming objects in memory before taking the outgoing ones off their
 * layers, so an unreadable file fails with the drawing unchanged. The first memory file holds the
 * group, the second the members.
 */
#include "drawing/umVectorUnGroupState.h"

#include <memory>

#include "drawing/umUndoDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"

IMPLEMENT_DYNAMIC(umVectorUnGroupState, umVectorUndoRedoState)

umVectorUnGroupState::umVectorUnGroupState(int32_t kind, const vcCadObjectGroup* group, bool nested)
    : umVectorUndoRedoState(kind, group), m_nested(nested)
{
    m_first = SaveObject(group);
}

bool umVectorUnGroupState::Undo(umUndoDocument* document)
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    std::unique_ptr<vcCadObjectList> read(LoadObjects(m_first.get()));
    if (!layers || !read || read->GetCount() != 1)
        return false;
    auto* group = dynamic_cast<vcCadObjectGroup*>(read->GetHead());
    if (!group)
        return false;
    // The members' UUIDs come from the rebuilt group, as m_guids names only the group itself.
    std::vector<UUID> members;
    group->CollectObjects(members, m_nested);
    // The members must all still be there before anything is taken out.
    std::unique_ptr<vcCadObjectList> found(layers->FindObjectsByGuids(members));
    // A count of 0 or 1 ends the undo with the layers untouched.
    if (!found || found->GetCount() <= 1)
        return false;
    if (!SaveOut(members, document, m_second))
        return false;
    // The group already lives in the list read above, so its file can go; redo writes a new one.
    m_first.reset();
    return ReinsertObjects(read.get(), document, false);
}

bool umVectorUnGroupState::Redo(umUndoDocument* document)
{
    if (!m_second)
        return false;
    std::unique_ptr<vcCadObjectList> members(LoadObjects(m_second.get()));
    if (!members || members->GetCount() <= 1)
        return false;
    // Exactly one object, the group, must come out; otherwise SaveOut puts back what it took.
    if (!SaveOut(m_guids, document, m_first, 1))
        return false;
    m_second.reset();
    return ReinsertObjects(members.get(), document, false);
}
