// The polygon the boolean operations work on: contours of straight edges given by their vertices, each
// with a hole flag. gpcPolygonClip runs Clipper (even-odd fill) on two of them. Nothing here throws:
// Clipper's own exceptions stop at gpcPolygonClip and become a false answer.
#pragma once
#include <vector>

#include "geometry/gePoint2.h"

// The operations in the order the callers number them.
enum gpcOp { gpcDifference = 0, gpcIntersection = 1, gpcXor = 2, gpcUnion = 3 };

struct gpcContour {
    std::vector<gePoint2> vertices;
    bool hole = false;
};

struct gpcPolygon {
    std::vector<gpcContour> contours;

    int ContourCount() const { return static_cast<int>(contours.size()); }
    bool IsEmpty() const { return contours.empty(); }
};

// Copies the vertices into a new contour of the polygon; false (nothing added) for fewer than three
// vertices or a coordinate that is not finite.
bool gpcAddContour(gpcPolygon& polygon, const std::vector<gePoint2>& vertices, bool hole);
void gpcFreePolygon(gpcPolygon& polygon);

// result = subject op clip, even-odd fill on both. Result outlines run counter-clockwise and holes
// clockwise (flagged). Vertices of the result that are vertices of the input come back exactly as they
// went in, so later steps may compare them with the input's points. False, with an empty result, when
// Clipper refuses the input (coordinates beyond its range) or runs out of memory.
bool gpcPolygonClip(gpcOp op, const gpcPolygon& subject, const gpcPolygon& clip, gpcPolygon& result);

// One step of the integer grid that gpcPolygonClip rounds new vertices to, when the largest coordinate
// (in size) of its two inputs is largest. A vertex the clipper makes may lie this far off the edges it
// was cut from.
double gpcGridUnit(double largest);
