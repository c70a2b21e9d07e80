/*
 * Numbers each state as it is constructed and loads its menu text only when first asked for.
 */
#include "drawing/umUndoRedoState.h"

#include "util/utStringTable.h"

IMPLEMENT_DYNAMIC(umUndoRedoState, CObject)

namespace {
int32_t s_nextSequence = 0;
}  // namespace

umUndoRedoState::umUndoRedoState(int32_t kind) : m_kind(kind), m_sequence(s_nextSequence++)
{
    utCreateUuid(m_guid);
}

bool umUndoRedoState::Undo(umUndoDocument*)
{
    // The base refuses both directions, so a subclass has to override them to be undoable.
    return false;
}

bool umUndoRedoState::Redo(umUndoDocument*)
{
    return false;
}

const std::wstring& umUndoRedoState::GetDescription()
{
    // A kind of 0 or below loads nothing, and a text still empty is looked up again on the next
    // call.
    if (m_description.empty() && m_kind > 0)
        utLoadString(static_cast<unsigned>(m_kind), m_description);
    return m_description;
}
