/*
 * Carries out boolean operations on polygons by rounding both inputs to one integer grid, letting
 * Clipper work there and scaling the answer back. ChooseScale picks the grid from the largest
 * coordinate of the two inputs, and ToPaths converts each input while noting which original vertex
 * landed on which grid point. gpcPolygonClip looks its result up in that shared map, so an input
 * vertex returns unrounded and a new one is divided by the scale. gpcGridUnit derives its answer
 * from the same ScaleFor, which keeps callers' tolerances in step with the grid.
 */
#include "geometry/gpcPolygon.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <exception>
#include <new>
#include <unordered_map>

namespace {

// Clipper works on integers. The scale is a power of ten of at least 1e7, as large as keeps the
// biggest coordinate near 1e15 (well inside Clipper's full range and the exact range of a double).
constexpr double kMinScale = 1e7;
constexpr double kMaxScale = 1e12;
constexpr double kLargestScaled = 1e15;
// Clipper's full range; a scaled coordinate beyond it makes Clipper throw.
constexpr double kClipperRange = 4.0e18;

double ScaleFor(double largest)
{
    // Starts at the finest grid and coarsens it tenfold at a time. A largest coordinate of 2500
    // gives 2.5e15 at 1e12, which is too big, then 2.5e14 at 1e11, so 1e11 is returned. Above 1e8
    // the loop stops at kMinScale although the product exceeds kLargestScaled; ToPaths checks the
    // real limit.
    double scale = kMaxScale;
    while (scale > kMinScale && largest * scale > kLargestScaled)
        scale /= 10.0;
    return scale;
}

double ChooseScale(const gpcPolygon& a, const gpcPolygon& b)
{
    double largest = 0.0;
    for (const gpcPolygon* p : {&a, &b})
        for (const gpcContour& c : p->contours)
            for (const gePoint2& v : c.vertices)
                largest = std::max({largest, std::fabs(v.x), std::fabs(v.y)});
    return ScaleFor(largest);
}

struct IntPointHash {
    size_t operator()(const ClipperLib::IntPoint& p) const
    {
        // Y is multiplied before the XOR because equal hashes of X and Y would otherwise cancel to
        // 0 for every point on the diagonal.
        return std::hash<long long>()(p.X) ^ (std::hash<long long>()(p.Y) * 0x9E3779B97F4A7C15ull);
    }
};
struct IntPointEqual {
    bool operator()(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) const { return a == b; }
};
using InputVertexMap = std::unordered_map<ClipperLib::IntPoint, gePoint2, IntPointHash, IntPointEqual>;

bool ToPaths(const gpcPolygon& polygon, double scale, ClipperLib::Paths& paths, InputVertexMap& inputs)
{
    for (const gpcContour& c : polygon.contours) {
        ClipperLib::Path path;
        path.reserve(c.vertices.size());
        for (const gePoint2& v : c.vertices) {
            const double x = std::round(v.x * scale), y = std::round(v.y * scale);
            // Written as a negated "inside" test so that a NaN, for which each comparison is
            // false, is refused too. It must come before the cast, which is undefined for values a
            // cInt cannot hold.
            if (!(std::fabs(x) < kClipperRange && std::fabs(y) < kClipperRange))
                return false;
            const ClipperLib::IntPoint ip(static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(y));
            // emplace keeps the first vertex stored for a grid point. The subject is converted
            // before the clip polygon, so where vertices of both round to the same point the
            // subject's coordinates come back.
            inputs.emplace(ip, v);
            path.push_back(ip);
        }
        paths.push_back(std::move(path));
    }
    return true;
}

}  // namespace

bool gpcAddContour(gpcPolygon& polygon, const std::vector<gePoint2>& vertices, bool hole)
{
    if (vertices.size() < 3)
        return false;
    for (const gePoint2& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return false;
    polygon.contours.push_back({vertices, hole});
    return true;
}

void gpcFreePolygon(gpcPolygon& polygon)
{
    polygon.contours.clear();
    polygon.contours.shrink_to_fit();
}

bool gpcPolygonClip(gpcOp op, const gpcPolygon& subject, const gpcPolygon& clip, gpcPolygon& result)
{
    // Emptied before the inputs are read, so result must not be the same object as subject or
    // clip.
    gpcFreePolygon(result);
    ClipperLib::ClipType type;
    switch (op) {
    case gpcDifference: type = ClipperLib::ctDifference; break;
    case gpcIntersection: type = ClipperLib::ctIntersection; break;
    case gpcXor: type = ClipperLib::ctXor; break;
    case gpcUnion: type = ClipperLib::ctUnion; break;
    default: return false;
    }
    const double scale = ChooseScale(subject, clip);
    // Everything that can throw inside Clipper (a coordinate out of range, no memory) stops here.
    try {
        ClipperLib::Paths subjectPaths, clipPaths, solution;
        InputVertexMap inputs;
        if (!ToPaths(subject, scale, subjectPaths, inputs) || !ToPaths(clip, scale, clipPaths, inputs))
            return false;
        ClipperLib::Clipper clipper;
        // Without this Clipper drops vertices lying in the middle of a straight edge, and input
        // points would go missing from the result.
        clipper.PreserveCollinear(true);
        // AddPaths answers false for degenerate paths only; those simply take no part.
        clipper.AddPaths(subjectPaths, ClipperLib::ptSubject, true);
        clipper.AddPaths(clipPaths, ClipperLib::ptClip, true);
        // The inputs' hole flags are not passed on: under even-odd fill a contour inside another
        // becomes a hole by its nesting alone.
        if (!clipper.Execute(type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
            return false;
        result.contours.reserve(solution.size());
        for (const ClipperLib::Path& path : solution) {
            gpcContour c;
            c.hole = !ClipperLib::Orientation(path);
            c.vertices.reserve(path.size());
            for (const ClipperLib::IntPoint& ip : path) {
                const auto found = inputs.find(ip);
                if (found != inputs.end())
                    c.vertices.push_back(found->second);
                else
                    c.vertices.emplace_back(static_cast<double>(ip.X) / scale, static_cast<double>(ip.Y) / scale);
            }
            result.contours.push_back(std::move(c));
        }
        return true;
    } catch (const ClipperLib::clipperException&) {
    } catch (const std::bad_alloc&) {
    }
    // Memory may run out while the solution is being converted, so contours already added are
    // discarded here.
    gpcFreePolygon(result);
    return false;
}

double gpcGridUnit(double largest)
{
    return 1.0 / ScaleFor(std::fabs(largest));
}
