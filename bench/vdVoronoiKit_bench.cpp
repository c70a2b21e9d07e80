// The Voronoi toolkit layer (clean-up, diagram, conversion, inner-edge selection) against
// Boost's bare construct_voronoi on the same cleaned segments, measured in the same run:
// the layer's cost is read as the ratio of the two.
#include "externallibs/voronoi/vdVoronoiBuilder.h"
#include "externallibs/voronoi/vdVoronoiKit.h"
#include "externallibs/voronoi/vdVoronoiRecorder.h"

#include <benchmark/benchmark.h>
#include <boost/polygon/polygon.hpp>
#include <boost/polygon/voronoi.hpp>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A wavy outline of 100,000 segments with twenty round holes of 1,000 segments each.
void AddPolygonWithHoles(vdVoronoiKit& kit)
{
    const int n = 100000;
    const int first = kit.AddPoint(100.0, 0.0);
    int cur = first;
    for (int i = 1; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = 100.0 + 10.0 * std::sin(a * 500);
        cur = kit.AddPointSegment(r * std::cos(a), r * std::sin(a), cur);
    }
    kit.AddSegment(cur, first);
    for (int h = 0; h < 20; ++h) {
        const double cx = 40 * std::cos(h * 0.3), cy = 20 * std::sin(h * 0.3);
        const int m = 1000;
        const int start = kit.AddPoint(cx + 2, cy);
        int at = start;
        for (int i = 1; i < m; ++i) {
            const double a = -2 * M_PI * i / m;
            at = kit.AddPointSegment(cx + 2 * std::cos(a), cy + 2 * std::sin(a), at);
        }
        kit.AddSegment(at, start);
    }
}

void BM_ToolkitLayer(benchmark::State& state)
{
    vdVoronoiKit kit;
    kit.SetQuiet(true);
    AddPolygonWithHoles(kit);
    for (auto _ : state) {
        kit.ComputeVD();
        kit.TakeSquareRoots();
        kit.RunPointPointPass();
        kit.SelectInnerEdges(vdSideLeft);
        benchmark::DoNotOptimize(kit.InnerEdges().size());
    }
}

void BM_BareBoostDiagram(benchmark::State& state)
{
    vdVoronoiKit kit;
    kit.SetQuiet(true);
    AddPolygonWithHoles(kit);
    kit.ComputeVD();
    using Point = boost::polygon::point_data<int>;
    std::vector<boost::polygon::segment_data<int>> segments;
    for (int i = 0; i < kit.SegmentCount(); ++i) {
        const vdKitPointSite& a = kit.Point(kit.Segment(i).start);
        const vdKitPointSite& b = kit.Point(kit.Segment(i).end);
        segments.emplace_back(Point(int(a.x), int(a.y)), Point(int(b.x), int(b.y)));
    }
    for (auto _ : state) {
        boost::polygon::voronoi_diagram<double> vd;
        boost::polygon::construct_voronoi(segments.begin(), segments.end(), &vd);
        benchmark::DoNotOptimize(vd.num_edges());
    }
}

// The profile's rings as the toolkit sees them: circles of radius 4.8 (154 chords) around holes of
// 2.4 (77 chords), 10.5 apart, at the toolkit's scale; 35 rows, as tall as the rings' board at
// 20,000 objects, so the beach line and the event queue are as long as there.
std::vector<std::array<int, 4>> RingLattice()
{
    std::vector<std::array<int, 4>> out;
    const double unit = 1 << 17;
    for (int row = 0; row < 35; ++row)
        for (int column = 0; column < 12; ++column) {
            const double cx = (column - 6) * 10.5 * unit, cy = (row - 17) * 10.5 * unit;
            for (const auto& [r, chords] : {std::pair{4.8, 154}, std::pair{-2.4, 77}}) {
                std::vector<std::array<int, 2>> pts;
                for (int k = 0; k < chords; ++k) {
                    const double a = (r > 0 ? 2 : -2) * M_PI * k / chords;
                    pts.push_back({static_cast<int>(std::lround(cx + std::fabs(r) * unit * std::cos(a))),
                                   static_cast<int>(std::lround(cy + std::fabs(r) * unit * std::sin(a)))});
                }
                for (size_t k = 0; k < pts.size(); ++k) {
                    const auto& p = pts[k];
                    const auto& q = pts[(k + 1) % pts.size()];
                    out.push_back({p[0], p[1], q[0], q[1]});
                }
            }
        }
    return out;
}

void BM_RingsBoostBuilder(benchmark::State& state)
{
    const auto segments = RingLattice();
    for (auto _ : state) {
        boost::polygon::voronoi_builder<int> builder;
        for (const auto& s : segments)
            builder.insert_segment(s[0], s[1], s[2], s[3]);
        vdVoronoiRecorder vd;
        builder.construct(&vd);
        benchmark::DoNotOptimize(vd.HalfEdges().size());
    }
}

void BM_RingsBuilder(benchmark::State& state)
{
    const auto segments = RingLattice();
    for (auto _ : state) {
        vdVoronoiBuilder<> builder;
        builder.reserve(0, segments.size());
        for (const auto& s : segments)
            builder.insert_segment(s[0], s[1], s[2], s[3]);
        vdVoronoiRecorder vd;
        builder.construct(&vd);
        benchmark::DoNotOptimize(vd.HalfEdges().size());
    }
}

BENCHMARK(BM_RingsBoostBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RingsBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareBoostDiagram)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolkitLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
