// Screenshots read from the X server each time. (The toolkit's screen device context hands back its
// first picture again on later reads, so a test that saves several would save the first again.)
#pragma once
#include <string>

class wxWindow;

// Repaints the window, lets the display settle and saves what it shows as a PNG in the build's
// screenshots folder.
void SaveScreenshot(wxWindow* window, const std::string& fileName);
