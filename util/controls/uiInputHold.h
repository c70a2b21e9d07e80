// Keys, clicks and wheel steps a person makes while the program works are never lost: the pumps of
// a long step (its bar's, a repaint's) run the window's other events, while the input aimed at the
// main window waits here in order, and goes back to the window's queue once the program works no
// more (the main window's menus and panes are disabled while it works, and would have swallowed
// it). Input to another window (a message asked meanwhile) goes its usual way, and a window that
// must answer during the step (a bar's Cancel) is let through.
#pragma once
#include <cstddef>

class wxWindow;

// Runs the window's waiting events with the main window's input held back: with everything (the
// toolkit's pending events and idle work too), as a progress bar's pump, or the repaints and other
// screen events alone. Does nothing inside another pump or yield.
void uiPumpHoldingInput(bool everything);
// A window whose clicks pass while the program works (a bar's Cancel button), until taken away.
void uiLetInputThrough(wxWindow* window, bool through);
// Puts the held input back in the window's queue, in the order it came (the work is over).
void uiReleaseHeldInput();
size_t uiHeldInputCount();
