// Lets an object see and change every event of a window that belongs to somebody else. Hooks
// stack: the latest hook sees an event first and passes on what it does not handle to the next
// hook and finally to the window itself. When the window is destroyed every hook is taken off
// it, so no hook has to unhook itself.
#pragma once
#include <wx/event.h>
#include <wx/window.h>

class utSubclassWnd : public wxEvtHandler {
public:
    utSubclassWnd() = default;
    ~utSubclassWnd() override;
    utSubclassWnd(const utSubclassWnd&) = delete;
    utSubclassWnd& operator=(const utSubclassWnd&) = delete;

    // With a window: puts this hook in front of the window's hooks (true). With none: takes this
    // hook off its window.
    virtual bool HookWindow(wxWindow* window);
    // Answers true for an event it handled; the base handles nothing, so it passes on.
    virtual bool WindowProc(wxEvent& event);

    wxWindow* GetHookedWindow() const { return m_window; }
    bool IsHooked() const { return m_window != nullptr; }

protected:
    bool TryBefore(wxEvent& event) override;

private:
    static void OnWindowDestroyed(wxWindowDestroyEvent& event);

    wxWindow* m_window = nullptr;
};
