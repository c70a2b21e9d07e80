// The simulation's progress monitor: the tool's cuts into the simulation relief report where they
// changed it, and while the run is animated the monitor redraws those parts of the 3D view at a
// fixed interval (only the box that changed) and draws the tool at its position now and then. It
// also moves the progress bar by the length cut and tells the run when the user cancelled. While
// it lives the program is working, unless the run is paused between its steps. Time comes from an
// injectable millisecond clock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "geometry/b3dRect.h"
#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"
#include "tools/mcToolpathProgressMonitor.h"
#include "util/utWorkingFlag.h"

class b3dGraphicsView;
class cmMeshModel;
class mcSimulationProgressBar;
class mcTool;
class rlfDrawableRelief;

class mcSimulationProgressMonitor : public mcToolpathProgressMonitor {
public:
    // Milliseconds; none puts the steady clock back.
    using Clock = std::function<int64_t()>;
    static void SetClock(Clock clock);
    static int64_t Now();

    // tool, relief and view are not owned (none of them is needed; without a drawable relief and
    // a view nothing is drawn). A redraw interval of 0 switches all drawing off. totalLength of 0
    // or less counts as 1. bar: the caller's (not owned), or none for the status bar's.
    mcSimulationProgressMonitor(const mcTool* tool, cmMeshModel* relief, float topHeight, b3dGraphicsView* view,
                                int redrawInterval, bool showTool, bool metric, const std::wstring& text,
                                double totalLength, mcSimulationProgressBar* bar);
    // Switches the view's button strip back on and has the whole view repainted.
    ~mcSimulationProgressMonitor() override;
    mcSimulationProgressMonitor(const mcSimulationProgressMonitor&) = delete;
    mcSimulationProgressMonitor& operator=(const mcSimulationProgressMonitor&) = delete;

    bool AddPoint(const gePoint3& position, float radius) override;
    bool AddSegment(const gePoint3& start, const gePoint3& end, float radius) override;
    // Pumps messages; redraws the dirty box once the interval has passed (true then).
    bool Update();
    // Redraws what is pending now and takes the tool off the picture.
    void Flush() override;
    // False once the user cancelled. The bar moves only when the whole percentage changes; it
    // never passes 100 (rapids, plunges and retracts add to the length cut, not to the total).
    bool SetProgress(double done);
    void DrawToolAt(const gePoint3& point);
    void EraseTool();
    // A run paused between its steps leaves the program free: it is not working and shows no bar
    // of its own (whose cancel nothing would hear). Going on takes both back, the bar where it was.
    void SetPaused(bool paused);
    bool IsPaused() const { return !m_working.has_value(); }

    // 0 switches drawing off; otherwise the next redraw and tool drawing are due now.
    void SetRedrawInterval(int milliseconds);
    int GetRedrawInterval() const { return m_redrawInterval; }

    // What the redraws of the changed box have cost since the last reset, over every run.
    struct RedrawStatistics {
        int count = 0;
        double totalMilliseconds = 0.0;
        double longestMilliseconds = 0.0;
        int64_t pixels = 0;
    };
    static RedrawStatistics& GetRedrawStatistics();
    int GetLastPercent() const { return m_lastPercent; }
    const geBox3& GetDirtyBox() const { return m_dirty; }
    double GetTotalLength() const { return m_totalLength; }

private:
    void Grow(const gePoint3& p, float radius);

    const mcTool* m_tool;
    rlfDrawableRelief* m_relief;
    b3dGraphicsView* m_view;
    static constexpr int64_t kPumpInterval = 20;
    int64_t m_nextRedraw = 0;
    int64_t m_nextPump = 0;
    int m_redrawInterval;
    geBox3 m_dirty;
    float m_topHeight;
    bool m_showTool;
    bool m_metric;
    gePoint3 m_lastToolPosition;
    b3dRect m_toolRect{0, 0, -1, -1};
    int64_t m_nextTool = 0;
    int m_toolInterval;
    bool m_firstRedraw = true;
    std::unique_ptr<mcSimulationProgressBar> m_ownBar;
    mcSimulationProgressBar* m_bar;
    bool m_barIsOwn = false;
    std::wstring m_text;
    double m_totalLength;
    double m_doneLength = 0.0;
    int m_lastPercent = -1;
    bool m_stripWasShown = false;
    std::optional<utWorkingFlag> m_working;
};
