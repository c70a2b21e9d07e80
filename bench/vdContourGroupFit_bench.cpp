// Arc fitting of contours as the program's convert-to-curves does it: a paragraph's worth of
// flattened glyph outlines, 100,000 points in all, fitted with biarcs keeping 40-degree corners.
// Reports points per second on one core, and a reference pass in the same run (copying the group)
// with the ratio of the two medians, which can be compared across machines.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "bench/MedianRatioReporter.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

namespace {
constexpr int kPoints = 100000;

// Glyph-like closed outlines laid out in lines like text: wobbly bowls (as in "o"), rounded stems
// (as in "l") and boxes with one rounded side (as in "D"), whose corners are kept.
std::unique_ptr<vdContourGroup> Paragraph()
{
    using std::numbers::pi;
    auto group = std::make_unique<vdContourGroup>(true);
    int used = 0;
    for (int glyph = 0; used < kPoints; ++glyph) {
        const double ox = (glyph % 60) * 12.0, oy = -(glyph / 60) * 20.0;
        auto c = std::make_unique<vdContour>(1, 0.001);
        auto add = [&](double x, double y) {
            if (c->IsEmpty())
                c->MoveTo(x, y);
            else
                c->LineTo(x, y);
            ++used;
        };
        switch (glyph % 3) {
        case 0: {
            const int n = 400 + (glyph * 37) % 200;
            const double wobble = 0.15 + 0.1 * ((glyph * 13) % 7) / 7.0;
            for (int k = 0; k <= n; ++k) {
                const double t = 2 * pi * (k % n) / n, r = 4 * (1 + wobble * std::sin(3 * t + glyph));
                add(ox + r * std::cos(t), oy + 1.4 * r * std::sin(t));
            }
            break;
        }
        case 1: {
            const double h = 5.0, r = 1.0;
            for (int k = 0; k <= 100; ++k)
                add(ox + r, oy - h + 2 * h * k / 100);
            for (int k = 1; k < 90; ++k)
                add(ox + r * std::cos(pi * k / 90), oy + h + r * std::sin(pi * k / 90));
            for (int k = 0; k <= 100; ++k)
                add(ox - r, oy + h - 2 * h * k / 100);
            for (int k = 1; k <= 90; ++k)
                add(ox + r * std::cos(pi + pi * k / 90), oy - h + r * std::sin(pi + pi * k / 90));
            break;
        }
        default: {
            add(ox - 3, oy - 6);
            add(ox - 3, oy + 6);
            for (int k = 0; k <= 300; ++k) {
                const double t = pi / 2 - pi * k / 300;
                add(ox - 3 + 5 * std::cos(t), oy + 6 * std::sin(t));
            }
            break;
        }
        }
        group->AddContour(c.release());
    }
    return group;
}

void BM_CreateFittedParagraph(benchmark::State& state)
{
    auto text = Paragraph();
    int spans = 0;
    for (auto _ : state) {
        std::unique_ptr<vdContourGroup> fitted(text->CreateFitted(0, 0.01, 0.01, false, false, false, 40, 0));
        benchmark::DoNotOptimize(fitted.get());
        if (!fitted) {
            state.SkipWithError("fitting failed");
            break;
        }
        spans = 0;
        for (const vdContour* c : fitted->GetContours())
            spans += c->GetSpanCount();
    }
    // What the fit made of the points: far fewer spans, unless contours came back unfitted.
    state.counters["spans_out"] = spans;
    state.counters["points_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPoints, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreateFittedParagraph)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReferenceCloneParagraph(benchmark::State& state)
{
    auto text = Paragraph();
    for (auto _ : state) {
        std::unique_ptr<vdContourGroup> copy(text->Clone());
        benchmark::DoNotOptimize(copy.get());
    }
    state.counters["points_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPoints, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceCloneParagraph)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_CreateFittedParagraph", "BM_ReferenceCloneParagraph");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
