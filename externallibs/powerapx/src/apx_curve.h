#pragma once
// One input polyline of the curve approximation and everything built for it: its vertex ring,
// band parts, boundaries, band nodes and fitted elements.

#include <list>
#include <memory>
#include <vector>

#include "externallibs/powerapx/src/apx_arena.h"
#include "externallibs/powerapx/src/apx_primitives.h"
#include "externallibs/powerapx/src/band_boundary.h"
#include "externallibs/powerapx/src/curve_tparts.h"
#include "externallibs/powerapx/src/vroniwrapper/vroniwrapper.h"

namespace apx {

class ApxElem;
struct VoronoiState;

struct ApxVertex {
    enum Class { kDegenerate = 0, kStraight = 1, kBack = 2, kLeft = 3, kRight = 4 };
    Pt Pos() const { return {x, y}; }
    bool IsHead() const { return endMarker != 0; }

    double x = 0.0, y = 0.0;
    Pt tangent{1.0, 0.0};
    int cls = kStraight;
    // Band parts, in the curve's arena.
    ArenaPtr<TPart> part;             // disc or ring at the vertex
    ArenaPtr<TTrapez> left;           // along the outgoing edge, left side
    ArenaPtr<TTrapez> right;          // along the outgoing edge, right side
    ApxVertex* prev = nullptr;
    ApxVertex* next = nullptr;
    unsigned char endMarker = 0;      // 0 vertex, 1 head of a closed ring, 2 head of an open one
    int index = -1;                   // place in the ring, set by the approximator that fits it
};

// The next vertex, skipping the head of a closed ring; nullptr past the end of an open curve.
inline ApxVertex* NextVertex(const ApxVertex* v) {
    ApxVertex* n = v->next;
    if (n->endMarker == 2) return nullptr;
    if (n->endMarker == 1) {
        n = n->next;
        if (n->endMarker) return nullptr;  // empty ring
    }
    return n;
}
inline ApxVertex* PrevVertex(const ApxVertex* v) {
    ApxVertex* p = v->prev;
    if (p->endMarker == 2) return nullptr;
    if (p->endMarker == 1) {
        p = p->prev;
        if (p->endMarker) return nullptr;
    }
    return p;
}
// Turn class of a vertex from its neighbours: 0 an edge too short, 1 straight on, 2 turning
// back, 3 left, 4 right.
int ClassifyVertex(Pt prev, Pt v, Pt next);
// Cosine of the angle between two vectors; 1 when either has no length.
double CosAngle(Pt a, Pt b);

using ElemList = std::list<std::unique_ptr<ApxElem>>;

class ApxCurve {
    // First, so that it outlives everything placed in it: the vertices, their band parts and the
    // band nodes.
    Arena arena_;

public:
    explicit ApxCurve(bool closed);
    ~ApxCurve();
    ApxCurve(const ApxCurve&) = delete;
    ApxCurve& operator=(const ApxCurve&) = delete;

    ApxVertex* First() const;
    ApxVertex* Last() const;
    ApxVertex* Head() const { return head_; }
    int Count() const { return count_; }
    bool IsClosed() const { return closed_; }
    void AddVertex(double x, double y);
    void RemoveVertex(ApxVertex* v);
    void RemoveAllVertices();
    void SetWidths(double dl, double dr) {
        m_dl = dl;
        m_dr = dr;
    }

    // Band parts.
    bool BuildBandParts();
    void ClipAtTriangleApexes();
    void FreeBandParts();

    // Boundaries and band nodes.
    void BuildBoundaries();
    void BuildSideBoundary(Boundary& boundary, bool leftParts, bool outerEdge);
    void BuildPolylineBoundary(Boundary& boundary);
    void FlattenBoundaryArcs();
    void BuildBandNodes(bool clamp);
    void BalanceBandNodes();
    void FreeBoundaries();
    void FreeBandNodes();
    // Frees the boundaries' storage for other curves and drops the band nodes; the fitted
    // elements stay (their nodes' links into the boundaries are not to be followed after this).
    void ReleaseBand();

    // Preprocessing (driver).
    void Preprocess();
    void ComputeTangents();
    double SharpRunLength() const;
    void SetMargin();

    // Fitting: builds the element chain through the band nodes; false without band nodes.
    bool Approximate(int strategy, bool twoSided, int elemKind, int candidates, bool voronoiMode);
    // Transition pass: short elements of the curve's kind where a line meets its neighbour at an
    // angle.
    void InsertTransitions(bool twoSided);
    std::unique_ptr<ApxElem> MakeTransition(ApxElem& seg, ApxElem& neighbour, bool segFirst, bool twoSided);

    double m_dl = 0.0;
    double m_dr = 0.0;
    Boundary leftBoundary;
    Boundary rightBoundary;
    BandNodeList m_anodes;
    std::unique_ptr<ElemList> elements;
    bool marked = false;
    double meanEdge = 0.0;
    int kind = 1;
    bool startFixed = false;
    bool endFixed = false;
    bool voronoi = false;
    double margin = 0.0;
    // Guided fitting (Voronoi mode): one end point per band side.
    Pt leftSideEnd, rightSideEnd;
    bool hasSideEnds = false;

    // Voronoi mode: the band from the second diagram (the medial axis of the band edges).
    // False, with no band nodes, when the walk fails.
    bool BuildVoronoiBand(VoronoiState& state);
    void CollectBoundarySites(VoronoiState& state, int node, int edge, VSite& last, bool side,
                              std::vector<unsigned char>& visited, bool branch);
    int curveId = -1;
    int lastSegSite = -1;
    int startEdge = -1;
    bool startSide = false;
    // Open curves: the toolkit's input points of the two ends (first diagram), and the points
    // where the band's end caps meet and the band's end nodes (second diagram).
    int firstInputPoint = -1, lastInputPoint = -1;
    Pt startCapPos, endCapPos;
    Pt startNodePos, endNodePos;
    bool BuildOpenVoronoiBand(VoronoiState& state);

private:
    ApxVertex* head_;
    int count_ = 0;
    bool closed_;
};

// Moves a band node (or its vertex's group of three) to a new offset; the node chain is the
// curve's m_anodes.
void MoveBandNode(BandNodeList& nodes, BandNodeList::iterator node, double offset, bool forward);
void BalanceNodePair(BandNodeList& nodes, BandNodeList::iterator node, BandNodeList::iterator previous,
                     double step, bool forward);

// The inner points of an arc replaced by a polyline within x of the circle: outside the circle
// (outside = true) or on it (inside rule).
std::vector<Pt> FlattenArc(const Arc& arc, double x, bool outside);

}  // namespace apx
