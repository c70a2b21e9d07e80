// An outside profile of 2,000 closed contours of 50 spans each (lines and arcs in turn, 100,000
// spans) built from the document's selection into the toolpath manager, at three passes, against
// offsetting the same contours once by the tool radius, measured in the same run; the ratio of the
// two is printed at the end. The offset is the heart of the profile, so the rest of the build
// (collecting, ordering, three passes of moves) aims at 2x the offset or less. The profile is
// built on one worker thread and on eight in the same run, and the ratio of the two printed:
// the contours lie apart, so their offsets are computed side by side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "bench/MedianRatioReporter.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "operations/ProfileBuilder.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utThreadPool.h"

namespace {
constexpr int kContours = 2000;
constexpr int kSpans = 50;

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

std::unique_ptr<mcTool> Tool()
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(6.0);
    data.SetStepdown(2.0);
    return std::make_unique<mcEndMillTool>(data);
}

BramlexCadDoc& Doc()
{
    static BramlexCadDoc* doc = [] {
        auto* d = new BramlexCadDoc;
        d->OnNewDocument();
        GetJobMaterialBlock().Define(true, 1600, 1300, 18, 0, {0, 0}, 0);
        for (int i = 0; i < kContours; ++i) {
            auto* object = new vcCadContour(Ring(30.0 * (i % 50), 30.0 * (i / 50)));
            d->GetLayers().GetActiveLayer()->AddObject(object, true);
            d->GetSelectionList().Add(object, true, false);
        }
        return d;
    }();
    return *doc;
}

void BM_OffsetMixed(benchmark::State& state)
{
    BramlexCadDoc& doc = Doc();
    std::unique_ptr<vdContourGroup> group(doc.GetSelectionAsContourGroup(nullptr, false));
    const double radius = Tool()->GetRadius(true);
    for (auto _ : state) {
        std::unique_ptr<vdContourGroup> out(group->CreateOffsetMixed(radius, 0.0, 1, true, true, nullptr));
        if (!out || out->GetCount() != kContours)
            state.SkipWithError("offset failed");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetItemsProcessed(state.iterations() * kContours * kSpans);
}

void BM_ProfileToolpath(benchmark::State& state, int threads)
{
    BramlexCadDoc& doc = Doc();
    utThreadPool::SetSharedThreadCount(threads);
    const auto tool = Tool();
    ProfileSettings settings;
    settings.record.m_cutDepth = 6.0;
    settings.sequencing.SetDefaultOptions(0);
    mcToolpathPosData position;
    for (auto _ : state) {
        mcToolpath* toolpath =
            BuildProfileToolpath(doc, uiQuietPresenter(), settings.ForBuild(position, nullptr), tool.get(), nullptr, false);
        if (!toolpath)
            state.SkipWithError("no toolpath");
        state.PauseTiming();
        state.counters["bytes"] = toolpath ? toolpath->GetMoveBufferSize() : 0;
        theToolpathManager.DeleteAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kContours * kSpans);
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_OffsetMixed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ProfileToolpath, threads1, 1)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK_CAPTURE(BM_ProfileToolpath, threads8, 8)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_ProfileToolpath/threads1", "BM_OffsetMixed");
    reporter.AddPair("BM_ProfileToolpath/threads1", "BM_ProfileToolpath/threads8");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
