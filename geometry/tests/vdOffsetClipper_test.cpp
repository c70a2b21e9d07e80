// Offsets on the Voronoi diagram against Clipper's round-joined offsets of the same polygons:
// both must trace the same curves, within Clipper's arc tolerance and a hundredth of a millimetre.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <map>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

namespace vdOffsetClipper_test {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1e7;  // Clipper's integer grid
constexpr double kArcTolerance = 0.001;  // Clipper's
// Offsets straighten arcs flatter than their own tolerance, a hundred times the input's (at most 0.05
// in millimetre jobs): the input here is fine enough for that to stay below 0.01.
constexpr double kInputTolerance = 0.00005;

using Polyline = std::vector<gePoint2>;  // closed: the last point joins the first

// A star-shaped outline with a few star-shaped holes that never touch it or each other.
std::vector<Polyline> RandomPolygonWithHoles(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Polyline> rings;
    auto star = [&](double cx, double cy, double rmin, double rmax, int n, bool ccw) {
        Polyline p;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * (i + 0.4 * u(rng)) / n * (ccw ? 1 : -1);
            const double r = rmin + (rmax - rmin) * u(rng);
            p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        return p;
    };
    rings.push_back(star(0, 0, 30, 50, 24 + static_cast<int>(u(rng) * 24), true));
    const int holes = 1 + static_cast<int>(u(rng) * 3);
    const double turn = 2 * kPi * u(rng);
    for (int h = 0; h < holes; ++h) {
        const double a = turn + 2 * kPi * h / 3;
        rings.push_back(star(15 * std::cos(a), 15 * std::sin(a), 2, 5, 6 + static_cast<int>(u(rng) * 8), false));
    }
    return rings;
}

std::unique_ptr<vdContourGroup> ToGroup(const std::vector<Polyline>& rings)
{
    auto g = std::make_unique<vdContourGroup>(true);
    for (const Polyline& p : rings) {
        auto* c = new vdContour(0, kInputTolerance);
        c->MoveTo(p[0]);
        for (size_t i = 1; i <= p.size(); ++i)
            c->LineTo(p[i % p.size()]);
        g->AddContour(c);
    }
    return g;
}

std::vector<Polyline> ClipperOffset(const std::vector<Polyline>& rings, double distance)
{
    ClipperLib::Paths paths;
    for (const Polyline& p : rings) {
        ClipperLib::Path path;
        for (const gePoint2& q : p)
            path.emplace_back(std::llround(q.x * kScale), std::llround(q.y * kScale));
        paths.push_back(path);
    }
    ClipperLib::ClipperOffset offset(2.0, kArcTolerance * kScale);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, distance * kScale);
    std::vector<Polyline> out;
    for (const ClipperLib::Path& path : solution) {
        Polyline p;
        for (const ClipperLib::IntPoint& q : path)
            p.emplace_back(q.X / kScale, q.Y / kScale);
        out.push_back(p);
    }
    return out;
}

std::vector<Polyline> Flattened(const vdContourGroup& g)
{
    std::vector<Polyline> out;
    for (const vdContour* c : g.GetContours()) {
        Polyline p;
        c->GetPoints(p, 1e-5);
        out.push_back(p);
    }
    return out;
}

double SegmentDistance(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    const gePoint2 ab = b - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    double t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return (a + ab * t - p).Length();
}

// The largest distance from a point of one set of closed polylines to the other set. The other
// set's segments are sorted into unit cells; a point far from all of them looks at every segment.
double DirectedHausdorff(const std::vector<Polyline>& from, const std::vector<Polyline>& to)
{
    struct Seg {
        gePoint2 a, b;
    };
    std::vector<Seg> segs;
    for (const Polyline& r : to)
        for (size_t j = 0; j < r.size(); ++j)
            segs.push_back({r[j], r[(j + 1) % r.size()]});
    std::map<std::pair<long, long>, std::vector<size_t>> cells;
    for (size_t i = 0; i < segs.size(); ++i) {
        const Seg& sg = segs[i];
        for (long x = std::lround(std::floor(std::min(sg.a.x, sg.b.x) - 0.5));
             x <= std::lround(std::floor(std::max(sg.a.x, sg.b.x) + 0.5)); ++x)
            for (long y = std::lround(std::floor(std::min(sg.a.y, sg.b.y) - 0.5));
                 y <= std::lround(std::floor(std::max(sg.a.y, sg.b.y) + 0.5)); ++y)
                cells[{x, y}].push_back(i);
    }
    auto nearest = [&](const gePoint2& q) {
        double best = std::numeric_limits<double>::max();
        auto it = cells.find({std::lround(std::floor(q.x)), std::lround(std::floor(q.y))});
        if (it != cells.end())
            for (size_t i : it->second)
                best = std::min(best, SegmentDistance(q, segs[i].a, segs[i].b));
        if (best > 0.5)
            for (const Seg& sg : segs)
                best = std::min(best, SegmentDistance(q, sg.a, sg.b));
        return best;
    };
    double worst = 0.0;
    for (const Polyline& p : from)
        for (size_t i = 0; i < p.size(); ++i) {
            const gePoint2 a = p[i], b = p[(i + 1) % p.size()];
            const int steps = 1 + static_cast<int>((b - a).Length() / 0.05);
            for (int k = 0; k < steps; ++k)
                worst = std::max(worst, nearest(a + (b - a) * (static_cast<double>(k) / steps)));
        }
    return worst;
}
}  // namespace

TEST(vdOffsetClipper, RandomPolygonsWithHolesAgreeWithClippersRoundOffsets)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::vector<Polyline> rings = RandomPolygonWithHoles(seed);
        auto group = ToGroup(rings);
        for (const double d : {-0.7, -2.5, -6.0, 1.5, 4.0}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " distance " << d);
            std::unique_ptr<vdContourGroup> ours(
                group->CreateOffsetContours(d, 0.0, 0, true, false, nullptr, false, false, nullptr, nullptr));
            const std::vector<Polyline> theirs = ClipperOffset(rings, d);
            ASSERT_TRUE(ours);
            const std::vector<Polyline> mine = Flattened(*ours);
            EXPECT_EQ(mine.size(), theirs.size());
            const double h = std::max(DirectedHausdorff(mine, theirs), DirectedHausdorff(theirs, mine));
            EXPECT_LT(h, kArcTolerance + 0.01);
        }
    }
}

}  // namespace vdOffsetClipper_test
