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
    // From here on the work cannot be undone part way: its bar shows no Cancel any more. Answers
    // whether Cancel was pressed before, when the work stops instead, having changed nothing.
    virtual bool DropCancel() { return IsCancelled(); }
    virtual bool SetText(const std::wstring& text, bool redraw) = 0;
};
