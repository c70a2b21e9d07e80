#include "externallibs/voronoi/vdVoronoiDiagram.h"
#include "externallibs/voronoi/vdVoronoiCtypes.h"

#include <algorithm>
#include <cmath>

#include "externallibs/voronoi/vdVoronoiBuilder.h"
#include "externallibs/voronoi/vdVoronoiRecorder.h"

namespace {

// How far the toolkit places the end of an edge that runs off to infinity.
constexpr double kFarReach = 4294967296.0; // 2^32

double Dot(vdKitXY a, vdKitXY b) { return a.x * b.x + a.y * b.y; }
vdKitXY Sub(vdKitXY a, vdKitXY b) { return {a.x - b.x, a.y - b.y}; }

// Inline here, for Build asks it at every vertex of the diagram for every cell around it.
inline double SquaredDistance(const vdVoronoiSites& sites, double x, double y, const vdKitSite& site)
{
    if (site.kind == vdSitePoint) {
        const vdKitPointSite& p = sites.points[site.index];
        return (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
    }
    if (site.kind == vdSiteSegment) {
        const vdKitSegmentSite& s = sites.segments[site.index];
        const vdKitPointSite& a = sites.points[s.start];
        const vdKitPointSite& b = sites.points[s.end];
        const double dx = b.x - a.x, dy = b.y - a.y;
        double t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
        t = std::clamp(t, 0.0, 1.0);
        const double px = a.x + t * dx - x, py = a.y + t * dy - y;
        return px * px + py * py;
    }
    return 0.0;
}

} // namespace

double vdVoronoiDiagram::SquaredDistanceToSite(double x, double y, const vdKitSite& site) const
{
    return SquaredDistance(m_sites, x, y, site);
}

void vdVoronoiDiagram::StartOver(vdVoronoiSites&& sites)
{
    m_sites = std::move(sites);
    m_nodes.clear();
    m_edges.clear();
    m_next.clear();
    m_prev.clear();
    m_side.clear();
    m_winding.clear();
    m_inner.clear();
    m_far.clear();
    m_squared = true;
    m_minimumPassDone = false;
    m_linked.store(false);
    m_classified.store(false);
}

bool vdVoronoiDiagram::Build(vdVoronoiSites&& sites, vdKitWork& work)
{
    StartOver(std::move(sites));
    if (m_sites.points.empty())
        return !work.Aborted();

    // Builder index -> site: single points first, then segments (their ends are point sites).
    vdVoronoiBuilder<> builder;
    builder.reserve(m_sites.isolated.size(), m_sites.segments.size());
    std::vector<int> single;
    single.reserve(m_sites.isolated.size());
    for (int id : m_sites.isolated) {
        const vdKitPointSite& p = m_sites.points[id];
        builder.insert_point(static_cast<int>(p.x), static_cast<int>(p.y));
        single.push_back(id);
    }
    const size_t firstSegment = single.size();
    long pending = 0;
    for (const vdKitSegmentSite& s : m_sites.segments) {
        const vdKitPointSite& a = m_sites.points[s.start];
        const vdKitPointSite& b = m_sites.points[s.end];
        builder.insert_segment(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                               static_cast<int>(b.y));
        if (++pending == 64) {
            work.Step(pending);
            pending = 0;
            if (work.Aborted())
                return false;
        }
    }
    work.Step(pending + static_cast<long>(single.size()));
    if (work.Aborted())
        return false;

    vdVoronoiRecorder vd;
    builder.construct(&vd);
    if (work.Aborted())
        return false;
    const auto& cells = vd.Cells();
    const auto& vertices = vd.Vertices();
    const auto& halves = vd.HalfEdges();

    auto siteOf = [&](const vdVoronoiRecorder::Cell& cell) {
        const size_t idx = cell.source;
        vdKitSite site;
        if (idx < firstSegment) {
            site.kind = vdSitePoint;
            site.index = single[idx];
            return site;
        }
        const int seg = static_cast<int>(idx - firstSegment);
        switch (cell.category) {
        case boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT:
            site.kind = vdSitePoint;
            site.index = m_sites.segments[seg].start;
            break;
        case boost::polygon::SOURCE_CATEGORY_SEGMENT_END_POINT:
            site.kind = vdSitePoint;
            site.index = m_sites.segments[seg].end;
            break;
        default:
            site.kind = vdSiteSegment;
            site.index = seg;
        }
        return site;
    };

    // Nodes: the diagram's vertices, then one far node per edge end at infinity.
    const size_t nVert = vertices.size();
    const size_t nHalf = halves.size();
    // Room for everything the diagram grows by later, so nothing is moved: far nodes (a few
    // edges run off to infinity) and the minimum pass's split, at most one per edge.
    const size_t roomNodes = nVert + nHalf / 2 + 64;
    m_nodes.reserve(roomNodes);
    m_far.reserve(roomNodes);
    m_edges.reserve(nHalf);
    m_next.reserve(2 * nHalf);
    m_prev.reserve(2 * nHalf);
    for (const vdVoronoiRecorder::Vertex& v : vertices) {
        vdKitNode& n = m_nodes.emplace_back();
        n.x = v.x;
        n.y = v.y;
    }
    m_far.assign(nVert, 0);

    // Edges: the library keeps the two halves of an edge side by side (2 k and 2 k + 1), and so
    // do we: edge k is the pair, its half 2 k runs vertex0 -> vertex1 of the first of the pair,
    // and the half-edge links carry over as they are. An end at infinity gets a far node of its
    // own, and every node keeps the last edge at it.
    auto farNode = [&](const vdKitXY& at) {
        vdKitNode n;
        n.x = at.x;
        n.y = at.y;
        m_nodes.push_back(n);
        m_far.push_back(1);
        return static_cast<int>(m_nodes.size()) - 1;
    };
    m_next.resize(nHalf);
    m_prev.resize(nHalf);
    for (size_t i = 0; i < nHalf; i += 2) {
        const vdVoronoiRecorder::HalfEdge& e = halves[i];
        const vdVoronoiRecorder::HalfEdge& twin = halves[i + 1];
        const int k = static_cast<int>(i / 2);
        vdKitEdge& edge = m_edges.emplace_back();
        edge.left = siteOf(cells[e.cell]);
        edge.right = siteOf(cells[twin.cell]);
        edge.n1 = e.vertex;
        edge.n2 = twin.vertex;
        m_next[i] = e.next;
        m_prev[i] = e.prev;
        m_next[i + 1] = twin.next;
        m_prev[i + 1] = twin.prev;
        if (edge.n1 < 0 || edge.n2 < 0) {
            // Only edges between two point sites reach infinity here (the four far points see
            // to that); the bisector runs with the left site's point on its left.
            const vdKitXY p = SitePoint(edge.left.kind == vdSitePoint ? edge.left.index : m_sites.segments[edge.left.index].start);
            const vdKitXY q = SitePoint(edge.right.kind == vdSitePoint ? edge.right.index : m_sites.segments[edge.right.index].start);
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            const vdKitXY dir{-(q.y - p.y) / len, (q.x - p.x) / len};
            const vdKitXY mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
            const bool inf0 = e.vertex < 0, inf1 = twin.vertex < 0;
            if (inf0 && inf1) {
                edge.n1 = farNode({mid.x - dir.x * kFarReach, mid.y - dir.y * kFarReach});
                edge.n2 = farNode({mid.x + dir.x * kFarReach, mid.y + dir.y * kFarReach});
            } else if (inf0) {
                const vdKitNode from = m_nodes[edge.n2];
                edge.n1 = farNode({from.x - dir.x * kFarReach, from.y - dir.y * kFarReach});
            } else {
                const vdKitNode from = m_nodes[edge.n1];
                edge.n2 = farNode({from.x + dir.x * kFarReach, from.y + dir.y * kFarReach});
            }
        }
        m_nodes[edge.n1].edge = k;
        m_nodes[edge.n2].edge = k;
    }

    // Clearances, and the check that every vertex is equally far from the sites around it.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        vdKitNode& n = m_nodes[i];
        if (n.edge < 0)
            continue;
        if (i < nVert) {
            // Around the vertex by the halves leaving it (the next one is twin(prev(h))), each
            // with the site of its cell.
            const int first = vertices[i].incident;
            double lo = 1e300, hi = 0.0;
            int h = first;
            int guard = 0;
            do {
                const vdKitSite& s = HalfSite(h);
                const double d2 = SquaredDistance(m_sites, n.x, n.y, s);
                lo = std::min(lo, d2);
                hi = std::max(hi, d2);
                // A node at a point of the input: a point site around it, or the end of a
                // segment around it (where segments meet at a crossing, the point's own cell
                // may not reach the node).
                auto at = [&](int point) {
                    const vdKitXY p = SitePoint(point);
                    if (n.inputPoint < 0 && std::abs(p.x - n.x) < 1e-3 && std::abs(p.y - n.y) < 1e-3)
                        n.inputPoint = point;
                };
                if (s.kind == vdSitePoint)
                    at(s.index);
                else if (s.kind == vdSiteSegment) {
                    at(m_sites.segments[s.index].start);
                    at(m_sites.segments[s.index].end);
                }
                h = Twin(m_prev[h]);
            } while (h != first && ++guard < 100000);
            const double tol = 1e-4 + 1e-9 * std::sqrt(hi);
            if (!std::isfinite(n.x) || !std::isfinite(n.y) || std::sqrt(hi) - std::sqrt(lo) > tol)
                return false;
            n.clearance = lo;
            if (n.inputPoint >= 0) {
                // A node on an input point is exactly there: walks test for clearance 0.
                n.x = m_sites.points[n.inputPoint].x;
                n.y = m_sites.points[n.inputPoint].y;
                n.clearance = 0.0;
            }
        } else {
            const vdKitEdge& e = m_edges[n.edge];
            n.clearance = std::min(SquaredDistanceToSite(n.x, n.y, e.left), SquaredDistanceToSite(n.x, n.y, e.right));
        }
    }
    work.Step(static_cast<long>(m_edges.size()));
    return !work.Aborted();
}

