/*
 * Supplies the runtime class data that the batch marker's header declares.
 */
#include "drawing/umBatchUndoRedoState.h"

IMPLEMENT_DYNAMIC(umBatchUndoRedoState, umUndoRedoState)
