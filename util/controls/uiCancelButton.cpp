#include "util/controls/uiCancelButton.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include "util/controls/utLanguageBundle.h"

// Last: the X headers' names would clash with what follows them.
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {
// The input extension's number on the display, through which the toolkit gets its presses;
// -1 without it.
int g_inputOpcode = -1;

// Sees every event the toolkit reads from the display before the event loop sorts it (and may
// keep it back); leaves each where it goes.
GdkFilterReturn WatchPresses(GdkXEvent* native, GdkEvent*, gpointer data)
{
    const auto* event = static_cast<const XEvent*>(native);
    double x = 0, y = 0;
    bool press = false;
    ::Window window = 0;
    if (event->type == ButtonPress && event->xbutton.button == Button1) {
        press = true;
        window = event->xbutton.window;
        x = event->xbutton.x_root;
        y = event->xbutton.y_root;
    } else if (event->type == GenericEvent && g_inputOpcode >= 0 && event->xcookie.extension == g_inputOpcode &&
               event->xcookie.evtype == XI_ButtonPress && event->xcookie.data) {
        const auto* device = static_cast<const XIDeviceEvent*>(event->xcookie.data);
        press = device->detail == 1;
        window = device->event;
        x = device->root_x;
        y = device->root_y;
    }
    auto* button = static_cast<uiCancelButton*>(data);
    if (!press || !(button->IsShownOnScreen() || button->IsWithdrawn()))
        return GDK_FILTER_CONTINUE;
    // On the button's own window, not on one that lies over it (a message box).
    ::Window top = 0;
    wxRect rect;
    button->PlaceOnDisplay(top, rect);
    if (top == window && rect.Contains(wxPoint(static_cast<int>(x), static_cast<int>(y))))
        button->SetPressed();
    return GDK_FILTER_CONTINUE;
}

wxBitmap Picture(unsigned id, const wxSize& fallback, bool down)
{
    wxImage image;
    if (utLoadPicture(id, image))
        return wxBitmap(image);
    // Without the bundle's picture the button still shows where to click.
    wxBitmap bmp(fallback);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(down ? wxColour(170, 170, 170) : wxColour(230, 230, 230)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(190, 30, 30), 2));
    dc.DrawLine(4, 4, fallback.x - 4, fallback.y - 4);
    dc.DrawLine(fallback.x - 4, 4, 4, fallback.y - 4);
    return bmp;
}
}  // namespace

uiCancelButton::uiCancelButton(wxWindow* parent, const wxRect& rect)
    : wxWindow(parent, ControlId, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE)
{
    SetName("Cancel");
    SetToolTip("Cancel");
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_up = Picture(196, wxSize(18, 18), false);
    m_down = Picture(197, wxSize(18, 18), true);
    // Sized to its picture, centred in the height it was given.
    wxSize size = m_up.GetSize();
    SetSize(rect.x + (rect.width - size.x) / 2, rect.y + (rect.height - size.y) / 2, size.x, size.y);
    Bind(wxEVT_PAINT, &uiCancelButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &uiCancelButton::OnLeftDown, this);
    // A press soon after another near the same place comes as a double click instead, even when
    // the first was let go outside the button or was on a bar that has gone since (the toolkit may
    // give the new button the old one's window): it is a press of the button all the same.
    Bind(wxEVT_LEFT_DCLICK, &uiCancelButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &uiCancelButton::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &uiCancelButton::OnCaptureLost, this);
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        if (g_inputOpcode < 0) {
            int event = 0, error = 0;
            if (!XQueryExtension(gdk_x11_display_get_xdisplay(display), "XInputExtension", &g_inputOpcode, &event, &error))
                g_inputOpcode = -1;
        }
        gdk_window_add_filter(nullptr, WatchPresses, this);
        m_watching = true;
    }
}

uiCancelButton::~uiCancelButton()
{
    if (m_watching)
        gdk_window_remove_filter(nullptr, WatchPresses, this);
    // The work may stop (and the bar go) while the button is still held down.
    if (HasCapture())
        ReleaseMouse();
}

void uiCancelButton::PlaceOnDisplay(unsigned long& top, wxRect& rect) const
{
    if (m_withdrawn) {
        top = m_withdrawnTop;
        rect = m_withdrawnRect;
        return;
    }
    GtkWidget* widget = GetHandle();
    GdkWindow* own = widget ? gtk_widget_get_window(widget) : nullptr;
    own = own ? gdk_window_get_effective_toplevel(own) : nullptr;
    top = own && GDK_IS_X11_WINDOW(own) ? GDK_WINDOW_XID(own) : 0;
    rect = GetScreenRect();
}

void uiCancelButton::Withdraw()
{
    if (m_withdrawn)
        return;
    PlaceOnDisplay(m_withdrawnTop, m_withdrawnRect);
    m_withdrawn = true;
    if (HasCapture())
        ReleaseMouse();
    Hide();
}

void uiCancelButton::WaitForDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display)
        gdk_display_sync(display);
}

void uiCancelButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_held = false;
    Refresh();
}

void uiCancelButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(GetParent()->GetBackgroundColour());
    dc.Clear();
    dc.DrawBitmap(m_held || IsPressed() ? m_down : m_up, 0, 0, true);
}

void uiCancelButton::OnLeftDown(wxMouseEvent&)
{
    m_held = true;
    if (!HasCapture())
        CaptureMouse();
    Refresh();
}

void uiCancelButton::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    if (m_held && GetClientRect().Contains(event.GetPosition())) {
        SetPressed();
        // Tell the owner of the status bar, as a command from the button.
        wxCommandEvent click(wxEVT_BUTTON, ControlId);
        click.SetEventObject(this);
        GetParent()->GetEventHandler()->AddPendingEvent(click);
    }
    m_held = false;
    Refresh();
}
