// The records of the Voronoi toolkit layer: input sites, the read-only diagram view and the
// offset elements. Coordinates of the diagram are toolkit units: world = kit / scale + shift.
#pragma once
#include <vector>

struct vdKitXY {
    double x = 0.0;
    double y = 0.0;
};

// Three words the caller attaches to a site and reads back (side byte, curve id, second id).
struct vdSiteWords {
    int w0 = 0;
    int w1 = 0;
    int w2 = -1;
};

enum vdSiteKind { vdSiteNone = -1, vdSiteSegment = 0, vdSiteArc = 1, vdSitePoint = 2 };

struct vdKitSite {
    int kind = vdSiteNone;
    int index = -1;
    bool Exists() const { return kind != vdSiteNone && index >= 0; }
};

// Which side of the oriented input an edge lies on (bits), and the selection of inner edges.
enum vdKitSide { vdSideNone = 0, vdSideLeft = 1, vdSideRight = 2, vdSideBoth = 3 };

struct vdKitNode {
    double x = 0.0;
    double y = 0.0;
    double clearance = 0.0; // squared until the toolkit takes the square roots
    int edge = -1;          // one incident edge
    int inputPoint = -1;    // the point site the node coincides with, or -1
};

struct vdKitEdge {
    int n1 = -1;
    int n2 = -1;
    vdKitSite left;
    vdKitSite right;
    int ccw1 = -1; // next edge counter-clockwise around n1
    int cw1 = -1;  // next edge clockwise around n1
    int ccw2 = -1; // the same around n2
    int cw2 = -1;
    bool deleted = false;
};

struct vdKitPointSite {
    double x = 0.0; // toolkit units
    double y = 0.0;
    vdSiteWords words;
    int arc = -1;        // the arc this point was made for (inner chord points), or -1
    int inputIndex = -1; // the caller's point index, -1 for points the toolkit made
    bool corner = false; // one of the four bounding-box points the toolkit adds
};

struct vdKitSegmentSite {
    int start = -1; // point sites
    int end = -1;
    double a = 0.0; // a x + b y + c = 0 with (a, b) a unit normal pointing to the left side
    double b = 0.0;
    double c = 0.0;
    vdSiteWords words;
    int arc = -1;        // the arc this segment is a chord of, or -1
    int inputIndex = -1; // the caller's segment index (pieces of a split segment share it)
    // How often the input runs along the segment from start to end, less how often it runs back:
    // the rise of the winding number from its right side to its left. 0 for a piece the input
    // runs out and back along (a spike), whose two sides face the same area.
    int turns = 1;
};

// Arcs are kept counter-clockwise: a clockwise arc is stored with its ends exchanged and
// `reversed` set, so the chords still run in the caller's direction of travel.
struct vdKitArcSite {
    double cx = 0.0; // world units, as given
    double cy = 0.0;
    double r = 0.0;
    int start = -1; // the caller's point indices
    int end = -1;
    bool reversed = false;
    vdSiteWords words;
};

// One element of an offset curve: the offset crosses Voronoi edge `edge` at `point` and
// runs from there along `site` to the point of the next element of its loop.
struct vdKitOffsetElement {
    vdKitSite site;
    vdKitXY point;
    int edge = -1;
};

using vdKitOffsetLoop = std::vector<vdKitOffsetElement>;
