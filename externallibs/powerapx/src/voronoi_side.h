#pragma once
// The Voronoi side of the approximation: the band of every curve taken from Voronoi diagrams
// instead of from band parts. The first diagram (of the input curves) gives the offsets at the
// two band widths plus walls where the bands of neighbouring parts would overlap; the second
// diagram (of those band edges) gives, per curve, the medial axis of its band, whose nodes are
// the band nodes and whose sites are the boundaries.

#include <list>
#include <memory>
#include <vector>

#include "externallibs/powerapx/src/apx_primitives.h"
#include "externallibs/powerapx/src/band_boundary.h"
#include "externallibs/powerapx/src/vroniwrapper/vroniwrapper.h"

namespace apx {

class ApxCurve;
class ApxCurveSet;

// One band-edge element: a segment, or an arc about centre.
struct OffsetElement {
    Pt start, end;
    int id1 = 0;
    int id2 = -1;
    unsigned char kind = 0;  // 0 segment, 1 arc
    Pt centre;
    bool ccw = false;
};

struct IsolatedPoint {
    Pt pos;
    int curveId = 0;
};

struct NodeRecord {
    int node = -1;
    int elem = -1;
};

// What a Voronoi-mode run keeps between its steps: the toolkit with its current diagram and the
// lists of band-edge elements, isolated points and node records. The approximation object owns
// one, so separate approximations never share them.
struct VoronoiState {
    vdVoronoiKit kit;
    std::vector<OffsetElement> offsets;
    size_t marker = 0;  // offsets before it belong to the first (left) side
    std::vector<IsolatedPoint> isolated[2];
    std::vector<NodeRecord> candidates;
    std::vector<NodeRecord> structure;

    VoronoiState();
    void ClearLists();
};

// The walks over the first diagram for one side of width t.
class SideOffsets {
public:
    SideOffsets(VoronoiState& state, ApxCurveSet& set, double t, std::vector<IsolatedPoint>& isolated);

    // The whole side: offsets, side end points, walls. False when a walk ran out of its budget.
    bool Run();
    // The toolkit's offsets at |t| as band-edge elements, with candidate nodes and spokes.
    void ComputeVoronoiOffsets();
    // Depth-first from node d entered through edge c (-1 for none): true when d reaches the band
    // edge structure or the far side of the width; edges on such a way become walls. A node on
    // the current path is not entered again.
    bool AddMedialWalls(int c, int d, bool recursive);
    // Every curve learns the last of its input segments in the diagram.
    void RecordLastSegments();
    // From the start of the curve's last segment, on this side: the border between the curve
    // and another one, when it closes within the width, becomes band-edge structure (its nodes
    // candidates for walls); with no other curve on this side and everything within the width,
    // the band collapses to the point farthest from the curve, its end point for this side.
    void FindOffsetEnd(ApxCurve& curve, int curveId);

    // Numbers, depth first from node through unmarked nodes, the input points reached in the
    // order met; every edge passed gets the number of the last point met before it (-1 where the
    // same point was met twice running).
    void NumberPointRegions(int node);
    // Walls from x along edge e into node o while o's side of e stays outside the circles of
    // radius |t| about the numbered points the edge has seen; where it enters one, the wall ends
    // on the circle.
    void AddCircleWalls(int e, int o, Pt x);
    // Point regions and circle walls for every structure node (two-sided runs only).
    void AddPointRegionWalls();

    bool IsMarked(int node) const { return m_nodeMark[node] != 0; }
    bool IsWall(int edge) const { return m_edgeWall[edge] != 0; }
    bool Exhausted() const { return m_budget < 0; }

private:
    bool OnPoint(int node) const;
    // Exactly one of the edge's two sites belongs to the curve.
    bool HasOneSiteOn(int edge, int curveId) const;
    // The edge of the diagram that reaches the start point of a segment on this side.
    int EdgeAtStartOf(int segment) const;
    // Depth first from edge into node, through nodes on no input point: the first edge with
    // exactly one site on the curve, -1 for none. Nodes passed are marked and added to seen.
    int SearchOtherCurve(int edge, int node, int curveId, std::vector<int>& seen);
    // The node of largest clearance reachable from node through nodes on no input point.
    int DeepestNode(int node, std::vector<int>& seen);
    // False for the elements of an open curve's offset loop that run round its ends or along
    // its other side: the toolkit gives one loop round an open curve.
    bool OnThisSide(const vdKitOffsetElement& el) const;
    void AddWall(int edge, Pt from, Pt to);
    void MarkStructure(int node);

    VoronoiState& m_state;
    const vdVoronoiKit& m_kit;
    ApxCurveSet& m_set;
    double m_t;
    std::vector<IsolatedPoint>& m_isolated;
    // The kit's offset elements of this side, flattened, so node records can name them.
    std::vector<vdKitOffsetElement> m_flat;
    std::vector<unsigned char> m_nodeMark;
    std::vector<unsigned char> m_edgeWall;
    std::vector<unsigned char> m_onPath;
    std::vector<unsigned char> m_seen;  // nodes passed by the current side-end search
    std::vector<int> m_edgeNumber;
    std::vector<int> m_numbered;  // the edges that carry a number in the current numbering
    struct NumberedPoint {
        int number;
        int site;
        Pt pos;
    };
    std::list<NumberedPoint> m_points;
    int m_lastNumber = 0;
    long m_budget;
};

// Steps of a Voronoi-mode run, in order; each false ends the run.
bool ComputeInputDiagram(VoronoiState& state, ApxCurveSet& set);
bool ComputeBandOffsets(VoronoiState& state, ApxCurveSet& set);
bool ComputeBandDiagram(VoronoiState& state, ApxCurveSet& set);

// Input segments of the first diagram as band-edge elements (a side of width 0).
void InputSegmentsAsOffsets(VoronoiState& state);
// The chords of an arc element added to the toolkit as segment sites with the given words.
void AddArcChords(vdVoronoiKit& kit, bool outside, double x, const vdSiteWords& words, const OffsetElement& arc);

// Removes, in one pass from the first, every node that lies within 1e-8 of a neighbour or where
// the chain nearly reverses. The neighbours of a closed chain's ends wrap round; an open chain
// keeps its two ends.
void PruneBandNodes(BandNodeList& nodes, bool closed = true);
// Unit directions of the band nodes: the mean of the ways in and out (an open chain's ends take
// their one way).
void SetBandNodeDirections(BandNodeList& nodes, bool closed);
// The end caps of every open curve's band: from each side's band edge at the end normal to a
// point just beyond the end, on the band's middle (on the curve itself when the end is fixed).
void AddEndCaps(VoronoiState& state, ApxCurveSet& set);

// The crossing of the segment p -> q with the circle of radius r about c (see the notes in the
// source for the case of a centre on the line).
Pt CircleCrossing(Pt p, Pt q, Pt c, double r);
// False for a near reversal at a: the directions a - c and f - a within four degrees of
// opposite.
bool IsTurnAcceptable(Pt c, Pt a, Pt f);

}  // namespace apx
