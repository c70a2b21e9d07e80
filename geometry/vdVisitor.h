// What walks a Voronoi bridge's diagram: the bridge hands each visitor the inner edges as closed
// tours around the areas, one edge at a time. Every call answers true to go on; false stops the
// walk, and the bridge's VisitOffsets then answers false.
#pragma once

class vdVoronoiBridge;

class vdVisitor {
public:
    virtual ~vdVisitor() = default;
    // cornersMarked: whether the bridge has marked the edges that run into corners.
    virtual bool BeginVisit(bool cornersMarked, vdVoronoiBridge& bridge);
    virtual bool BeginCurve(vdVoronoiBridge& bridge);
    // reversed: the tour runs the edge from its end node to its start node. secondPass: the
    // tour has passed this edge before, along its other side.
    virtual bool VisitElement(int edge, bool reversed, bool secondPass, vdVoronoiBridge& bridge) = 0;
    virtual bool EndCurve(vdVoronoiBridge& bridge);
    virtual bool EndVisit(vdVoronoiBridge& bridge);
};