size_t vdVoronoiDiagram::BuiltShape::Bytes() const
{
    return nodeRoom * (sizeof(vdKitNode) + sizeof(char)) + edgeRoom * sizeof(vdKitEdge) + 2 * halfRoom * sizeof(int);
}

vdVoronoiDiagram::BuiltShape vdVoronoiDiagram::CopyBuiltShape() const
{
    BuiltShape shape;
    shape.nodes = m_nodes;
    shape.edges = m_edges;
    shape.next = m_next;
    shape.prev = m_prev;
    shape.far = m_far;
    shape.nodeRoom = m_nodes.capacity();
    shape.edgeRoom = m_edges.capacity();
    shape.halfRoom = m_next.capacity();
    return shape;
}

void vdVoronoiDiagram::AdoptBuiltShape(const BuiltShape& shape, vdVoronoiSites&& sites)
{
    StartOver(std::move(sites));
    // The same room as Build keeps, so the later passes grow the arrays as they would there.
    auto copy = [](auto& to, const auto& from, size_t room) {
        to.reserve(room);
        to.assign(from.begin(), from.end());
    };
    copy(m_nodes, shape.nodes, shape.nodeRoom);
    copy(m_far, shape.far, shape.nodeRoom);
    copy(m_edges, shape.edges, shape.edgeRoom);
    copy(m_next, shape.next, shape.halfRoom);
    copy(m_prev, shape.prev, shape.halfRoom);
}

