// The main window's size and place, kept from one run to the next: the window comes back where
// and as large as it was left, maximised when it was closed maximised (over the normal rectangle
// it had before). Stored as the ten numbers of BramlexFrameLayout::FormatPlacement.
#pragma once
#include <wx/gdicmn.h>

#include <string>

#include "util/controls/utSubclassWnd.h"

class wxTopLevelWindow;

class utMainWndPlacement : public utSubclassWnd {
public:
    utMainWndPlacement(std::wstring section, std::wstring value);

    // Hooks the window and gives it the stored placement; with none stored the window fills the
    // screen (maximised). False when nothing usable was stored.
    bool Restore(wxTopLevelWindow* window);
    // Writes the placement of the hooked window: flags 2 when it is maximised, 0 otherwise, and
    // the normal rectangle it has, or had before it was maximised.
    bool Save() const;
    const wxRect& GetNormalRect() const { return m_normal; }

    bool WindowProc(wxEvent& event) override;

private:
    wxTopLevelWindow* Window() const;
    std::wstring m_section;
    std::wstring m_value;
    wxRect m_normal;
    bool m_reapply = false;
    bool m_reapplyMaximised = false;
    bool m_maximised = false;
};
