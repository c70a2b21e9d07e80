// What a toolpath really cuts, measured from the tool positions of its moves: the part of a pocket
// floor no tool position came within the tool radius of, and how near and how far the tool centre
// ran from the vectors it was made from. Shared by the toolpath, operation and road tests; they
// link the polygon clipper (polyclipping) for the reachable floor.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "geometry/gePoint2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcToolpath.h"

namespace cut_check {

constexpr double kPi = 3.14159265358979323846;

// One cutting move: a straight line or an arc (sweep in radians, negative clockwise).
struct Piece {
    gePoint2 a, b;
    double za = 0.0, zb = 0.0;
    bool arc = false;
    gePoint2 centre;
    double radius = 0.0;
    double sweep = 0.0;

    gePoint2 At(double t) const
    {
        if (!arc)
            return gePoint2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        const double a0 = std::atan2(a.y - centre.y, a.x - centre.x) + sweep * t;
        return gePoint2(centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0));
    }
    double Length() const { return arc ? std::fabs(sweep) * radius : std::hypot(b.x - a.x, b.y - a.y); }

    // The distance of p from the move in XY.
    double DistanceTo(const gePoint2& p) const
    {
        if (!arc) {
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
        }
        const double ends = std::min(std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y));
        const double dc = std::hypot(p.x - centre.x, p.y - centre.y);
        if (dc == 0.0)
            return radius;
        // The angle of p measured from the start the way the arc turns.
        double rel = std::atan2(p.y - centre.y, p.x - centre.x) - std::atan2(a.y - centre.y, a.x - centre.x);
        if (sweep < 0.0)
            rel = -rel;
        while (rel < 0.0)
            rel += 2.0 * kPi;
        while (rel >= 2.0 * kPi)
            rel -= 2.0 * kPi;
        return rel <= std::fabs(sweep) ? std::fabs(dc - radius) : ends;
    }
};

// The feeds, plunges and arcs of a toolpath, children of a composite included.
inline void CollectPieces(const mcToolpath& tp, std::vector<Piece>& out)
{
    if (const auto* comp = dynamic_cast<const mcCompositeToolpath*>(&tp)) {
        for (int i = 0; i < comp->GetChildCount(); ++i)
            CollectPieces(*comp->GetChild(i), out);
        return;
    }
    const uint8_t* data = tp.GetMoveBuffer();
    const int size = tp.GetMoveBufferSize();
    for (int off = mcFirstMoveRecord(data, size, true); off >= 0; off = mcNextMoveRecord(data, size, off, true)) {
        mcMoveRecord r;
        if (!mcReadMoveRecord(data, size, off, r))
            break;
        if (r.type != mcMoveTypeFeed && r.type != mcMoveTypePlunge && r.type != mcMoveTypeArc)
            continue;
        Piece p;
        p.a = gePoint2(r.from.x, r.from.y);
        p.b = gePoint2(r.to.x, r.to.y);
        p.za = r.from.z;
        p.zb = r.to.z;
        if (r.type == mcMoveTypeArc) {
            mcArcHead head;
            if (!mcReadArcHead(data, size, off, head))
                break;
            p.arc = true;
            p.centre = gePoint2(head.centre.x, head.centre.y);
            p.radius = head.radius;
            p.sweep = 4.0 * std::atan(head.bulge);
        }
        out.push_back(p);
    }
}

inline std::vector<Piece> Pieces(const mcToolpath& tp)
{
    std::vector<Piece> out;
    CollectPieces(tp, out);
    return out;
}

// The moves that run along the deepest level (the floor), both ends within 0.001 of it.
inline std::vector<Piece> FloorPieces(const std::vector<Piece>& all)
{
    double floor = std::numeric_limits<double>::max();
    for (const Piece& p : all)
        floor = std::min({floor, p.za, p.zb});
    std::vector<Piece> out;
    for (const Piece& p : all)
        if (std::fabs(p.za - floor) < 1e-3 && std::fabs(p.zb - floor) < 1e-3)
            out.push_back(p);
    return out;
}

struct Coverage {
    double floorArea = 0.0;  // the part of the region a tool of the radius can reach, on the grid
    double uncutArea = 0.0;
    double UncutShare() const { return floorArea > 0.0 ? uncutArea / floorArea : 1.0; }
};