void vdVoronoiDiagram::Complete(std::atomic<bool>& done, void (vdVoronoiDiagram::*work)()) const
{
    std::lock_guard<std::mutex> lock(m_completing);
    if (done.load(std::memory_order_relaxed))
        return;
    // Only a diagram that Build filled gets here (a default one starts complete), and that
    // one is never a const object.
    (const_cast<vdVoronoiDiagram*>(this)->*work)();
    done.store(true, std::memory_order_release);
}

void vdVoronoiDiagram::LinkNeighbours()
{
    // Around a node: the counter-clockwise next edge of half h is twin(prev(h)), the clockwise
    // next is next(twin(h)); both leave the node h leaves. An end at infinity has no
    // neighbours but the edge itself.
    m_firstOfPoint.assign(m_sites.points.size(), -1);
    m_firstOfSegment.assign(m_sites.segments.size(), -1);
    for (size_t k = 0; k < m_edges.size(); ++k) {
        Beat(k);
        vdKitEdge& e = m_edges[k];
        for (const vdKitSite* s : {&e.left, &e.right}) {
            int* first = s->kind == vdSitePoint ? &m_firstOfPoint[s->index]
                         : s->kind == vdSiteSegment ? &m_firstOfSegment[s->index] : nullptr;
            if (first && *first < 0)
                *first = static_cast<int>(k);
        }
        const int h1 = 2 * static_cast<int>(k), h2 = h1 + 1;
        const int self = static_cast<int>(k);
        const bool far1 = m_far[e.n1] != 0, far2 = m_far[e.n2] != 0;
        e.ccw1 = far1 ? self : EdgeOf(Twin(m_prev[h1]));
        e.cw1 = far1 ? self : EdgeOf(m_next[h2]);
        e.ccw2 = far2 ? self : EdgeOf(Twin(m_prev[h2]));
        e.cw2 = far2 ? self : EdgeOf(m_next[h1]);
    }
}

