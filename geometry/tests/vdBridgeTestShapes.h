// Straight-sided outlines the Voronoi bridge tests feed in: polygons from their corners, squares.
#pragma once
#include "geometry/vdContour.h"

#include <algorithm>
#include <vector>

namespace bridge_shapes {

struct XY {
    double x, y;
};

// One contour through the points, back to the first one unless open.
inline vdContour* Polygon(const std::vector<XY>& pts, bool closed = true)
{
    auto* c = new vdContour(0, 0.001);
    c->MoveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i)
        c->LineTo(pts[i].x, pts[i].y);
    if (closed)
        c->LineTo(pts[0].x, pts[0].y);
    return c;
}

// The corners of a square, its lower left one at (x0, y0).
inline std::vector<XY> Square(double x0, double y0, double size, bool ccw = true)
{
    std::vector<XY> p{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (!ccw)
        std::reverse(p.begin(), p.end());
    return p;
}

} // namespace bridge_shapes
