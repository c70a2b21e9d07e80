/*
 * Runs a batch's states as one step by walking the list in either direction, and reverses the walk
 * when a member fails.
 */
#include "drawing/umCompositeUndoRedoState.h"

#include <iterator>

IMPLEMENT_DYNAMIC(umCompositeUndoRedoState, umUndoRedoState)

bool umCompositeUndoRedoState::Undo(umUndoDocument* document)
{
    for (auto it = m_states.rbegin(); it != m_states.rend(); ++it) {
        if ((*it)->Undo(document))
            continue;
        // The step goes whole or not at all: the members already undone are made again.
        for (auto done = it.base(); done != m_states.end(); ++done)
            (*done)->Redo(document);
        return false;
    }
    return true;
}

bool umCompositeUndoRedoState::Redo(umUndoDocument* document)
{
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        if ((*it)->Redo(document))
            continue;
        // The reverse iterator made from it starts at the member before it, so the failed one is
        // not undone: if the third fails, the second and then the first are.
        for (auto done = std::make_reverse_iterator(it); done != m_states.rend(); ++done)
            (*done)->Undo(document);
        return false;
    }
    return true;
}

int32_t umCompositeUndoRedoState::GetMemorySize() const
{
    int64_t size = baseMemorySize;
    for (const auto& state : m_states)
        size += state->GetMemorySize();
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}
