// Progress with cancel for one long geometry operation. While a vdProgress lives the
// application is working, a busy bar with a cancel button shows the operation (when the
// program has a status bar to put it in), and the process-wide progress hook lets the
// Voronoi toolkit and the offsetting code pump messages and test for cancel every 301 steps.
#pragma once
#include "util/utProgressBar.h"
#include "util/utWorkingFlag.h"

#include <memory>
#include <string>

class vdProgress : public utProgressBar {
public:
    // Makes the busy bar with a cancel button for the operation's text, or none when there is
    // no status bar. The window layer installs it; without one there is no bar.
    using BarMaker = std::unique_ptr<utProgressBar> (*)(const std::wstring& text);
    static void SetBarMaker(BarMaker maker);

    explicit vdProgress(const std::wstring& text);
    ~vdProgress() override;
    vdProgress(const vdProgress&) = delete;
    vdProgress& operator=(const vdProgress&) = delete;

    // Ends the working state, removes the hook and the bar (unless another operation's progress
    // is still open: they share one bar); the owner then deletes the object.
    void Close();

    // Both call the hook's callback (with the percentage, or -1) and answer true to go on.
    bool SetPercent(int percent) override;
    bool Update() override;
    bool Poll() { return Update(); }
    bool IsCancelled() override { return CancelRequested(); }
    bool SetText(const std::wstring&, bool) override { return false; }

    // Whether the user cancelled the running operation; reads only process-wide state, so
    // code without the object may ask.
    static bool CancelRequested();
    static int ActiveCount();
    // One step of a long loop that knows no progress object (gathering, nesting): now and then
    // it moves the running operation's bar on and lets the window catch up; false once the user
    // cancelled. On a piece of a parallel run it only answers whether the run was stopped.
    static bool Step();
    // Lets the running operation's bar move on now, on the thread that shows it (on a worker, or
    // with no operation running, it does nothing): for a wait on work side by side that knows no
    // progress object. A cancel pressed meanwhile is seen by the operation's next check.
    static void Beat();

private:
    void RemoveBarAndHook();

    utWorkingFlag m_working;
    bool m_open = true;
};

// The hook's callback: animates or sets the bar (which pumps waiting messages) and answers 0
// once the user pressed cancel, else 1. Context: the address of the bar pointer.
int vdProgressCallback(void* context, int value);
