// The cutting simulation's move sink: each move drops the tool along the segment from the last
// point into the simulation relief, adds the length to the progress, and, while the run is
// animated, has the progress monitor redraw what changed. One sink serves one toolpath: made,
// begun, fed, ended and deleted by its owner, which may keep it between steps to draw the tool.
// Works on any height grid; drawing needs a drawable relief and a view.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "geometry/gePoint3.h"
#include "toolpath/mcToolpathOutput.h"
#include "util/utPerfTimer.h"

class b3dGraphicsView;
class cmMeshModel;
class mcSimulationProgressBar;
class mcSimulationProgressMonitor;
class mcTool;
class mcToolpath;

class mcSimulationPostProcessor : public mcToolpathOutput {
    DECLARE_DYNAMIC(mcSimulationPostProcessor)
public:
    static constexpr unsigned IdsSimulating = 115;
    static constexpr int AnimatedInterval = 100;

    // tool: the one to cut with, or none for the toolpath's own. bar: the caller's progress bar (not
    // owned), or none for the status bar's. showTool: draw the tool's outline as it moves.
    mcSimulationPostProcessor(mcToolpath* toolpath, cmMeshModel* relief, b3dGraphicsView* view, const mcTool* tool,
                              mcSimulationProgressBar* bar, bool showTool);
    ~mcSimulationPostProcessor() override;

    // Set when no tool could be copied: the owner discards the sink.
    bool IsFailed() const { return m_failed; }

    // No feature: arcs come as their line pieces, rotary toolpaths are refused, plunges come as
    // they are.
    bool SupportsFeature(int feature) const override;
    // False without a relief.
    bool BeginOutput(mcToolpathInfo* header, bool firstToolpath, utParameterList* list) override;
    // One toolpath per sink.
    bool BeginToolpath(mcToolpathInfo*) override { return false; }
    // False for a move of another kind than rapid, feed, plunge and retract, and when the user
    // cancelled (what was cut stays cut).
    bool OutputMove(const mcOutputMove& move, bool first) override;
    bool EndOutput() override;

    void ShowPosition(const gePoint3& point);
    void SetRedrawInterval(int milliseconds);
    void Flush();
    // Between the steps of a run: see mcSimulationProgressMonitor::SetPaused.
    void SetPaused(bool paused);

    double GetLengthCut() const { return m_lengthCut; }
    int64_t GetMoveCount() const { return m_moveCount; }
    mcSimulationProgressMonitor* GetMonitor() const { return m_monitor.get(); }
    double GetSeconds() const { return m_timer.GetSeconds(); }

    // The setting "AnimateSimulation" (section "Shading") and the per-move display switch of the
    // simulation (command 32892, on at start).
    static bool IsAnimated();
    static bool IsIncrementalDisplay();
    static void SetIncrementalDisplay(bool on);
    // Makes mcToolpath::Simulate build this sink over the scene's view when it is given none.
    static void Install();

private:
    bool Cut(const gePoint3& to, bool startFlag);
    bool Report();

    bool m_failed = false;
    std::unique_ptr<mcTool> m_tool;
    cmMeshModel* m_relief = nullptr;
    b3dGraphicsView* m_view = nullptr;
    double m_step = 0.0;
    float m_lowest = 0.0f, m_highest = 0.0f;
    std::unique_ptr<mcSimulationProgressMonitor> m_monitor;
    utPerfTimer m_timer;
    double m_lengthCut = 0.0;
    float m_last[4];
    int m_previousKind = 9;
    int64_t m_moveCount = 0;  // over a whole job's moves, which may pass what an int counts
    bool m_metric = true;
    bool m_probed = false;
    bool m_animated = false;
};