void vdVoronoiDiagram::ClassifySides()
{
    const size_t nEdges = m_edges.size();
    m_side.assign(nEdges, vdSideNone);
    m_winding.assign(nEdges, kWindingUnknown);
    // Whether each node lies off the input, worked out once: the passes below ask it of every
    // edge end, in no order the nodes are stored in.
    utLargeVector<char> off(m_nodes.size());
    for (size_t n = 0; n < m_nodes.size(); ++n)
        off[n] = m_nodes[n].inputPoint < 0 && m_nodes[n].clearance > 0.0;
    // Which side of a segment an edge lies on, by its middle: +1 left, -1 right, 0 on the line.
    auto sideOf = [&](const vdKitEdge& e, const vdKitSegmentSite& seg) {
        const double mx = (m_nodes[e.n1].x + m_nodes[e.n2].x) / 2, my = (m_nodes[e.n1].y + m_nodes[e.n2].y) / 2;
        const double v = seg.a * mx + seg.b * my + seg.c;
        const double eps = 1e-12 * (1.0 + std::abs(seg.c) + std::abs(mx) + std::abs(my));
        return v > eps ? 1 : (v < -eps ? -1 : 0);
    };

    // Edges that meet at a node off the input lie in one face. Union-finds over the nodes join
    // such nodes: one over the edges without a segment that counts (few), which take the sides
    // of the edges with one that they meet off the input, directly or through other such edges;
    // one over all edges, whose sets are the faces. Each set's root is its least node, whatever
    // the order of the joins.
    const int nNodes = static_cast<int>(m_nodes.size());
    auto root = [](utLargeVector<int>& up, int n) {
        while (up[n] != n) {
            up[n] = up[up[n]];
            n = up[n];
        }
        return n;
    };
    auto join = [&root](utLargeVector<int>& up, int a, int b) {
        a = root(up, a);
        b = root(up, b);
        if (a != b)
            up[std::max(a, b)] = std::min(a, b);
    };
    utLargeVector<int> upSide(nNodes), up(nNodes);
    for (int n = 0; n < nNodes; ++n)
        upSide[n] = up[n] = n;
    utLargeVector<unsigned char> sideAtNode(nNodes, vdSideNone);

    // The side of each edge as the segments it borders see it, kept per edge and site (2 k + 0
    // the left site, 2 k + 1 the right one) for the winding below, with the first edge on each
    // side of every segment. A segment the input runs along both ways (turns 0) faces the same
    // area on both sides and says nothing about the edge's side. The joins above go in the same
    // pass, while the edge's ends are at hand.
    constexpr signed char kNoSegment = 2;
    utLargeVector<signed char> sideAt(2 * nEdges);
    utLargeVector<char> counting(nEdges, 0); // bit 0: the left site counts, bit 1: the right one
    utLargeVector<int> leftOf(m_sites.segments.size(), -1), rightOf(m_sites.segments.size(), -1);
    for (size_t k = 0; k < nEdges; ++k) {
        Beat(k);
        const vdKitEdge& e = m_edges[k];
        for (int j = 0; j < 2; ++j) {
            const vdKitSite& site = j == 0 ? e.left : e.right;
            if (site.kind != vdSiteSegment) {
                sideAt[2 * k + j] = kNoSegment;
                continue;
            }
            const vdKitSegmentSite& seg = m_sites.segments[site.index];
            const int side = sideOf(e, seg);
            sideAt[2 * k + j] = static_cast<signed char>(side);
            if (side != 0) {
                int& anchor = side > 0 ? leftOf[site.index] : rightOf[site.index];
                if (anchor < 0)
                    anchor = static_cast<int>(k);
            }
            if (seg.turns == 0)
                continue;
            counting[k] |= static_cast<char>(1 << j);
            if (side > 0)
                m_side[k] |= vdSideLeft;
            else if (side < 0)
                m_side[k] |= vdSideRight;
        }
        const bool off1 = off[e.n1], off2 = off[e.n2];
        if (counting[k]) {
            if (off1)
                sideAtNode[e.n1] |= m_side[k];
            if (off2)
                sideAtNode[e.n2] |= m_side[k];
        } else if (off1 && off2) {
            join(upSide, e.n1, e.n2);
        }
        if (off1 && off2)
            join(up, e.n1, e.n2);
    }
    for (int n = 0; n < nNodes; ++n)
        if (upSide[n] != n)
            sideAtNode[root(upSide, n)] |= sideAtNode[n];
    for (size_t k = 0; k < nEdges; ++k) {
        Beat(k);
        const vdKitEdge& e = m_edges[k];
        if (!counting[k] && (off[e.n1] || off[e.n2]))
            m_side[k] = sideAtNode[root(upSide, off[e.n1] ? e.n1 : e.n2)];
    }

    // The faces: the edges joined through nodes off the input; an edge between two points on
    // the input is a face of its own. A root holds its face's number as -(number + 1).
    utLargeVector<int> face(nEdges);
    int faces = 0;
    {
        // A parent always has a smaller number than its child, so one pass in order numbers
        // the roots and points every other node straight at its root. Nodes on the input are
        // never joined and never asked.
        for (int n = 0; n < nNodes; ++n) {
            if (!off[n])
                continue;
            if (up[n] == n)
                up[n] = -(faces++) - 1;
            else if (up[up[n]] >= 0)
                up[n] = up[up[n]];
        }
        auto faceOf = [&](int n) { return up[n] < 0 ? -up[n] - 1 : -up[up[n]] - 1; };
        for (size_t k = 0; k < nEdges; ++k) {
            Beat(k);
            const vdKitEdge& e = m_edges[k];
            face[k] = off[e.n1] ? faceOf(e.n1) : off[e.n2] ? faceOf(e.n2) : faces++;
        }
    }
    std::vector<int> parent(faces);
    std::vector<int> rise(faces, 0); // winding(face) - winding(parent)
    std::vector<char> torn(faces, 0); // the root's set met a contradiction
    for (int f = 0; f < faces; ++f)
        parent[f] = f;
    auto find = [&](int f, int& w) {
        w = 0;
        int r = f;
        while (parent[r] != r) {
            w += rise[r];
            r = parent[r];
        }
        // Point everything on the way straight at the root.
        int acc = w;
        while (parent[f] != f) {
            const int next = parent[f], step = rise[f];
            parent[f] = r;
            rise[f] = acc;
            acc -= step;
            f = next;
        }
        return r;
    };
    // winding(edge a) - winding(edge b) = d
    auto unite = [&](int a, int b, int d) {
        if (face[a] == face[b]) {
            // Most ties are between edges of one face (a segment's cell seen from one side):
            // nothing to join, and only a turn between them contradicts.
            if (d != 0) {
                int w;
                torn[find(face[a], w)] = 1;
            }
            return;
        }
        int wa, wb;
        const int ra = find(face[a], wa), rb = find(face[b], wb);
        if (ra == rb) {
            if (wa - wb != d)
                torn[ra] = 1;
            return;
        }
        parent[ra] = rb;
        rise[ra] = d - wa + wb;
        torn[rb] |= torn[ra];
    };
    int outside = -1;
    for (size_t k = 0; k < nEdges && outside < 0; ++k)
        if (m_far[m_edges[k].n1] || m_far[m_edges[k].n2])
            outside = static_cast<int>(k);
    // The first edge on each side of every segment ties the faces there together. Every edge
    // of one face on one side of a segment gives the same tie, so only the first of a run of
    // them is made (the edges of a segment's cell on one side mostly share a face).
    utLargeVector<int> tiedLeft(m_sites.segments.size(), -1), tiedRight(m_sites.segments.size(), -1);
    for (size_t k = 0; k < nEdges; ++k) {
        Beat(k);
        const vdKitEdge& e = m_edges[k];
        for (int j = 0; j < 2; ++j) {
            const int side = sideAt[2 * k + j];
            if (side == kNoSegment || side == 0)
                continue;
            const int index = (j == 0 ? e.left : e.right).index;
            const int edge = static_cast<int>(k);
            int& tied = side > 0 ? tiedLeft[index] : tiedRight[index];
            if (tied == face[k])
                continue;
            tied = face[k];
            if (side > 0)
                rightOf[index] >= 0 ? unite(edge, rightOf[index], m_sites.segments[index].turns)
                                    : unite(edge, leftOf[index], 0);
            else if (side < 0)
                leftOf[index] >= 0 ? unite(leftOf[index], edge, m_sites.segments[index].turns)
                                   : unite(edge, rightOf[index], 0);
        }
    }
    if (outside < 0)
        return;
    int wOut;
    const int rOut = find(face[outside], wOut);
    if (torn[rOut])
        return;
    std::vector<int> faceWinding(faces, kWindingUnknown);
    for (int f = 0; f < faces; ++f) {
        int w;
        if (find(f, w) == rOut)
            faceWinding[f] = w - wOut;
    }
    for (size_t k = 0; k < nEdges; ++k) {
        Beat(k);
        m_winding[k] = faceWinding[face[k]];
    }
}