// The part of a region a round tool can reach: the region shrunk by the radius and grown back
// (corners sharper than the tool stay out). Worked out by the polygon clipper, apart from the code
// under test, in microns.
inline ClipperLib::Paths ReachableFloor(const vdContourGroup& region, double radius)
{
    constexpr double um = 1000.0;
    ClipperLib::Paths paths;
    for (const vdContour* c : region.GetContours()) {
        if (!c->IsClosed())
            continue;
        std::vector<gePoint2> pts;
        const int n = c->GetPoints(pts, 0.0005);
        ClipperLib::Path path;
        for (int i = 0; i < n; ++i)
            path.emplace_back(std::llround(pts[static_cast<size_t>(i)].x * um),
                              std::llround(pts[static_cast<size_t>(i)].y * um));
        paths.push_back(path);
    }
    ClipperLib::Clipper unite;
    unite.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths area;
    unite.Execute(ClipperLib::ctUnion, area, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ClipperLib::Paths shrunk, opened;
    ClipperLib::ClipperOffset in(2.0, 0.0005 * um);
    in.AddPaths(area, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    in.Execute(shrunk, -radius * um);
    ClipperLib::ClipperOffset out(2.0, 0.0005 * um);
    out.AddPaths(shrunk, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    out.Execute(opened, radius * um);
    return opened;
}

// A floor point on the grid is cut when it lies within radius of some tool position; only the
// floor a tool of that radius can reach counts. The region is the area inside an odd number of
// the group's closed contours (an outline and its islands).
inline Coverage UncutFloor(const vdContourGroup& region, const std::vector<Piece>& floorMoves, double radius,
                           double cell)
{
    const ClipperLib::Paths floor = ReachableFloor(region, radius);
    geBox2 box;
    for (const vdContour* c : region.GetContours())
        box.AddBox(c->GetExtents());
    const int nx = static_cast<int>(std::ceil(box.GetWidth() / cell));
    const int ny = static_cast<int>(std::ceil(box.GetHeight() / cell));
    auto centreOf = [&](int i, int j) { return gePoint2(box.minX + (i + 0.5) * cell, box.minY + (j + 0.5) * cell); };
    std::vector<uint8_t> cut(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0);
    auto stamp = [&](const Piece& p) {
        double x0 = std::min(p.a.x, p.b.x), x1 = std::max(p.a.x, p.b.x);
        double y0 = std::min(p.a.y, p.b.y), y1 = std::max(p.a.y, p.b.y);
        if (p.arc) {
            const gePoint2 m = p.At(0.5);
            x0 = std::min(x0, m.x);
            x1 = std::max(x1, m.x);
            y0 = std::min(y0, m.y);
            y1 = std::max(y1, m.y);
        }
        const int i0 = std::max(0, static_cast<int>(std::floor((x0 - radius - box.minX) / cell)));
        const int i1 = std::min(nx - 1, static_cast<int>(std::ceil((x1 + radius - box.minX) / cell)));
        const int j0 = std::max(0, static_cast<int>(std::floor((y0 - radius - box.minY) / cell)));
        const int j1 = std::min(ny - 1, static_cast<int>(std::ceil((y1 + radius - box.minY) / cell)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                uint8_t& c = cut[static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i)];
                if (!c && p.DistanceTo(centreOf(i, j)) <= radius)
                    c = 1;
            }
    };
    for (const Piece& p : floorMoves) {
        // Long moves and arcs in short parts (an arc part under a quarter turn lies inside the box
        // of its ends and middle), so each stamps only the cells near it.
        int parts = std::max(1, static_cast<int>(std::ceil(p.Length() / (4.0 * radius))));
        if (p.arc)
            parts = std::max(parts, static_cast<int>(std::ceil(std::fabs(p.sweep) / (kPi / 4.0))));
        for (int k = 0; k < parts; ++k) {
            Piece part = p;
            part.a = p.At(static_cast<double>(k) / parts);
            part.b = p.At(static_cast<double>(k + 1) / parts);
            if (p.arc)
                part.sweep = p.sweep / parts;
            stamp(part);
        }
    }
    // Each row of cell centres crosses the floor's edges at the x where it enters or leaves it.
    std::vector<std::vector<double>> crossings(static_cast<size_t>(ny));
    for (const ClipperLib::Path& path : floor)
        for (size_t k = 0; k < path.size(); ++k) {
            const ClipperLib::IntPoint& a = path[k];
            const ClipperLib::IntPoint& b = path[(k + 1) % path.size()];
            const double ay = a.Y / 1000.0, by = b.Y / 1000.0;
            if (ay == by)
                continue;
            const double lo = std::min(ay, by), hi = std::max(ay, by);
            // One row more each way: the test below decides, the same way for every edge.
            const int j0 = std::max(0, static_cast<int>(std::floor((lo - box.minY) / cell - 0.5)));
            const int j1 = std::min(ny - 1, static_cast<int>(std::ceil((hi - box.minY) / cell - 0.5)));
            for (int j = j0; j <= j1; ++j) {
                const double y = box.minY + (j + 0.5) * cell;
                if (y < lo || y >= hi)
                    continue;
                const double t = (y - ay) / (by - ay);
                crossings[static_cast<size_t>(j)].push_back(a.X / 1000.0 + t * (b.X - a.X) / 1000.0);
            }
        }
    Coverage out;
    const double cellArea = cell * cell;
    for (int j = 0; j < ny; ++j) {
        std::vector<double>& xs = crossings[static_cast<size_t>(j)];
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int i = std::max(0, static_cast<int>(std::ceil((xs[k] - box.minX) / cell - 0.5)));
                 i < nx && box.minX + (i + 0.5) * cell < xs[k + 1]; ++i) {
                out.floorArea += cellArea;
                if (!cut[static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i)])
                    out.uncutArea += cellArea;
            }
    }
    return out;
}

struct Reach {
    double least = std::numeric_limits<double>::max();
    double greatest = 0.0;
};

// The least and greatest XY distance of the tool centre from the vectors, sampled along every move
// at most step apart, ends included.
inline Reach DistanceFromVectors(const std::vector<Piece>& moves, const vdContourGroup& vectors, double step)
{
    Reach out;
    for (const Piece& p : moves) {
        const int n = std::max(1, static_cast<int>(std::ceil(p.Length() / step)));
        for (int k = 0; k <= n; ++k) {
            const gePoint2 q = p.At(static_cast<double>(k) / n);
            double d = std::numeric_limits<double>::max();
            for (const vdContour* c : vectors.GetContours()) {
                const gePoint2 near = c->GetClosestPoint(q, nullptr, nullptr, 1e-9);
                d = std::min(d, std::hypot(q.x - near.x, q.y - near.y));
            }
            out.least = std::min(out.least, d);
            out.greatest = std::max(out.greatest, d);
        }
    }
    return out;
}

}  // namespace cut_check
