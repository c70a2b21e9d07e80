#include "drawing/umUndoRedoMonitor.h"

#include <algorithm>
#include <list>

namespace {
// User-interface thread only, like everything that undoes.
std::list<umUndoRedoMonitor*>& Chain()
{
    static std::list<umUndoRedoMonitor*> chain;
    return chain;
}
}  // namespace

umUndoRedoMonitor::umUndoRedoMonitor()
{
    Chain().push_front(this);
}

umUndoRedoMonitor::~umUndoRedoMonitor()
{
    Chain().remove(this);
}

bool NotifyUndoRedoMonitors(int which, umUndoRedoManager* manager, umUndoRedoState* next)
{
    if (which != 0 && which != 1)
        return false;
    // A monitor may go away while it is told; walk a copy.
    const std::list<umUndoRedoMonitor*> chain = Chain();
    for (umUndoRedoMonitor* monitor : chain) {
        if (std::find(Chain().begin(), Chain().end(), monitor) == Chain().end())
            continue;
        if (which == 0 ? monitor->OnUndo(manager, next) : monitor->OnRedo(manager, next))
            return true;
    }
    return false;
}
