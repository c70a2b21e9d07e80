// The simulation of a pocket as the simulation form's "Preview Current Toolpath" runs it: a
// 400 x 250 rectangle cleared with a 6 mm end mill at 40 % stepover, 3 deep, cut into the job's
// simulation block at the finest quality (4 million points) with the animation off. Its reference,
// measured in the same run, is the memory's own pace for a cell update: as many floats as the
// cutting loops visited (counted per call) read, lowered and written back, streamed through an
// array four times the last-level cache. The ratio of the two times is the cost per visited cell
// in memory passes; the aim is 5 or less. The whole run's time is printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/MedianRatioReporter.h"
#include "components/BramlexModelManager.h"
#include "components/rlfDrawableRelief.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "operations/PocketBuilder.h"
#include "post/mcSimulationPostProcessor.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcToolGridLoops.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utAppServices.h"
#include "util/utProfile.h"

namespace {

// The last-level cache in bytes (the L3 when there is one), 32 MiB when the system does not say.
size_t LastLevelCache()
{
    for (const char* index : {"index3", "index2"}) {
        std::ifstream in(std::string("/sys/devices/system/cpu/cpu0/cache/") + index + "/size");
        std::string text;
        if (in >> text && !text.empty()) {
            size_t value = std::stoul(text);
            if (text.back() == 'K')
                value *= 1024;
            else if (text.back() == 'M')
                value *= 1024 * 1024;
            if (value > 0)
                return value;
        }
    }
    return size_t{32} << 20;
}

struct Setup {
    std::unique_ptr<BramlexCadDoc> doc;
    rlfDrawableRelief* relief = nullptr;
    int64_t cellsVisited = 0;

    Setup()
    {
        utWriteProfileInt(L"Shading", L"SimulationQuality", 2);
        utWriteProfileBool(L"Shading", L"AnimateSimulation", false);
        mcSimulationPostProcessor::Install();
        GetJobMaterialBlock().Define(true, 420, 270, 18, 0, {0, 0}, mcMaterialBlock::ZSurface);
        doc = std::make_unique<BramlexCadDoc>();
        doc->OnNewDocument();
        auto* c = new vdContour(1, 0.001);
        c->MoveTo(10, 10);
        c->LineTo(410, 10);
        c->LineTo(410, 260);
        c->LineTo(10, 260);
        c->LineTo(10, 10);
        auto* object = new vcCadContour(c);
        doc->GetLayers().GetActiveLayer()->AddObject(object, true);
        doc->GetSelectionList().Add(object, true, false);

        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(6.0);
        data.SetStepdown(3.0);
        data.SetStepover(2.4);
        const mcEndMillTool tool(data);
        PocketSettings settings;
        settings.record.m_cutDepth = 3.0;
        settings.sequencing.SetDefaultOptions(4);
        mcToolpathPosData position;
        if (!BuildPocketToolpath(*doc, uiQuietPresenter(), settings.ForBuild(position, nullptr), &tool, nullptr, nullptr,
                                 false))
            std::fprintf(stderr, "no pocket toolpath\n");
        if (doc->SimulateToolpath())
            relief = doc->GetModelManager()->GetSimulationRelief();
        if (relief)
            std::printf("simulation block: %d x %d cells\n", relief->m_columns, relief->m_rows);
    }
    bool Simulate()
    {
        relief->Fill(0.0f);
        relief->OnGridChanged(false);
        mcCutCellVisits().store(0);
        const bool ok = theToolpathManager.SimulateToolpath(0, relief, 0, 0, nullptr);
        cellsVisited = mcCutCellVisits().load();
        return ok;
    }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void BM_SimulatePocket(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.relief) {
        state.SkipWithError("no simulation block");
        return;
    }
    for (auto _ : state) {
        if (!s.Simulate())
            state.SkipWithError("the simulation failed");
        benchmark::DoNotOptimize(s.relief->m_heights[0]);
    }
    state.counters["cells"] = static_cast<double>(s.cellsVisited);
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(s.cellsVisited) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_MemoryPass(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (s.cellsVisited == 0 && (!s.relief || !s.Simulate())) {
        state.SkipWithError("no simulation to measure against");
        return;
    }
    std::vector<float> cells(4 * LastLevelCache() / sizeof(float), 0.0f);
    const size_t n = cells.size();
    float level = 0.0f;
    for (auto _ : state) {
        level -= 0.001f;
        size_t at = 0;
        for (int64_t done = 0; done < s.cellsVisited; ++done) {
            float& cell = cells[at];
            cell = std::min(cell, level);
            if (++at == n)
                at = 0;
        }
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.counters["floats"] = static_cast<double>(s.cellsVisited);
    state.counters["array MiB"] = static_cast<double>(n * sizeof(float)) / (1 << 20);
}

BENCHMARK(BM_SimulatePocket)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemoryPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_SimulatePocket", "BM_MemoryPass");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("whole run: %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
