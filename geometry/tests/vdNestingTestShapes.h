// Shapes for the nesting and ring-ordering tests.
#pragma once
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <vector>

namespace nesting_test {

// An axis-aligned square about (cx, cy) starting at its lower-left corner.
inline vdContour* Square(double cx, double cy, double half, bool counterClockwise = true, int id = 1)
{
    auto* c = new vdContour(id, 0.001);
    const double l = cx - half, r = cx + half, b = cy - half, t = cy + half;
    c->MoveTo(l, b);
    if (counterClockwise) {
        c->LineTo(r, b);
        c->LineTo(r, t);
        c->LineTo(l, t);
    } else {
        c->LineTo(l, t);
        c->LineTo(r, t);
        c->LineTo(r, b);
    }
    c->LineTo(l, b);
    return c;
}

inline vdContour* Segment(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
    return c;
}

inline std::vector<vdContour*> ContoursOf(const vdContourGroup& g)
{
    return {g.GetContours().begin(), g.GetContours().end()};
}

} // namespace nesting_test
