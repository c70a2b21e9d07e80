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
// Dispatches events for the whole time, whatever happens: only for a test that must show that
// something does NOT happen within a while. Tests wait for a condition (WaitFor) or for the
// events to settle (RunPendingEvents) instead.
void RunEventsFor(std::chrono::milliseconds time);

// Dispatches events until done() is true. When the time is up first, the test fails with
// "timed out after N ms waiting for <what>"; answers done(), so ASSERT_TRUE(WaitFor(...)) stops.
bool WaitFor(const std::function<bool()>& done, const std::string& what,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

// Dispatches the events that wait now and every event they cause, until the toolkit is idle:
// the X server has answered all that was asked of it, nothing is queued (toolkit events, posted
// events, CallAfter) and nothing became due over a frame of the toolkit's frame clock. What a
// step caused (a repaint, a layout, a posted command) has then run. Fails the test, naming what,
// when the events do not settle within the limit (a window that keeps asking for repaints).
bool RunPendingEvents(const std::string& what = "the events to settle",
                      std::chrono::milliseconds limit = std::chrono::seconds(10));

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

// Keys typed through the X server go to the window under the pointer while no window manager
// gives the keyboard focus (the tests' display has none unless a test starts one): moves the
// pointer over the window with xdotool, as a person whose focus follows the mouse would, and waits
// until it is there. The test fails, naming the window, when it is not.
bool PointerOverForKeys(wxWindow* window);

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
