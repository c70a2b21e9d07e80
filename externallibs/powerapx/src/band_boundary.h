#pragma once
// The band's boundaries and band nodes: what the approximators fit against.

#include <list>
#include <memory_resource>
#include <vector>

#include "externallibs/powerapx/src/apx_primitives.h"

namespace apx {

struct ApxVertex;

// One piece of a band boundary. Kind 1 segment, 2 arc, 3 polyline (an arc replaced by a chain of
// points), 4 a single point.
struct BoundaryPiece {
    int kind = 1;
    ApxVertex* vertex = nullptr;
    Pt start, end;
    Pt centre;                // arcs
    bool ccw = true;          // arcs
    std::vector<Pt> inner;    // polylines: the points between start and end
    Arc AsArc() const { return {centre, start, end, ccw}; }
};

// A boundary is an ordered list of pieces. Band nodes refer to pieces by address; nothing is
// inserted once nodes exist, and flattening replaces pieces in place.
using Boundary = std::pmr::vector<BoundaryPiece>;

// One node of the chain through which fitted elements pass.
struct BandNode {
    Pt pos;
    Pt dir;                                   // unit tangent of the band here
    const BoundaryPiece* left = nullptr;      // nullptr: the end of the left boundary
    const BoundaryPiece* right = nullptr;     // nullptr: the end of the right boundary
    ApxVertex* vertex = nullptr;
    double offset = 0.0;                      // signed distance from the vertex
    double baseOffset = 0.0;                  // inner edge of a one-sided band at the vertex
};

// The chain of band nodes; a curve keeps its own in its arena.
using BandNodeList = std::pmr::list<BandNode>;

}  // namespace apx
