// The band of one curve in Voronoi mode: a walk along the edges of the second diagram that
// separate the curve's left band edge from its right one. The walk's nodes become the band nodes,
// the sites met on either side the boundaries.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "externallibs/powerapx/src/apx_assert.h"
#include "externallibs/powerapx/src/apx_curve.h"
#include "externallibs/powerapx/src/voronoi_side.h"

namespace apx {

namespace {
bool SitesDiffer(const VEdge& e) {
    const VSite l = e.getLeftSite(), r = e.getRightSite();
    return l.exists() && r.exists() && SiteSide(l) != SiteSide(r);
}

// Around node n from edge e (counter-clockwise) to the next edge whose sites lie on different
// sides of the band; -1 when the rotation comes back to e.
int NextBandEdge(const vdVoronoiKit& kit, int n, int e) {
    const VNode node(&kit, n);
    int k = VEdge(&kit, e).getNextEdge(node);
    for (int guard = 0; k >= 0 && k != e && guard <= kit.EdgeCount(); ++guard) {
        const VEdge edge(&kit, k);
        if (!edge.isDeleted() && SitesDiffer(edge)) return k;
        k = edge.getNextEdge(node);
    }
    return -1;
}

double EdgeLength2(const vdVoronoiKit& kit, int e) {
    const VEdge edge(&kit, e);
    return Len2(VNode(&kit, edge.getStartNode()).getPoint() - VNode(&kit, edge.getEndNode()).getPoint());
}

// A walk may not use an edge bordering one of the kit's bounding points: that is outside every band.
bool OnCorner(const VEdge& e) { return e.getLeftSite().isCorner() || e.getRightSite().isCorner(); }
// A node of the walk; it refers to the boundary pieces by index until the boundaries are complete:
// -1 none yet, -2 the end of the boundary.
struct WalkedNode {
    Pt pos;
    int left, right;
};

// The walk's nodes as the curve's band nodes, pruned and with their directions; false (and no
// nodes) when too few are left. Before any piece, an open band's nodes take the first one.
bool FinishBand(ApxCurve& curve, const std::vector<WalkedNode>& walked, bool closed) {
    auto piece = [&](const Boundary& b, int i) -> const BoundaryPiece* {
        if (i == -2 || b.empty() || (i < 0 && closed)) return nullptr;
        return &b[static_cast<size_t>(std::max(i, 0))];
    };
    for (const WalkedNode& w : walked) {
        BandNode b;
        b.pos = w.pos;
        b.left = piece(curve.leftBoundary, w.left);
        b.right = piece(curve.rightBoundary, w.right);
        curve.m_anodes.push_back(b);
    }
    PruneBandNodes(curve.m_anodes, closed);
    if (curve.m_anodes.size() < (closed ? 3u : 2u)) {
        curve.m_anodes.clear();
        return false;
    }
    SetBandNodeDirections(curve.m_anodes, closed);
    return true;
}
}  // namespace

void ApxCurve::CollectBoundarySites(VoronoiState& state, int node, int edge, VSite& last, bool side,
                                    std::vector<unsigned char>& visited, bool branch) {
    const vdVoronoiKit& kit = state.kit;
    const VEdge e(&kit, edge);
    APX_ASSERT(InEdgesList(kit, edge), "InEdgesList((int)edge)");
    if (e.isDeleted() || !e.getLeftSite().exists() || !e.getRightSite().exists() || OnCorner(e)) return;
    const VNode n(&kit, node);
    const VSite s = (e.getEndNode() == node) == side ? e.getLeftSite() : e.getRightSite();
    if (s.kind() == SEG) {
        APX_ASSERT(InSegsList(kit, s.idx()), "InSegsList((int)s)");
        if (!(s == last) && EdgeLength2(kit, edge) > 1e-24) {
            BoundaryPiece p;
            p.kind = 1;
            p.vertex = First();
            p.start = s.start().getPoint();
            p.end = s.end().getPoint();
            Boundary& b = side ? leftBoundary : rightBoundary;
            // A site met again right after a point of it adds nothing.
            if (b.empty() || !(b.back().start == p.start && b.back().end == p.end)) b.push_back(p);
            last = s;
        }
    } else if (s.kind() == PNT) {
        APX_ASSERT(InPntsList(kit, s.idx()), "InPntsList((int)s)");
        last = s;
    }
    if (n.inputPoint() >= 0 || visited[node]) return;
    // Branches between two sites of one side hang off the walk on that side; each is followed to
    // its end. A node is entered once per side, and a branch that comes back to the walk ends
    // there: what lies beyond belongs to later nodes of the walk.
    visited[node] = 1;
    if (branch) {
        for (int k = n.getEdge(), guard = 0; k >= 0 && guard <= kit.EdgeCount(); ++guard) {
            const VEdge around(&kit, k);
            if (!around.isDeleted() && SitesDiffer(around)) return;
            k = around.getNextEdge(n);
            if (k == n.getEdge()) break;
        }
    }
    int k = side ? e.getPrevEdge(n) : e.getNextEdge(n);
    for (int guard = 0; k >= 0 && k != edge && guard <= kit.EdgeCount(); ++guard) {
        const VEdge branch(&kit, k);
        if (!branch.isDeleted() && SitesDiffer(branch)) break;
        if (!branch.isDeleted() && branch.getLeftSite().exists() && branch.getRightSite().exists()) {
            const int other = branch.getOtherNode(n);
            if (other >= 0) CollectBoundarySites(state, other, k, last, side, visited, true);
        }
        k = side ? branch.getPrevEdge(n) : branch.getNextEdge(n);
    }
}

void PruneBandNodes(BandNodeList& nodes, bool closed) {
    auto prev = [&](BandNodeList::iterator it) { return it == nodes.begin() ? std::prev(nodes.end()) : std::prev(it); };
    auto next = [&](BandNodeList::iterator it) {
        auto n = std::next(it);
        return n == nodes.end() ? nodes.begin() : n;
    };
    auto a = nodes.begin();
    if (!closed && a != nodes.end()) ++a;  // an open chain keeps its ends
    while (a != nodes.end() && nodes.size() > 2) {
        if (!closed && std::next(a) == nodes.end()) break;
        const Pt c = prev(a)->pos, f = next(a)->pos;
        if (Len2(f - a->pos) < 1e-16 || Len2(c - a->pos) < 1e-16 || !IsTurnAcceptable(c, a->pos, f)) {
            const bool wasFirst = a == nodes.begin();
            a = nodes.erase(a);
            // After the first node the examination goes on with the one that has become second.
            if (wasFirst && a != nodes.end()) ++a;
        } else {
            ++a;
        }
    }
}

void SetBandNodeDirections(BandNodeList& nodes, bool closed) {
    constexpr double kEps = 1e-10;
    for (auto a = nodes.begin(); a != nodes.end(); ++a) {
        const bool first = a == nodes.begin(), last = std::next(a) == nodes.end();
        if (!closed && (first || last)) {
            const Pt other = first ? std::next(a)->pos : std::prev(a)->pos;
            a->dir = first ? Unit(other - a->pos) : Unit(a->pos - other);
            continue;
        }
        const Pt c = first ? std::prev(nodes.end())->pos : std::prev(a)->pos;
        const Pt f = last ? nodes.begin()->pos : std::next(a)->pos;
        APX_ASSERT(Len2(a->pos - f) > 1.0e-16 - kEps, "((Vertex)*ait).distance2(*nextA) > 1.0e-16 - EPS");
        APX_ASSERT(Len2(a->pos - c) > 1.0e-16 - kEps, "((Vertex)*ait).distance2(*prevA) > 1.0e-16 - EPS");
        a->dir = Unit(Unit(f - a->pos) + Unit(a->pos - c));
    }
}

bool ApxCurve::BuildVoronoiBand(VoronoiState& state) {
    FreeBoundaries();
    FreeBandNodes();
    const vdVoronoiKit& kit = state.kit;
    if (startEdge < 0 || !InEdgesList(kit, startEdge)) return false;
    const VEdge start(&kit, startEdge);
    if (!SitesDiffer(start)) return false;

    int n0 = startSide ? start.getStartNode() : start.getEndNode();
    int e0 = NextBandEdge(kit, n0, startEdge);
    for (int guard = 0; e0 >= 0 && EdgeLength2(kit, e0) < 1e-20 && guard <= kit.EdgeCount(); ++guard) {
        n0 = VEdge(&kit, e0).getOtherNode(VNode(&kit, n0));
        e0 = NextBandEdge(kit, n0, e0);
    }
    if (e0 < 0) return false;
    const int n1 = VEdge(&kit, e0).getOtherNode(VNode(&kit, n0));
    if (n1 < 0) return false;

    std::vector<WalkedNode> walked;
    std::vector<unsigned char> visitedLeft(static_cast<size_t>(kit.NodeCount()), 0);
    std::vector<unsigned char> visitedRight(static_cast<size_t>(kit.NodeCount()), 0);
    std::vector<unsigned char> onWalk(static_cast<size_t>(kit.NodeCount()), 0);
    VSite lastLeft, lastRight;
    auto lastIndex = [](const Boundary& b) { return b.empty() ? -1 : static_cast<int>(b.size()) - 1; };
    auto firstIndex = [](const Boundary& b) { return b.empty() ? -1 : 0; };

    int n = n0, e = e0;
    bool ok = false;
    for (int guard = 0; guard <= kit.EdgeCount(); ++guard) {
        CollectBoundarySites(state, n, e, lastLeft, true, visitedLeft, false);
        CollectBoundarySites(state, n, e, lastRight, false, visitedRight, false);
        const VNode node(&kit, n);
        const int next = NextBandEdge(kit, n, e);
        if (node.clearance() < 1e-12 || next < 0) break;
        const VEdge nextEdge(&kit, next);
        if (nextEdge.isDeleted() || !nextEdge.getLeftSite().exists() || !nextEdge.getRightSite().exists() ||
            OnCorner(nextEdge))
            break;
        // The walk never comes back to a node it passed, except to close the band at n1.
        if (onWalk[n]) break;
        onWalk[n] = 1;
        walked.push_back({node.getPoint(), lastIndex(leftBoundary), lastIndex(rightBoundary)});
        const int m = nextEdge.getOtherNode(node);
        if (m < 0) break;
        if (m == n1) {
            CollectBoundarySites(state, n1, next, lastLeft, true, visitedLeft, false);
            CollectBoundarySites(state, n1, next, lastRight, false, visitedRight, false);
            APX_ASSERT(!walked.empty(), "!m_anodes->empty()");
            walked.push_back({VNode(&kit, n1).getPoint(), firstIndex(leftBoundary), firstIndex(rightBoundary)});
            ok = true;
            break;
        }
        n = m;
        e = next;
    }
    if (!ok) return false;

    return FinishBand(*this, walked, true);
}

namespace {
// The node of the second diagram at p, or -1.
int NodeAt(const vdVoronoiKit& kit, Pt p) {
    int best = -1;
    double bestD = 1e-16;
    for (int i = 0; i < kit.NodeCount(); ++i) {
        const double d = Len2(VNode(&kit, i).getPoint() - p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}
}  // namespace

bool ApxCurve::BuildOpenVoronoiBand(VoronoiState& state) {
    FreeBoundaries();
    FreeBandNodes();
    const vdVoronoiKit& kit = state.kit;
    // The band of an open curve runs from the corner of its start cap to that of its end cap.
    const int startNode = NodeAt(kit, startCapPos), endNode = NodeAt(kit, endCapPos);
    if (startNode < 0 || endNode < 0) return false;
    const VNode s(&kit, startNode);
    const Pt inward = startNodePos - startCapPos;
    int e = -1;
    for (int k = s.getEdge(), guard = 0; k >= 0 && guard <= kit.EdgeCount(); ++guard) {
        const VEdge edge(&kit, k);
        const int other = edge.getOtherNode(s);
        if (!edge.isDeleted() && SitesDiffer(edge) && !OnCorner(edge) && other >= 0 &&
            Dot(VNode(&kit, other).getPoint() - s.getPoint(), inward) > 0.0) {
            e = k;
            break;
        }
        k = edge.getNextEdge(s);
        if (k == s.getEdge()) break;
    }
    if (e < 0) return false;

    std::vector<WalkedNode> walked{{startNodePos, 0, 0}};
    std::vector<unsigned char> visitedLeft(static_cast<size_t>(kit.NodeCount()), 0);
    std::vector<unsigned char> visitedRight(static_cast<size_t>(kit.NodeCount()), 0);
    std::vector<unsigned char> onWalk(static_cast<size_t>(kit.NodeCount()), 0);
    VSite lastLeft, lastRight;
    auto lastIndex = [](const Boundary& b) { return b.empty() ? -1 : static_cast<int>(b.size()) - 1; };
    int n = VEdge(&kit, e).getOtherNode(s);
    bool ok = false;
    for (int guard = 0; n >= 0 && guard <= kit.EdgeCount(); ++guard) {
        CollectBoundarySites(state, n, e, lastLeft, true, visitedLeft, false);
        CollectBoundarySites(state, n, e, lastRight, false, visitedRight, false);
        if (n == endNode) {
            walked.push_back({endNodePos, -2, -2});
            ok = true;
            break;
        }
        const VNode node(&kit, n);
        const int next = NextBandEdge(kit, n, e);
        if (node.clearance() < 1e-12 || next < 0 || onWalk[n]) break;
        const VEdge nextEdge(&kit, next);
        if (nextEdge.isDeleted() || !nextEdge.getLeftSite().exists() || !nextEdge.getRightSite().exists() ||
            OnCorner(nextEdge))
            break;
        onWalk[n] = 1;
        walked.push_back({node.getPoint(), lastIndex(leftBoundary), lastIndex(rightBoundary)});
        n = nextEdge.getOtherNode(node);
        e = next;
    }
    if (!ok) return false;
    return FinishBand(*this, walked, false);
}

}  // namespace apx
