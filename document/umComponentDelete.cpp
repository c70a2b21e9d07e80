/*
 * Undo step for deleting components, built around one mover that owns the nodes while they are out
 * of the tree. Construction performs the deletion, then Undo and Redo alternate PutBack and
 * TakeOut on that same mover. Both refresh the drawing and the composite afterwards and pass on
 * the mover's result.
 */
#include "document/umComponentDelete.h"

#include <algorithm>

#include "components/BramlexModelManager.h"
#include "drawing/umUndoDocument.h"

IMPLEMENT_DYNAMIC(umComponentDelete, umUndoRedoState)

namespace {
// The drawing and the composite follow the tree, whether or not the move worked.
bool Finish(umUndoDocument* document, BramlexModelManager* manager, bool moved)
{
    document->RedrawDrawing();
    manager->UpdateCompositeModel(true, true);
    return moved;
}
}  // namespace

umComponentDelete::umComponentDelete(int32_t kind, umUndoDocument* document, const std::vector<GUID>& nodes)
    : umUndoRedoState(kind), m_mover(nodes)
{
    if (BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr)
        m_mover.TakeOut(manager);
}

bool umComponentDelete::Undo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    if (!manager)
        return false;
    return Finish(document, manager, m_mover.PutBack(manager));
}

bool umComponentDelete::Redo(umUndoDocument* document)
{
    BramlexModelManager* manager = document ? document->GetComponentManager() : nullptr;
    if (!manager)
        return false;
    return Finish(document, manager, m_mover.TakeOut(manager));
}

int32_t umComponentDelete::GetMemorySize() const
{
    // Added up in 64 bits and capped, so a total of 3,000,000,000 bytes is reported as
    // 2,147,483,647 instead of a negative number.
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, baseMemorySize + m_mover.GetMemorySize()));
}
