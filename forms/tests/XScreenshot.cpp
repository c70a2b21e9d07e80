#include "forms/tests/XScreenshot.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/window.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "util/controls/tests/GuiTestSupport.h"

void SaveScreenshot(wxWindow* window, const std::string& fileName)
{
    window->Refresh();
    window->Update();
    RunEventsFor(std::chrono::milliseconds(300));
    const wxRect r = window->GetScreenRect();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display) << "no display: run the GUI tests under xvfb-run";
    wxImage image(r.width, r.height);
    if (XImage* shot = XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap)) {
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    EXPECT_TRUE(image.SaveFile(wxString(ZENTU_SCREENSHOT_DIR "/") + fileName, wxBITMAP_TYPE_PNG));
}
