// Between wx windows and the opaque handles the computing core passes on.
#pragma once
#include "util/utAppServices.h"
#include "util/utWindowHandle.h"

class wxWindow;

inline utWindowHandle* utHandleOf(wxWindow* window)
{
    return reinterpret_cast<utWindowHandle*>(window);
}

inline wxWindow* utWindowOf(utWindowHandle* handle)
{
    return reinterpret_cast<wxWindow*>(handle);
}

// The main window, the owner of every message box; null while there is none.
inline wxWindow* GetMainWindow()
{
    return utWindowOf(GetMainWindowHandle());
}
