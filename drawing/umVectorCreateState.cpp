/*
 * Undo fills the second memory file from the layers and redo uses it up, so the two must
 * alternate.
 */
#include "drawing/umVectorCreateState.h"

IMPLEMENT_DYNAMIC(umVectorCreateState, umVectorUndoRedoState)

bool umVectorCreateState::Undo(umUndoDocument* document)
{
    return SaveOut(m_guids, document, m_second);
}

bool umVectorCreateState::Redo(umUndoDocument* document)
{
    return LoadIn(m_second, document);
}
