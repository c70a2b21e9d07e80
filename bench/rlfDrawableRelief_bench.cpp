// Rendering a 1280 x 800 iso view of a 1418 x 711 relief (a wave with pockets cut into it, in a
// material box) by ray casting, on every core and on one, against a reference pass over the same
// pixels that reads one height per pixel (the cell under the pixel's point) and writes a grey, in
// the same run. The ratios are printed at the end (aim: the render within 10x of the reference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/MedianRatioReporter.h"
#include "components/rlfDrawableRelief.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dRecordingView.h"

namespace {

constexpr int kColumns = 1418, kRows = 711;

struct Setup {
    rlfDrawableRelief relief{kColumns, kRows, kColumns * 0.5f, kRows * 0.5f};
    b3dDrawableList scene;
    b3dRecordingView view{&scene};
    rlfViewDescription description;

    Setup()
    {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const double x = c * 0.5, y = r * 0.5;
                float h = static_cast<float>(3 * std::sin(x / 10) * std::cos(y / 15));
                // A grid of pockets: squares 40 mm wide and 5 mm deep, and round ones 8 mm deep.
                const double px = std::fmod(x, 100.0), py = std::fmod(y, 90.0);
                if (px > 20 && px < 60 && py > 20 && py < 60)
                    h = -5;
                else if (std::hypot(px - 80, py - 70) < 12)
                    h = -8;
                relief.m_heights[static_cast<size_t>(r) * kColumns + c] = h;
            }
        relief.SetMaterialLimits(3, 18);
        relief.SetPlaneWeight(0.4);
        scene.Add(&relief, false);
        view.OnSize(1280, 800);
        view.ShowStandardView(32977);  // iso, fitted to the relief
        view.DescribeForRelief(description);
    }
    ~Setup() { scene.Remove(&relief, false); }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void BM_Reference(benchmark::State& state)
{
    Setup& s = TheSetup();
    const rlfViewDescription& d = s.description;
    const rlfDrawableRelief& relief = s.relief;
    for (auto _ : state) {
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const gePoint3 p = d.GetPixelPoint(x, y);
                int column = 0, row = 0;
                relief.WorldToCell(p.x, p.y, column, row);
                const float h = relief.Height(column, row);
                const uint8_t grey = h == cmMeshModel::NoHeight ? 0 : static_cast<uint8_t>(128 + 10 * h);
                uint8_t* out = &d.pixels[(static_cast<size_t>(d.height - 1 - y) * d.width + x) * 4];
                out[0] = out[1] = out[2] = grey;
                out[3] = 255;
            }
        benchmark::DoNotOptimize(d.pixels[0]);
    }
}

void Render(benchmark::State& state, int threads)
{
    Setup& s = TheSetup();
    s.description.threads = threads;
    for (auto _ : state) {
        if (!s.relief.DrawAll(s.description))
            state.SkipWithError("nothing drawn");
        benchmark::DoNotOptimize(s.description.pixels[0]);
    }
}

void BM_RenderAllCores(benchmark::State& state) { Render(state, 0); }
void BM_RenderOneCore(benchmark::State& state) { Render(state, 1); }
void BM_RenderFastDrawing(benchmark::State& state)
{
    TheSetup().description.fastDrawing = true;
    Render(state, 0);
    TheSetup().description.fastDrawing = false;
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderAllCores)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_RenderOneCore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderFastDrawing)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_RenderAllCores", "BM_Reference");
    reporter.AddPair("BM_RenderOneCore", "BM_Reference");
    reporter.AddPair("BM_RenderFastDrawing", "BM_Reference");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
