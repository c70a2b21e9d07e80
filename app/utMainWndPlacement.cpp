#include "app/utMainWndPlacement.h"

#include <wx/toplevel.h>

#include "app/BramlexFrameLayout.h"
#include "util/utProfile.h"

utMainWndPlacement::utMainWndPlacement(std::wstring section, std::wstring value)
    : m_section(std::move(section)), m_value(std::move(value))
{
}

wxTopLevelWindow* utMainWndPlacement::Window() const
{
    return dynamic_cast<wxTopLevelWindow*>(GetHookedWindow());
}

bool utMainWndPlacement::Restore(wxTopLevelWindow* window)
{
    HookWindow(window);
    BramlexFrameLayout::Placement placement;
    if (!BramlexFrameLayout::ParsePlacement(utGetProfileString(m_section, m_value, L""), placement)) {
        window->Maximize(true);
        return false;
    }
    m_normal = wxRect(wxPoint(placement.left, placement.top), wxPoint(placement.right - 1, placement.bottom - 1));
    window->SetSize(m_normal);
    if (placement.flags == 2)
        window->Maximize(true);
    // A window manager places a window as it likes when it first maps it: the placement is given
    // again once the window is shown, and what the manager did meanwhile is not taken as the
    // normal rectangle.
    m_reapply = !window->IsShown();
    m_reapplyMaximised = placement.flags == 2;
    return true;
}

bool utMainWndPlacement::WindowProc(wxEvent& event)
{
    // The normal rectangle is followed while the window is neither maximised nor minimised, so
    // that a window closed maximised comes back maximised over it.
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SHOW && m_reapply && event.GetEventObject() == GetHookedWindow() &&
        static_cast<wxShowEvent&>(event).IsShown()) {
        if (wxTopLevelWindow* window = Window())
            window->CallAfter([this, window] {
                window->SetSize(m_normal);
                if (m_reapplyMaximised)
                    window->Maximize(true);
                m_reapply = false;
            });
    }
    if (m_reapply)
        return false;
    if ((type == wxEVT_SIZE || type == wxEVT_MOVE) && event.GetEventObject() == GetHookedWindow()) {
        wxTopLevelWindow* window = Window();
        if (!window || window->IsIconized() || !window->IsShown())
            return false;
        if (window->IsMaximized()) {
            m_maximised = true;
        } else if (m_maximised) {
            // Restored from maximised: back to the normal rectangle, wherever the window manager
            // would put it.
            m_maximised = false;
            if (!m_normal.IsEmpty() && window->GetRect() != m_normal)
                window->CallAfter([window, normal = m_normal] { window->SetSize(normal); });
        } else {
            m_normal = window->GetRect();
        }
    }
    return false;
}

bool utMainWndPlacement::Save() const
{
    const wxTopLevelWindow* window = Window();
    if (!window)
        return false;
    BramlexFrameLayout::Placement placement;
    placement.flags = window->IsMaximized() ? 2 : 0;
    const wxRect normal = m_normal.IsEmpty() ? window->GetRect() : m_normal;
    placement.left = normal.GetLeft();
    placement.top = normal.GetTop();
    placement.right = normal.GetRight() + 1;
    placement.bottom = normal.GetBottom() + 1;
    return utWriteProfileString(m_section, m_value, BramlexFrameLayout::FormatPlacement(placement));
}
