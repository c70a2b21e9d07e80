// The Voronoi bridge on a 100,000-segment polygon with holes (nesting, loading the contours,
// the diagram, inner edges, corner marking and the largest clearance) against Boost's bare
// construct_voronoi on the same cleaned segments, measured in the same run: the bridge's cost
// is read as the ratio of the two. The bridge computes on a worker thread, so CPU time is the
// whole process's: on a busy machine it is the steadier of the two columns.
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdVoronoiBridge.h"

#include <benchmark/benchmark.h>
#include <boost/polygon/polygon.hpp>
#include <boost/polygon/voronoi.hpp>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kOutline = 80000;
constexpr int kHoles = 20;
constexpr int kHoleSegments = 1000;

vdContour* Ring(double cx, double cy, int n, double (*radius)(double), bool ccw)
{
    auto* c = new vdContour(0, 0.001);
    const auto at = [&](int i) {
        const double a = (ccw ? 2 : -2) * std::numbers::pi * i / n;
        const double r = radius(a);
        return gePoint2(cx + r * std::cos(a), cy + r * std::sin(a));
    };
    c->MoveTo(at(0));
    for (int i = 1; i < n; ++i)
        c->LineTo(at(i));
    c->LineTo(at(0));
    return c;
}

// A wavy outline of 80,000 segments with twenty round holes of 1,000 segments each, the holes
// given the wrong way round so the nesting has work to do.
std::unique_ptr<vdContourGroup> PolygonWithHoles()
{
    auto group = std::make_unique<vdContourGroup>(true);
    group->AddContour(Ring(0, 0, kOutline, [](double a) { return 100.0 + 10.0 * std::sin(a * 400); }, true));
    for (int h = 0; h < kHoles; ++h)
        group->AddContour(Ring(40 * std::cos(h * 0.3), 20 * std::sin(h * 0.3), kHoleSegments,
                               [](double) { return 2.0; }, true));
    return group;
}

void BM_VoronoiBridge(benchmark::State& state)
{
    auto group = PolygonWithHoles();
    for (auto _ : state) {
        vdVoronoiBridge bridge;
        bridge.Build(group.get(), true, true, true, true, true, false, nullptr);
        benchmark::DoNotOptimize(bridge.GetMaxClearance());
        if (bridge.IsFailed())
            state.SkipWithError("the bridge failed");
    }
}

void BM_BareBoostDiagram(benchmark::State& state)
{
    auto group = PolygonWithHoles();
    vdVoronoiBridge bridge;
    bridge.Build(group.get(), true, true, true, false, true, false, nullptr);
    const vdVoronoiKit& kit = bridge.Kit();
    using Point = boost::polygon::point_data<int>;
    std::vector<boost::polygon::segment_data<int>> segments;
    for (int i = 0; i < kit.SegmentCount(); ++i) {
        const vdKitPointSite& a = kit.Point(kit.Segment(i).start);
        const vdKitPointSite& b = kit.Point(kit.Segment(i).end);
        segments.emplace_back(Point(int(a.x), int(a.y)), Point(int(b.x), int(b.y)));
    }
    state.counters["segments"] = static_cast<double>(segments.size());
    for (auto _ : state) {
        boost::polygon::voronoi_diagram<double> vd;
        boost::polygon::construct_voronoi(segments.begin(), segments.end(), &vd);
        benchmark::DoNotOptimize(vd.num_edges());
    }
}

BENCHMARK(BM_BareBoostDiagram)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_VoronoiBridge)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

} // namespace
