#include "app/tests/XWindowFinder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
bool Search(Display* display, Window window, const std::string& name, XWindowRect& rect, int depth)
{
    char* title = nullptr;
    if (XFetchName(display, window, &title) && title) {
        bool match = name == title;
        XFree(title);
        XWindowAttributes attributes;
        if (match && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            attributes.width > 100) {
            Window child;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y, &child);
            rect.width = attributes.width;
            rect.height = attributes.height;
            rect.found = true;
            return true;
        }
    }
    if (depth > 3)
        return false;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = Search(display, children[i], name, rect, depth + 1);
    if (children)
        XFree(children);
    return found;
}
}  // namespace

XWindowRect FindMappedXWindow(const std::string& name)
{
    XWindowRect rect;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return rect;
    Search(display, DefaultRootWindow(display), name, rect, 0);
    XCloseDisplay(display);
    return rect;
}
