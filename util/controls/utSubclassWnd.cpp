/*
 * Puts hook objects into a window's chain of event handlers. An event reaching a hook goes through
 * TryBefore to WindowProc, and if unhandled continues along the chain. Watched counts the hooks on
 * each window, so the shared destroy handler is bound with the first and unbound with the last.
 */
#include "util/controls/utSubclassWnd.h"

#include <unordered_map>
#include <vector>

namespace {
// Windows we watch for destruction (one binding per window, however many hooks).
std::unordered_map<wxWindow*, int>& Watched()
{
    static std::unordered_map<wxWindow*, int> watched;
    return watched;
}
}  // namespace

utSubclassWnd::~utSubclassWnd()
{
    HookWindow(nullptr);
}

bool utSubclassWnd::HookWindow(wxWindow* window)
{
    if (m_window) {
        wxWindow* old = m_window;
        m_window = nullptr;
        old->RemoveEventHandler(this);
        // With two hooks the count drops from 2 to 1 and the binding stays; the second removal
        // reaches 0 and unbinds.
        if (--Watched()[old] == 0) {
            Watched().erase(old);
            old->Unbind(wxEVT_DESTROY, &utSubclassWnd::OnWindowDestroyed);
        }
    }
    if (!window)
        return true;
    m_window = window;
    window->PushEventHandler(this);
    if (Watched()[window]++ == 0)
        window->Bind(wxEVT_DESTROY, &utSubclassWnd::OnWindowDestroyed);
    return true;
}

bool utSubclassWnd::WindowProc(wxEvent&)
{
    return false;
}

bool utSubclassWnd::TryBefore(wxEvent& event)
{
    if (m_window && WindowProc(event))
        return true;
    return wxEvtHandler::TryBefore(event);
}

void utSubclassWnd::OnWindowDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    // Destroy events also travel up from child windows; those that are not hooked themselves are
    // ignored.
    if (!window || !Watched().count(window))
        return;
    // Take every hook off, first to last, before the window is gone.
    std::vector<utSubclassWnd*> hooks;
    // Collected first, because removing a handler changes the links this loop follows.
    for (wxEvtHandler* h = window->GetEventHandler(); h && h != window; h = h->GetNextHandler())
        if (auto* hook = dynamic_cast<utSubclassWnd*>(h))
            hooks.push_back(hook);
    for (utSubclassWnd* hook : hooks) {
        hook->m_window = nullptr;
        window->RemoveEventHandler(hook);
    }
    Watched().erase(window);
    window->Unbind(wxEVT_DESTROY, &utSubclassWnd::OnWindowDestroyed);
}
