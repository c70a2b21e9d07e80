// Our Voronoi toolkit: the sites of the caller (points with their words, segments, arcs), the
// computation of their diagram with clean-up, validation and restarts, and the read-only view
// of the result that the Voronoi bridge, the offsetting and the curve fitting walk.
//
// The computation of all but small inputs runs on a worker thread while the calling thread keeps
// the progress hook going (once every 301 steps, answer 0 stops); it calls the time-limit hook at
// every restart and the exit hook where a fatal error would end the process. Every object owns its own diagram,
// so any number of them may live at once.
//
// Typical use: Add* the sites, ResetRestartCount, ComputeVD (catching vdVoronoiAbort where the
// caller decides what a failed computation means), then TakeSquareRoots, RunPointPointPass and
// SelectInnerEdges before walking the inner edges; ComputeOffset for offset curves; FreeAll.
#pragma once
#include "externallibs/voronoi/vdProgressHook.h"
#include "externallibs/voronoi/vdVoronoiDiagram.h"
#include "externallibs/voronoi/vdVoronoiInput.h"
#include "externallibs/voronoi/vdVoronoiTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class vdVoronoiKit {
public:
    static constexpr int kMaxRestarts = 500;
    static constexpr int kCancelRestarts = 9999;
    // Inputs of at most this many points, cleaned into at most this many segments, are computed
    // on the calling thread (see RunAttempt).
    static constexpr int kInlinePoints = 64;
    static constexpr size_t kInlineSegments = 512;

    vdVoronoiKit();
    virtual ~vdVoronoiKit();
    vdVoronoiKit(const vdVoronoiKit&) = delete;
    vdVoronoiKit& operator=(const vdVoronoiKit&) = delete;

    // Frees the diagram and empties the input; scale 1, shift 0 until the next computation.
    void Reset();

    // --- Sites (world units). Each answers the index of what it added, -1 for bad input.
    int AddPoint(double x, double y, const vdSiteWords& words = {});
    // A new point plus a segment to it from point `from`; answers the new point.
    int AddPointSegment(double x, double y, int from, const vdSiteWords& words = {});
    // A segment between two points (closing a loop); answers the segment.
    int AddSegment(int from, int to, const vdSiteWords& words = {});
    // A new point plus an arc to it from `from` around the centre; answers the new point.
    int AddPointArc(double x, double y, int from, double cx, double cy, bool ccw, const vdSiteWords& words = {});
    // An arc between two points around the centre; answers the arc. Kept counter-clockwise.
    // An arc from a point to itself is a full circle.
    int AddArc(int from, int to, double cx, double cy, bool ccw, const vdSiteWords& words = {});
    int InputPointCount() const { return m_input.PointCount(); }
    int InputSegmentCount() const { return m_input.SegmentCount(); }
    void SetArcTolerance(double worldTolerance) { m_input.SetArcTolerance(worldTolerance); }
    void SetBoxFactor(double factor) { m_input.SetBoxFactor(factor); }
    // The grid of a diagram of a larger box (see vdVoronoiInput::SetGridBox); kept over Reset.
    void SetGridBox(double minX, double minY, double maxX, double maxY) { m_input.SetGridBox(minX, minY, maxX, maxY); }
    void ClearGridBox() { m_input.ClearGridBox(); }
    // With rescaling off the diagram is handed over in the caller's own units (scale 1,
    // shift 0); the integer grid underneath stays.
    void SetRescaling(bool on) { m_rescale = on; }

    // --- Computation.
    // Computes the diagram of the sites, restarting with another snapping while an attempt
    // fails. Ends with vdVoronoiAbort (after calling the exit hook) on cancel, on more than
    // 500 restarts, or when the time-limit hook raises it. No sites give an empty diagram.
    virtual void ComputeVD();
    bool HasDiagram() const { return m_diagram != nullptr; }

    int RestartCount() const { return m_restarts; }
    void ResetRestartCount() { m_restarts = 0; }
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    bool Quiet() const { return m_quiet; }

    using TimeLimitHook = std::function<void(vdVoronoiKit&)>;
    using ExitHook = std::function<void(int exitCode)>;
    void SetTimeLimitHook(TimeLimitHook hook) { m_timeLimitHook = std::move(hook); }
    void SetExitHook(ExitHook hook) { m_exitHook = std::move(hook); }
    // The hook stepped during the computation; the process-wide one unless set.
    void SetProgressHook(vdProgressHook* hook) { m_progress = hook ? hook : &vdProgressHook::Global(); }
    // Called now and then while the passes after the computation work through every edge, on
    // the thread that computed the diagram (see vdVoronoiDiagram::SetBeat).
    void SetBeat(void (*beat)());

    // --- After computing.
    bool HasSquaredClearances() const;
    void TakeSquareRoots();
    bool PointPointPassDone() const;
    // Splits edges at their clearance minima (between two point sites and point-segment).
    void RunPointPointPass();
    // side: vdSideLeft (the inner side of the oriented input), vdSideRight or vdSideBoth.
    void SelectInnerEdges(int side);
    const utLargeVector<int>& InnerEdges() const;

    // --- The diagram, read directly. world = kit / scale + shift.
    // The offsetting asks these of every edge it walks, so they are read in place.
    double Scale() const { return m_diagram ? m_diagram->Sites().scale : 1.0; }
    double ShiftX() const { return m_diagram ? m_diagram->Sites().shiftX : 0.0; }
    double ShiftY() const { return m_diagram ? m_diagram->Sites().shiftY : 0.0; }
    vdKitXY ToWorld(vdKitXY kit) const { return {kit.x / Scale() + ShiftX(), kit.y / Scale() + ShiftY()}; }
    int NodeCount() const { return static_cast<int>(D().Nodes().size()); }
    int EdgeCount() const { return D().EdgeCount(); }
    const vdKitNode& Node(int i) const { return D().Nodes().at(i); }
    const vdKitEdge& Edge(int i) const { return D().Edges().at(i); }
    int PointCount() const { return static_cast<int>(D().Sites().points.size()); }
    int SegmentCount() const { return static_cast<int>(D().Sites().segments.size()); }
    int ArcCount() const { return m_input.ArcCount(); }
    const vdKitPointSite& Point(int i) const { return D().Sites().points.at(i); }
    const vdKitSegmentSite& Segment(int i) const { return D().Sites().segments.at(i); }
    const vdKitArcSite& Arc(int i) const { return m_input.GetArc(i); }
    // An arc's centre and radius in toolkit units.
    vdKitXY ArcCentre(int i) const
    {
        const vdKitArcSite& arc = Arc(i);
        return {(arc.cx - ShiftX()) * Scale(), (arc.cy - ShiftY()) * Scale()};
    }
    double ArcRadius(int i) const { return Arc(i).r * Scale(); }
    // One edge bordering a point or segment site, -1 when none does.
    int FirstEdgeOf(const vdKitSite& site) const { return D().FirstEdgeOf(site); }
    // The arc a point or segment site was made for, or -1.
    int ArcOf(const vdKitSite& site) const
    {
        if (site.kind == vdSiteArc)
            return site.index;
        if (site.kind == vdSitePoint && site.index >= 0 && site.index < PointCount())
            return Point(site.index).arc;
        if (site.kind == vdSiteSegment && site.index >= 0 && site.index < SegmentCount())
            return Segment(site.index).arc;
        return -1;
    }
    // Which sides of the oriented input an edge lies on (vdKitSide bits).
    int EdgeSide(int edge) const { return D().EdgeSide(edge); }
    const vdVoronoiDiagram* Diagram() const { return m_diagram.get(); }

    // --- Evaluation.
    bool EdgePointAt(int edge, double clearance, vdKitXY& out) const;
    // Bulge (tan of a quarter of the sweep) of the arc from a to b around the centre, negative
    // when clockwise; 0 when the ends meet.
    static double ArcBulge(vdKitXY a, vdKitXY b, vdKitXY centre, bool ccw);

    // --- Offsets at a distance (toolkit units) on the left or right side of the oriented input.
    int ComputeOffset(double distance, bool leftSide);
    const std::vector<vdKitOffsetLoop>& Offsets() const { return m_offsets; }
    void FreeOffsets() { m_offsets.clear(); }

    // Frees the diagram and the input, printing what the diagram held unless quiet.
    void FreeAll();

