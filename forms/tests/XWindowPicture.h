// Pictures of a top-level window read from its own X window. Under a window manager GTK's windows
// may use a 32-bit visual, which a picture of the root window leaves black.
#pragma once
#include <string>

class wxWindow;

// Repaints the window and saves what its top-level X window shows as a PNG in the build's
// screenshots folder; false when no such window was found or the picture could not be saved.
bool SaveWindowPicture(wxWindow* window, const std::string& fileName);
