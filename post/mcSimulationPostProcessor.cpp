/*
 * Turns a stream of toolpath moves into cuts of a cloned tool in the relief's height grid. The
 * constructor clones the tool, builds the monitor and prepares the mesh probe with it; BeginOutput
 * then seeds the last position, OutputMove cuts from there and reports the length, and EndOutput
 * gives everything back. The last position and kind carry over from move to move and decide what
 * is cut. After EndOutput the relief pointer is null, so further moves are refused.
 */
#include "post/mcSimulationPostProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/cmMeshModel.h"
#include "geometry/b3dDrawableList.h"
#include "post/mcSimulationProgressMonitor.h"
#include "geometry/mcParameterUnits.h"
#include "tools/mcTool.h"
#include "toolpath/mcMovePoint.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathInfo.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

IMPLEMENT_DYNAMIC(mcSimulationPostProcessor, mcToolpathOutput)

namespace {
constexpr int kNoKind = 9;
// One switch for all sinks of the process. It is read at each retract and at the end, so a change
// takes effect during a run.
bool g_incremental = true;

// option: draw the tool as it cuts (the simulation form's "Draw tool").
std::unique_ptr<mcToolpathOutput> MakeSink(mcToolpath* toolpath, cmMeshModel* mesh, int, int option, void*)
{
    // No tool and no bar are passed, so the constructor takes the toolpath's own tool and the
    // monitor makes its own bar.
    auto sink = std::make_unique<mcSimulationPostProcessor>(toolpath, mesh, theDrawableList.GetView(), nullptr,
                                                            nullptr, option != 0);
    if (sink->IsFailed())
        return nullptr;
    return sink;
}
}  // namespace

bool mcSimulationPostProcessor::IsAnimated()
{
    return utGetProfileBool(L"Shading", L"AnimateSimulation", true);
}

bool mcSimulationPostProcessor::IsIncrementalDisplay()
{
    return g_incremental;
}

void mcSimulationPostProcessor::SetIncrementalDisplay(bool on)
{
    g_incremental = on;
}

void mcSimulationPostProcessor::Install()
{
    mcToolpath::SetSimulationSinkMaker(&MakeSink);
}

mcSimulationPostProcessor::mcSimulationPostProcessor(mcToolpath* toolpath, cmMeshModel* relief, b3dGraphicsView* view,
                                                     const mcTool* tool, mcSimulationProgressBar* bar, bool showTool)
{
    // The largest float marks the last position as unknown; Cut looks for exactly this value in
    // the first element.
    std::fill(std::begin(m_last), std::end(m_last), std::numeric_limits<float>::max());
    m_metric = mcJobIsMetric();
    if (!tool && toolpath)
        tool = toolpath->GetTool();
    if (tool)
        m_tool = tool->Clone(m_metric);
    // Leaving here keeps the relief and the monitor null; BeginOutput and OutputMove refuse a
    // failed sink.
    if (!m_tool) {
        m_failed = true;
        return;
    }
    m_relief = relief;
    m_view = view;
    if (relief) {
        relief->GetHeightRange(m_lowest, m_highest);
        m_step = relief->GetMeanCellSize();
    }
    double feedLength = 0.0;
    if (toolpath) {
        mcMoveStatistics stats;
        toolpath->CollectMoveStatistics(stats);
        feedLength = stats.feedLength;
    }
    m_animated = IsAnimated();
    // An interval of 0 stops the monitor's drawing during the cuts, while the progress and the
    // cancel go on working.
    const int interval = m_animated ? AnimatedInterval : 0;
    m_monitor = std::make_unique<mcSimulationProgressMonitor>(m_tool.get(), relief, m_highest, view, interval, showTool,
                                                              m_metric, utGetString(IdsSimulating), feedLength, bar);
    // A grid without any height cannot be cut: the moves then only count.
    if (relief)
        m_probed = m_tool->PrepareMeshProbe(relief, m_monitor.get(), m_metric, m_highest);
    m_timer.Reset(true);
    m_lengthCut = 0.0;
}

// Serves a run that was dropped before EndOutput, which clears m_probed so that the probe is not
// released twice. The tool and the monitor still exist while this body runs.
mcSimulationPostProcessor::~mcSimulationPostProcessor()
{
    if (m_probed && m_tool)
        m_tool->ReleaseMeshProbe();
}

bool mcSimulationPostProcessor::SupportsFeature(int) const
{
    return false;
}

bool mcSimulationPostProcessor::BeginOutput(mcToolpathInfo* header, bool, utParameterList*)
{
    if (!m_relief || m_failed)
        return false;
    m_header = header;
    m_moveCount = 0;
    m_previousKind = kNoKind;
    // The tool starts from the header's home position, so with a header even the first move is a
    // full segment.
    if (header) {
        const auto& p = header->position;
        m_last[0] = p.homeX;
        m_last[1] = p.homeY;
        m_last[2] = p.homeZ;
        m_last[3] = p.homeA;
    }
    return true;
}

