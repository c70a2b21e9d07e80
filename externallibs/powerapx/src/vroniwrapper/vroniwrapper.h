#pragma once
// Thin handles over the records of the Voronoi toolkit (geometry/vdVoronoiKit): a site, a node and
// an edge by index, with the accessors the Voronoi side of the approximation walks with. Every
// accessor checks its indices with a live assertion; coordinates come back through the kit's
// mapping (scale and shift), which is the identity while the kit's rescaling is off.

#include "externallibs/powerapx/src/apx_primitives.h"
#include "externallibs/voronoi/vdVoronoiKit.h"

namespace apx {

enum VSiteKind { SEG = 0, ARC = 1, PNT = 2 };

bool InPntsList(const vdVoronoiKit& kit, int i);
bool InSegsList(const vdVoronoiKit& kit, int i);
bool InArcsList(const vdVoronoiKit& kit, int i);
bool InNodesList(const vdVoronoiKit& kit, int i);
bool InEdgesList(const vdVoronoiKit& kit, int i);

class VSite {
public:
    VSite() = default;
    VSite(const vdVoronoiKit* kit, int idx, int kind) : m_kit(kit), m_idx(idx), m_kind(kind) {}
    VSite(const vdVoronoiKit* kit, const vdKitSite& s) : m_kit(kit), m_idx(s.index), m_kind(s.kind) {}

    int idx() const { return m_idx; }
    int kind() const { return m_kind; }
    bool exists() const { return m_idx >= 0 && m_kind >= SEG && m_kind <= PNT; }
    bool operator==(const VSite& o) const { return m_idx == o.m_idx && m_kind == o.m_kind; }

    // The start and end point of a segment or arc as point sites; a point site itself; an index of
    // -1 for anything else.
    VSite start() const;
    VSite end() const;
    // A point site's coordinates (mapped); (0, 0) for other kinds.
    Pt getPoint() const;
    // The three words given with the site: side byte, curve id, second curve id.
    vdSiteWords words() const;
    int getCurveID() const { return words().w1; }
    // The first Voronoi edge of a point or segment site; -1 for any other kind.
    int getFirstEdge() const;
    // One of the four bounding points the toolkit adds around the input.
    bool isCorner() const;

    const vdVoronoiKit* m_kit = nullptr;
    int m_idx = -1;
    int m_kind = -1;
};

class VNode {
public:
    VNode(const vdVoronoiKit* kit, int node) : m_kit(kit), m_node(node) {}
    int getIdx() const { return m_node; }
    Pt getPoint() const;
    double clearance() const;
    int getEdge() const;
    // The point site the node coincides with, -1 for none (also found for a node without
    // clearance that the kit met only through the cells of the segments ending there).
    int inputPoint() const;

    const vdVoronoiKit* m_kit;
    int m_node;
};

class VEdge {
public:
    VEdge(const vdVoronoiKit* kit, int edge) : m_kit(kit), m_edge(edge) {}
    int getIdx() const { return m_edge; }
    int getStartNode() const;
    int getEndNode() const;
    int getOtherNode(const VNode& n) const;
    VSite getLeftSite() const;
    VSite getRightSite() const;
    // The neighbouring edge around the given end node: counter-clockwise (next) and clockwise (prev).
    int getNextEdge(const VNode& n) const;
    int getPrevEdge(const VNode& n) const;
    bool isDeleted() const;

    const vdVoronoiKit* m_kit;
    int m_edge;
};

// The side byte of a point or segment site; false for an arc.
bool SiteSide(const VSite& site);

}  // namespace apx
