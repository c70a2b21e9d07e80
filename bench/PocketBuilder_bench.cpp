// A one-tool offset pocket of a wavy outline with four round holes (20,000 line spans in all),
// built from the document's selection into the toolpath manager, against the bare series of offset
// rings of the same contours at the same step (CreateOffsetContours), measured in the same run; the
// ratio of the two is printed at the end. The rings are the heart of the pocket, so the rest of the
// build (regions, ordering, merging, moves) aims at 2x the rings or less.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/BramlexApp.h"
#include "bench/BenchSupport.h"
#include "bench/MedianRatioReporter.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourGroup.h"
#include "operations/PocketBuilder.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"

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

BramlexCadDoc& Doc()
{
    static BramlexCadDoc* doc = [] {
        auto* d = new BramlexCadDoc;
        d->OnNewDocument();
        GetJobMaterialBlock().Define(true, 400, 400, 18, 0, {0, 0}, 0);
        std::unique_ptr<vdContourGroup> shape = Shape();
        while (vdContour* c = shape->RemoveFirstContour()) {
            auto* object = new vcCadContour(c);
            d->GetLayers().GetActiveLayer()->AddObject(object, true);
            d->GetSelectionList().Add(object, true, false);
        }
        return d;
    }();
    return *doc;
}

void BM_OffsetRings(benchmark::State& state)
{
    std::unique_ptr<vdContourGroup> group = Shape();
    for (auto _ : state) {
        std::unique_ptr<vdContourGroup> rings(group->CreateOffsetContours(-kDiameter / 2, kStepover, 0, true, false,
                                                                          nullptr, false, false, nullptr, nullptr));
        if (!rings || rings->IsEmpty())
            state.SkipWithError("offset failed");
        state.counters["rings"] = rings ? rings->GetCount() : 0;
        benchmark::DoNotOptimize(rings.get());
    }
    state.SetItemsProcessed(state.iterations() * kSpans);
}

void BM_PocketToolpath(benchmark::State& state)
{
    Doc();
    const auto tool = Tool();
    PocketSettings settings;
    settings.record.m_cutDepth = 3.0;
    settings.sequencing.SetDefaultOptions(4);
    mcToolpathPosData position;
    for (auto _ : state) {
        mcToolpath* toolpath = BuildPocketToolpath(false, settings.View(position), tool.get(), nullptr, nullptr, false);
        if (!toolpath)
            state.SkipWithError("no toolpath");
        state.PauseTiming();
        theToolpathManager.DeleteAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSpans);
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_OffsetRings)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PocketToolpath)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_PocketToolpath", "BM_OffsetRings");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
