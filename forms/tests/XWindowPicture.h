// Pictures of a top-level window read from its own X window. Under a window manager GTK's windows
// may use a 32-bit visual, which a picture of the root window leaves black.
#pragma once
#include <wx/window.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

// Counts the paint events of a window and of every window inside it at the time, from now on
// (the toolkit draws what is invalid of a top-level window in one pass, so a paint of any of
// them after a Refresh means the pass that draws all of it has run). Stops counting when it goes.
class WindowPaints {
public:
    explicit WindowPaints(wxWindow* window);
    ~WindowPaints();
    WindowPaints(const WindowPaints&) = delete;
    WindowPaints& operator=(const WindowPaints&) = delete;

    int Count() const { return m_count; }

private:
    void Watch(wxWindow* window);
    void Counted(wxPaintEvent& event);

    int m_count = 0;
    std::vector<wxWeakRef<wxWindow>> m_windows;
};

// The toolkit's animations off while it lives: a radio button clicked is drawn checked at its next
// paint, not faded in over the frames after, so a picture taken after that paint shows it.
class ToolkitAnimationsOff {
public:
    ToolkitAnimationsOff();
    ~ToolkitAnimationsOff();
    ToolkitAnimationsOff(const ToolkitAnimationsOff&) = delete;
    ToolkitAnimationsOff& operator=(const ToolkitAnimationsOff&) = delete;

private:
    void* m_settings = nullptr;  // the toolkit's settings object
    int m_before = 1;
};

// Repaints the window, waits for that paint (failing the test with the file's name when it does
// not come) and saves what its top-level X window then shows as a PNG in the build's screenshots
// folder; false when it was not painted, no such window was found or the picture could not be
// saved.
bool SaveWindowPicture(wxWindow* window, const std::string& fileName);