void vdVoronoiDiagram::SetBeat(void (*beat)())
{
    m_beat = beat;
    m_beatThread = std::this_thread::get_id();
}

void vdVoronoiDiagram::TakeSquareRoots()
{
    if (!m_squared)
        return;
    for (vdKitNode& n : m_nodes)
        n.clearance = std::sqrt(n.clearance);
    m_squared = false;
}

double vdVoronoiDiagram::TrueClearance(int node) const
{
    return m_squared ? std::sqrt(m_nodes[node].clearance) : m_nodes[node].clearance;
}

inline vdVoronoiDiagram::EdgeShape vdVoronoiDiagram::Shape(int edge) const
{
    const vdKitEdge& e = m_edges[edge];
    if (!e.left.Exists() || !e.right.Exists())
        return shapeNone;
    if (e.left.kind == vdSitePoint && e.right.kind == vdSitePoint)
        return shapePointPoint;
    if (e.left.kind == vdSiteSegment && e.right.kind == vdSiteSegment)
        return shapeLinear;
    const vdKitSite& pt = e.left.kind == vdSitePoint ? e.left : e.right;
    const vdKitSegmentSite& seg = m_sites.segments[(e.left.kind == vdSiteSegment ? e.left : e.right).index];
    // A segment and its own end: the straight normal at that end.
    return (seg.start == pt.index || seg.end == pt.index) ? shapeLinear : shapeParabola;
}

