// Ends a modal dialog that the test's own input did not end: started as a timer, it cancels the
// dialog open when it fires, so that a dialog never holds a test for ever. The modal hook also sees
// the native file questions, which are no listed top-level window.
#pragma once
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

class ModalWatchdog : public wxTimer, public wxModalDialogHook {
public:
    ModalWatchdog() { Register(); }
    ~ModalWatchdog() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        m_open = dialog;
        ++shown;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (m_open == dialog)
            m_open = nullptr;
    }
    void Notify() override
    {
        fired = true;
        if (m_open)
            m_open->EndModal(wxID_CANCEL);
    }
    // Whether the timer fired, and how many dialogs were shown while the watchdog lived.
    bool fired = false;
    int shown = 0;

private:
    wxDialog* m_open = nullptr;
};
