// How geometry, model and file code report progress without knowing any control. The
// status-bar bar implements it; so do the progress objects of the long operations.
#pragma once
#include <string>

class utProgressBar {
public:
    virtual ~utProgressBar() = default;
    // Each answers true to go on, false once the user cancelled.
    virtual bool SetPercent(int percent) = 0;
    // Moves the bar without letting the user's clicks and keys run, for work that must not be
    // entered again halfway (an undo); the next repaint shows it.
    virtual void ShowPercent(int percent) { SetPercent(percent); }
    virtual bool Update() = 0;
    virtual bool IsCancelled() = 0;
    virtual bool SetText(const std::wstring& text, bool redraw) = 0;
};
