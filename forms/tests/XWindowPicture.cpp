#include "forms/tests/XWindowPicture.h"

#include <wx/image.h>
#include <wx/window.h>

#include <chrono>

#include "util/controls/tests/GuiTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool SaveWindowPicture(wxWindow* window, const std::string& fileName)
{
    window->Refresh();
    window->Update();
    RunPendingEvents("the window to paint before its picture");
    const wxRect r = window->GetScreenRect();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    Window at = root, child = 0, found = 0;
    int x = 0, y = 0;
    // Down the windows at the centre: the deepest as large as the top level is its client window.
    while (XTranslateCoordinates(display, root, at, r.x + r.width / 2, r.y + r.height / 2, &x, &y, &child) &&
           child) {
        at = child;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, at, &attributes) && attributes.width >= r.width - 2 &&
            attributes.height >= r.height - 2)
            found = at;
    }
    XWindowAttributes attributes;
    XImage* shot = found && XGetWindowAttributes(display, found, &attributes)
                       ? XGetImage(display, found, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)
                       : nullptr;
    if (!shot) {
        XCloseDisplay(display);
        return false;
    }
    wxImage image(attributes.width, attributes.height);
    for (int row = 0; row < attributes.height; ++row)
        for (int column = 0; column < attributes.width; ++column) {
            const unsigned long p = XGetPixel(shot, column, row);
            image.SetRGB(column, row, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    XDestroyImage(shot);
    XCloseDisplay(display);
    return image.SaveFile(wxString(ZENTU_SCREENSHOT_DIR "/") + fileName, wxBITMAP_TYPE_PNG);
}
