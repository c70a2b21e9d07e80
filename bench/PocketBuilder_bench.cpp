// A one-tool offset pocket of a wavy outline with four round holes (20,000 line spans in all),
// built from the document's selection into the toolpath manager, against the bare series of offset
// rings of the same contours at the same step (CreateOffsetContours), measured in the same run; the
// ratio of the two is printed at the end. The rings are the heart of the pocket, so the rest of the
// build (regions, ordering, merging, moves) aims at 2x the rings or less. The same pair again for a
// sign's outline with an island (a convex and a concave arc, a stadium) tiled 10 x 10: arcs kept
// as arcs, rings that meet on them, a hundred regions, cleared on one worker thread and on eight
// in the same run (the ratio of the two printed).
#include <benchmark/benchmark.h>

#include <memory>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "bench/BenchSupport.h"
#include "bench/MedianRatioReporter.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourGroup.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "operations/PocketBuilder.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utThreadPool.h"

namespace {
constexpr int kOutlineSpans = 16000;
constexpr int kHoleSpans = 1000;
constexpr int kSpans = kOutlineSpans + 4 * kHoleSpans;
constexpr double kDiameter = 6.0;
constexpr double kStepover = 2.4;

std::unique_ptr<mcTool> Tool()
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(kDiameter);
    data.SetStepdown(3.0);
    data.SetStepover(kStepover);
    return std::make_unique<mcEndMillTool>(data);
}

std::unique_ptr<vdContourGroup> Shape()
{
    return BenchContourGroup(BenchWavyShape(kOutlineSpans, 5.0, 40, {{-45, 0}, {45, 0}, {0, -45}, {0, 45}},
                                            kHoleSpans, 15.0),
                             0.001);
}

// The sign's outline and island, 10 x 10 of them 400 apart across and 200 up.
constexpr int kSignTiles = 10;
std::unique_ptr<vdContourGroup> Signs()
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (int i = 0; i < kSignTiles; ++i)
        for (int j = 0; j < kSignTiles; ++j) {
            group->AddContour(offset_shapes::SignOutline(400.0 * i, 200.0 * j));
            group->AddContour(offset_shapes::SignIsland(400.0 * i, 200.0 * j));
        }
    return group;
}

// A document whose selection is the contours of shape; the job holds them all.
BramlexCadDoc* MakeDoc(std::unique_ptr<vdContourGroup> shape)
{
    auto* d = new BramlexCadDoc;
    d->OnNewDocument();
    while (vdContour* c = shape->RemoveFirstContour()) {
        auto* object = new vcCadContour(c);
        d->GetLayers().GetActiveLayer()->AddObject(object, true);
        d->GetSelectionList().Add(object, true, false);
    }
    return d;
}

BramlexCadDoc& Doc()
{
    static BramlexCadDoc* doc = MakeDoc(Shape());
    GetJobMaterialBlock().Define(true, 400, 400, 18, 0, {0, 0}, 0);
    return *doc;
}

BramlexCadDoc& SignDoc()
{
    static BramlexCadDoc* doc = MakeDoc(Signs());
    GetJobMaterialBlock().Define(true, 4100, 2100, 18, 0, {0, 0}, 0);
    return *doc;
}

void OffsetRings(benchmark::State& state, std::unique_ptr<vdContourGroup> group, int spans)
{
    for (auto _ : state) {
        std::unique_ptr<vdContourGroup> rings(group->CreateOffsetContours(-kDiameter / 2, kStepover, 0, true, false,
                                                                          nullptr, false, false, nullptr, nullptr));
        if (!rings || rings->IsEmpty())
            state.SkipWithError("offset failed");
        state.counters["rings"] = rings ? rings->GetCount() : 0;
        benchmark::DoNotOptimize(rings.get());
    }
    state.SetItemsProcessed(state.iterations() * spans);
}

// The pocket of the document's selection.
void PocketToolpath(benchmark::State& state, BramlexCadDoc& doc, int spans)
{
    const auto tool = Tool();
    PocketSettings settings;
    settings.record.m_cutDepth = 3.0;
    settings.sequencing.SetDefaultOptions(4);
    mcToolpathPosData position;
    for (auto _ : state) {
        mcToolpath* toolpath = BuildPocketToolpath(doc, uiQuietPresenter(), settings.ForBuild(position, nullptr),
                                                   tool.get(), nullptr, nullptr, false);
        if (!toolpath)
            state.SkipWithError("no toolpath");
        state.PauseTiming();
        theToolpathManager.DeleteAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * spans);
}

void BM_OffsetRings(benchmark::State& state) { OffsetRings(state, Shape(), kSpans); }

void BM_PocketToolpath(benchmark::State& state)
{
    PocketToolpath(state, Doc(), kSpans);
}

constexpr int kSignSpans = 8 * kSignTiles * kSignTiles;

void BM_SignOffsetRings(benchmark::State& state) { OffsetRings(state, Signs(), kSignSpans); }

void BM_SignPocketToolpath(benchmark::State& state, int threads)
{
    // Made after the other document, this one is the active one from here on.
    BramlexCadDoc& doc = SignDoc();
    utThreadPool::SetSharedThreadCount(threads);
    PocketToolpath(state, doc, kSignSpans);
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_OffsetRings)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PocketToolpath)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SignOffsetRings)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SignPocketToolpath, threads1, 1)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK_CAPTURE(BM_SignPocketToolpath, threads8, 8)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_PocketToolpath", "BM_OffsetRings");
    reporter.AddPair("BM_SignPocketToolpath/threads1", "BM_SignOffsetRings");
    reporter.AddPair("BM_SignPocketToolpath/threads1", "BM_SignPocketToolpath/threads8");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
