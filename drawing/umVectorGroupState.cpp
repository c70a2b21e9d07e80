/*
 * Holds the members in the first memory file or the group in the second, each swap using up one
 * and filling the other.
 */
#include "drawing/umVectorGroupState.h"

IMPLEMENT_DYNAMIC(umVectorGroupState, umVectorUndoRedoState)

umVectorGroupState::umVectorGroupState(int32_t kind, const UUID& groupGuid, const vcCadObjectList* members)
    : umVectorUndoRedoState(kind, members), m_groupGuid(groupGuid)
{
    m_first = SaveObjects(members);
}

bool umVectorGroupState::Undo(umUndoDocument* document)
{
    if (!m_first)
        return false;
    // Unless exactly one object is taken out for the group's UUID, SaveOut fails and the members'
    // file stays unread.
    return SaveOut({m_groupGuid}, document, m_second, 1) && LoadIn(m_first, document);
}

bool umVectorGroupState::Redo(umUndoDocument* document)
{
    // Checked first, because SaveOut would already have taken the members off their layers.
    if (!m_second)
        return false;
    return SaveOut(m_guids, document, m_first) && LoadIn(m_second, document, 1);
}