// Adds the segment's length and drops the tool along it. The length counts even without a probe:
// from (0, 0, 0) to (30, 40, 0) adds 50. The last position is left alone here; OutputMove moves it
// on once the move is accepted.
bool mcSimulationPostProcessor::Cut(const gePoint3& to, bool startFlag)
{
    // Without a known start (no header) the first move only places the tool.
    if (m_last[0] == std::numeric_limits<float>::max())
        return true;
    const gePoint3 from(m_last[0], m_last[1], m_last[2]);
    m_lengthCut += (to - from).Length();
    if (m_probed)
        m_tool->DropSegmentOntoMesh(from, to, startFlag, m_highest, m_metric, *m_relief);
    return true;
}

// Answers false only when the monitor tells of a cancel; without a monitor the run goes on.
bool mcSimulationPostProcessor::Report()
{
    return !m_monitor || m_monitor->SetProgress(m_lengthCut);
}

bool mcSimulationPostProcessor::OutputMove(const mcOutputMove& move, bool)
{
    if (!m_relief || m_failed)
        return false;
    // Narrowed once, so the end of this segment and the start of the next are the same floats.
    const auto x = static_cast<float>(move.x), y = static_cast<float>(move.y), z = static_cast<float>(move.z);
    const gePoint3 to(x, y, z);
    bool ok = true;
    switch (move.kind) {
    case mcMoveRapid:
        // A rapid wholly above the material cuts nothing.
        if (m_highest > z || m_highest > m_last[2]) {
            // One end below the top is enough. With the top at 0, a rapid from z 5 to z -1 is cut,
            // while one from 5 to 2 is passed over and adds no length.
            Cut(to, true);
            ok = Report();
        }
        ++m_moveCount;
        break;
    case mcMoveFeed:
        // The start flag is set for the first feed after another kind of move; feeds that follow a
        // feed continue its cut.
        Cut(to, m_previousKind != mcMoveFeed);
        ok = Report();
        ++m_moveCount;
        break;
    case mcMovePlunge: {
        // Both points get 0 as their fourth value, so it cannot make them differ. A plunge that
        // hardly moves is not cut, but it is still reported and counted.
        const mcMovePoint last{m_last[0], m_last[1], m_last[2], 0.0f};
        const mcMovePoint next{x, y, z, 0.0f};
        if (!next.IsNear(last, 0.0001) || std::fabs(z - m_last[2]) >= 0.001f)
            Cut(to, true);
        ok = Report();
        ++m_moveCount;
        break;
    }
    case mcMoveRetract:
        // The tool leaves along the hole a feed has already cut.
        if (m_previousKind != mcMoveFeed) {
            Cut(to, true);
            ok = Report();
        }
        // The end of a cut is shown at once instead of waiting for the redraw interval.
        if (ok && m_animated && IsIncrementalDisplay() && m_monitor)
            m_monitor->Flush();
        break;
    default:
        return false;
    }
    // On a cancel the last position and kind stay those of the move before.
    if (!ok)
        return false;
    m_last[0] = x;
    m_last[1] = y;
    m_last[2] = z;
    m_last[3] = 0.0f;
    m_previousKind = move.kind;
    return true;
}

bool mcSimulationPostProcessor::EndOutput()
{
    m_timer.Stop();
    // The probe goes first, because it was prepared with the monitor that is deleted below.
    if (m_probed && m_tool) {
        m_tool->ReleaseMeshProbe();
        m_probed = false;
    }
    if (m_animated && IsIncrementalDisplay()) {
        if (m_monitor)
            m_monitor->EraseTool();
    } else {
        theDrawableList.Redraw();
    }
    // The monitor must go before the tool, to which it holds a bare pointer. Its destructor also
    // repaints the view.
    m_monitor.reset();
    m_tool.reset();
    m_relief = nullptr;
    m_view = nullptr;
    m_header = nullptr;
    return true;
}

void mcSimulationPostProcessor::ShowPosition(const gePoint3& point)
{
    if (m_monitor)
        m_monitor->DrawToolAt(point);
}

void mcSimulationPostProcessor::SetPaused(bool paused)
{
    if (m_monitor)
        m_monitor->SetPaused(paused);
}

void mcSimulationPostProcessor::SetRedrawInterval(int milliseconds)
{
    if (m_monitor)
        m_monitor->SetRedrawInterval(milliseconds);
}

void mcSimulationPostProcessor::Flush()
{
    if (m_monitor)
        m_monitor->Flush();
}
