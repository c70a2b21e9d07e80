/*
 * Holds only the run-time class information of umBatchUndoRedoState, a kind of umUndoRedoState.
 */
#include "document/umBatchUndoRedoState.h"

IMPLEMENT_DYNAMIC(umBatchUndoRedoState, umUndoRedoState)
