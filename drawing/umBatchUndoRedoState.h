// The begin or end marker of a batch: the states pushed between a begin and an end marker of the same
// kind become one undo step.
#pragma once
#include "drawing/umUndoRedoState.h"

class umBatchUndoRedoState : public umUndoRedoState {
    DECLARE_DYNAMIC(umBatchUndoRedoState)
public:
    umBatchUndoRedoState(int32_t kind, bool begin) : umUndoRedoState(kind), m_begin(begin) {}

    bool IsBegin() const { return m_begin; }

private:
    bool m_begin;
};
