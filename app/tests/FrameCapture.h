// Screenshots of the shell's windows under Xvfb, read from the window itself on the X server.
#pragma once
#include <wx/image.h>

#include <string>

class wxTopLevelWindow;

// Repaints the window, lets it reach the server and saves its pixels as
// build/screenshots/<fileName>; answers the image (invalid when the window was not found).
wxImage CaptureFrame(wxTopLevelWindow* window, const std::string& fileName);
