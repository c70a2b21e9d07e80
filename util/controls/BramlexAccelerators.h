// The program's shortcut keys: the ones every task-panel form gets (a key posts its command to
// the main window) and the main window's own.
#pragma once
#include <wx/accel.h>

#include <vector>

class utTaskPanelDlg;

struct BramlexAccelKey {
    int key;  // wx key code
    bool ctrl;
    bool shift;
    int command;
};

// Ctrl+Z undo, Ctrl+Y redo, Page Down/Up tile, F2 2D view, F3 3D view, F6 zoom to the extents,
// F9 centre the selection on the material, F11 drawing pane, F12 toolpath pane.
const std::vector<BramlexAccelKey>& BramlexStandardAccelerators();
// Gives a form the standard keys.
void AddStandardAccelerators(utTaskPanelDlg& form);
// The main window's keys: New, Open, Save and the standard function keys.
std::vector<wxAcceleratorEntry> BramlexFrameAcceleratorEntries();
wxAcceleratorTable BramlexFrameAccelerators();
