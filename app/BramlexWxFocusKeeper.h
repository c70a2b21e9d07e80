// Keeps the window that had the focus when the program started working, without keeping it
// alive: a window destroyed meanwhile is simply not focused again.
#pragma once
#include <wx/weakref.h>
#include <wx/window.h>

#include "app/BramlexApp.h"

class BramlexWxFocusKeeper : public BramlexFocusKeeper {
public:
    void Remember() override { m_focus = wxWindow::FindFocus(); }
    void Restore() override;
    void Forget() override { m_focus = nullptr; }

private:
    wxWeakRef<wxWindow> m_focus;
};
