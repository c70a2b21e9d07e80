// Helpers of the GUI tests: the language bundle the build lays out, running the event loop for a
// while, and a stand-in for the main frame (a frame with a status bar) until the shell exists.
#pragma once
#include <wx/frame.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Installs the ENU bundle built beside the program.
void LoadTestLanguageBundle();

// Dispatches events until done() is true or the time is up; answers done().
bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));
void RunEventsFor(std::chrono::milliseconds time);

// A frame with a status bar, registered as the application's main window for its lifetime.
class StandInFrame : public wxFrame {
public:
    StandInFrame();
    ~StandInFrame() override;
};

// Saves what the screen shows of the window (under Xvfb) as a PNG; answers the image.
wxImage CaptureWindow(wxWindow* window, const std::string& fileName);

// A click on the form's control id as a person makes it: a radio button is set and tells its
// handler, any other control sends a button event.
void ClickControl(wxWindow* form, int id);

// Real input through the X server: runs xdotool with the arguments while the windows' events run.
// False when it could not be run or failed.
bool RunXdotool(std::vector<std::string> args);

// A window manager on the test's display while it lives (keyboard focus and maximising need one):
// openbox, unless the display has a manager already.
class GuiWindowManager {
public:
    GuiWindowManager();
    ~GuiWindowManager();
    GuiWindowManager(const GuiWindowManager&) = delete;
    GuiWindowManager& operator=(const GuiWindowManager&) = delete;
    static bool Running();

private:
    int m_pid = -1;
};
