// Presses the Cancel button of a status bar's progress bar as soon as one shows, once: for the
// tests of long work that a person cancels.
#pragma once
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "util/controls/uiCancelButton.h"

class CancelPresser {
public:
    explicit CancelPresser(wxStatusBar* statusBar)
    {
        m_timer.Bind(wxEVT_TIMER, [this, statusBar](wxTimerEvent&) {
            for (wxWindow* child : statusBar->GetChildren())
                if (auto* cancel = dynamic_cast<uiCancelButton*>(child); cancel && !m_pressed) {
                    cancel->SetPressed();
                    m_pressed = true;
                }
        });
        m_timer.Start(1);
    }
    ~CancelPresser() { m_timer.Stop(); }
    CancelPresser(const CancelPresser&) = delete;
    CancelPresser& operator=(const CancelPresser&) = delete;

    void Stop() { m_timer.Stop(); }
    bool Pressed() const { return m_pressed; }

private:
    wxTimer m_timer;
    bool m_pressed = false;
};
