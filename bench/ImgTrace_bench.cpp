// Tracing and fitting the outline of a 2,000 x 2,000 model grid holding 400 discs, against one pass
// over the same image that counts its pixels of index 1, in the same run; the ratio of the two is
// printed at the end (aim: 50x or better). Then fitting the outline of one dark line one pixel
// wide, of lengths 4,000 to 32,000 pixels, with the growth of its time from the shortest to the
// longest beside what n log n would give (the straight runs and the polygon used to grow with the
// square of a side's length). Then the same for bars three pixels wide at 30, 45 and 60 degrees
// whose outlines hold 4,000 to 32,000 points: a slanted side is a staircase whose every step is a
// corner (its straight runs used to grow with the square of its length).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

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

// The outline of a line one pixel high and length pixels long, traced once.
const imgBoundary& LineBoundary(int length)
{
    static std::map<int, std::unique_ptr<imgBoundary>> boundaries;
    std::unique_ptr<imgBoundary>& boundary = boundaries[length];
    if (!boundary) {
        auto* image = new imgIndexedImage(length + 2, 3);
        for (int x = 1; x <= length; ++x)
            image->SetPixel(x, 1, 1);
        ImgBoundaryTracer tracer(image, true);
        auto list = tracer.TraceColourBoundaries(1, 2, nullptr);
        if (list && list->size() == 1)
            boundary = std::move(list->front());
    }
    return *boundary;
}

// The outline of a bar three pixels wide at the angle (degrees) whose outline holds about points
// corners, traced once.
const imgBoundary& SlantedBoundary(int degrees, int points)
{
    static std::map<std::pair<int, int>, std::unique_ptr<imgBoundary>> boundaries;
    std::unique_ptr<imgBoundary>& boundary = boundaries[{degrees, points}];
    if (!boundary) {
        const double a = degrees * M_PI / 180, ux = std::cos(a), uy = std::sin(a);
        // Each long side is a staircase of about length (|cos| + |sin|) corners.
        const double length = points / (2 * (std::fabs(ux) + std::fabs(uy)));
        const int width = static_cast<int>(std::fabs(ux) * length) + 12;
        const int height = static_cast<int>(std::fabs(uy) * length) + 12;
        auto* image = new imgIndexedImage(width, height);
        const double x0 = ux >= 0 ? 6 : width - 6, y0 = 6;
        for (double t = 0; t <= length; t += 0.25)
            for (double s = -1.5; s <= 1.5; s += 0.25)
                image->SetPixel(static_cast<int>(x0 + t * ux - s * uy), static_cast<int>(y0 + t * uy + s * ux), 1);
        ImgBoundaryTracer tracer(image, true);
        auto list = tracer.TraceColourBoundaries(1, 2, nullptr);
        if (list && list->size() == 1)
            boundary = std::move(list->front());
    }
    return *boundary;
}

void BM_FitSlantedLine(benchmark::State& state)
{
    const imgBoundary& boundary = SlantedBoundary(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::unique_ptr<vdContour> contour = TraceBoundaryToContour(boundary, true, true, true, true);
        if (!contour || contour->GetSpanCount() > 12)
            state.SkipWithError("expected the bar's four sides");
        benchmark::DoNotOptimize(contour);
    }
    state.counters["points"] = static_cast<double>(boundary.Points().size());
}

void BM_FitLine(benchmark::State& state)
{
    const imgBoundary& boundary = LineBoundary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<vdContour> contour = TraceBoundaryToContour(boundary, true, true, true, true);
        if (!contour || contour->GetSpanCount() > 8)
            state.SkipWithError("expected the line's four sides");
        benchmark::DoNotOptimize(contour);
    }
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_CountPixels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TraceAndFit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FitLine)
    ->Unit(benchmark::kMillisecond)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Repetitions(9)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_FitSlantedLine)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{30, 45, 60}, {4000, 8000, 16000, 32000}})
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

// The fastest of the line's fits by length, and their growth against n log n at the end: on a
// shared machine a run may take twice its time, the fastest one shows what the fit costs.
class LineGrowthReporter : public MedianRatioReporter {
public:
    using MedianRatioReporter::MedianRatioReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        MedianRatioReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "min" && run.run_name.function_name == "BM_FitLine") {
                m_line[std::stoi(run.run_name.args)] = run.GetAdjustedRealTime();
            } else if (run.aggregate_name == "min" && run.run_name.function_name == "BM_FitSlantedLine") {
                // "degrees/points"
                const std::string& args = run.run_name.args;
                const size_t slash = args.find('/');
                const int degrees = std::stoi(args.substr(0, slash)), points = std::stoi(args.substr(slash + 1));
                m_slanted[degrees][points] = run.GetAdjustedRealTime();
            }
    }
    void Finalize() override
    {
        MedianRatioReporter::Finalize();
        PrintGrowth("BM_FitLine", m_line);
        for (const auto& [degrees, times] : m_slanted)
            PrintGrowth("BM_FitSlantedLine " + std::to_string(degrees) + " degrees", times);
    }

private:
    static void PrintGrowth(const std::string& name, const std::map<int, double>& times)
    {
        if (times.size() < 2 || times.begin()->second <= 0)
            return;
        const auto& [n0, t0] = *times.begin();
        const auto& [n1, t1] = *times.rbegin();
        const double nlogn = (n1 * std::log(n1)) / (n0 * std::log(n0));
        std::printf("%s %d / %d: %.2f (n log n: %.2f, n squared: %.0f) %s\n", name.c_str(), n1, n0, t1 / t0, nlogn,
                    static_cast<double>(n1) * n1 / (static_cast<double>(n0) * n0), BenchMachineLoad().c_str());
    }

    std::map<int, double> m_line;
    std::map<int, std::map<int, double>> m_slanted;  // by degrees, then points
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    LineGrowthReporter reporter("BM_TraceAndFit", "BM_CountPixels");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
