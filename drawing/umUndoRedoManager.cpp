#include "drawing/umUndoRedoManager.h"

#include <algorithm>

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umCompositeUndoRedoState.h"
#include "drawing/umUndoRedoMonitor.h"

bool umUndoRedoManager::Push(std::unique_ptr<umUndoRedoState> state)
{
    if (!state)
        return false;
    ClearRedo();
    if (const auto* marker = dynamic_cast<const umBatchUndoRedoState*>(state.get()); marker && !marker->IsBegin()) {
        const int32_t kind = marker->GetKind();
        state.reset();
        return CloseBatch(kind);
    }
    return Store(std::move(state));
}

bool umUndoRedoManager::Store(std::unique_ptr<umUndoRedoState> state)
{
    if (m_batchDepth == 0 && m_memoryBudget > 0) {
        const int64_t size = state->GetMemorySize();
        int64_t used = GetMemoryUsed();
        while (m_memoryBudget < used + size && static_cast<int>(m_undo.size()) > m_minimumKept) {
            used -= m_undo.back()->GetMemorySize();
            m_undo.pop_back();
            // The oldest step can no longer be undone: a save from before it is out of reach.
            if (m_savedDepth == 0)
                ForgetSavedStep();
            else
                --m_savedDepth;
        }
    }
    if (const auto* marker = dynamic_cast<const umBatchUndoRedoState*>(state.get()); marker && marker->IsBegin())
        ++m_batchDepth;
    m_undo.push_front(std::move(state));
    return true;
}

bool umUndoRedoManager::CloseBatch(int32_t kind)
{
    if (m_batchDepth == 0)
        return false;
    const size_t oldDepth = m_undo.size();
    // Newest first off the undo list, so the batch's own list ends up oldest first.
    umCompositeUndoRedoState::StateList taken;
    std::unique_ptr<umUndoRedoState> marker;
    while (!m_undo.empty()) {
        std::unique_ptr<umUndoRedoState> state = std::move(m_undo.front());
        m_undo.pop_front();
        if (dynamic_cast<umBatchUndoRedoState*>(state.get())) {
            marker = std::move(state);
            break;
        }
        taken.push_front(std::move(state));
    }
    const auto* begin = dynamic_cast<const umBatchUndoRedoState*>(marker.get());
    const bool matched = begin && begin->IsBegin() && begin->GetKind() == kind;
    // A batch closed by an end of another kind, or one whose begin is gone, keeps its states as one
    // step rather than losing the user's changes, and the depth still comes down so that the
    // budget applies again.
    if (!marker)
        m_batchDepth = 0;
    else
        m_batchDepth = std::max(0, m_batchDepth - 1);
    marker.reset();
    // The batch's states become one step at the top: a save from before the batch is still reached
    // by undoing it, one from its middle no longer can be.
    const size_t below = m_undo.size();
    if (m_savedDepth == oldDepth)
        m_savedDepth = taken.empty() ? below : below + 1;
    else if (m_savedDepth > below)
        ForgetSavedStep();
    if (taken.empty())
        return false;
    const bool stored = Store(std::make_unique<umCompositeUndoRedoState>(kind, std::move(taken)));
    return matched && stored;
}

bool umUndoRedoManager::Undo(umUndoDocument* document)
{
    umUndoRedoState* next = PeekUndo();
    if (NotifyUndoRedoMonitors(0, this, next))
        return true;
    if (!next)
        return false;
    std::unique_ptr<umUndoRedoState> state = std::move(m_undo.front());
    m_undo.pop_front();
    if (!state->Undo(document)) {
        // The states refer to their objects by UUID and check them, so the others still work:
        // only this one goes, and the user keeps the rest of the history. What the job holds now
        // is no longer a step of it: it counts as changed until saved.
        ForgetSavedStep();
        return false;
    }
    m_redo.push_front(std::move(state));
    return true;
}

bool umUndoRedoManager::Redo(umUndoDocument* document)
{
    umUndoRedoState* next = PeekRedo();
    if (NotifyUndoRedoMonitors(1, this, next))
        return true;
    if (!next)
        return false;
    std::unique_ptr<umUndoRedoState> state = std::move(m_redo.front());
    m_redo.pop_front();
    if (!state->Redo(document)) {
        ForgetSavedStep();
        return false;
    }
    m_undo.push_front(std::move(state));
    return true;
}

void umUndoRedoManager::Clear()
{
    TakeAll();
}

void umUndoRedoManager::ClearRedo()
{
    // A save among the redo states can no longer be redone to.
    if (!m_redo.empty() && m_savedDepth > m_undo.size())
        ForgetSavedStep();
    m_redo.clear();
}

void umUndoRedoManager::MarkSaved()
{
    m_savedDepth = m_undo.size();
    m_savedReachable = true;
}

umUndoRedoManager::StateList umUndoRedoManager::TakeAll()
{
    if (IsAtSavedStep())
        m_savedDepth = 0;
    else
        ForgetSavedStep();
    StateList taken;
    taken.swap(m_undo);
    taken.splice(taken.end(), m_redo);
    return taken;
}

std::unique_ptr<umUndoRedoState> umUndoRedoManager::TakeLastUndo()
{
    if (m_batchDepth != 0 || m_undo.empty())
        return nullptr;
    ClearRedo();
    std::unique_ptr<umUndoRedoState> state = std::move(m_undo.front());
    m_undo.pop_front();
    return state;
}

int64_t umUndoRedoManager::GetMemoryUsed() const
{
    int64_t used = 0;
    for (const auto& state : m_undo)
        used += state->GetMemorySize();
    for (const auto& state : m_redo)
        used += state->GetMemorySize();
    return used;
}

bool umUndoRedoManager::GetUndoDescription(std::wstring& text) const
{
    if (m_undo.empty())
        return false;
    text = m_undo.front()->GetDescription();
    return true;
}

bool umUndoRedoManager::GetRedoDescription(std::wstring& text) const
{
    if (m_redo.empty())
        return false;
    text = m_redo.front()->GetDescription();
    return true;
}
