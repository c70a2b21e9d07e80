// Contours for the component tests: a polyline through points, closed back to its first point
// when asked.
#pragma once
#include <initializer_list>
#include <memory>

#include "geometry/vdContour.h"

inline std::unique_ptr<vdContour> cmTestPolyline(std::initializer_list<gePoint2> points, bool closed = false)
{
    auto c = std::make_unique<vdContour>(0.001);
    bool first = true;
    for (const gePoint2& p : points) {
        if (first)
            c->MoveTo(p);
        else
            c->LineTo(p);
        first = false;
    }
    if (closed && points.size() > 2) {
        c->LineTo(*points.begin());
        c->Close(0.001);
    }
    return c;
}
