// The arithmetic of the status-bar progress bar, apart from its window so that it can be
// checked without one: bounds, start and position, the busy animation paced by the clock,
// where the bar's cells go, and the text of the status pane beside it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class CSkinProgressModel {
public:
    // Pixel extents of the bar inside a client area of width L with cells of width a.
    struct Extents {
        int right = 0;  // R: left x of the right end cell (L - a)
        int end = 0;    // E: left x of the bar's end cell
        int start = 0;  // S: left x of the bar's start cell
        bool operator==(const Extents&) const = default;
    };
    // Width of a text in the status bar's font.
    using Measure = std::function<int(const std::wstring&)>;

    int GetLower() const { return m_lower; }
    int GetUpper() const { return m_upper; }
    int GetStep() const { return m_step; }
    int GetPos() const { return m_pos; }
    int GetStart() const { return m_start; }
    int GetPrevPos() const { return m_prevPos; }

    // With rescale, start and position (and their previous values) keep their place in the range.
    void SetRange(int lower, int upper, int step, bool rescale);
    // Clamped to the bounds, then raised to the start; answers the previous position.
    int SetPos(int pos);
    // Clamped to the bounds, then lowered to the position; answers the previous start.
    int SetStart(int start);
    // Determinate bar: one step forward; answers the previous position.
    int StepForward();

    // Busy animation: max(period / 100, 10) milliseconds per step, starting at nowMs.
    void StartBusy(int periodMs, bool bounce, uint32_t nowMs);
    bool IsBusy() const { return m_busy; }
    int GetStepPeriod() const { return m_stepMs; }
    // One step group of the busy animation at nowMs (nothing before the next step is due);
    // answers the animation position, which also becomes the bar's position.
    int AnimateBusy(uint32_t nowMs);
    int GetAnimationPos() const { return m_animPos; }

    Extents ComputeExtents(int clientWidth, int cellWidth) const;

    // Text mode 1 appends " (P%)" with P the position's percentage of the range.
    int GetPercent() const;
    std::wstring NumberText(int textMode) const;

    // The caller's text shortened with "..." until it and the reserve fit in the available width.
    static std::wstring ShortenText(std::wstring text, int reserve, int available, const Measure& measure);

    struct Pane {
        std::wstring text;  // what status pane 0 shows
        int barLeft = 2;    // where the bar's window starts in the pane
    };
    Pane ComposePane(const std::wstring& callerText, int textMode, int paneWidth, const Measure& measure) const;

private:
    int m_lower = 0, m_upper = 100, m_step = 1;
    int m_prevStart = 0, m_start = 0, m_prevPos = 0, m_pos = 0;
    bool m_busy = false;
    int m_stepMs = 10;
    uint32_t m_lastTick = 0, m_nextTick = 0;
    int m_animPos = 0;
    bool m_up = true;
    bool m_bounce = false;
};
