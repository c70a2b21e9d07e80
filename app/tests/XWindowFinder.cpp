/*
 * Finds a window of any client on the X display by its title and reads its place or its pixels.
 * Both public functions open their own connection to the default display, run the same depth-first
 * search from the root window and close the connection again. The capture uses the window id and
 * size that the search filled in. Failure is told by the result alone: found stays false, or the
 * pixel rows stay empty.
 */
#include "app/tests/XWindowFinder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
// Tests the window itself before its children. The root has depth 0, so titles are compared down
// to depth 4. rect is written only on a match.
bool Search(Display* display, Window window, const std::string& name, XWindowRect& rect, int depth)
{
    char* title = nullptr;
    if (XFetchName(display, window, &title) && title) {
        bool match = name == title;
        XFree(title);
        XWindowAttributes attributes;
        // IsViewable also requires every ancestor to be mapped. The width test passes over small
        // windows that carry the same title.
        if (match && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            attributes.width > 100) {
            Window child;
            // Window attributes give a position relative to the parent, which may be a window
            // manager's frame, so the origin is translated to root coordinates.
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y, &child);
            rect.width = attributes.width;
            rect.height = attributes.height;
            rect.id = window;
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

XWindowPixels CaptureMappedXWindow(const std::string& name)
{
    XWindowPixels pixels;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return pixels;
    XWindowRect rect;
    if (Search(display, DefaultRootWindow(display), name, rect, 0)) {
        XImage* image = XGetImage(display, rect.id, 0, 0, static_cast<unsigned>(rect.width),
                                  static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
        if (image) {
            pixels.width = rect.width;
            pixels.height = rect.height;
            pixels.rgb.reserve(static_cast<size_t>(rect.width) * rect.height * 3);
            for (int y = 0; y < rect.height; ++y)
                for (int x = 0; x < rect.width; ++x) {
                    const unsigned long p = XGetPixel(image, x, y);
                    // Assumes eight bits per channel with red on top: pixel 0x204080 gives 0x20,
                    // 0x40, 0x80.
                    pixels.rgb.push_back(static_cast<unsigned char>((p & image->red_mask) >> 16));
                    pixels.rgb.push_back(static_cast<unsigned char>((p & image->green_mask) >> 8));
                    pixels.rgb.push_back(static_cast<unsigned char>(p & image->blue_mask));
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return pixels;
}
