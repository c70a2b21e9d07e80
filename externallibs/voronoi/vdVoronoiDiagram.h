// One computed Voronoi diagram of cleaned point and segment sites (Boost.Polygon underneath),
// held as nodes and edges with their neighbours, plus what the offsetting code asks of it:
// clearances, the inner side of the oriented input, points on an edge at a clearance and the
// offset curves at a distance. Each object owns all of its state.
#pragma once
#include "externallibs/voronoi/vdVoronoiInput.h"
#include "externallibs/voronoi/vdVoronoiTypes.h"
#include "util/utLargeAllocator.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class vdVoronoiDiagram {
public:
    // What Build makes of the sites: it depends on their grid coordinates and on which points
    // the segments join, nothing else (not the scale, the shift, the words or the arc tags).
    struct BuiltShape {
        utLargeVector<vdKitNode> nodes;
        utLargeVector<vdKitEdge> edges;
        utLargeVector<int> next;
        utLargeVector<int> prev;
        utLargeVector<char> far;
        // The room Build keeps in the arrays for what the later passes add.
        size_t nodeRoom = 0;
        size_t edgeRoom = 0;
        size_t halfRoom = 0;
        size_t Bytes() const;
    };

    // Computes the diagram of the sites (taken over). False when the work was aborted or the
    // diagram failed its checks (a node not equally far from the sites around it).
    bool Build(vdVoronoiSites&& sites, vdKitWork& work);
    // Right after Build: a copy of what it made.
    BuiltShape CopyBuiltShape() const;
    // The diagram Build would make of the sites (taken over), from what it made of sites on
    // the same grid points joined the same way.
    void AdoptBuiltShape(const BuiltShape& shape, vdVoronoiSites&& sites);

    const vdVoronoiSites& Sites() const { return m_sites; }
    const utLargeVector<vdKitNode>& Nodes() const { return m_nodes; }
    int EdgeCount() const { return static_cast<int>(m_edges.size()); }
    const utLargeVector<vdKitEdge>& Edges() const
    {
        EnsureLinks();
        return m_edges;
    }
    // Which sides of the oriented input an edge lies on (vdKitSide bits), as the segments it
    // borders see it.
    int EdgeSide(int edge) const
    {
        EnsureSides();
        return m_side[edge];
    }
    // The winding number of the input around the face the edge lies in (0 outside everything),
    // or kWindingUnknown where the input does not enclose its faces (open contours).
    static constexpr int kWindingUnknown = -0x7fffffff;
    int EdgeWinding(int edge) const
    {
        EnsureSides();
        return m_winding[edge];
    }
    // The far end the toolkit gives an edge that runs off to infinity.
    bool IsFarNode(int node) const { return m_far[node] != 0; }

    bool HasSquaredClearances() const { return m_squared; }
    void TakeSquareRoots();
    double TrueClearance(int node) const;

    // Splits every edge whose clearance has a minimum inside it (edges between two point sites
    // at the middle of the points, point-segment edges at the parabola's apex, the normal at a
    // lone segment end at that end), so the clearance runs monotonically along every edge.
    bool MinimumPassDone() const { return m_minimumPassDone; }
    void InsertMinimumNodes();

    // vdSideLeft: the edges in the faces the input winds round counter-clockwise (the area of
    // input oriented outer contours counter-clockwise, holes clockwise); vdSideRight: those it
    // winds round clockwise; vdSideBoth: every edge on a side of a segment. Where the winding
    // is unknown, the edges on that side of the segments they border.
    void SelectInnerEdges(int side);
    const utLargeVector<int>& InnerEdges() const { return m_inner; }

    // The point of the edge at the given clearance (toolkit units); false when the clearance
    // is outside the edge's range.
    bool EdgePointAt(int edge, double clearance, vdKitXY& out) const;

    // Offset loops at the distance on the left (true) or right side of the oriented input.
    std::vector<vdKitOffsetLoop> ComputeOffset(double distance, bool leftSide);

    // One edge bordering the site, -1 when none does.
    int FirstEdgeOf(const vdKitSite& site) const;

    // Puts the whole diagram into the caller's frame (scale 1, shift 0).
    void UseCallerFrame();

    // Called now and then during the passes over every edge (the minimum pass, the sides, the
    // inner edges), on the thread that set it, so that a long operation's bar moves on while a
    // big diagram is worked through; none unless set. Copies take it along.
    void SetBeat(void (*beat)());

    vdKitXY SitePoint(int point) const { return {m_sites.points[point].x, m_sites.points[point].y}; }
    double SquaredDistanceToSite(double x, double y, const vdKitSite& site) const;

private:
    // Takes the sites over and empties everything made of the ones before.
    void StartOver(vdVoronoiSites&& sites);
    enum EdgeShape { shapeLinear, shapePointPoint, shapeParabola, shapeNone };
    EdgeShape Shape(int edge) const;
    int Twin(int half) const { return half ^ 1; }
    int EdgeOf(int half) const { return half >> 1; }
    int HalfStart(int half) const { return (half & 1) ? m_edges[half >> 1].n2 : m_edges[half >> 1].n1; }
    const vdKitSite& HalfSite(int half) const { return (half & 1) ? m_edges[half >> 1].right : m_edges[half >> 1].left; }
    void SplitEdge(int edge, vdKitXY at, double clearance, int inputPoint);
    void LinkNeighbours();
    void ClassifySides();
    // The neighbour links (and first edges of the sites) and the sides are worked out on first
    // use: the minimum pass that every caller runs straight after the computation changes the
    // edges, and working them out before it would be thrown away. Readers on several threads
    // may race to the first use; one of them does the work.
    void EnsureLinks() const
    {
        if (!m_linked.load(std::memory_order_acquire))
            Complete(m_linked, &vdVoronoiDiagram::LinkNeighbours);
    }
    void EnsureSides() const
    {
        if (!m_classified.load(std::memory_order_acquire))
            Complete(m_classified, &vdVoronoiDiagram::ClassifySides);
    }
    void Complete(std::atomic<bool>& done, void (vdVoronoiDiagram::*work)()) const;
    int Crossing(int half, double distance) const; // +1 rising, -1 falling, 0 none

    vdVoronoiSites m_sites;
    utLargeVector<vdKitNode> m_nodes;
    utLargeVector<vdKitEdge> m_edges;
    utLargeVector<int> m_next; // per half-edge (2 k runs n1 -> n2 with the left site's cell)
    utLargeVector<int> m_prev;
    utLargeVector<unsigned char> m_side;
    utLargeVector<int> m_winding;
    utLargeVector<int> m_inner;
    utLargeVector<char> m_far; // per node
    utLargeVector<int> m_firstOfPoint;
    utLargeVector<int> m_firstOfSegment;
    bool m_squared = true;
    bool m_minimumPassDone = false;
    void (*m_beat)() = nullptr;
    std::thread::id m_beatThread;
    // Every 4096th step of a pass calls the beat.
    void Beat(size_t step) const
    {
        if ((step & 0xfff) == 0 && m_beat && std::this_thread::get_id() == m_beatThread)
            m_beat();
    }
    // An empty diagram has nothing to work out.
    mutable std::atomic<bool> m_linked{true};
    mutable std::atomic<bool> m_classified{true};
    mutable std::mutex m_completing;
};
