// The Voronoi side of the approximation over the whole curve set: the first diagram of the input
// curves, the band edges of both sides taken from it (offsets, spokes and walls), and the second
// diagram of those band edges on which every curve walks its band.
#include <algorithm>
#include <cmath>
#include <utility>

#include "externallibs/powerapx/src/apx_assert.h"
#include "externallibs/powerapx/src/apx_curveset.h"
#include "externallibs/powerapx/src/apx_shared.h"
#include "externallibs/powerapx/src/voronoi_side.h"

namespace apx {

namespace {
// Kit coordinates are scaled, so they go back to world units before they are mixed with the input
// curves' positions.
Pt KitPoint(const vdVoronoiKit& kit, vdKitXY p) {
    APX_ASSERT(kit.Scale() > 0.0, "scale_factor > 0.0");
    const vdKitXY w = kit.ToWorld(p);
    return {w.x, w.y};
}
}  // namespace

VoronoiState::VoronoiState() { kit.SetQuiet(true); }

void VoronoiState::ClearLists() {
    offsets.clear();
    // The marker is an index into offsets and has to be reset together with it.
    marker = 0;
    isolated[0].clear();
    isolated[1].clear();
    candidates.clear();
    structure.clear();
}

// ---------------------------------------------------------------------------------------------
// The first diagram.

bool ComputeInputDiagram(VoronoiState& state, ApxCurveSet& set) {
    vdVoronoiKit& kit = state.kit;
    kit.Reset();
    kit.SetQuiet(true);
    kit.ResetRestartCount();
    int id = 0;
    for (auto& c : set.curves) {
        // Ids start at 1, so curve id sits at curves[id - 1] and -1 is free to mean no curve. Both
        // diagrams and the band builders rely on this numbering.
        c->curveId = ++id;
        c->lastSegSite = -1;
        c->startEdge = -1;
        c->startSide = false;
        c->leftSideEnd = c->rightSideEnd = Pt{};
        c->hasSideEnds = true;
        const vdSiteWords words{0, id, -1};
        int first = -1, prev = -1;
        ForEachVertex(*c, [&](ApxVertex* v) {
            if (first < 0)
                first = prev = kit.AddPoint(v->x, v->y, words);
            else
                prev = kit.AddPointSegment(v->x, v->y, prev, words);
        });
        // A closed curve gets its closing segment here, unless it has a single point, which would
        // give a segment of no length.
        if (c->IsClosed() && prev >= 0 && prev != first) kit.AddSegment(prev, first, words);
        // Only open curves record their end points; OnThisSide uses them to drop the offset that
        // runs round an end.
        c->firstInputPoint = c->IsClosed() ? -1 : first;
        c->lastInputPoint = c->IsClosed() ? -1 : prev;
    }
    // The box has to leave room for the wider offset: left 0.5 and right -0.3 give t = 0.5 and a
    // factor of 1 + floor(1.5) = 2. It must be set before the diagram is computed.
    const double t = std::max(std::fabs(set.left), std::fabs(set.right));
    kit.SetRescaling(false);
    kit.SetBoxFactor(1.0 + std::floor(3.0 * t));
    kit.ComputeVD();
    if (!kit.HasDiagram()) return false;
    kit.TakeSquareRoots();
    kit.RunPointPointPass();
    return true;
}

// At offset zero the band edge is the curve itself, so each input segment is taken over as it is
// and no walls or spokes are needed.
void InputSegmentsAsOffsets(VoronoiState& state) {
    const vdVoronoiKit& kit = state.kit;
    for (int i = 0; i < kit.SegmentCount(); ++i) {
        const VSite s(&kit, i, SEG);
        OffsetElement el;
        el.start = s.start().getPoint();
        el.end = s.end().getPoint();
        el.id1 = s.getCurveID();
        state.offsets.push_back(el);
    }
}

// Fills offsets with the left side first, then the right side, then the end caps. Both sides read
// the diagram left in the kit by ComputeInputDiagram, so the kit is freed after them.
bool ComputeBandOffsets(VoronoiState& state, ApxCurveSet& set) {
    state.ClearLists();
    bool ok = true;
    if (set.left == 0.0) {
        InputSegmentsAsOffsets(state);
    } else {
        SideOffsets side(state, set, set.left, state.isolated[0]);
        // Run stands before ok in the expression, so this side is processed whatever ok holds, and
        // one failure is enough to make the result false.
        ok = side.Run() && ok;
    }
    // Elements below the marker belong to the left side and those from it on to the right;
    // ComputeBandDiagram takes each site's side from this index.
    state.marker = state.offsets.size();
    if (set.right == 0.0) {
        InputSegmentsAsOffsets(state);
    } else {
        SideOffsets side(state, set, set.right, state.isolated[1]);
        ok = side.Run() && ok;
    }
    AddEndCaps(state, set);
    state.kit.FreeAll();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// One side of the first diagram.

SideOffsets::SideOffsets(VoronoiState& state, ApxCurveSet& set, double t, std::vector<IsolatedPoint>& isolated)
    : m_state(state), m_kit(state.kit), m_set(set), m_t(t), m_isolated(isolated) {
    // The marks are sized by the diagram now in the kit and start empty, so an object serves one
    // side of one diagram and must be made before the kit is freed.
    m_nodeMark.assign(static_cast<size_t>(m_kit.NodeCount()), 0);
    m_edgeWall.assign(static_cast<size_t>(m_kit.EdgeCount()), 0);
    m_onPath.assign(static_cast<size_t>(m_kit.NodeCount()), 0);
    m_seen.assign(static_cast<size_t>(m_kit.NodeCount()), 0);
    m_edgeNumber.assign(static_cast<size_t>(m_kit.EdgeCount()), -1);
    // Enough for every walk of a sound diagram many times over; a walk past it gives up the run.
    m_budget = 64L * (m_kit.EdgeCount() + 16);
}

// A node on an input point is a boundary for the walks: they neither enter it nor go through it.
bool SideOffsets::OnPoint(int node) const { return VNode(&m_kit, node).inputPoint() >= 0; }

// Adds the node to the structure list once. The -1 says that it did not come from an offset
// element, so AddPointRegionWalls starts from the edges around it.
void SideOffsets::MarkStructure(int node) {
    if (m_nodeMark[node]) return;
    m_state.structure.push_back({node, -1});
    m_nodeMark[node] = 1;
}

// The kit's offset passes round both ends of an open curve. An element is kept when it does not
// belong to an end point and its edge is flagged for the wanted side alone; an edge flagged for
// both sides or for neither is dropped. Closed curves keep everything.
bool SideOffsets::OnThisSide(const vdKitOffsetElement& el) const {
    const int id = VSite(&m_kit, el.site).getCurveID();
    if (id < 1 || id > static_cast<int>(m_set.curves.size())) return true;
    const ApxCurve& curve = *m_set.curves[id - 1];
    if (curve.IsClosed()) return true;
    if (el.site.kind == vdSitePoint && InPntsList(m_kit, el.site.index)) {
        const int input = m_kit.Point(el.site.index).inputIndex;
        if (input >= 0 && (input == curve.firstInputPoint || input == curve.lastInputPoint)) return false;
    }
    if (!InEdgesList(m_kit, el.edge)) return false;
    const int wanted = m_t > 0.0 ? vdSideLeft : vdSideRight;
    const int sides = m_kit.EdgeSide(el.edge);
    return (sides & wanted) != 0 && (sides & ~wanted & vdSideBoth) == 0;
}

// Records a piece of a diagram edge as a band edge shared by the curves on either side of it.
// Setting the edge's mark first is what keeps callers, which test it, from adding the same edge
// twice.
void SideOffsets::AddWall(int edge, Pt from, Pt to) {
    m_edgeWall[edge] = 1;
    const VEdge e(&m_kit, edge);
    OffsetElement el;
    el.start = from;
    el.end = to;
    el.id1 = e.getLeftSite().getCurveID();
    el.id2 = e.getRightSite().getCurveID();
    m_state.offsets.push_back(el);
}

void SideOffsets::ComputeVoronoiOffsets() {
    vdVoronoiKit& kit = m_state.kit;
    const double d = std::fabs(m_t);
    APX_ASSERT(kit.Scale() > 0.0, "scale_factor > 0.0");
    // The kit measures in its own scaled units: at a scale of 0.25 an offset of 2 is asked for as
    // 0.5.
    kit.ComputeOffset(kit.Scale() * d, m_t > 0.0);
    m_flat.clear();
    // Our kit runs a left-side offset with its site on the right (clockwise around points), a
    // right-side one with its site on the left.
    const bool ccw = m_t < 0.0;
    for (const vdKitOffsetLoop& loop : kit.Offsets()) {
        const size_t n = loop.size();
        for (size_t i = 0; i < n; ++i) {
            const vdKitOffsetElement& el = loop[i];
            // An element stores its starting point, so its end is the start of the next one round
            // the loop. Neighbours come from the whole loop, including elements that OnThisSide
            // drops. Adding n before subtracting keeps the unsigned index valid: with n = 4 and i
            // = 0 the previous element is 3.
            const vdKitOffsetElement& next = loop[(i + 1) % n];
            const vdKitOffsetElement& prev = loop[(i + n - 1) % n];
            if (!OnThisSide(el)) continue;
            // Candidates refer to kept elements by their position in m_flat, so nothing may be
            // removed from it until Run has finished with them.
            const int flat = static_cast<int>(m_flat.size());
            m_flat.push_back(el);
            const Pt p = KitPoint(kit, el.point);
            const Pt q = KitPoint(kit, next.point);
            const VEdge e(&kit, el.edge);
            const int n1 = e.getStartNode(), n2 = e.getEndNode();
            int inner = n2, outer = n1;
            // The offset point lies on this diagram edge. The end with the smaller clearance is
            // nearer to the curves and is where walls may be needed; the other lies outwards.
            if (VNode(&kit, n1).clearance() < VNode(&kit, n2).clearance()) {
                inner = n1;
                outer = n2;
            }
            // Marking the outer node makes it a place where AddMedialWalls stops and reports that
            // band structure was reached.
            if (outer >= 0) m_nodeMark[outer] = 1;
            if (inner >= 0 && !OnPoint(inner)) {
                // The same record goes into two lists: candidates feed the medial walls, structure
                // feeds the walls around input points.
                m_state.candidates.push_back({inner, flat});
                m_state.structure.push_back({inner, flat});
            } else if (inner >= 0 && m_set.twoSided && el.site.kind != vdSitePoint &&
                       prev.site.kind != vdSitePoint) {
                const VSite v(&kit, VNode(&kit, inner).inputPoint(), PNT);
                const Pt vp = v.getPoint();
                const double j = Len(vp - p);
                // Two straight offsets meet at p, farther than d from the input vertex. The spoke
                // runs from p towards the vertex and stops at distance d from it: at a
                // right-angled corner with d = 1, j is 1.414 and the spoke is 0.414 long.
                if (j > d) {
                    OffsetElement spoke;
                    spoke.start = p;
                    spoke.end = p + (vp - p) * ((j - d) / j);
                    spoke.id1 = v.getCurveID();
                    m_state.offsets.push_back(spoke);
                }
            }
            OffsetElement out;
            out.start = p;
            out.end = q;
            if (el.site.kind == vdSitePoint) {
                const VSite s(&kit, el.site);
                out.id1 = s.getCurveID();
                APX_ASSERT(out.id1 > 0, "VSite(offelem->site, PNT).getCurveID() > 0");
                // An arc whose ends are less than 1e-9 apart has no usable direction and stays a
                // plain element between its two points.
                if (Len2(q - p) > 1e-18) {
                    out.kind = 1;
                    out.centre = s.getPoint();
                    out.ccw = ccw;
                }
            } else {
                const VSite s(&kit, el.site);
                out.id1 = s.getCurveID();
                APX_ASSERT(out.id1 > 0, "VSite(offelem->site, SEG).getCurveID() > 0");
            }
            m_state.offsets.push_back(out);
        }
    }
}

// Walks the diagram from node d, reached through edge c, or in every direction when c is -1. It
// returns true when the way leads to marked structure or out past the offset distance. Edges on
// such a way become walls as the recursion returns, while branches that end at an input point get
// none.
bool SideOffsets::AddMedialWalls(int c, int d, bool recursive) {
    if (--m_budget < 0) return false;
    if (d < 0) return false;
    const VNode node(&m_kit, d);
    if (c >= 0 && OnPoint(d)) return false;
    bool result = false;
    // At a marked node an incoming walk is done, but a walk that starts here still looks at the
    // edges around it.
    if (m_nodeMark[d]) {
        result = true;
        if (c >= 0) return true;
    }
    const double t = std::fabs(m_t);
    // This node is at least as far out as the offset, so the branch has left the inner region. The
    // tolerance treats a node less than 1e-10 beyond the offset as still inside.
    if (node.clearance() - 1e-10 > t) return true;
    // A node already on the way here is not entered again: unmarked inner nodes may form a cycle.
    if (m_onPath[d]) return result;
    m_onPath[d] = 1;
    // With an entry edge the turn begins after it and ends when it comes round again; without one
    // it makes a full turn. The guard bounds the turn if the ring of edges does not close.
    const int first = c >= 0 ? VEdge(&m_kit, c).getNextEdge(node) : node.getEdge();
    const int stop = c >= 0 ? c : first;
    int e = first;
    for (int guard = 0; e >= 0 && guard <= m_kit.EdgeCount(); ++guard) {
        if (c >= 0 && e == c) break;
        const VEdge edge(&m_kit, e);
        const int l = edge.getOtherNode(node);
        if (l >= 0 && !edge.isDeleted()) {
            // An edge to a marked node inside the offset distance is a wall over its whole length
            // and needs no further walk. Its ends are marked at once, so later edges and
            // candidates see them as structure.
            if (m_nodeMark[l] && !m_edgeWall[e] && VNode(&m_kit, l).clearance() < t) {
                AddWall(e, VNode(&m_kit, edge.getStartNode()).getPoint(), VNode(&m_kit, edge.getEndNode()).getPoint());
                MarkStructure(edge.getStartNode());
                MarkStructure(edge.getEndNode());
                result = true;
            } else if (AddMedialWalls(e, l, true)) {
                result = true;
            }
        }
        e = edge.getNextEdge(node);
        if (e == stop) break;
    }
    m_onPath[d] = 0;
    // The entry edge is added after the branches behind it, once one of them has succeeded. Run
    // passes false because its entry edge is cut by the offset, and it adds the shorter wall
    // itself.
    if (recursive && result && c >= 0 && !m_edgeWall[c]) {
        const VEdge entry(&m_kit, c);
        AddWall(c, VNode(&m_kit, entry.getStartNode()).getPoint(), VNode(&m_kit, entry.getEndNode()).getPoint());
        MarkStructure(entry.getStartNode());
        MarkStructure(entry.getEndNode());
    }
    return result;
}

// True on the border between the given curve and another one. An edge between two sites of the
// same curve, or between two other curves, does not count, nor does a deleted edge or one lacking
// a site.
bool SideOffsets::HasOneSiteOn(int edge, int curveId) const {
    const VEdge e(&m_kit, edge);
    if (e.isDeleted()) return false;
    const VSite l = e.getLeftSite(), r = e.getRightSite();
    if (!l.exists() || !r.exists()) return false;
    return (l.getCurveID() == curveId) != (r.getCurveID() == curveId);
}

// Finds the edge by which a walk round the segment's cell comes back to the segment's start point
// on this side. Returns -1 when the cell has no first edge, a turn fails or the step limit runs
// out.
int SideOffsets::EdgeAtStartOf(int segment) const {
    const VSite s(&m_kit, segment, SEG);
    const int startPoint = s.start().idx();
    int edge = s.getFirstEdge();
    if (startPoint < 0 || !InEdgesList(m_kit, edge)) return -1;
    const bool left = m_t > 0.0;
    const VEdge firstEdge(&m_kit, edge);
    const bool sIsLeft = firstEdge.getLeftSite() == s;
    // The first direction depends on the side and on which hand of the edge the segment lies, so
    // that both sides walk the cell in opposite senses. Left with the segment on the left starts
    // at the end node, and so does right with it on the right.
    int node = left == sIsLeft ? firstEdge.getEndNode() : firstEdge.getStartNode();
    // Round the segment's cell, turning the same way at every node, until the way arrives at its
    // start point from a node elsewhere: that arrival lies on this side of the curve.
    for (int guard = 0; guard <= m_kit.EdgeCount() && node >= 0; ++guard) {
        const VEdge cur(&m_kit, edge);
        const VNode n(&m_kit, node);
        const int next = left ? cur.getPrevEdge(n) : cur.getNextEdge(n);
        if (next < 0) return -1;
        const int far = VEdge(&m_kit, next).getOtherNode(n);
        edge = next;
        node = far;
        if (node >= 0 && VNode(&m_kit, node).inputPoint() == startPoint &&
            VNode(&m_kit, VEdge(&m_kit, edge).getOtherNode(VNode(&m_kit, node))).inputPoint() != startPoint)
            return edge;
    }
    return -1;
}

// Looks for the first edge that borders another curve, without passing through input points, and
// returns -1 if there is none. Visited nodes are added to seen so that the caller can clear their
// marks.
int SideOffsets::SearchOtherCurve(int edge, int node, int curveId, std::vector<int>& seen) {
    // Depth first with a stack of its own: a diagram of many curves is deeper than the call stack.
    std::vector<std::pair<int, int>> stack{{edge, node}};
    while (!stack.empty()) {
        const auto [e, k] = stack.back();
        stack.pop_back();
        // The edge is tested before its far node, so a border edge is found even when it ends at
        // an input point or at a node already visited.
        if (HasOneSiteOn(e, curveId)) return e;
        if (k < 0 || m_seen[k] || OnPoint(k)) continue;
        m_seen[k] = 1;
        seen.push_back(k);
        const VNode n(&m_kit, k);
        // Pushed in reverse, so the edges around the node are taken in their turning order.
        std::vector<int> around;
        const int first = n.getEdge();
        int f = first;
        for (int guard = 0; f >= 0 && guard <= m_kit.EdgeCount(); ++guard) {
            if (f != e && !VEdge(&m_kit, f).isDeleted()) around.push_back(f);
            f = VEdge(&m_kit, f).getNextEdge(n);
            if (f == first) break;
        }
        for (auto it = around.rbegin(); it != around.rend(); ++it) stack.push_back({*it, VEdge(&m_kit, *it).getOtherNode(n)});
    }
    return -1;
}

// Returns the node with the greatest clearance in the region reachable without crossing an input
// point; the first one found wins a tie. The result is -1 when the start itself is on an input
// point.
int SideOffsets::DeepestNode(int node, std::vector<int>& seen) {
    int best = -1;
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int k = stack.back();
        stack.pop_back();
        if (k < 0 || m_seen[k] || OnPoint(k)) continue;
        m_seen[k] = 1;
        seen.push_back(k);
        const VNode n(&m_kit, k);
        if (best < 0 || n.clearance() > VNode(&m_kit, best).clearance()) best = k;
        const int first = n.getEdge();
        int e = first;
        for (int guard = 0; e >= 0 && guard <= m_kit.EdgeCount(); ++guard) {
            const VEdge next(&m_kit, e);
            if (!next.isDeleted()) stack.push_back(next.getOtherNode(n));
            e = next.getNextEdge(n);
            if (e == first) break;
        }
    }
    return best;
}

// Handles a side on which the region beside the curve closes before the offset distance, so that
// the kit's offset gives no edge to start from. It either records the farthest point as the whole
// band edge or marks the closed border with other curves. It relies on RecordLastSegments having
// run for this diagram.
void SideOffsets::FindOffsetEnd(ApxCurve& curve, int curveId) {
    const bool left = m_t > 0.0;
    const double t = std::fabs(m_t);
    // A curve of a single point has no segment and is left alone.
    if (!InSegsList(m_kit, curve.lastSegSite)) return;
    const int start = EdgeAtStartOf(curve.lastSegSite);
    if (start < 0) return;
    const int startPoint = VSite(&m_kit, curve.lastSegSite, SEG).start().idx();
    const VEdge e0(&m_kit, start);
    const int n1 = e0.getStartNode();
    const int away = n1 >= 0 && VNode(&m_kit, n1).inputPoint() != startPoint ? n1 : e0.getEndNode();
    // The searches mark the nodes they pass; the marks are cleared again for the next search.
    std::vector<int> seen;
    auto unsee = [&] {
        for (int k : seen) m_seen[k] = 0;
        seen.clear();
    };
    const int found = SearchOtherCurve(start, away, curveId, seen);
    unsee();

    if (found < 0) {
        // No other curve on this side: the band collapses to the point farthest from the curve.
        const int deepest = DeepestNode(away, seen);
        unsee();
        // A deepest node beyond the offset distance means a real offset exists here, and a marked
        // one is already structure; in both cases there is nothing to collapse.
        if (deepest < 0 || !(VNode(&m_kit, deepest).clearance() - 1e-10 < t) || m_nodeMark[deepest]) return;
        m_state.candidates.push_back({deepest, -1});
        MarkStructure(deepest);
        const Pt p = VNode(&m_kit, deepest).getPoint();
        // The point has no length to be a band edge, so ComputeBandDiagram adds it later as a
        // point site of this side.
        m_isolated.push_back({p, curveId});
        (left ? curve.leftSideEnd : curve.rightSideEnd) = p;
        return;
    }

    // Along the border between this curve and the others: when it closes within the width, its
    // nodes become band-edge structure, from which the walls between the curves grow.
    const VEdge f(&m_kit, found);
    if (f.getStartNode() < 0 || m_nodeMark[f.getStartNode()]) return;
    // The starting direction keeps the curve on the same hand of the walk whichever way the found
    // edge is stored.
    int node = f.getLeftSite().getCurveID() == curveId ? f.getEndNode() : f.getStartNode();
    const int firstNode = node;
    int edge = found;
    std::vector<int> collected;
    for (int guard = 0; node >= 0 && guard <= m_kit.EdgeCount(); ++guard) {
        const VNode n(&m_kit, node);
        // One node at or beyond the width means the border does not close inside it. Nothing has
        // been marked up to this point, so giving up here leaves no partial result.
        if (--m_budget < 0 || n.clearance() >= t || m_nodeMark[node]) return;
        int next = edge;
        // Turns about the node until the next edge that still separates this curve from another,
        // which keeps the walk on the border where several curves meet.
        for (int turn = 0; turn <= m_kit.EdgeCount(); ++turn) {
            next = left ? VEdge(&m_kit, next).getNextEdge(n) : VEdge(&m_kit, next).getPrevEdge(n);
            if (next < 0 || next == edge || HasOneSiteOn(next, curveId)) break;
        }
        if (next < 0) return;
        const VEdge step(&m_kit, next);
        collected.push_back(step.getStartNode());
        collected.push_back(step.getEndNode());
        node = step.getOtherNode(n);
        edge = next;
        if (edge == found || node == firstNode) {
            // Each step stored both of its ends, so inner nodes appear twice; the mark check lets
            // each through once.
            for (int k : collected) {
                if (k < 0 || m_nodeMark[k]) continue;
                m_state.candidates.push_back({k, -1});
                MarkStructure(k);
            }
            return;
        }
    }
}

// Later segments overwrite earlier ones, which leaves each curve with its highest segment index.
void SideOffsets::RecordLastSegments() {
    const int curves = static_cast<int>(m_set.curves.size());
    for (int i = 0; i < m_kit.SegmentCount(); ++i) {
        const int id = VSite(&m_kit, i, SEG).getCurveID();
        APX_ASSERT(id - 1 > -1, "s.getCurveID() - 1 > -1");
        if (id >= 1 && id <= curves) m_set.curves[id - 1]->lastSegSite = i;
    }
}

// The order matters: offsets create the marks and the first candidates, FindOffsetEnd adds
// candidates for sides that closed early, and the walls then grow from all of them. The lists are
// emptied at the end because their indices refer to this side's m_flat.
bool SideOffsets::Run() {
    ComputeVoronoiOffsets();
    RecordLastSegments();
    for (auto& c : m_set.curves) FindOffsetEnd(*c, c->curveId);
    // Walls from the candidate nodes, in the order they were recorded.
    for (size_t i = 0; i < m_state.candidates.size(); ++i) {
        const NodeRecord rec = m_state.candidates[i];
        const int e = rec.elem >= 0 ? m_flat[rec.elem].edge : -1;
        if (AddMedialWalls(e, rec.node, false) && e >= 0 && !m_edgeWall[e]) {
            m_edgeWall[e] = 1;
            const VEdge edge(&m_kit, e);
            OffsetElement wall;
            // This wall covers the part of the edge from the inner node to where the offset
            // crosses it, not the whole edge.
            wall.start = VNode(&m_kit, rec.node).getPoint();
            wall.end = KitPoint(m_kit, m_flat[rec.elem].point);
            wall.id1 = edge.getLeftSite().getCurveID();
            wall.id2 = edge.getRightSite().getCurveID();
            m_state.offsets.push_back(wall);
            MarkStructure(rec.node);
        }
    }
    if (m_set.twoSided) AddPointRegionWalls();
    m_state.candidates.clear();
    m_state.structure.clear();
    m_state.kit.FreeOffsets();
    m_flat.clear();
    return !Exhausted();
}

// Numbers the input points around a node in the order a depth-first walk meets them, and gives
// each edge the last number handed out before the walk goes through it. With edges to point P, to
// an inner node leading to point Q, and to point R, the three edges get 1, 1 and 3, as Q takes 2
// inside the recursion.
void SideOffsets::NumberPointRegions(int node) {
    if (--m_budget < 0 || node < 0 || m_onPath[node]) return;
    m_onPath[node] = 1;
    const VNode n(&m_kit, node);
    const int first = n.getEdge();
    int e = first;
    for (int guard = 0; e >= 0 && guard <= m_kit.EdgeCount(); ++guard) {
        const VEdge edge(&m_kit, e);
        const int far = edge.getOtherNode(n);
        if (far >= 0 && !edge.isDeleted() && !m_nodeMark[far] && !m_onPath[far]) {
            const int point = VNode(&m_kit, far).inputPoint();
            int number = m_lastNumber;
            if (point < 0) {
                NumberPointRegions(far);
            } else if (!m_points.empty() && m_points.back().site == point) {
                // Meeting the point just recorded again adds no new region, so this edge is left
                // unnumbered.
                number = -1;
            } else {
                number = ++m_lastNumber;
                m_points.push_back({number, point, VSite(&m_kit, point, PNT).getPoint()});
            }
            if (m_edgeNumber[e] == -1) m_numbered.push_back(e);
            m_edgeNumber[e] = number;
        }
        e = edge.getNextEdge(n);
        if (e == first) break;
    }
    // Clearing the mark on the way out limits it to the current path, which is enough to stop
    // cycles.
    m_onPath[node] = 0;
}

// Extends a wall from x along edge e towards node o, as far as the circles of radius t around the
// numbered input points allow. The points are shared by the whole recursion, and one that has been
// dealt with is taken off the front for later edges too.
void SideOffsets::AddCircleWalls(int e, int o, Pt x) {
    if (--m_budget < 0 || e < 0 || o < 0 || m_points.empty()) return;
    const int number = m_edgeNumber[e];
    if (number == -1 || number < m_points.front().number) return;
    const VEdge edge(&m_kit, e);
    const VNode on(&m_kit, o);
    const int other = edge.getOtherNode(on);
    if (other < 0) return;
    const Pt op = on.getPoint(), fp = VNode(&m_kit, other).getPoint();
    const double t = std::fabs(m_t), t2 = t * t;
    bool kept = false;
    Pt crossing;
    double nearest = 0.0;
    while (!m_points.empty() && number >= m_points.front().number) {
        const Pt v = m_points.front().pos;
        const double dIn = Len2(op - v), dOut = Len2(fp - v);
        // The edge enters this point's circle before it reaches o. The crossing nearest to o is
        // kept, and one that coincides with x is ignored because its wall would have no length.
        if (dIn < t2 && dOut > t2) {
            const Pt k = CircleCrossing(fp, op, v, t);
            if (Len2(k - x) > 1e-24 && (!kept || Len2(k - op) < nearest)) {
                kept = true;
                crossing = k;
                nearest = Len2(k - op);
            }
        } else if (dOut >= t2) {
            // The circle does not cut the edge, so the wall takes all of it and goes on into the
            // unmarked neighbours from o. Both ends are marked before the recursion, which keeps
            // it from turning back.
            if (!m_edgeWall[e]) AddWall(e, x, op);
            m_edgeWall[e] = 1;
            m_nodeMark[o] = 1;
            m_nodeMark[other] = 1;
            const int first = on.getEdge();
            int f = first;
            for (int guard = 0; f >= 0 && guard <= m_kit.EdgeCount(); ++guard) {
                const VEdge next(&m_kit, f);
                const int far = next.getOtherNode(on);
                if (far >= 0 && !next.isDeleted() && !m_nodeMark[far]) AddCircleWalls(f, far, op);
                f = next.getNextEdge(on);
                if (f == first) break;
            }
            return;
        }
        m_points.pop_front();
    }
    if (kept && !m_edgeWall[e]) AddWall(e, x, crossing);
}

void SideOffsets::AddPointRegionWalls() {
    const size_t count = m_state.structure.size();
    for (size_t i = 0; i < count; ++i) {
        const NodeRecord rec = m_state.structure[i];
        // Numbers are relative to one starting node, so those of the previous record are wiped
        // first. The list of numbered edges spares a pass over the whole diagram.
        for (int e : m_numbered) m_edgeNumber[e] = -1;
        m_numbered.clear();
        m_points.clear();
        m_lastNumber = 0;
        NumberPointRegions(rec.node);
        if (rec.elem >= 0) {
            AddCircleWalls(m_flat[rec.elem].edge, rec.node, KitPoint(m_kit, m_flat[rec.elem].point));
            continue;
        }
        const VNode n(&m_kit, rec.node);
        const int first = n.getEdge();
        int e = first;
        for (int guard = 0; e >= 0 && guard <= m_kit.EdgeCount(); ++guard) {
            const VEdge edge(&m_kit, e);
            AddCircleWalls(e, edge.getOtherNode(n), n.getPoint());
            e = edge.getNextEdge(n);
            if (e == first) break;
        }
    }
    for (int e : m_numbered) m_edgeNumber[e] = -1;
    m_numbered.clear();
    m_points.clear();
}

// Closes the band at both ends of each open curve with two short segments per end, meeting at a
// corner slightly beyond it. Closed curves and curves with fewer than two vertices have no ends to
// close.
void AddEndCaps(VoronoiState& state, ApxCurveSet& set) {
    const double width = set.left - set.right;
    const double beyond = 0.02 * width;
    for (auto& c : set.curves) {
        if (c->IsClosed() || c->Count() < 2) continue;
        const ApxVertex* first = c->First();
        const ApxVertex* last = c->Last();
        const Pt s0 = first->Pos(), s1 = last->Pos();
        const Pt u0 = Unit(NextVertex(first)->Pos() - s0), u1 = Unit(s1 - PrevVertex(last)->Pos());
        const Pt n0 = Perp(u0), n1 = Perp(u1);
        // The corner sits on the band's middle unless the end is fixed to the input point: left
        // 1.5 and right -0.5 shift it by 0.5 along the normal. With that width of 2 it stands 0.04
        // beyond the end.
        const double m0 = c->startFixed ? 0.0 : 0.5 * (set.left + set.right);
        const double m1 = c->endFixed ? 0.0 : 0.5 * (set.left + set.right);
        c->startNodePos = s0 + m0 * n0;
        c->endNodePos = s1 + m1 * n1;
        const Pt corner0 = c->startNodePos - beyond * u0, corner1 = c->endNodePos + beyond * u1;
        auto element = [&](Pt a, Pt b) {
            OffsetElement el;
            el.start = a;
            el.end = b;
            el.id1 = c->curveId;
            return el;
        };
        // The first side's caps go before the marker, the second side's after everything.
        const auto at = state.offsets.begin() + static_cast<std::ptrdiff_t>(state.marker);
        // The insertion point is worked out anew for each curve, because inserting and appending
        // invalidate iterators. With the marker at 5 in a list of 9, the left caps take places 5
        // and 6, the marker becomes 7 and the right caps are appended as 11 and 12.
        state.offsets.insert(at, {element(corner0, s0 + set.left * n0), element(s1 + set.left * n1, corner1)});
        state.marker += 2;
        state.offsets.push_back(element(s0 + set.right * n0, corner0));
        state.offsets.push_back(element(corner1, s1 + set.right * n1));
        c->startCapPos = corner0;
        c->endCapPos = corner1;
    }
}

// ---------------------------------------------------------------------------------------------
// The second diagram.

void AddArcChords(vdVoronoiKit& kit, bool outside, double x, const vdSiteWords& words, const OffsetElement& arc) {
    std::vector<Pt> inner;
    // Ends closer than 1e-12 leave no arc to divide, so the element is added as a single segment.
    if (Len2(arc.end - arc.start) >= 1e-24) {
        auto angle = [&](Pt p) { return std::atan2(p.y - arc.centre.y, p.x - arc.centre.x); };
        // The sweep is measured in the arc's own direction and brought up to zero or more.
        // Counter-clockwise from 170 to -170 degrees gives -340, which becomes 20.
        double sweep = arc.ccw ? angle(arc.end) - angle(arc.start) : angle(arc.start) - angle(arc.end);
        while (sweep < 0.0) sweep += 2.0 * kPi;
        // More than a half-turn becomes its chord.
        if (sweep <= kPi) inner = FlattenArc({arc.centre, arc.start, arc.end, arc.ccw}, x, outside);
    }
    // The chords form one chain through shared points, and each carries the words of the arc it
    // came from.
    int prev = kit.AddPoint(arc.start.x, arc.start.y, words);
    for (Pt p : inner) prev = kit.AddPointSegment(p.x, p.y, prev, words);
    kit.AddPointSegment(arc.end.x, arc.end.y, prev, words);
}

// Builds a diagram from the band edges, finds for each curve an edge running between its two
// sides, and lets the curve walk its band from there. It returns false when the kit gives no
// diagram; with no band edges it succeeds and leaves the curves as they are.
bool ComputeBandDiagram(VoronoiState& state, ApxCurveSet& set) {
    if (state.offsets.empty()) return true;
    vdVoronoiKit& kit = state.kit;
    kit.Reset();
    kit.SetQuiet(true);
    kit.ResetRestartCount();
    const double width = set.left - set.right;
    for (size_t i = 0; i < state.offsets.size(); ++i) {
        const OffsetElement& el = state.offsets[i];
        // The first word is the side, 1 for left and 0 for right; the other two are the curves
        // that share the element.
        const int side = i < state.marker ? 1 : 0;
        const vdSiteWords words{side, el.id1, el.id2};
        if (el.kind == 1) {
            // True for the band edge nearer to the input when the band lies wholly to one side of
            // it: left -0.2 and right -0.6 give true for the left elements and false for the
            // right.
            const bool outside = side == 1 ? set.left < 0.0 : set.right > 0.0;
            AddArcChords(kit, outside, 0.01 * width, words, el);
        } else {
            const int a = kit.AddPoint(el.start.x, el.start.y, words);
            kit.AddPointSegment(el.end.x, el.end.y, a, words);
        }
    }
    for (int side = 0; side < 2; ++side) {
        // The list index and the side word run opposite ways: list 0 holds the left side's points,
        // whose word is 1.
        for (const IsolatedPoint& p : state.isolated[side]) kit.AddPoint(p.pos.x, p.pos.y, {side == 0 ? 1 : 0, p.curveId, -1});
        state.isolated[side].clear();
    }
    kit.SetRescaling(false);
    kit.SetBoxFactor(1.0);
    kit.ComputeVD();
    if (!kit.HasDiagram()) return false;
    kit.TakeSquareRoots();
    kit.RunPointPointPass();

    for (int i = 0; i < kit.SegmentCount(); ++i) {
        const VSite s(&kit, i, SEG);
        APX_ASSERT(InPntsList(kit, s.start().idx()), "InPntsList((int)s.start())");
        APX_ASSERT(InSegsList(kit, i), "InSegsList(i)");
        APX_ASSERT(InPntsList(kit, s.end().idx()), "InPntsList((int)s.end())");
    }
    const int curves = static_cast<int>(set.curves.size());
    for (int k = 0; k < kit.EdgeCount(); ++k) {
        const VEdge e(&kit, k);
        const VSite l = e.getLeftSite(), r = e.getRightSite();
        if (!l.exists() || !r.exists()) continue;
        APX_ASSERT(l.kind() != PNT || InPntsList(kit, l.idx()), "InPntsList((int)left)");
        APX_ASSERT(l.kind() != SEG || InSegsList(kit, l.idx()), "InSegsList((int)left)");
        APX_ASSERT(r.kind() != PNT || InPntsList(kit, r.idx()), "InPntsList((int)right)");
        APX_ASSERT(r.kind() != SEG || InSegsList(kit, r.idx()), "InSegsList((int)right)");
        // An edge between sites of different sides runs inside a band, which makes it a possible
        // start for a walk.
        if (SiteSide(l) == SiteSide(r)) continue;
        const vdSiteWords lw = l.words(), rw = r.words();
        // The two sites must share a curve. Words 3 and 5 on the left against 5 and 2 on the right
        // give curve 5; the test for at least 1 keeps two unused -1 words from matching.
        int id = -1;
        if (lw.w1 >= 1 && (lw.w1 == rw.w1 || lw.w1 == rw.w2))
            id = lw.w1;
        else if (lw.w2 >= 1 && (lw.w2 == rw.w1 || lw.w2 == rw.w2))
            id = lw.w2;
        if (id < 1 || id > curves) continue;
        // Several edges may qualify for one curve, and the last one stays. startSide tells the
        // walk which side lies to the left of that edge.
        set.curves[id - 1]->startEdge = k;
        set.curves[id - 1]->startSide = SiteSide(l);
    }
    // Runs after the search over all edges, as each curve begins from its startEdge.
    for (auto& c : set.curves) {
        if (c->IsClosed())
            c->BuildVoronoiBand(state);
        else
            c->BuildOpenVoronoiBand(state);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Primitives.

Pt CircleCrossing(Pt p, Pt q, Pt c, double r) {
    // Solves for the place s along p to q at distance r from c, trying the crossing nearer p
    // first. For p = (-3, 0.6), q = (3, 0.6), c at the origin and r = 1: dd = 36, e = 18, root =
    // 4.8, s = 0.367, which is the point (-0.8, 0.6).
    if (Orientation(p, q, c, 1e-12) != 0) {
        const Pt d = q - p;
        const double dd = Len2(d);
        const double w = Cross(c - p, d);
        const double e = Dot(d, c - p);
        // Rounding can push the value just below zero when the line touches the circle, so it is
        // clamped before the root.
        const double root = std::sqrt(std::max(0.0, dd * r * r - w * w));
        double s = (e - root) / dd;
        if (s < 0.0 || s > 1.0) s = (e + root) / dd;
        return p + s * d;
    }
    // With all three in line the answer is the circle's point in the direction of the end farther
    // from c: p = (3, 0), q = (0.5, 0) and r = 1 give (1, 0).
    const Pt a = p - c, b = q - c;
    return c + r * Unit(Len2(a) >= Len2(b) ? a : b);
}

// Rejects a path from c over a to f that nearly doubles back on itself. Directions (1, 0) then
// (-1, 0.01) have a cross product of about 0.01 and a negative dot product, so they fail; a
// right-angled turn or going straight on passes.
bool IsTurnAcceptable(Pt c, Pt a, Pt f) {
    const Pt u = Unit(a - c), v = Unit(f - a);
    return !(std::fabs(Cross(u, v)) < 0.0698131700797731819 && Dot(u, v) < 0.0);
}

}  // namespace apx