bool vdVoronoiDiagram::EdgePointAt(int edge, double r, vdKitXY& out) const
{
    if (edge < 0 || edge >= static_cast<int>(m_edges.size()))
        return false;
    const vdKitEdge& e = m_edges[edge];
    const double r1 = TrueClearance(e.n1), r2 = TrueClearance(e.n2);
    const double lo = std::min(r1, r2), hi = std::max(r1, r2);
    const double slack = 1e-9 * (1.0 + hi);
    if (!(r >= lo - slack && r <= hi + slack))
        return false;
    r = std::clamp(r, lo, hi);
    const vdKitXY a{m_nodes[e.n1].x, m_nodes[e.n1].y}, b{m_nodes[e.n2].x, m_nodes[e.n2].y};
    const vdKitXY farEnd = r2 >= r1 ? b : a;
    const vdKitXY nearEnd = r2 >= r1 ? a : b;
    switch (Shape(edge)) {
    case shapeLinear: {
        if (hi - lo < 1e-21) {
            out = {(a.x + b.x) / 2, (a.y + b.y) / 2};
            return true;
        }
        const double t = (r - r1) / (r2 - r1);
        out = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        return true;
    }
    case shapePointPoint: {
        const vdKitXY p = SitePoint(e.left.index), q = SitePoint(e.right.index);
        const vdKitXY m{(p.x + q.x) / 2, (p.y + q.y) / 2};
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        const vdKitXY u{-(q.y - p.y) / len, (q.x - p.x) / len};
        const double h = len / 2;
        double side = Dot(Sub(farEnd, m), u);
        if (side == 0.0)
            side = Dot(Sub(nearEnd, m), u);
        const double s = std::sqrt(std::max(0.0, r * r - h * h)) * (side < 0 ? -1.0 : 1.0);
        out = {m.x + s * u.x, m.y + s * u.y};
        return true;
    }
    case shapeParabola: {
        const vdKitSite& pt = e.left.kind == vdSitePoint ? e.left : e.right;
        const vdKitSegmentSite& seg = m_sites.segments[(e.left.kind == vdSiteSegment ? e.left : e.right).index];
        const vdKitXY p = SitePoint(pt.index);
        vdKitXY n{seg.a, seg.b};
        double dp = seg.a * p.x + seg.b * p.y + seg.c;
        if (dp < 0) {
            n = {-n.x, -n.y};
            dp = -dp;
        }
        const vdKitXY tau{-n.y, n.x};
        double side = Dot(Sub(farEnd, p), tau);
        if (side == 0.0)
            side = Dot(Sub(nearEnd, p), tau);
        const double alpha = r - dp;
        const double beta = std::sqrt(std::max(0.0, r * r - alpha * alpha)) * (side < 0 ? -1.0 : 1.0);
        out = {p.x + alpha * n.x + beta * tau.x, p.y + alpha * n.y + beta * tau.y};
        return true;
    }
    case shapeNone:
        break;
    }
    return false;
}

