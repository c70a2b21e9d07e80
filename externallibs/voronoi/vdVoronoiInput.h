// The input of the Voronoi toolkit as the caller gives it (world units), and its clean-up into
// the sites the diagram is computed from: arcs become chords tagged with their arc, everything
// is snapped to the integer grid of the toolkit's scale, zero-length and duplicate pieces are
// dropped, and crossing or touching pieces are split so the diagram sees a clean arrangement.
#pragma once
#include "externallibs/voronoi/vdVoronoiTypes.h"
#include "util/utLargeAllocator.h"

#include <atomic>
#include <vector>

// Shared between the thread that computes and the thread that watches it.
struct vdKitWork {
    std::atomic<long> steps{0};
    std::atomic<bool> abort{false};
    bool Aborted() const { return abort.load(std::memory_order_relaxed); }
    void Step(long n = 1) { steps.fetch_add(n, std::memory_order_relaxed); }
};

// The cleaned sites of one attempt, in toolkit units.
struct vdVoronoiSites {
    double scale = 1.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
    utLargeVector<vdKitPointSite> points;
    utLargeVector<vdKitSegmentSite> segments;
    std::vector<int> isolated; // point sites that are no segment's end, corners included
};

class vdVoronoiInput {
public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
        vdSiteWords words;
    };
    struct Segment {
        int from = -1;
        int to = -1;
        vdSiteWords words;
    };

    void Clear();

    int AddPoint(double x, double y, const vdSiteWords& words);
    // A segment between two points already added; -1 for an unknown index.
    int AddSegment(int from, int to, const vdSiteWords& words);
    // An arc from one point to another around a centre (world units); -1 for an unknown index.
    int AddArc(int from, int to, double cx, double cy, bool ccw, const vdSiteWords& words);

    int PointCount() const { return static_cast<int>(m_points.size()); }
    int SegmentCount() const { return static_cast<int>(m_segments.size()); }
    int ArcCount() const { return static_cast<int>(m_arcs.size()); }
    const Point& GetPoint(int i) const { return m_points[i]; }
    const Segment& GetSegment(int i) const { return m_segments[i]; }
    const vdKitArcSite& GetArc(int i) const { return m_arcs[i]; }
    bool Empty() const { return m_points.empty(); }

    // Largest distance between an arc and its chords, world units.
    void SetArcTolerance(double tolerance) { m_arcTolerance = tolerance; }
    double ArcTolerance() const { return m_arcTolerance; }
    // How far beyond the input the four bounding-box points lie, in input extents.
    void SetBoxFactor(double factor) { m_boxFactor = factor; }

    // Snaps the input to the grid a diagram of the box (world units, holding the input) would
    // use, instead of the grid of the input's own box: a part of a larger drawing then gives the
    // sites the whole drawing's diagram has there. Cleared by ClearGridBox, not by Clear.
    void SetGridBox(double minX, double minY, double maxX, double maxY);
    void ClearGridBox() { m_gridBox = false; }

    // Cleans the input for one attempt. `variant` 0 is the plain snapping; each restart asks
    // for another one (a shifted and, every few restarts, coarser grid). False when the input
    // could not be made clean on this grid or the work was aborted.
    bool BuildSites(int variant, vdKitWork& work, vdVoronoiSites& out) const;

private:
    std::vector<Point> m_points;
    std::vector<Segment> m_segments;
    std::vector<vdKitArcSite> m_arcs;
    double m_arcTolerance = 0.001;
    double m_boxFactor = 1.0;
    bool m_gridBox = false;
    double m_gridMinX = 0.0, m_gridMinY = 0.0, m_gridMaxX = 0.0, m_gridMaxY = 0.0;
};
