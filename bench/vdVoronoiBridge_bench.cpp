// The Voronoi bridge on a 100,000-segment polygon with holes (nesting, loading the contours,
// the diagram, inner edges, corner marking and the largest clearance) against Boost's bare
// construct_voronoi on the same cleaned segments, measured in the same run: the bridge's cost
// is read as the ratio of the two, printed at the end. The bridge computes on a worker thread,
// so CPU time is the whole process's: on a busy machine it is the steadier of the two columns.
// The runs of the two are interleaved in random order so that a change in the machine's load
// falls on both alike, and the ratio is taken of the medians; then the two run again in pairs,
// back to back, and the median of the pairs' ratios is printed too (steadier on a busy machine).
// Both are timed alike: their input
// is made before the clock runs, nothing else is alive meanwhile, and each frees what it made
// inside its timed part. Each prints the minor page faults of its runs (on some machines a
// fresh page costs more than the work done on it).
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdVoronoiBridge.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <boost/polygon/polygon.hpp>
#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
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

// Minor page faults of the whole process so far.
long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The bare diagram's input, made once: the cleaned segments of a bridge built and released on
// the polygon, so Boost gets the very sites the bridge hands it. Nothing of that bridge stays
// alive while either run is timed.
struct BareInput {
    std::vector<boost::polygon::segment_data<int>> segments;

    BareInput()
    {
        const auto group = PolygonWithHoles();
        vdVoronoiBridge bridge;
        bridge.Build(group.get(), true, true, true, false, true, false, nullptr);
        const vdVoronoiKit& kit = bridge.Kit();
        using Point = boost::polygon::point_data<int>;
        segments.reserve(kit.SegmentCount());
        for (int i = 0; i < kit.SegmentCount(); ++i) {
            const vdKitPointSite& a = kit.Point(kit.Segment(i).start);
            const vdKitPointSite& b = kit.Point(kit.Segment(i).end);
            segments.emplace_back(Point(int(a.x), int(a.y)), Point(int(b.x), int(b.y)));
        }
    }

    static const BareInput& Get()
    {
        static const BareInput input;
        return input;
    }
};

// One bridge as the program builds it, freed again.
void RunBridge(vdContourGroup& group, benchmark::State* state)
{
    vdVoronoiBridge bridge;
    bridge.Build(&group, true, true, true, true, true, false, nullptr);
    benchmark::DoNotOptimize(bridge.GetMaxClearance());
    if (bridge.IsFailed() && state)
        state->SkipWithError("the bridge failed");
    bridge.Release();
}

// Boost's bare diagram of the same segments, freed again.
void RunBare(const std::vector<boost::polygon::segment_data<int>>& segments)
{
    boost::polygon::voronoi_diagram<double> vd;
    boost::polygon::construct_voronoi(segments.begin(), segments.end(), &vd);
    benchmark::DoNotOptimize(vd.num_edges());
}

void BM_VoronoiBridge(benchmark::State& state)
{
    // A fresh polygon each time: the nesting turns its holes round.
    const auto group = PolygonWithHoles();
    long faults = 0;
    for (auto _ : state) {
        const long before = PageFaults();
        RunBridge(*group, &state);
        faults += PageFaults() - before;
    }
    state.counters["faults"] = static_cast<double>(faults);
}

void BM_BareBoostDiagram(benchmark::State& state)
{
    const auto& segments = BareInput::Get().segments;
    state.counters["segments"] = static_cast<double>(segments.size());
    long faults = 0;
    for (auto _ : state) {
        const long before = PageFaults();
        RunBare(segments);
        faults += PageFaults() - before;
    }
    state.counters["faults"] = static_cast<double>(faults);
}

constexpr int kRepetitions = 9;

double Fastest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// Both run once per repetition, in the same way, so their statistics compare.
void Register(const char* name, void (*fn)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", Fastest)
        ->MeasureProcessCPUTime();
}

// The table, then the bridge's median and fastest CPU and wall times as ratios of the bare
// diagram's. On a busy machine the fastest runs are the least disturbed ones.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median" || run.aggregate_name == "min")
                m_times[run.aggregate_name][run.run_name.function_name] = {run.GetAdjustedCPUTime(),
                                                                           run.GetAdjustedRealTime()};
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [statistic, times] : m_times) {
            const auto bridge = times.find("BM_VoronoiBridge");
            const auto bare = times.find("BM_BareBoostDiagram");
            if (bridge == times.end() || bare == times.end() || bare->second.first <= 0.0)
                continue;
            std::printf("bridge / bare diagram, %s of %d interleaved runs: CPU %.3f, wall %.3f\n",
                        statistic.c_str(), kRepetitions, bridge->second.first / bare->second.first,
                        bridge->second.second / bare->second.second);
        }
    }

    bool RanBoth() const
    {
        const auto median = m_times.find("median");
        return median != m_times.end() && median->second.count("BM_VoronoiBridge") &&
               median->second.count("BM_BareBoostDiagram");
    }

private:
    // statistic -> benchmark -> CPU and wall time
    std::map<std::string, std::map<std::string, std::pair<double, double>>> m_times;
};

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The same two runs again in pairs, back to back, the order alternating, each pair's ratio taken
// on its own: a change in the machine's load between pairs then falls on both of a pair alike.
void PrintPairedRatio()
{
    const auto& segments = BareInput::Get().segments;
    std::vector<double> ratios;
    for (int i = 0; i < kRepetitions; ++i) {
        const auto group = PolygonWithHoles();
        double bare = 0.0, bridge = 0.0;
        for (int j = 0; j < 2; ++j) {
            const bool bareNow = (i + j) % 2 == 0;
            const double t0 = ProcessCpuMs();
            if (bareNow)
                RunBare(segments);
            else
                RunBridge(*group, nullptr);
            (bareNow ? bare : bridge) = ProcessCpuMs() - t0;
        }
        ratios.push_back(bridge / bare);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("bridge / bare diagram, median of %d back-to-back pairs: CPU %.3f (pairs from %.3f to %.3f)\n",
                kRepetitions, ratios[ratios.size() / 2], ratios.front(), ratios.back());
}

} // namespace

int main(int argc, char** argv)
{
    // Interleaving is the default here; a flag given on the command line still wins.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Register("BM_BareBoostDiagram", BM_BareBoostDiagram);
    Register("BM_VoronoiBridge", BM_VoronoiBridge);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.RanBoth())
        PrintPairedRatio();
    benchmark::Shutdown();
    return 0;
}
