/*
 * Wraps a raw step in a unique_ptr, so the caller gives up ownership even on refusal.
 */
#include "drawing/vcUndoHost.h"

#include "drawing/umUndoRedoState.h"

bool vcUndoHost::AddUndoState(umUndoRedoState* state)
{
    return AddUndoState(std::unique_ptr<umUndoRedoState>(state));
}
