#include "forms/tests/XWindowPicture.h"

#include <wx/image.h>
#include <wx/utils.h>

#include "util/controls/tests/GuiTestSupport.h"

// Last: GTK and Xlib define macros (None, Status, Bool) that other headers use as names.
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

ToolkitAnimationsOff::ToolkitAnimationsOff() : m_settings(gtk_settings_get_default())
{
    if (!m_settings)
        return;
    gboolean before = TRUE;
    g_object_get(m_settings, "gtk-enable-animations", &before, nullptr);
    m_before = before;
    g_object_set(m_settings, "gtk-enable-animations", FALSE, nullptr);
}

ToolkitAnimationsOff::~ToolkitAnimationsOff()
{
    if (m_settings)
        g_object_set(m_settings, "gtk-enable-animations", static_cast<gboolean>(m_before), nullptr);
}

WindowPaints::WindowPaints(wxWindow* window)
{
    Watch(window);
}

WindowPaints::~WindowPaints()
{
    for (wxWindow* window : m_windows)
        if (window)
            window->Unbind(wxEVT_PAINT, &WindowPaints::Counted, this);
}

void WindowPaints::Watch(wxWindow* window)
{
    // Skipped on, so the window's own handlers paint as before.
    window->Bind(wxEVT_PAINT, &WindowPaints::Counted, this);
    m_windows.emplace_back(window);
    for (wxWindow* child : window->GetChildren())
        Watch(child);
}

void WindowPaints::Counted(wxPaintEvent& event)
{
    ++m_count;
    event.Skip();
}

bool SaveWindowPicture(wxWindow* window, const std::string& fileName)
{
    {
        // Drawn in the toolkit's next pass, after what waits to be laid out has been.
        WindowPaints paints(window);
        window->Refresh();
        if (!WaitFor([&] { return paints.Count() > 0; }, "the window to paint before its picture " + fileName,
                     std::chrono::seconds(30)))
            return false;
    }
    // What the toolkit drew has reached the server before another connection reads it.
    const wxDisplayInfo shown = wxGetDisplayInfo();
    if (shown.type == wxDisplayX11 && shown.dpy)
        XSync(static_cast<Display*>(shown.dpy), False);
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
