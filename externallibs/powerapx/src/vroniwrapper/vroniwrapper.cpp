/*
 * Answers a diagram walk's questions about sites, nodes and edges by looking up the kit's records
 * on each call. A handle holds just a kit pointer and an index (plus a kind for sites), so it must
 * not outlive the kit, and its answers follow whatever diagram the kit holds at that moment. Walks
 * alternate between the types: a site or node gives an edge, the edge gives its other node, its
 * neighbours round a node and its two sites, and a site gives back the words stored with it. Most
 * lookups assert the index and then test it again, so an assertion that returns still ends in a
 * fallback value.
 */
#include "externallibs/powerapx/src/vroniwrapper/vroniwrapper.h"

#include "externallibs/powerapx/src/apx_assert.h"

namespace apx {

namespace {
// An index is valid when it lies within the list's count (the kit's lists never exceed their
// capacity, so the third part of the check holds by construction).
bool InList(int i, int count) { return i >= 0 && i < count; }

Pt Map(const vdVoronoiKit& kit, double x, double y) {
    APX_ASSERT(kit.Scale() > 0.0, "scale_factor > 0.0");
    const vdKitXY w = kit.ToWorld({x, y});
    return {w.x, w.y};
}
}  // namespace

bool InPntsList(const vdVoronoiKit& kit, int i) { return InList(i, kit.PointCount()); }
bool InSegsList(const vdVoronoiKit& kit, int i) { return InList(i, kit.SegmentCount()); }
bool InArcsList(const vdVoronoiKit& kit, int i) { return InList(i, kit.ArcCount()); }
bool InNodesList(const vdVoronoiKit& kit, int i) { return InList(i, kit.NodeCount()); }
bool InEdgesList(const vdVoronoiKit& kit, int i) { return InList(i, kit.EdgeCount()); }

namespace {
// The start (or end) point of a segment or arc site as a point site; a point site itself.
VSite EndPoint(const VSite& s, bool end) {
    const vdVoronoiKit* kit = s.m_kit;
    if (s.m_kind == SEG) {
        APX_ASSERT(InSegsList(*kit, s.m_idx), "InSegsList(m_idx)");
        // The kit stores a segment's ends as indices into its point list, so the result is a point
        // site whose own words and first edge can be read.
        if (InSegsList(*kit, s.m_idx)) return {kit, end ? kit->Segment(s.m_idx).end : kit->Segment(s.m_idx).start, PNT};
    } else if (s.m_kind == ARC) {
        APX_ASSERT(InArcsList(*kit, s.m_idx), "InArcsList(m_idx)");
        if (InArcsList(*kit, s.m_idx)) return {kit, end ? kit->Arc(s.m_idx).end : kit->Arc(s.m_idx).start, PNT};
    } else if (s.m_kind == PNT) {
        return s;
    }
    // A bad index or an unknown kind ends here; the kind is PNT but the index is -1, so exists()
    // is false.
    return {kit, -1, PNT};
}
}  // namespace

VSite VSite::start() const { return EndPoint(*this, false); }
VSite VSite::end() const { return EndPoint(*this, true); }

Pt VSite::getPoint() const {
    // The fallback (0, 0) looks the same as a real point at the origin, so callers must check the
    // kind first.
    if (m_kind != PNT) return {0.0, 0.0};
    APX_ASSERT(InPntsList(*m_kit, m_idx), "InPntsList(m_idx)");
    if (!InPntsList(*m_kit, m_idx)) return {0.0, 0.0};
    const vdKitPointSite& p = m_kit->Point(m_idx);
    return Map(*m_kit, p.x, p.y);
}

vdSiteWords VSite::words() const {
    if (m_kind == PNT) {
        APX_ASSERT(InPntsList(*m_kit, m_idx), "InPntsList(m_idx)");
        if (InPntsList(*m_kit, m_idx)) return m_kit->Point(m_idx).words;
    } else if (m_kind == SEG) {
        APX_ASSERT(InSegsList(*m_kit, m_idx), "InSegsList(m_idx)");
        if (InSegsList(*m_kit, m_idx)) return m_kit->Segment(m_idx).words;
    } else if (m_kind == ARC) {
        if (InArcsList(*m_kit, m_idx)) return m_kit->Arc(m_idx).words;
    }
    // With these words getCurveID() returns 0, the same as for a site whose second word really is
    // 0.
    return {0, 0, -1};
}

int VSite::getFirstEdge() const {
    if (m_kind == PNT) {
        APX_ASSERT(InPntsList(*m_kit, m_idx), "InPntsList(m_idx)");
    } else if (m_kind == SEG) {
        APX_ASSERT(InSegsList(*m_kit, m_idx), "InSegsList(m_idx)");
    } else {
        return -1;
    }
    return m_kit->FirstEdgeOf({m_kind, m_idx});
}

// The kind is tested first because a segment's index could also be in range in the point list and
// would read an unrelated point.
bool VSite::isCorner() const { return m_kind == PNT && InPntsList(*m_kit, m_idx) && m_kit->Point(m_idx).corner; }

Pt VNode::getPoint() const {
    APX_ASSERT(InNodesList(*m_kit, m_node), "InNodesList(m_node)");
    if (!InNodesList(*m_kit, m_node)) return {0.0, 0.0};
    const vdKitNode& n = m_kit->Node(m_node);
    return Map(*m_kit, n.x, n.y);
}

double VNode::clearance() const {
    APX_ASSERT(InNodesList(*m_kit, m_node), "InNodesList(m_node)");
    if (!InNodesList(*m_kit, m_node)) return 0.0;
    APX_ASSERT(m_kit->Scale() > 0.0, "scale_factor > 0.0");
    // A clearance is a length, so only the scale is undone and not the shift: at scale 2 a stored
    // 3.0 comes back as 1.5.
    return m_kit->Node(m_node).clearance / m_kit->Scale();
}

int VNode::getEdge() const {
    APX_ASSERT(InNodesList(*m_kit, m_node), "InNodesList(m_node)");
    return InNodesList(*m_kit, m_node) ? m_kit->Node(m_node).edge : -1;
}

int VNode::inputPoint() const {
    APX_ASSERT(InNodesList(*m_kit, getIdx()), "InNodesList(n.getIdx())");
    if (!InNodesList(*m_kit, m_node)) return -1;
    const vdKitNode& n = m_kit->Node(m_node);
    if (n.inputPoint >= 0) return n.inputPoint;
    // Where several segments end at one point the kit may meet it only through the segments'
    // cells; a node without clearance there still lies on that point.
    if (!(n.clearance < 1e-12 * m_kit->Scale()) || !InEdgesList(*m_kit, n.edge)) return -1;
    // Both sides of the clearance test above carry the scale, so the limit is 1e-12 in world
    // units. Its negated form also sends a NaN clearance to -1.
    const vdKitEdge& e = m_kit->Edge(n.edge);
    int best = -1;
    // A squared distance in the kit's own coordinates, so a point must lie within 1e-9 of the
    // node: 5e-10 away gives 2.5e-19 and passes, 2e-9 away gives 4e-18 and does not.
    double bestD = 1e-18;
    auto consider = [&](int p) {
        if (!InPntsList(*m_kit, p)) return;
        const vdKitPointSite& q = m_kit->Point(p);
        const double d = (q.x - n.x) * (q.x - n.x) + (q.y - n.y) * (q.y - n.y);
        // Each accepted point tightens the limit, so the nearest wins; at equal distance the later
        // one does, in the order left site, right site, and start before end.
        if (d <= bestD) {
            bestD = d;
            best = p;
        }
    };
    // Only the two sites beside the node's one recorded edge are searched, and arc sites offer no
    // candidates.
    for (const vdKitSite* s : {&e.left, &e.right}) {
        if (s->kind == vdSitePoint) {
            consider(s->index);
        } else if (s->kind == vdSiteSegment && InSegsList(*m_kit, s->index)) {
            consider(m_kit->Segment(s->index).start);
            consider(m_kit->Segment(s->index).end);
        }
    }
    return best;
}

int VEdge::getStartNode() const {
    APX_ASSERT(InEdgesList(*m_kit, m_edge), "InEdgesList(m_edge)");
    return InEdgesList(*m_kit, m_edge) ? m_kit->Edge(m_edge).n1 : -1;
}

int VEdge::getEndNode() const {
    APX_ASSERT(InEdgesList(*m_kit, m_edge), "InEdgesList(m_edge)");
    return InEdgesList(*m_kit, m_edge) ? m_kit->Edge(m_edge).n2 : -1;
}

namespace {
// The edge record and whether n is one of its ends, with the checks of the neighbour accessors.
const vdKitEdge* EdgeAt(const vdVoronoiKit& kit, int edge, const VNode& n) {
    APX_ASSERT(InEdgesList(kit, edge), "InEdgesList(m_edge)");
    APX_ASSERT(InNodesList(kit, n.m_node), "InNodesList(n.m_node)");
    if (!InEdgesList(kit, edge)) return nullptr;
    const vdKitEdge& e = kit.Edge(edge);
    APX_ASSERT((e.n1 == n.m_node) || (e.n2 == n.m_node), "(edges[m_edge].n1 == n.m_node) || (edges[m_edge].n2 == n.m_node)");
    // The callers take a node that is not n1 to be n2, so a node on neither end has to stop here
    // or they would answer for the wrong end.
    if (e.n1 != n.m_node && e.n2 != n.m_node) return nullptr;
    return &e;
}
}  // namespace

int VEdge::getOtherNode(const VNode& n) const {
    const vdKitEdge* e = EdgeAt(*m_kit, m_edge, n);
    if (!e) return -1;
    return e->n1 == n.m_node ? e->n2 : e->n1;
}

VSite VEdge::getLeftSite() const {
    APX_ASSERT(InEdgesList(*m_kit, m_edge), "InEdgesList(m_edge)");
    // This empty site has a null kit; test exists() before passing it to SiteSide, which
    // dereferences the kit at once.
    if (!InEdgesList(*m_kit, m_edge)) return {};
    return {m_kit, m_kit->Edge(m_edge).left};
}

VSite VEdge::getRightSite() const {
    APX_ASSERT(InEdgesList(*m_kit, m_edge), "InEdgesList(m_edge)");
    if (!InEdgesList(*m_kit, m_edge)) return {};
    return {m_kit, m_kit->Edge(m_edge).right};
}

int VEdge::getNextEdge(const VNode& n) const {
    const vdKitEdge* e = EdgeAt(*m_kit, m_edge, n);
    if (!e) return -1;
    // Each end has its own pair of neighbours. For an edge with n1 = 4 and n2 = 9, node 4 gives
    // ccw1 and node 9 gives ccw2; to keep turning round one node, pass that same node to the edge
    // returned.
    return e->n1 == n.m_node ? e->ccw1 : e->ccw2;
}

int VEdge::getPrevEdge(const VNode& n) const {
    const vdKitEdge* e = EdgeAt(*m_kit, m_edge, n);
    if (!e) return -1;
    return e->n1 == n.m_node ? e->cw1 : e->cw2;
}

bool VEdge::isDeleted() const {
    APX_ASSERT(InEdgesList(*m_kit, m_edge), "InEdgesList(m_edge)");
    // An invalid index counts as deleted, so a loop that skips deleted edges skips it as well.
    return !InEdgesList(*m_kit, m_edge) || m_kit->Edge(m_edge).deleted;
}

bool SiteSide(const VSite& site) {
    const vdVoronoiKit& kit = *site.m_kit;
    switch (site.kind()) {
        case PNT: APX_ASSERT(InPntsList(kit, site.idx()), "InPntsList(s.m_idx)"); break;
        case SEG: APX_ASSERT(InSegsList(kit, site.idx()), "InSegsList(s.m_idx)"); break;
        case ARC: APX_ASSERT(InArcsList(kit, site.idx()), "InArcsList(s.m_idx)"); return false;
        default: return false;
    }
    // exists() checks no upper limit, but words() does: an index past the end yields a first word
    // of 0 and so false.
    return site.exists() && site.words().w0 != 0;
}

}  // namespace apx
