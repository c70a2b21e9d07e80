// The undo history of one job: the states that can be undone (newest first) and those that can be
// redone (most recently undone first). It bounds the memory they hold, folds every batch into one
// composite step and lets the monitors take an undo or redo over before it runs.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "drawing/umUndoRedoState.h"

class umUndoDocument;

class umUndoRedoManager {
public:
    using StateList = std::list<std::unique_ptr<umUndoRedoState>>;
    static constexpr int32_t defaultMemoryBudget = 5000000;
    static constexpr int32_t defaultMinimumKept = 5;

    umUndoRedoManager() = default;
    umUndoRedoManager(const umUndoRedoManager&) = delete;
    umUndoRedoManager& operator=(const umUndoRedoManager&) = delete;

    // Takes the state. Every push empties the redo list; outside a batch the oldest states go while
    // the budget is exceeded and more than the minimum are kept. An end marker closes its batch
    // into one composite step and answers whether that step was stored as asked.
    bool Push(std::unique_ptr<umUndoRedoState> state);
    // A state that fails is dropped alone (false); the rest of both lists stays.
    bool Undo(umUndoDocument* document);
    bool Redo(umUndoDocument* document);
    // Destroys every state; an open batch stays open. The job keeps what the states did: it is as
    // saved afterwards only when it was before.
    void Clear();
    void ClearRedo();
    // Every state handed over (the undo list, then the redo list), as Clear leaves the lists.
    StateList TakeAll();
    // The newest undo state, handed over, when no batch is open; the redo list is emptied. The caller
    // has taken its change back: the job stands where the step before it left it.
    std::unique_ptr<umUndoRedoState> TakeLastUndo();

    int64_t GetMemoryUsed() const;
    int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
    int GetRedoCount() const { return static_cast<int>(m_redo.size()); }
    // The texts for the undo and redo menu items; false when there is nothing to undo or redo.
    bool GetUndoDescription(std::wstring& text) const;
    bool GetRedoDescription(std::wstring& text) const;
    umUndoRedoState* PeekUndo() const { return m_undo.empty() ? nullptr : m_undo.front().get(); }
    umUndoRedoState* PeekRedo() const { return m_redo.empty() ? nullptr : m_redo.front().get(); }

    // The step the job was last saved at or opened from. The job is as it was then exactly when
    // the undo list stands at that step again: undo and redo move to and from it; a step gone
    // without being undone (trimmed, a failed undo or redo, the redo list emptied past it) makes it
    // unreachable, and the job stays changed until the next save.
    void MarkSaved();
    bool IsAtSavedStep() const { return m_savedReachable && m_savedDepth == m_undo.size(); }

    int32_t GetBatchDepth() const { return m_batchDepth; }
    int32_t GetMemoryBudget() const { return m_memoryBudget; }
    int32_t GetMinimumKept() const { return m_minimumKept; }

private:
    bool Store(std::unique_ptr<umUndoRedoState> state);
    bool CloseBatch(int32_t kind);

    void ForgetSavedStep() { m_savedReachable = false; }

    StateList m_undo;
    StateList m_redo;
    // The undo list's length at the saved step (beyond it: the step lies among the redo states).
    size_t m_savedDepth = 0;
    bool m_savedReachable = true;
    int32_t m_batchDepth = 0;
    int32_t m_memoryBudget = defaultMemoryBudget;
    int32_t m_minimumKept = defaultMinimumKept;
};
