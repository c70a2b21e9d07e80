// A progress bar in the status bar for the length of an operation, holding the application's
// working state while it lives.
#pragma once
#include <memory>
#include <string>

#include "util/controls/CSkinProgress.h"
#include "util/utProgressBar.h"
#include "util/utWorkingFlag.h"

class uiProgressBar : public utProgressBar {
public:
    // Busy: a bouncing bar at 50 ms per step; otherwise a determinate 0..100 bar showing its
    // percentage.
    uiProgressBar(const std::wstring& text, bool showCancel, bool busy);
    ~uiProgressBar() override;

    bool SetPercent(int percent) override;
    void ShowPercent(int percent) override;
    bool Update() override;
    bool IsCancelled() override;
    bool DropCancel() override;
    bool SetText(const std::wstring& text, bool redraw) override;

    CSkinProgress* GetControl() const { return m_control.get(); }

private:
    utWorkingFlag m_working;
    std::unique_ptr<CSkinProgress> m_control;
    int m_busy;
    unsigned char m_cancel;
};

// A new determinate bar; the caller deletes it.
uiProgressBar* CreateProgressBar(const std::wstring& text, bool showCancel);
