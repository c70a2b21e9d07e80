#include "util/controls/uiInputHold.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"

#include <gtk/gtk.h>

namespace {
std::vector<GdkEvent*> g_held;
std::vector<wxWindow*> g_through;
int g_depth = 0;

bool IsInput(const GdkEvent* event)
{
    switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
        return true;
    default:
        return false;
    }
}

GtkWidget* WidgetOf(const GdkEvent* event)
{
    gpointer data = nullptr;
    if (event->any.window)
        gdk_window_get_user_data(event->any.window, &data);
    return GTK_IS_WIDGET(data) ? GTK_WIDGET(data) : nullptr;
}

bool PassesThrough(const GdkEvent* event)
{
    GtkWidget* widget = WidgetOf(event);
    if (!widget)
        return false;
    for (wxWindow* window : g_through) {
        GtkWidget* handle = window ? window->GetHandle() : nullptr;
        if (handle && (widget == handle || gtk_widget_is_ancestor(widget, handle)))
            return true;
    }
    return false;
}

bool ForMainWindow(const GdkEvent* event)
{
    wxWindow* main = GetMainWindow();
    GtkWidget* handle = main ? main->GetHandle() : nullptr;
    GdkWindow* top = handle ? gtk_widget_get_window(handle) : nullptr;
    return top && event->any.window && gdk_window_get_toplevel(event->any.window) == top;
}

bool IsPointer(const GdkEvent* event)
{
    return event->type != GDK_KEY_PRESS && event->type != GDK_KEY_RELEASE;
}

// A click on a window the work left enabled (the simulation's Stop, in the pane it keeps alive
// while the run works) is that window's to take as ever; only what a disabled window would
// swallow waits. Keys go to the frame, which stays enabled, and so always wait.
bool TakenByLiveWindow(const GdkEvent* event)
{
    if (!IsPointer(event))
        return false;
    GtkWidget* widget = WidgetOf(event);
    return widget && gtk_widget_is_sensitive(widget);
}

bool Holds(const GdkEvent* event)
{
    return IsInput(event) && ForMainWindow(event) && !PassesThrough(event) && !TakenByLiveWindow(event);
}

// The toolkit's dispatch of each event, but the main window's input is held.
void HoldOrRun(GdkEvent* event, gpointer)
{
    if (Holds(event))
        g_held.push_back(gdk_event_copy(event));
    else
        gtk_main_do_event(event);
}

// The toolkit's own dispatch, as its main loop has it.
void RunEvent(GdkEvent* event, gpointer)
{
    gtk_main_do_event(event);
}

GdkDisplay* Display()
{
    return gdk_display_get_default();
}

// Takes every event waiting for the window out of the queue: the main window's input is held,
// input for a window let through runs now, everything else goes back in the order it came for
// the toolkit's yield to run.
void Sort()
{
    GdkDisplay* display = Display();
    if (!display)
        return;
    std::vector<GdkEvent*> rest;
    while (GdkEvent* event = gdk_display_get_event(display)) {
        if (!IsInput(event) || !ForMainWindow(event)) {
            rest.push_back(event);
        } else if (PassesThrough(event)) {
            gtk_main_do_event(event);
            gdk_event_free(event);
        } else if (TakenByLiveWindow(event)) {
            rest.push_back(event);
        } else {
            g_held.push_back(event);
        }
    }
    for (GdkEvent* event : rest) {
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
}
}  // namespace

void uiPumpHoldingInput(bool everything)
{
    if (!wxTheApp || g_depth > 0)
        return;
    // Before the main loop runs (start-up, tests) a loop of its own yields, as the toolkit's does.
    std::unique_ptr<wxEventLoopBase> own;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        own.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = own.get();
    }
    if (!loop || loop->IsYielding())
        return;
    ++g_depth;
    Sort();
    if (everything) {
        // Everything runs as in the toolkit's own yield, but the main window's input waits. A
        // message asked meanwhile (its own loop runs through this dispatch) gets its keys; a
        // nested yield puts the toolkit's dispatch back, so it is set again at every turn.
        while (gtk_events_pending()) {
            gdk_event_handler_set(HoldOrRun, nullptr, nullptr);
            gtk_main_iteration_do(FALSE);
        }
        gdk_event_handler_set(RunEvent, nullptr, nullptr);
        wxTheApp->ProcessPendingEvents();
        loop->ProcessIdle();
    } else {
        // The screen's events alone, through the toolkit's yield, which keeps the rest (the input
        // come meanwhile too) for later: it puts that back in the queue, where the sort finds it.
        loop->YieldFor(wxEVT_CATEGORY_UI);
    }
    Sort();
    --g_depth;
    if (!IsAppWorking())
        uiReleaseHeldInput();
}

void uiLetInputThrough(wxWindow* window, bool through)
{
    std::erase(g_through, window);
    if (through && window)
        g_through.push_back(window);
}

void uiReleaseHeldInput()
{
    std::vector<GdkEvent*> held;
    held.swap(g_held);
    GdkDisplay* display = Display();
    for (GdkEvent* event : held) {
        if (display)
            gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
}

size_t uiHeldInputCount()
{
    return g_held.size();
}