protected:
    // Lets a test refuse an attempt as if its diagram had failed the checks.
    virtual bool AcceptAttempt(int attempt) { (void)attempt; return true; }
    // One step of the progress hook on the calling thread; false when it answered stop.
    bool ProgressStep();
    // The toolkit's fatal end: a message unless quiet, the exit hook, then vdVoronoiAbort.
    [[noreturn]] void Fatal(const std::string& why);
    // Counts a restart, gives up past the limit and calls the time-limit hook.
    void Restart();
    void SetRestartCount(int count) { m_restarts = count; }

private:
    enum class Outcome { done, failed, cancelled };
    Outcome RunAttempt(int attempt);
    // The diagram, or an empty one before the first computation (only that rare case pays for
    // making the empty one once).
    const vdVoronoiDiagram& D() const { return m_diagram ? *m_diagram : NoDiagram(); }
    static const vdVoronoiDiagram& NoDiagram();

    vdVoronoiInput m_input;
    std::unique_ptr<vdVoronoiDiagram> m_diagram;
    std::vector<vdKitOffsetLoop> m_offsets;
    int m_restarts = 0;
    bool m_quiet = false;
    bool m_rescale = true;
    TimeLimitHook m_timeLimitHook;
    ExitHook m_exitHook;
    vdProgressHook* m_progress;
    void (*m_beat)() = nullptr;
};
