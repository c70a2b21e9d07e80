// Simulating 100,000 feed moves (a raster of 5 mm steps at 1 mm deep) with a 3 mm ball nose over a
// 1000 x 1000 cell relief through the simulation sink, against dropping the tool along the same
// segments with the tool's contact code directly, in the same run. The ratio is printed at the end
// (aim: the sink within 1.2 x of the direct cuts).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/MedianRatioReporter.h"
#include "components/cmMeshModel.h"
#include "post/mcSimulationPostProcessor.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathInfo.h"
#include "util/utAppServices.h"
#include "util/utProfile.h"

namespace {

// 1000 cells over 500 mm make each cell 0.5 mm wide.
constexpr int kCells = 1000;
constexpr float kSize = 500.0f;
constexpr int kLines = 1000, kStepsPerLine = 100;

mcToolData BallNoseData()
{
    mcToolData d;
    d.SetInMM(true);
    d.SetToolDia(3.0);
    d.SetStepdown(1.0);
    d.SetStepover(0.5);
    return d;
}

// Both benchmarks share this one relief, toolpath and move list, so they cut the same segments and
// differ only in the route the moves take.
struct Setup {
    cmMeshModel relief;
    // The uncut heights, copied once after the fill, from which Reset restores the relief.
    std::vector<float> flat;
    mcToolpath toolpath{L"Raster", new mcBallNoseTool(BallNoseData()), mcToolpathPosData(), nullptr};
    std::vector<mcOutputMove> moves;

    Setup()
    {
        GetJobMaterialBlock().SetMetric(true);
        utWriteProfileBool(L"Shading", L"AnimateSimulation", false);
        relief.Initialise(kCells, kCells, kSize, kSize);
        relief.Fill(0.0f);
        flat = relief.m_heights;
        mcOutputMove m;
        // Kind and depth are the same for every move, so the loops below change only x and y.
        m.kind = mcMoveFeed;
        m.z = -1.0;
        for (int line = 0; line < kLines; ++line) {
            m.y = line * 0.5;
            for (int step = 1; step <= kStepsPerLine; ++step) {
                m.x = line % 2 == 0 ? step * 5.0 : kSize - step * 5.0;
                moves.push_back(m);
            }
        }
    }
    // Writes the heights directly, so the height range has to be invalidated by hand afterwards.
    void Reset()
    {
        relief.m_heights = flat;
        relief.InvalidateHeightRange();
    }
};

Setup& TheSetup()
{
    // Built on the first call, which both benchmarks make before their timed loop.
    static Setup setup;
    return setup;
}

void BM_DirectCuts(benchmark::State& state)
{
    Setup& s = TheSetup();
    for (auto _ : state) {
        // Cutting changes the relief, so each iteration needs a flat one again; the copy of a
        // million floats stays out of the time.
        state.PauseTiming();
        s.Reset();
        state.ResumeTiming();
        std::unique_ptr<mcTool> tool = s.toolpath.GetTool()->Clone(true);
        tool->PrepareMeshProbe(&s.relief, nullptr, true, 0.0f);
        // The same point as the home position given to the sink in BM_ThroughSink, so the first
        // segment matches too.
        gePoint3 last(0, 0, -1);
        // True for the first segment only; each later one continues from where the last ended.
        bool start = true;
        for (const mcOutputMove& m : s.moves) {
            const gePoint3 next(static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.z));
            tool->DropSegmentOntoMesh(last, next, start, 0.0f, true, s.relief);
            start = false;
            last = next;
        }
        tool->ReleaseMeshProbe();
        benchmark::DoNotOptimize(s.relief.m_heights[0]);
    }
}

void BM_ThroughSink(benchmark::State& state)
{
    Setup& s = TheSetup();
    for (auto _ : state) {
        state.PauseTiming();
        s.Reset();
        state.ResumeTiming();
        // Made anew and inside the timing, as the tool's clone and probe are in BM_DirectCuts.
        mcSimulationPostProcessor sink(&s.toolpath, &s.relief, nullptr, nullptr, nullptr, false);
        mcToolpathInfo header;
        header.position.homeX = 0, header.position.homeY = 0, header.position.homeZ = -1;
        sink.BeginOutput(&header, true, nullptr);
        for (const mcOutputMove& m : s.moves)
            if (!sink.OutputMove(m, false))
                state.SkipWithError("move refused");
        sink.EndOutput();
        benchmark::DoNotOptimize(s.relief.m_heights[0]);
    }
}

BENCHMARK(BM_DirectCuts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ThroughSink)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // These strings must match the benchmark function names above.
    MedianRatioReporter reporter("BM_ThroughSink", "BM_DirectCuts");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
