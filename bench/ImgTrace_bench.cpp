// Tracing and fitting the outline of a 2,000 x 2,000 model grid holding 400 discs, against one pass
// over the same image that counts its pixels of index 1, in the same run; the ratio of the two is
// printed at the end (aim: 50x or better).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/MedianRatioReporter.h"
#include "geometry/vdContour.h"
#include "import/trace/ImgBoundaryTracer.h"
#include "import/trace/imgBoundaryFitter.h"

namespace {
constexpr int kSize = 2000;

imgIndexedImage& Image()
{
    static imgIndexedImage& image = *[] {
        auto* im = new imgIndexedImage(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double cx = (x / 100) * 100 + 50.0, cy = (y / 100) * 100 + 50.0;
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= 40.0)
                    im->SetPixel(x, y, 1);
            }
        return im;
    }();
    return image;
}

void BM_CountPixels(benchmark::State& state)
{
    const imgIndexedImage& image = Image();
    for (auto _ : state) {
        long count = 0;
        for (int y = 0; y < kSize; ++y) {
            const uint8_t* row = image.Row(y);
            for (int x = 0; x < kSize; ++x)
                count += row[x] == 1;
        }
        benchmark::DoNotOptimize(count);
    }
}

void BM_TraceAndFit(benchmark::State& state)
{
    SetTraceCornerThreshold(1.0);
    for (auto _ : state) {
        ImgBoundaryTracer tracer(&Image(), false);
        auto list = tracer.TraceColourBoundaries(1, 2, nullptr);
        int contours = 0;
        if (list)
            for (const auto& b : *list)
                contours += TraceBoundaryToContour(*b, true, true, true, true) != nullptr;
        if (contours != 400)
            state.SkipWithError("expected 400 contours");
        benchmark::DoNotOptimize(contours);
    }
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_CountPixels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TraceAndFit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_TraceAndFit", "BM_CountPixels");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
