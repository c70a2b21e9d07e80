// Shows the program's message boxes as real windows. Installed by the desktop program once
// wxWidgets runs; a box asked for on another thread is shown on the user-interface thread.
#pragma once
#include "util/utMessagePresenter.h"

class utWxMessagePresenter : public utMessagePresenter {
public:
    int Show(utWindowHandle* handle, const std::wstring& text, const std::wstring& caption, unsigned style) override;
};

// Installs the one window presenter (returns the presenter it replaced).
utMessagePresenter* utInstallWxMessagePresenter();
