// The progress bar of long operations, drawn from a strip of nine skin cells in pane 0 of the
// main window's status bar, to the right of the operation's text, with an optional percentage,
// busy animation and Cancel button. Without a status bar it has no window: the operations that
// need one do nothing, while SetPercent and Update still pump events and answer true. Without a
// window application (a program with no windows) nothing is pumped.
//
// A progress step (SetPercent, Update, PumpIfDue) pumps the waiting events and polls Cancel only
// when no bar has pumped for PumpPeriodMs, and draws a new position at most once every StepPaintMs:
// a long operation may step once per item, a million times, and the window still answers several
// times a second while the steps cost next to nothing.
#pragma once
#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <array>
#include <cstdint>
#include <string>

#include "util/controls/CSkinProgressModel.h"
#include "util/controls/uiCancelButton.h"
#include "util/utProgressBar.h"


class CSkinProgress : public utProgressBar {
public:
    static constexpr unsigned BusySkinId = 199;
    static constexpr unsigned IdleTextId = 57345;

    // Busy bar: bounds 0..100, no number, animated at max(period / 100, 10) ms per step.
    CSkinProgress(const std::wstring& text, bool showCancel, bool bounce, int periodMs);
    // Determinate bar: bounds 0..upper, textMode 1 shows the percentage.
    CSkinProgress(const std::wstring& text, int upper, int textMode, bool showCancel);
    ~CSkinProgress() override;
    CSkinProgress(const CSkinProgress&) = delete;
    CSkinProgress& operator=(const CSkinProgress&) = delete;

    bool SetRange(int lower, int upper, int step = 1, bool rescale = true, bool redraw = true);
    int SetPos(int pos, bool redraw = true);
    int SetStart(int start, bool redraw = true);
    int Animate(bool redraw = true);
    void Refresh();
    // Dispatches the waiting events and polls Cancel, now.
    bool PumpMessages();
    // As PumpMessages, when the last pump of any bar is PumpPeriodMs ago or this bar has not
    // pumped yet; answers whether it pumped.
    bool PumpIfDue();
    static constexpr uint32_t PumpPeriodMs = 50;
    // Whether a bar is pumping events now (from inside a long operation): idle work that only
    // keeps what the window shows up to date can wait for the operation to end.
    static bool IsPumping();
    // Called at every pump, with or without events to pump: the benches measure with it how long
    // the window stays still during long work. Null for none.
    using PumpObserver = void (*)();
    static void SetPumpObserver(PumpObserver observer);

    bool SetPercent(int percent) override;
    // The position alone: nothing is pumped (a left button held down over Cancel is seen all the
    // same); drawn at once unless a step was drawn less than
    // StepPaintMs ago (then the next drawn step, pump or Refresh shows it). A full bar is drawn at once.
    // SetPercent draws the same way, then pumps when due.
    void ShowPercent(int percent) override;
    static constexpr uint32_t StepPaintMs = 40;
    bool Update() override;
    bool IsCancelled() override;
    // The Cancel button goes and the bar takes its place; a press seen before still counts.
    bool DropCancel() override;
    bool SetText(const std::wstring& text, bool redraw) override;

    // For the shell and the tests.
    wxWindow* GetWindow() const { return m_window; }
    uiCancelButton* GetCancelButton() const { return m_button; }
    const CSkinProgressModel& GetModel() const { return m_model; }
    CSkinProgressModel::Extents GetDrawnExtents() const { return m_drawn; }
    int GetCellWidth() const { return m_cellWidth; }

    // The status bar the bar goes into: the main window's, when there is one.
    static wxStatusBar* FindStatusBar();

private:
    class BarWindow;
    void Create(const std::wstring& text, bool showCancel, const wxImage& skin);
    bool PrepareSkin(const wxImage& skin);
    void Paint(wxDC& dc);
    // A new position drawn at once; unless always, skipped while the last was drawn too recently.
    void DrawStep(int percent, bool always);
    // A left button down over Cancel at this moment presses it.
    void PollCancelPress();
    wxRect PaneRect() const;

    CSkinProgressModel m_model;
    std::wstring m_callerText;
    std::wstring m_savedPaneText;
    std::wstring m_shownText;
    int m_textMode = 0;
    CSkinProgressModel::Extents m_drawn;
    wxRect m_lastRect;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    std::array<wxBitmap, 9> m_cells;
    int m_buttonWidth = 0;
    // Weak: the windows may go with their frame before this object goes.
    wxWeakRef<wxStatusBar> m_statusBar;
    wxWeakRef<wxWindow> m_window;
    wxWeakRef<uiCancelButton> m_button;
    bool m_hasCancel = false;
    bool m_cancelled = false;
    bool m_stepDrawn = false;
    // A position set but not drawn yet (a step came too soon after the last drawn one).
    bool m_stepWaiting = false;
    int m_drawnPercent = -1;
    uint32_t m_lastStepDraw = 0;
    bool m_pumped = false;
};
