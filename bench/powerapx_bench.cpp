// Arc fitting throughput on one core: a paragraph's worth of flattened outlines, 100,000 points in
// all, fitted with biarcs. Reports points per second, and the same run's reference pass (reading
// the points into a fitting object without fitting) with the ratio of the two medians, which can
// be compared across machines.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/MedianRatioReporter.h"
#include "externallibs/powerapx/src/curve_approximation.h"

namespace {

struct Outline {
    std::vector<apx::Pt> pts;
};

// Glyph-like closed outlines laid out in lines like text: wobbly bowls (as in "o", "e") and rounded
// stems (as in "l", "i") with long straight sides, all flattened finely.
std::vector<Outline> Paragraph(int totalPoints) {
    const double kPi = 3.14159265358979323846;
    std::vector<Outline> out;
    int used = 0;
    auto add = [&](Outline& o, double x, double y) {
        if (used < totalPoints) {
            o.pts.push_back({x, y});
            ++used;
        }
    };
    for (int glyph = 0; used < totalPoints; ++glyph) {
        double ox = (glyph % 60) * 12.0, oy = -(glyph / 60) * 20.0;
        Outline o;
        if (glyph % 3 != 2) {
            int n = 400 + (glyph * 37) % 200;
            double wobble = 0.15 + 0.1 * ((glyph * 13) % 7) / 7.0;
            for (int k = 0; k < n; ++k) {
                double t = 2 * kPi * k / n;
                double r = 4 * (1 + wobble * std::sin(3 * t + glyph));
                add(o, ox + r * std::cos(t), oy + 1.4 * r * std::sin(t));
            }
        } else {
            // A stem 2 wide and 12 high with round ends: straight sides cut into short pieces.
            const double h = 5.0, r = 1.0;
            for (int k = 0; k <= 100; ++k) add(o, ox + r, oy - h + 2 * h * k / 100);
            for (int k = 1; k < 90; ++k) {
                double t = kPi * k / 90;
                add(o, ox + r * std::cos(t), oy + h + r * std::sin(t));
            }
            for (int k = 0; k <= 100; ++k) add(o, ox - r, oy + h - 2 * h * k / 100);
            for (int k = 1; k < 90; ++k) {
                double t = kPi + kPi * k / 90;
                add(o, ox + r * std::cos(t), oy - h + r * std::sin(t));
            }
        }
        if (o.pts.size() >= 3) out.push_back(std::move(o));
    }
    return out;
}

class Count : public apx::OutputHandler {
public:
    void EndCurve() override { ++curves; }
    long curves = 0;
};

void Feed(apx::CurveApproximation& a, const std::vector<Outline>& text) {
    for (const auto& o : text) {
        a.BeginCurve(true);
        for (auto p : o.pts) a.AddVertex(p.x, p.y);
    }
}

void BM_ArcFitOutline(benchmark::State& state) {
    auto text = Paragraph(100000);
    for (auto _ : state) {
        apx::CurveApproximation a;
        a.SetParameters(2, 0.01, -0.01, false, false, false);
        Feed(a, text);
        Count c;
        bool ok = a.Approximate(c);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("fitting failed");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["points_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 100000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArcFitOutline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReferenceFeedOnly(benchmark::State& state) {
    auto text = Paragraph(100000);
    for (auto _ : state) {
        apx::CurveApproximation a;
        a.SetParameters(2, 0.01, -0.01, false, false, false);
        Feed(a, text);
        benchmark::DoNotOptimize(a.HasCurves());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["points_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 100000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceFeedOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_ArcFitOutline", "BM_ReferenceFeedOnly");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
