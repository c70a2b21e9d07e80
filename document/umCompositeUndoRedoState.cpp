/*
 * Bundles several undo states into one step, undoing them last to first and redoing them first to
 * last, so each meets the drawing as its neighbour left it.
 */
#include "document/umCompositeUndoRedoState.h"

IMPLEMENT_DYNAMIC(umCompositeUndoRedoState, umUndoRedoState)

bool umCompositeUndoRedoState::Undo(umUndoDocument* document)
{
    for (auto it = m_states.rbegin(); it != m_states.rend(); ++it)
        if (!(*it)->Undo(document))
            return false;
    return true;
}

bool umCompositeUndoRedoState::Redo(umUndoDocument* document)
{
    for (auto& state : m_states)
        if (!state->Redo(document))
            return false;
    return true;
}

int32_t umCompositeUndoRedoState::GetMemorySize() const
{
    // Summed in 64 bits, so large states clamp at INT32_MAX instead of overflowing.
    int64_t size = baseMemorySize;
    for (const auto& state : m_states)
        size += state->GetMemorySize();
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}
