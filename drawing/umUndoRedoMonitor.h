// An observer that may take over an undo or redo before it runs. All monitors of the program form
// one chain, the newest at the front; the document is one of them.
#pragma once

class umUndoRedoManager;
class umUndoRedoState;

class umUndoRedoMonitor {
public:
    umUndoRedoMonitor();
    virtual ~umUndoRedoMonitor();
    umUndoRedoMonitor(const umUndoRedoMonitor&) = delete;
    umUndoRedoMonitor& operator=(const umUndoRedoMonitor&) = delete;

    // True takes the operation over: the manager then does nothing more.
    virtual bool OnUndo(umUndoRedoManager* /*manager*/, umUndoRedoState* /*next*/) { return false; }
    virtual bool OnRedo(umUndoRedoManager* /*manager*/, umUndoRedoState* /*next*/) { return false; }
};

// Offers an undo (which 0) or a redo (which 1) to the chain in order; true when a monitor took it.
bool NotifyUndoRedoMonitors(int which, umUndoRedoManager* manager, umUndoRedoState* next);
