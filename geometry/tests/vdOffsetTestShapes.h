// Outlines the offsetting, area clearance and profile tests cut: each built from its corners and bulges the way
// a drawing hands them over (one closed polyline per contour, mm).
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/vdContour.h"

namespace offset_shapes {

struct Vertex {
    double x, y, bulge;  // the bulge of the side that starts here
};

inline vdContour* Polyline(const std::vector<Vertex>& v, bool reversed = false)
{
    std::vector<Vertex> pts = v;
    if (reversed) {
        // The same sides the other way round: each side's bulge moves to its other end and turns.
        std::vector<Vertex> r;
        const size_t n = pts.size();
        for (size_t k = 0; k < n; ++k) {
            const Vertex& at = pts[(n - k) % n];
            const Vertex& before = pts[(2 * n - k - 1) % n];
            r.push_back({at.x, at.y, -before.bulge});
        }
        pts = std::move(r);
    }
    auto* c = new vdContour(-1, 0.001);
    c->MoveTo(pts[0].x, pts[0].y);
    for (size_t k = 0; k < pts.size(); ++k) {
        const Vertex& to = pts[(k + 1) % pts.size()];
        if (pts[k].bulge == 0.0)
            c->LineTo(to.x, to.y);
        else
            c->ArcTo(gePoint2(to.x, to.y), pts[k].bulge);
    }
    return c;
}

inline double BulgeOfSweep(double degrees) { return std::tan(degrees * 3.14159265358979323846 / 720.0); }

// Two straight sides, a convex 60 degree arc on the right and a concave 40 degree arc on top;
// moved by (dx, dy).
inline vdContour* SignOutline(double dx = 0.0, double dy = 0.0)
{
    return Polyline({{80 + dx, 60 + dy, 0.0},
                     {420 + dx, 60 + dy, BulgeOfSweep(60)},
                     {420 + dx, 240 + dy, -BulgeOfSweep(40)},
                     {80 + dx, 240 + dy, 0.0}});
}

// The stadium island inside the sign outline.
inline vdContour* SignIsland(double dx = 0.0, double dy = 0.0)
{
    return Polyline({{200 + dx, 130 + dy, 0.0}, {300 + dx, 130 + dy, 1.0}, {300 + dx, 170 + dy, 0.0},
                     {200 + dx, 170 + dy, 1.0}});
}

// A square with rounded corners, its lower left corner at (x, y).
inline vdContour* RoundedSquare(double x, double y, double side, double radius, bool reversed = false)
{
    const double b = BulgeOfSweep(90);
    return Polyline({{x + radius, y, 0.0},
                     {x + side - radius, y, b},
                     {x + side, y + radius, 0.0},
                     {x + side, y + side - radius, b},
                     {x + side - radius, y + side, 0.0},
                     {x + radius, y + side, b},
                     {x, y + side - radius, 0.0},
                     {x, y + radius, b}},
                    reversed);
}

// A five-pointed star whose ten sides bulge by bulge (outwards when positive).
inline vdContour* BulgedStar(double cx, double cy, double outer, double inner, double bulge)
{
    std::vector<Vertex> v;
    for (int k = 0; k < 10; ++k) {
        const double a = 3.14159265358979323846 * (0.5 + k / 5.0);
        const double r = k % 2 == 0 ? outer : inner;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a), bulge});
    }
    return Polyline(v);
}

inline vdContour* Circle(double cx, double cy, double r)
{
    return Polyline({{cx + r, cy, 1.0}, {cx - r, cy, 1.0}});
}

inline vdContour* Box(double x0, double y0, double x1, double y1)
{
    return Polyline({{x0, y0, 0.0}, {x1, y0, 0.0}, {x1, y1, 0.0}, {x0, y1, 0.0}});
}

// A box whose top side is an arc of the sweep (degrees) bulging out of it; beyond half a turn the
// arc closes a circle of radius 30 over a chord at the bottom.
inline vdContour* ArcTopped(double sweep)
{
    if (sweep <= 180.0)
        return Polyline({{0, 0, 0.0}, {60, 0, 0.0}, {60, 30, BulgeOfSweep(sweep)}, {0, 30, 0.0}});
    const double half = sweep * 3.14159265358979323846 / 360.0;
    const double x = 30.0 * std::sin(half), y = -30.0 * std::cos(half);
    return Polyline({{-x, y, 0.0}, {x, y, BulgeOfSweep(sweep)}});
}

// The 10 x 6 rectangle of the profile tests, its lower long side an arc of the sagitta (outwards
// when positive), its lower left corner at (x, y).
inline vdContour* SaggedRectangle(double sagitta, double x = 0.0, double y = 0.0)
{
    return Polyline({{x, y, sagitta / 5.0}, {x + 10, y, 0.0}, {x + 10, y + 6, 0.0}, {x, y + 6, 0.0}});
}

}  // namespace offset_shapes
