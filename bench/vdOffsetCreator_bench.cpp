// Inward offset rings on the Voronoi diagram against Clipper's ClipperOffset of the same polygon at
// the same distances, measured in the same run; the ratio of the two is printed at the end. The
// diagram is computed once and then serves every distance, which is how the pocketing uses it, so
// the rings are timed both with the diagram and on a diagram already built.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdOffsetCreator.h"
#include "geometry/vdVoronoiBridge.h"
#include "util/tests/utTestAppServices.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1e7;
const double kDistances[] = {0.25, 0.5, 1.0, 2.0};

using Ring = BenchRing;

// A wavy outline of 80,000 segments with twenty round holes of 1,000 segments each: 100,000 in all.
const std::vector<Ring>& Shape()
{
    static const std::vector<Ring> rings = [] {
        std::vector<std::pair<double, double>> centres;
        for (int h = 0; h < 20; ++h)
            centres.emplace_back(40 * std::cos(h * 0.3), 20 * std::sin(h * 0.3));
        return BenchWavyShape(80000, 10.0, 400, centres, 1000, 2.0);
    }();
    return rings;
}

std::unique_ptr<vdContourGroup> ShapeGroup()
{
    return BenchContourGroup(Shape(), 0.0001);
}

void BM_ClipperOffset(benchmark::State& state)
{
    ClipperLib::Paths paths;
    for (const Ring& r : Shape()) {
        ClipperLib::Path p;
        for (const auto& [x, y] : r)
            p.emplace_back(std::llround(x * kScale), std::llround(y * kScale));
        paths.push_back(p);
    }
    for (auto _ : state) {
        for (const double d : kDistances) {
            ClipperLib::ClipperOffset offset(2.0, 0.001 * kScale);
            offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            offset.Execute(solution, -d * kScale);
            benchmark::DoNotOptimize(solution.size());
        }
    }
}

void BM_VoronoiRingsWithDiagram(benchmark::State& state)
{
    for (auto _ : state) {
        auto group = ShapeGroup();
        vdVoronoiBridge bridge;
        bridge.Build(group.get(), true, true, true, true, true, false, nullptr);
        vdOffsetCreator creator(true, 0.01);
        for (const double d : kDistances) {
            std::unique_ptr<vdContourGroup> rings(creator.CreateOffsetsAtDistance(d, false, &bridge, nullptr));
            benchmark::DoNotOptimize(rings.get());
        }
    }
}

void BM_VoronoiRingsOnBuiltDiagram(benchmark::State& state)
{
    auto group = ShapeGroup();
    vdVoronoiBridge bridge;
    bridge.Build(group.get(), true, true, true, true, true, false, nullptr);
    vdOffsetCreator creator(true, 0.01);
    for (auto _ : state) {
        for (const double d : kDistances) {
            std::unique_ptr<vdContourGroup> rings(creator.CreateOffsetsAtDistance(d, false, &bridge, nullptr));
            benchmark::DoNotOptimize(rings.get());
        }
    }
}

BENCHMARK(BM_ClipperOffset)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VoronoiRingsWithDiagram)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VoronoiRingsOnBuiltDiagram)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the usual table, then each Voronoi time as a ratio of Clipper's.
class RatioReporter : public BenchTimeReporter {
public:
    void Finalize() override
    {
        BenchTimeReporter::Finalize();
        const double clipper = Time("BM_ClipperOffset/iterations:3");
        for (const auto& [name, time] : Times())
            if (clipper > 0.0 && name != "BM_ClipperOffset/iterations:3")
                std::printf("%s / Clipper: %.2f\n", name.c_str(), time / clipper);
    }
};
}  // namespace

int main(int argc, char** argv)
{
    // The geometry alone, without the application: the services a test program of the core has.
    utTestAppServices services;
    utScopedAppServices installed(services);
    RatioReporter reporter;
    return BenchMain(argc, argv, reporter);
}
