// The program's driver of the Voronoi toolkit for vector geometry. It loads the contours of one
// contour group as point, segment and arc sites, computes their diagram under a progress bar
// with the user's cancel and a time limit on restarts, marks the edges that run into the
// flattening joints of curves, and then lets visitors walk the inner edges as closed tours
// around the areas. One bridge serves several visitors (pocketing with two tools, carving), so
// it outlives them; the caller releases it when done.
//
// Every bridge owns its own toolkit and diagram, so two bridges may live at once. The toolkit
// works in its own scaled and shifted frame: world = kit / scale + shift for points, and
// world = kit / scale for heights and clearances.
#pragma once
#include "geometry/vdEdgeFlags.h"
#include "externallibs/voronoi/vdVoronoiKit.h"

#include <functional>
#include <memory>

class gePoint2;
class gePoint3;
class utPerfTimer;
class vdContour;
class vdContourGroup;
class vdProgress;
class vdSpan;
class vdVisitor;
struct vdSiteFeeder;

class vdVoronoiBridge {
public:
    // String ids of what the bridge shows.
    static constexpr unsigned IdsNoNesting = 103;     // the input could not be nested
    static constexpr unsigned IdsComputing = 116;     // the progress text
    static constexpr unsigned IdsComputeFailed = 212; // the diagram could not be computed
    static constexpr unsigned IdsTimeLimit = 721;     // gave up after %d restarts
    // The toolkit's restarts may go on past the time limit until there have been this many.
    static constexpr int kRestartsBeforeTimeLimit = 5;

    // kit: the toolkit to drive (a scripted one in tests); none makes the real one.
    explicit vdVoronoiBridge(std::unique_ptr<vdVoronoiKit> kit = nullptr);
    ~vdVoronoiBridge();
    vdVoronoiBridge(const vdVoronoiBridge&) = delete;
    vdVoronoiBridge& operator=(const vdVoronoiBridge&) = delete;

    // Loads the group's contours and computes their diagram. checkNesting orients the contours
    // by nesting first (outer ones counter-clockwise, holes clockwise, and so on inwards), which
    // changes them in place. keepArcs hands arcs over whole; otherwise they go in flattened.
    // insideOnly takes only the edges on the inner side of the oriented input; bothSides takes
    // the edges on both sides of every segment (open contours). Answers !IsFailed().
    bool Build(vdContourGroup* group, bool checkNesting, bool metric, bool keepArcs, bool markCorners,
               bool insideOnly, bool bothSides, vdProgress* progress);

    // Frees the toolkit's data and the edge flags; the bridge offers nothing afterwards.
    void Release();

    // Walks the inner edges for the visitor, as closed tours around each connected piece; each
    // edge is handed over once from each side. visitAll false skips the corner edges. False
    // for a failed bridge or when the visitor stopped the walk; the bridge stays usable.
    bool VisitOffsets(vdVisitor* visitor, bool visitAll);

    // The largest clearance (world units) over the inner edges' nodes: the radius of the
    // largest circle inside the area. 0 for a failed bridge.
    double GetMaxClearance();
    // Whether the edge runs into a joint of the input that offsetting leaves unsharpened.
    bool IsCorner(int edge) const { return m_flags && m_flags->IsCorner(edge); }
    bool IsInner(int edge) const { return m_flags && m_flags->IsInner(edge); }

    // Toolkit points and distances to world ones and back (points in place).
    void ToWorld(gePoint2& p) const;
    void ToWorld(gePoint3& p) const;
    double Scale() const { return m_kit->Scale(); }
    double ToKitDistance(double world) const { return world * Scale(); }

    bool IsFailed() const { return m_failed; }
    bool IsMetric() const { return m_metric; }
    bool CornersMarked() const { return m_cornersMarked; }
    bool IsInsideOnly() const { return m_insideOnly; }
    bool IsBothSides() const { return m_bothSides; }
    bool IsReleased() const { return m_released; }
    // The diagram, for the visitors to read.
    const vdVoronoiKit& Kit() const { return *m_kit; }
    vdVoronoiKit& Kit() { return *m_kit; }

    // Called by the toolkit at every restart: once the computation has run longer than the
    // program's "ToolpathGeometryFixingTimeout" and restarted more than five times, tells the
    // user how often it restarted and ends it with vdVoronoiAbort.
    void TimeLimitHook(vdVoronoiKit& kit);
    // Called by the toolkit where it would end the process: ends the computation instead.
    [[noreturn]] static void AbortHook(int exitCode);

    // Where the time-limit hook reads the seconds spent computing: the bridge's timer unless
    // set (tests drive the limit with their own clock).
    void SetElapsedSource(std::function<double()> source) { m_elapsed = std::move(source); }

private:
    // Adds the sites of one contour; false when the toolkit refused one of its points.
    bool FeedContour(const vdContour& contour, bool keepArcs, double tol);
    static bool AddSiteCallback(const gePoint3& point, int position, const vdSpan* span, int lineFlag,
                                void* feeder);
    bool ComputeDiagram(bool markCorners);
    bool RunKit();
    // The edge flags with the inner edges marked, made once per diagram.
    bool InitSites();
    bool MarkCorners();
    void MarkCorner(int edge);
    void Propagate(int edge);
    bool Walk(vdVisitor& visitor, int startNode, int startEdge, bool visitAll);
    void FreeKitData();

    bool m_failed = false;
    bool m_metric = true;
    bool m_cornersMarked = false;
    bool m_insideOnly = true;
    bool m_released = false;
    bool m_bothSides = false;
    std::unique_ptr<vdEdgeFlags> m_flags;
    std::unique_ptr<utPerfTimer> m_timer;
    std::unique_ptr<vdVoronoiKit> m_kit;
    std::function<double()> m_elapsed;
};
