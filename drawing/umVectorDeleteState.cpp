/*
 * The first memory file is filled at construction, used up by undo and filled again by redo, while
 * the second stays unused.
 */
#include "drawing/umVectorDeleteState.h"

IMPLEMENT_DYNAMIC(umVectorDeleteState, umVectorUndoRedoState)

umVectorDeleteState::umVectorDeleteState(int32_t kind, const vcCadObject* object)
    : umVectorUndoRedoState(kind, object)
{
    m_first = SaveObject(object);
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
    // Saves the objects as they stand now, replacing nothing still needed: undo has already
    // dropped the earlier copy.
    return SaveOut(m_guids, document, m_first);
}
