/*
 * Gathers the places that cuts have changed in one dirty box and has the relief redraw just that
 * box when the interval has passed. AddPoint and AddSegment grow the box and call Update, which
 * also keeps the windows alive; SetProgress runs beside them, moves the bar and brings back a
 * cancel. The tool's outline lies on top of the relief, and its rectangle is remembered so that it
 * can be taken off again. The clock and the bar's maker are shared by all monitors of the process.
 */
#include "post/mcSimulationProgressMonitor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "components/rlfDrawableRelief.h"
#include "geometry/b3dGraphicsView.h"
#include "post/mcSimulationProgressBar.h"
#include "tools/mcTool.h"

namespace {
mcSimulationProgressMonitor::Clock g_clock;
mcSimulationProgressBar::Maker g_barMaker = nullptr;

// A right edge of -1, as in {0, 0, -1, -1}, means that no outline is on the picture.
bool HasToolRect(const b3dRect& r)
{
    return r.right >= 0;
}
}  // namespace

void mcSimulationProgressBar::SetMaker(Maker maker)
{
    g_barMaker = maker;
}

std::unique_ptr<mcSimulationProgressBar> mcSimulationProgressBar::Make(const std::wstring& text)
{
    return g_barMaker ? g_barMaker(text) : nullptr;
}

void mcSimulationProgressMonitor::SetClock(Clock clock)
{
    g_clock = std::move(clock);
}

