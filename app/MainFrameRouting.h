// How the main frame routes a command from a menu, the toolbar or a key. A menu item carries a
// stand-in id that becomes its command; the command then goes to the active view first, then to
// the open job's document, then to the frame's own handlers (the 3D view's commands), and the
// application's command table last. Update events take the same road, and the document's answer
// may rename an item (Undo and Redo name their step, keeping the shortcut). The frame's members
// that route (TryBefore, TryAfter, IsCommandEnabled, RouteCommand, FollowUndoLabels) are in
// MainFrameRouting.cpp; below are the parts of the routing that need no frame.
#pragma once
#include <string>

#include <wx/string.h>

#include "document/bcdCommandTable.h"

class wxEvent;
class wxMenuItem;

// An update rule's answer, as the document's table gives it.
class MainFrameCommandState : public bcdCommandUI {
public:
    void Enable(bool on) override { enabled = on; }
    void SetCheck(bool on) override { checked = on; }
    void SetText(const std::wstring& value) override { text = value; }
    bool enabled = true;
    bool checked = false;
    std::wstring text;
};

// Whether an update event asks about a command of a menu or toolbar. The menu bar and the
// toolbar are windows too and get update events of their own, for their own window ids: those
// are no commands, and answering them by the command rules disabled both bars as a whole.
bool IsMenuOrToolbarCommand(const wxEvent& event);

// A label for a menu item that keeps the item's shortcut, shown at its right.
wxString MenuLabelWithAccelerator(const wxString& label, const wxMenuItem* item);