void vdVoronoiDiagram::SplitEdge(int k, vdKitXY at, double clearance, int inputPoint)
{
    const int m = static_cast<int>(m_nodes.size());
    vdKitNode node;
    node.x = at.x;
    node.y = at.y;
    node.clearance = m_squared ? clearance * clearance : clearance;
    node.edge = k;
    node.inputPoint = inputPoint;
    m_nodes.push_back(node);
    m_far.push_back(0);

    // k keeps n1 -> m; the new edge runs m -> old n2 with the same sites.
    const int k2 = static_cast<int>(m_edges.size());
    vdKitEdge e2 = m_edges[k];
    e2.n1 = m;
    m_edges[k].n2 = m;
    m_edges.push_back(e2);
    if (m_nodes[e2.n2].edge == k)
        m_nodes[e2.n2].edge = k2;
    m_next.resize(2 * m_edges.size());
    m_prev.resize(2 * m_edges.size());
    const int h = 2 * k, t = h + 1, h2 = 2 * k2, t2 = h2 + 1;
    // Left cell: ... h, h2, old next(h) ...
    const int after = m_next[h] == t ? t2 : m_next[h];
    m_next[h2] = after;
    m_prev[after] = h2;
    m_next[h] = h2;
    m_prev[h2] = h;
    // Right cell: ... old prev(t), t2, t ...
    const int before = m_prev[t] == h ? h2 : m_prev[t];
    m_prev[t2] = before;
    m_next[before] = t2;
    m_next[t2] = t;
    m_prev[t] = t2;
}

void vdVoronoiDiagram::InsertMinimumNodes()
{
    if (m_minimumPassDone)
        return;
    const int count = static_cast<int>(m_edges.size());
    for (int k = 0; k < count; ++k) {
        Beat(static_cast<size_t>(k));
        const vdKitEdge& e = m_edges[k];
        // Most edges run straight between two segments, with no minimum inside; they are
        // passed over before their nodes are read.
        if ((e.left.kind == vdSiteSegment && e.right.kind == vdSiteSegment) || m_far[e.n1] || m_far[e.n2])
            continue;
        const vdKitXY a{m_nodes[e.n1].x, m_nodes[e.n1].y}, b{m_nodes[e.n2].x, m_nodes[e.n2].y};
        const EdgeShape shape = Shape(k);
        vdKitXY at, dir;
        double clearance = 0.0;
        int onInput = -1;
        if (shape == shapeLinear && (e.left.kind == vdSitePoint || e.right.kind == vdSitePoint)) {
            // The normal at the end of a lone segment end runs through that end.
            onInput = e.left.kind == vdSitePoint ? e.left.index : e.right.index;
            at = SitePoint(onInput);
            dir = Sub(b, a);
        } else if (shape == shapePointPoint) {
            const vdKitXY p = SitePoint(e.left.index), q = SitePoint(e.right.index);
            at = {(p.x + q.x) / 2, (p.y + q.y) / 2};
            dir = {-(q.y - p.y), q.x - p.x};
            clearance = std::hypot(q.x - p.x, q.y - p.y) / 2;
        } else if (shape == shapeParabola) {
            const vdKitSite& pt = e.left.kind == vdSitePoint ? e.left : e.right;
            const vdKitSegmentSite& seg = m_sites.segments[(e.left.kind == vdSiteSegment ? e.left : e.right).index];
            const vdKitXY p = SitePoint(pt.index);
            const double dp = seg.a * p.x + seg.b * p.y + seg.c;
            at = {p.x - seg.a * dp / 2, p.y - seg.b * dp / 2};
            dir = {-seg.b, seg.a};
            clearance = std::abs(dp) / 2;
        } else {
            continue;
        }
        const double s1 = Dot(Sub(a, at), dir), s2 = Dot(Sub(b, at), dir);
        const double margin = 1e-9 * std::hypot(dir.x, dir.y) * (1.0 + clearance);
        if ((s1 < -margin && s2 > margin) || (s1 > margin && s2 < -margin))
            SplitEdge(k, at, clearance, onInput);
    }
    // Links and sides are worked out again on first use (a normal through a segment's end only
    // gets its sides once it is split there).
    m_linked.store(false);
    m_classified.store(false);
    m_minimumPassDone = true;
}