int64_t mcSimulationProgressMonitor::Now()
{
    if (g_clock)
        return g_clock();
    using namespace std::chrono;
    // The steady clock never goes back, so setting the system time cannot hold up the redraws.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A relief of another class gives a null m_relief and so no drawing. The tool is due four times
// per redraw interval: every 25 ms for 100. That value is computed from m_redrawInterval, which
// must stay declared before m_toolInterval. The total is kept above 0 because SetProgress divides
// by it.
mcSimulationProgressMonitor::mcSimulationProgressMonitor(const mcTool* tool, cmMeshModel* relief, float topHeight,
                                                         b3dGraphicsView* view, int redrawInterval, bool showTool,
                                                         bool metric, const std::wstring& text, double totalLength,
                                                         mcSimulationProgressBar* bar)
    : m_tool(tool), m_relief(dynamic_cast<rlfDrawableRelief*>(relief)), m_view(view),
      m_redrawInterval(std::max(0, redrawInterval)), m_topHeight(topHeight), m_showTool(showTool), m_metric(metric),
      m_toolInterval(m_redrawInterval / 4), m_bar(bar), m_totalLength(totalLength > 0.0 ? totalLength : 1.0)
{
    const double unset = std::numeric_limits<double>::max();
    m_lastToolPosition = gePoint3(unset, unset, unset);
    m_nextRedraw = m_nextTool = Now();
    // This flag is also the pause state: IsPaused answers true while it is empty.
    m_working.emplace();
    m_text = text;
    if (!m_bar) {
        // Remembered even when no bar could be made, so SetPaused knows whether it may drop and
        // remake the bar. A caller's bar is left alone.
        m_barIsOwn = true;
        m_ownBar = mcSimulationProgressBar::Make(text);
        m_bar = m_ownBar.get();
    }
    // The view's buttons would be drawn over by the run's partial redraws.
    if (m_view) {
        m_stripWasShown = m_view->IsOverlayBitmapShown();
        m_view->ShowOverlayBitmap(false);
    }
}

// The view is used once more here, so it must outlive the monitor.
mcSimulationProgressMonitor::~mcSimulationProgressMonitor()
{
    if (m_view) {
        m_view->ShowOverlayBitmap(m_stripWasShown);
        m_view->Redraw(false);
    }
}

void mcSimulationProgressMonitor::SetPaused(bool paused)
{
    if (paused == IsPaused())
        return;
    if (paused) {
        if (m_barIsOwn) {
            m_ownBar.reset();
            // Cleared along with the bar it pointed to; Update and SetProgress test it before use.
            m_bar = nullptr;
        }
        m_working.reset();
        return;
    }
    m_working.emplace();
    if (m_barIsOwn) {
        m_ownBar = mcSimulationProgressBar::Make(m_text);
        m_bar = m_ownBar.get();
        // A last percentage of -1 means that no progress was reported yet, and the new bar is left
        // as it was made.
        if (m_bar && m_lastPercent >= 0)
            m_bar->SetPos(m_lastPercent);
    }
}

void mcSimulationProgressMonitor::SetRedrawInterval(int milliseconds)
{
    m_redrawInterval = std::max(0, milliseconds);
    // Whole-number division: an interval below 4 gives 0, and the tool is then drawn at every
    // point.
    m_toolInterval = m_redrawInterval / 4;
    if (m_redrawInterval != 0)
        m_nextRedraw = m_nextTool = Now();
}

// The box reaches from the point up to the top of the material, since the tool may have removed
// all that stood above it. A point (10, 20, -2) with radius 3 and top 0 adds the box from (7, 17,
// -2) to (13, 23, 0).
void mcSimulationProgressMonitor::Grow(const gePoint3& p, float radius)
{
    m_dirty.AddPoint(gePoint3(p.x - radius, p.y - radius, p.z));
    m_dirty.AddPoint(gePoint3(p.x + radius, p.y + radius, m_topHeight));
}

bool mcSimulationProgressMonitor::AddPoint(const gePoint3& position, float radius)
{
    if (m_redrawInterval == 0)
        return true;
    Grow(position, radius);
    Update();
    // The tool comes after Update, so that it lies over the freshly drawn relief.
    if (m_showTool && Now() >= m_nextTool) {
        DrawToolAt(position);
        m_nextTool = Now() + m_toolInterval;
    }
    return true;
}

bool mcSimulationProgressMonitor::AddSegment(const gePoint3& start, const gePoint3& end, float radius)
{
    if (m_redrawInterval == 0)
        return true;
    // The boxes of both ends are enough: the box around them also holds everything the tool sweeps
    // between them.
    Grow(start, radius);
    Grow(end, radius);
    return Update();
}

mcSimulationProgressMonitor::RedrawStatistics& mcSimulationProgressMonitor::GetRedrawStatistics()
{
    static RedrawStatistics statistics;
    return statistics;
}

bool mcSimulationProgressMonitor::Update()
{
    // Every cut of the tool lands here: the windows are kept alive at a human pace, not per cut.
    if (m_bar && Now() >= m_nextPump) {
        m_bar->PumpMessages();
        m_nextPump = Now() + kPumpInterval;
    }
    const bool canDraw = m_relief && m_view;
    // The first call draws the whole relief, whatever the interval, so that the later partial
    // redraws fall on a complete picture.
    if (m_firstRedraw) {
        m_firstRedraw = false;
        if (canDraw) {
            m_relief->DrawAll(m_view);
            m_view->SwapRect({0, 0, m_view->GetWidth(), m_view->GetHeight()});
        }
    }
    const int64_t now = Now();
    // The dirty box is kept when it is too early, and goes on growing until a redraw is due.
    if (now < m_nextRedraw)
        return false;
    if (canDraw && !m_dirty.IsEmpty()) {
        // Measured with the real clock, since an injected one need not move while drawing.
        const auto start = std::chrono::steady_clock::now();
        rlfPixelRect drawn;
        if (m_relief->DrawBoxArea(m_dirty, m_view, &drawn)) {
            m_view->SwapRect({drawn.left, drawn.top, drawn.right, drawn.bottom});
            RedrawStatistics& s = GetRedrawStatistics();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ++s.count;
            s.totalMilliseconds += ms;
            s.longestMilliseconds = std::max(s.longestMilliseconds, ms);
            s.pixels += int64_t{drawn.right - drawn.left} * (drawn.bottom - drawn.top);
        }
    }
    // Counted from before the drawing: with an interval of 100 and a redraw of 30 ms, the next is
    // due 70 ms after it ends.
    m_nextRedraw = now + m_redrawInterval;
    m_dirty.Reset();
    return true;
}

void mcSimulationProgressMonitor::Flush()
{
    if (m_redrawInterval == 0 || m_dirty.IsEmpty())
        return;
    // Makes the redraw due now, so that Update does not turn back at its time test.
    m_nextRedraw = Now();
    Update();
    if (m_showTool)
        EraseTool();
}

void mcSimulationProgressMonitor::EraseTool()
{
    if (m_redrawInterval == 0 || !m_showTool || !HasToolRect(m_toolRect))
        return;
    if (m_view) {
        // One pixel wider on each side than the outline's rectangle; DrawToolAt swaps the same
        // widened area.
        const b3dRect wide{m_toolRect.left - 1, m_toolRect.top - 1, m_toolRect.right + 1, m_toolRect.bottom + 1};
        m_view->RestoreSavedRect(m_view->ClipRectToView(wide));
    }
    m_toolRect = {0, 0, -1, -1};
}

void mcSimulationProgressMonitor::DrawToolAt(const gePoint3& point)
{
    if (HasToolRect(m_toolRect)) {
        // Copied first because EraseTool empties the rectangle, which is still needed to show the
        // cleaned area.
        const b3dRect old = m_toolRect;
        EraseTool();
        if (m_view)
            m_view->SwapRect(m_view->ClipRectToView({old.left - 1, old.top - 1, old.right + 1, old.bottom + 1}));
    }
    if (m_view && m_tool) {
        const std::vector<gePoint3>& outline = m_tool->GetOutline(m_metric, false);
        b3dRect covered;
        if (!outline.empty()
            && m_view->DrawDragPolyline(outline.data(), static_cast<int>(outline.size()), point, &covered, true)
            && !covered.IsEmpty())
            m_toolRect = HasToolRect(m_toolRect) ? b3dRect::Union(m_toolRect, covered) : covered;
    }
    m_lastToolPosition = point;
}

// Cuts the share down to a whole percentage: with a total of 200, a length of 51 gives 25, and
// 51.9 changes nothing. The cancel is asked for only when that number changes.
bool mcSimulationProgressMonitor::SetProgress(double done)
{
    m_doneLength = done;
    const double share = std::clamp(done / m_totalLength * 100.0, 0.0, 100.0);
    const int percent = static_cast<int>(share);
    if (percent == m_lastPercent)
        return true;
    m_lastPercent = percent;
    if (!m_bar)
        return true;
    m_bar->SetPos(percent);
    m_bar->PumpMessages();
    if (m_bar->IsCancelled()) {
        // Shows the last cuts before the run is given up.
        Flush();
        return false;
    }
    return true;
}
