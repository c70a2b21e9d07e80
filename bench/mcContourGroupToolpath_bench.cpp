// A contour-group toolpath of three passes over 2,000 closed contours of 50 spans each (lines and
// arcs in turn), against flattening the same group once at the same tolerance, measured in the same
// run; the ratio of the two is printed at the end. The toolpath works out each arc once for all
// passes and both writes (measure, then fill), so three passes aim at 3x the flattening or less.
// The toolpath's records fill a new block of some 47 MB: a third benchmark allocates and fills a
// block of that size, the part of the toolpath's time that is the machine's memory, and a second
// ratio leaves it out. Where fresh pages are slow to come by, GLIBC_TUNABLES=glibc.malloc.hugetlb=1
// shows the difference.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcToolpathDepths.h"

namespace {
constexpr int kContours = 2000;
constexpr int kSpans = 50;
// The size of the toolpath's moves, for the block benchmark.
int g_bytes = 0;

// A ring of radius 10 round (cx, cy): straight chords and outward arcs in turn.
vdContour* Ring(double cx, double cy)
{
    auto* c = new vdContour(1, 0.001);
    auto at = [&](int i) {
        const double a = 2.0 * std::numbers::pi * i / kSpans;
        return gePoint2(cx + 10.0 * std::cos(a), cy + 10.0 * std::sin(a));
    };
    c->MoveTo(at(0));
    for (int i = 1; i <= kSpans; ++i) {
        if (i % 2)
            c->LineTo(at(i));
        else
            c->ArcTo(at(i), 0.2);
    }
    return c;
}

const vdContourGroup& Group()
{
    static vdContourGroup* group = [] {
        auto* g = new vdContourGroup;
        for (int i = 0; i < kContours; ++i)
            g->AddContour(Ring(25.0 * (i % 50), 25.0 * (i / 50)));
        return g;
    }();
    return *group;
}

mcTool* Tool()
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(6.0);
    return new mcEndMillTool(data);
}

// The arc tolerance the toolpath uses: a hundredth of the tool radius.
double Tolerance()
{
    std::unique_ptr<mcTool> tool(Tool());
    return tool->GetRadius(true) / 100.0;
}

void BM_Flatten(benchmark::State& state)
{
    const vdContourGroup& group = Group();
    const double tol = Tolerance();
    for (auto _ : state) {
        long long points = 0;
        for (const vdContour* c : group.GetContours())
            c->Flatten([](const gePoint3&, int, const vdSpan*, int, void* user) {
                ++*static_cast<long long*>(user);
                return true;
            }, &points, false, tol);
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * kContours * kSpans);
}

void BM_ContourGroupToolpath(benchmark::State& state)
{
    const vdContourGroup& group = Group();
    mcToolpathDepths depths;
    for (double d : {1.0, 2.0, 3.0})
        depths.AddDepth(d);
    for (auto _ : state) {
        mcContourGroupToolpath tp(L"bench", Tool(), depths, false, false, mcToolpathPosData(), nullptr, &group, nullptr);
        if (tp.IsEmpty())
            state.SkipWithError("no moves");
        g_bytes = tp.GetMoveBufferSize();
        benchmark::DoNotOptimize(g_bytes);
        state.counters["bytes"] = g_bytes;
    }
    state.SetItemsProcessed(state.iterations() * kContours * kSpans);
}

void BM_FillBlock(benchmark::State& state)
{
    if (g_bytes == 0)
        state.SkipWithError("run the toolpath first");
    for (auto _ : state) {
        std::vector<uint8_t> block(static_cast<size_t>(g_bytes));
        for (size_t i = 0; i < block.size(); i += 32)
            block[i] = static_cast<uint8_t>(i);
        benchmark::DoNotOptimize(block.data());
    }
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ContourGroupToolpath)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_FillBlock)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Prints the usual table, then the toolpath's median time as a ratio of the flattening's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double flatten = m_times["BM_Flatten"];
        const double toolpath = m_times["BM_ContourGroupToolpath"];
        if (flatten > 0.0) {
            std::printf("BM_ContourGroupToolpath / BM_Flatten: %.2f\n", toolpath / flatten);
            std::printf("(BM_ContourGroupToolpath - BM_FillBlock) / BM_Flatten: %.2f\n",
                        (toolpath - m_times["BM_FillBlock"]) / flatten);
        }
    }

private:
    std::map<std::string, double> m_times;
};
}  // namespace

int main(int argc, char** argv)
{
    GetJobMaterialBlock().Define(true, 1300, 1000, 18, 0, {0, 0}, 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