void vdVoronoiDiagram::SelectInnerEdges(int side)
{
    EnsureSides();
    m_inner.clear();
    for (size_t k = 0; k < m_edges.size(); ++k) {
        Beat(k);
        const vdKitEdge& e = m_edges[k];
        if (e.deleted || !e.left.Exists() || !e.right.Exists())
            continue;
        // Where the input encloses its faces, the inner side is where it winds round
        // counter-clockwise (left) or clockwise (right); elsewhere the segments' own sides.
        const int w = m_winding[k];
        const bool inner = side == vdSideBoth || w == kWindingUnknown ? (m_side[k] & side) != 0
                           : side == vdSideLeft                     ? w > 0
                                                                    : w < 0;
        if (inner)
            m_inner.push_back(static_cast<int>(k));
    }
}

int vdVoronoiDiagram::Crossing(int half, double d) const
{
    const vdKitEdge& e = m_edges[half >> 1];
    if (e.deleted)
        return 0;
    double f0 = TrueClearance(e.n1), f1 = TrueClearance(e.n2);
    if (half & 1)
        std::swap(f0, f1);
    if (f0 < d && d <= f1)
        return 1;
    if (f0 >= d && d > f1)
        return -1;
    return 0;
}

std::vector<vdKitOffsetLoop> vdVoronoiDiagram::ComputeOffset(double distance, bool leftSide)
{
    TakeSquareRoots();
    InsertMinimumNodes();
    EnsureSides();
    std::vector<vdKitOffsetLoop> loops;
    if (!(distance > 0.0))
        return loops;
    const int wanted = leftSide ? vdSideLeft : vdSideRight;
    // The offset keeps its site on the right on the left side (it runs from a falling
    // crossing back around the cell to the rising one) and on the left on the right side.
    const int startKind = leftSide ? -1 : 1;
    const size_t nHalf = m_next.size();
    utLargeVector<char> used(nHalf, 0);
    for (size_t h0 = 0; h0 < nHalf; ++h0) {
        const int k0 = static_cast<int>(h0 >> 1);
        if (used[h0] || (m_side[k0] & wanted) == 0 || Crossing(static_cast<int>(h0), distance) != startKind)
            continue;
        vdKitOffsetLoop loop;
        int h = static_cast<int>(h0);
        bool closed = false;
        for (size_t guard = 0; guard < nHalf; ++guard) {
            used[h] = 1;
            vdKitOffsetElement el;
            el.site = HalfSite(h);
            el.edge = h >> 1;
            EdgePointAt(el.edge, distance, el.point);
            loop.push_back(el);
            int g = leftSide ? m_prev[h] : m_next[h];
            size_t steps = 0;
            while (g != h && Crossing(g, distance) != -startKind && ++steps < nHalf)
                g = leftSide ? m_prev[g] : m_next[g];
            if (g == h || steps >= nHalf)
                break;
            h = Twin(g);
            if (h == static_cast<int>(h0)) {
                closed = true;
                break;
            }
            if (used[h])
                break;
        }
        if (closed && !loop.empty())
            loops.push_back(std::move(loop));
    }
    return loops;
}

int vdVoronoiDiagram::FirstEdgeOf(const vdKitSite& site) const
{
    EnsureLinks();
    if (site.kind == vdSitePoint && site.index >= 0 && site.index < static_cast<int>(m_firstOfPoint.size()))
        return m_firstOfPoint[site.index];
    if (site.kind == vdSiteSegment && site.index >= 0 && site.index < static_cast<int>(m_firstOfSegment.size()))
        return m_firstOfSegment[site.index];
    return -1;
}

void vdVoronoiDiagram::UseCallerFrame()
{
    const double s = m_sites.scale, sx = m_sites.shiftX, sy = m_sites.shiftY;
    if (s == 1.0 && sx == 0.0 && sy == 0.0)
        return;
    for (vdKitNode& n : m_nodes) {
        n.x = n.x / s + sx;
        n.y = n.y / s + sy;
        n.clearance = m_squared ? n.clearance / (s * s) : n.clearance / s;
    }
    for (vdKitPointSite& p : m_sites.points) {
        p.x = p.x / s + sx;
        p.y = p.y / s + sy;
    }
    for (vdKitSegmentSite& seg : m_sites.segments) {
        const vdKitPointSite& a = m_sites.points[seg.start];
        seg.c = -(seg.a * a.x + seg.b * a.y);
    }
    m_sites.scale = 1.0;
    m_sites.shiftX = 0.0;
    m_sites.shiftY = 0.0;
}
