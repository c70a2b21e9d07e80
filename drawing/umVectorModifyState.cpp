/*
 * Exchanges the objects on the layers with a stored copy, the two memory files taking turns. The
 * first is full before an undo, the second before a redo.
 */
#include "drawing/umVectorModifyState.h"

IMPLEMENT_DYNAMIC(umVectorModifyState, umVectorUndoRedoState)

umVectorModifyState::umVectorModifyState(int32_t kind, const vcCadObject* object)
    : umVectorUndoRedoState(kind, object)
{
    m_first = SaveObject(object);
}

umVectorModifyState::umVectorModifyState(int32_t kind, const vcCadObjectList* objects)
    : umVectorUndoRedoState(kind, objects)
{
    m_first = SaveObjects(objects);
}

bool umVectorModifyState::Swap(umUndoDocument* document, std::unique_ptr<CMemFile>& keep,
                               std::unique_ptr<CMemFile>& restore)
{
    // Without a copy to restore, taking the objects out would leave nothing in their place.
    if (!restore)
        return false;
    // The current objects go out first because the copies come back under the same UUIDs, by which
    // the next swap finds them.
    return SaveOut(m_guids, document, keep) && LoadIn(restore, document);
}

bool umVectorModifyState::Undo(umUndoDocument* document)
{
    return Swap(document, m_second, m_first);
}

bool umVectorModifyState::Redo(umUndoDocument* document)
{
    return Swap(document, m_first, m_second);
}
