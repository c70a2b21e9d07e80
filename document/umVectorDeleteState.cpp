/*
 * Deletes objects as an undoable step: the constructors serialise them into m_first, Undo loads
 * them back from it, and Redo takes them out again by GUID.
 */
#include "document/umVectorDeleteState.h"

#include "drawing/vcCadObjectList.h"

IMPLEMENT_DYNAMIC(umVectorDeleteState, umVectorUndoRedoState)

umVectorDeleteState::umVectorDeleteState(int32_t kind, const vcCadObject* object)
    : umVectorUndoRedoState(kind, object)
{
    vcCadObjectList list(false);
    if (object)
        list.AddTail(const_cast<vcCadObject*>(object));
    m_first = SaveObjects(&list);
}

umVectorDeleteState::umVectorDeleteState(int32_t kind, const vcCadObjectList* objects)
    : umVectorUndoRedoState(kind, objects)
{
    m_first = SaveObjects(objects);
}

bool umVectorDeleteState::Undo(umUndoDocument* document)
{
    return LoadIn(m_first, document);
}

bool umVectorDeleteState::Redo(umUndoDocument* document)
{
    // A successful Undo emptied m_first; this fills it again with the objects as they now stand.
    return SaveOut(m_guids, document, m_first);
}
