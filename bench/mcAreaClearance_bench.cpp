// Area clearance against its clipping and offsetting alone, measured in the same run; the ratios
// are printed at the end:
// - raster clearance (strips, the two batch intersections, blocks, twins and the path walk) of a
//   region of 5,000 segments with holes at step 1, against Clipper's two intersections of the same
//   strips with the same region;
// - offset clearance (rings, their ordering and merging, the toolpath) against the bare rings of
//   vdOffsetCreator::CreateOffsets on the same diagram.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "bench/BenchSupport.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdOffsetCreator.h"
#include "geometry/vdVoronoiBridge.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcCreatePocketToolpath.h"
#include "toolpath/mcPocketParameterData.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/vrRasterCreator.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kStep = 1.0;
constexpr double kTolerance = 0.01;

using Ring = BenchRing;

// A wavy outline of 4,000 segments with four round holes of 250 segments each.
const std::vector<Ring>& Shape()
{
    static const std::vector<Ring> rings = [] {
        std::vector<std::pair<double, double>> centres;
        for (int h = 0; h < 4; ++h)
            centres.emplace_back(45 * std::cos(h * kPi / 2 + 0.4), 45 * std::sin(h * kPi / 2 + 0.4));
        return BenchWavyShape(4000, 5.0, 40, centres, 250, 15.0);
    }();
    return rings;
}

std::unique_ptr<vdContourGroup> ShapeGroup()
{
    return BenchContourGroup(Shape(), 0.0001);
}

void BM_ClipperStripIntersections(benchmark::State& state)
{
    // The strips the raster creator lays at angle 0, in its two batches of alternate strips.
    const double scale = 1e7;
    std::unique_ptr<vdContourGroup> group = ShapeGroup();
    geBox2 box;
    group->AddExtentsTo(box);
    const gePoint2 c = box.GetCentre();
    const double f = 1.05 * (c - box.Min()).Length();
    const int strips = static_cast<int>(std::floor(2 * f / kStep)) + 1;
    ClipperLib::Paths region, batches[2];
    for (const Ring& r : Shape()) {
        ClipperLib::Path p;
        for (const auto& [x, y] : r)
            p.emplace_back(std::llround(x * scale), std::llround(y * scale));
        region.push_back(p);
    }
    for (int k = 0; k < strips; ++k) {
        const double y0 = c.y - f + k * kStep - kStep / 2, y1 = y0 + kStep, x0 = c.x - f, x1 = c.x + f;
        batches[k % 2].push_back({{std::llround(x0 * scale), std::llround(y0 * scale)},
                                  {std::llround(x1 * scale), std::llround(y0 * scale)},
                                  {std::llround(x1 * scale), std::llround(y1 * scale)},
                                  {std::llround(x0 * scale), std::llround(y1 * scale)}});
    }
    for (auto _ : state)
        for (const ClipperLib::Paths& batch : batches) {
            ClipperLib::Clipper clipper;
            clipper.PreserveCollinear(true);
            clipper.AddPaths(batch, ClipperLib::ptSubject, true);
            clipper.AddPaths(region, ClipperLib::ptClip, true);
            ClipperLib::Paths solution;
            clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
            benchmark::DoNotOptimize(solution.size());
        }
}

void BM_RasterClearance(benchmark::State& state)
{
    std::unique_ptr<vdContourGroup> group = ShapeGroup();
    for (auto _ : state) {
        vrRasterCreator creator(group.get(), false, kTolerance);
        std::unique_ptr<vdContourGroup> paths(creator.CreateRaster(kStep, 0.0));
        benchmark::DoNotOptimize(paths.get());
    }
}

struct Clearance {
    std::unique_ptr<vdContourGroup> group = ShapeGroup();
    vdVoronoiBridge bridge;
    mcEndMillTool tool;
    mcPocketParameterData record;
    Clearance() : tool(Data())
    {
        // A millimetre job, as the tool and the shape are.
        GetJobMaterialBlock().Define(true, 250, 250, 20, 0, {0, 0}, 0);
        bridge.Build(group.get(), true, true, true, true, true, false, nullptr);
        record.m_cutDepth = 3.0;
        record.m_tolerance = kTolerance;
    }
    static mcToolData Data()
    {
        mcToolData d;
        d.SetInMM(true);
        d.SetToolDia(6.0);
        d.SetStepdown(3.0);
        d.SetStepover(2.4);
        return d;
    }
};

void BM_BareOffsetRings(benchmark::State& state)
{
    Clearance c;
    for (auto _ : state) {
        vdOffsetCreator creator(true, kTolerance);
        std::unique_ptr<vdContourGroup> rings(creator.CreateOffsets(3.0, 2.4, 0.0, 0, 3.0, false, true, &c.bridge));
        benchmark::DoNotOptimize(rings.get());
    }
}

void BM_OffsetClearance(benchmark::State& state)
{
    Clearance c;
    const mcSequencingData sequencing;
    const mcToolpathPosData pos;
    for (auto _ : state) {
        std::unique_ptr<mcContourGroupToolpath> tp(
            mcCreateOffsetClearance(&c.bridge, &c.tool, c.record, nullptr, sequencing, pos, nullptr));
        benchmark::DoNotOptimize(tp.get());
    }
}

BENCHMARK(BM_ClipperStripIntersections)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RasterClearance)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareOffsetRings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OffsetClearance)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the usual table, then each clearance time as a ratio of its reference.
class RatioReporter : public BenchTimeReporter {
public:
    void Finalize() override
    {
        BenchTimeReporter::Finalize();
        Ratio("BM_RasterClearance/iterations:5", "BM_ClipperStripIntersections/iterations:5", 3.0);
        Ratio("BM_OffsetClearance/iterations:3", "BM_BareOffsetRings/iterations:3", 1.5);
    }

private:
    void Ratio(const std::string& name, const std::string& reference, double aim) const
    {
        const double t = Time(name), r = Time(reference);
        if (r > 0.0)
            std::printf("%s / %s: %.2f (aim %.1f or better)\n", name.c_str(), reference.c_str(), t / r, aim);
    }
};
}  // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return BenchMain(argc, argv, reporter);
}
