// The first job through the core alone (jobfile/tests/HeadlessRoad.h), no document and no wx, on
// the door sign tiled ten by ten: read the drawing through the plain DXF reader, build the profile
// (four tabs on each outline), the pocket and the drilling through the plain builders, write the
// G-code of each toolpath through the shipped millimetre post-processor with arcs. Each step is
// timed on its own; the end prints each step's share of the whole.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "jobfile/tests/HeadlessRoad.h"
#include "tools/tests/mcTestAppServices.h"
#include "toolpath/mcToolpathManager.h"
#include "util/tests/utTempFolder.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kSteps[] = {"read drawing", "build toolpaths", "save G-code"};
std::map<std::string, double> g_seconds;
int g_runs = 0;

void BM_HeadlessFirstJob(benchmark::State& state)
{
    static utTempFolder folder;
    static mcTestAppServices services;
    static utScopedAppServices installed(services);
    static utScopedMessageResponder boxes;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        ::setenv(name, (folder.Path() / name).c_str(), 1);
    utSetProfileName(L"ZentuHeadlessBenchV1");
    if (!services.GetJobMaterialBlock().Define(true, 6000, 4000, 18, 0, {0, 0}, mcMaterialBlock::ZSurface) ||
        !headless_road::UsePost(ZENTU_SHIPPED_POSTS, L"G-code RS274-NGC arcs (mm) (*.ngc)")) {
        state.SkipWithError("no job or no post-processor");
        return;
    }
    for (auto _ : state) {
        theToolpathManager.DeleteAll();
        std::wstring error;
        auto start = Clock::now();
        headless_road::Drawing drawing;
        bool ok = drawing.Read(ZENTU_ROAD_SIGNS, true, error);
        g_seconds["read drawing"] += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        headless_road::FirstJob job = headless_road::FirstJobAsTyped();
        job.material = services.GetJobMaterialBlock();
        ok = ok && headless_road::BuildFirstJob(drawing, job, error);
        g_seconds["build toolpaths"] += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        for (int i = 0; ok && i < theToolpathManager.GetCount(); ++i)
            ok = !headless_road::SaveGCode(i, folder.Path() / ("signs_" + std::to_string(i + 1) + ".ngc")).empty();
        g_seconds["save G-code"] += std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok) {
            state.SkipWithError(("the road failed: " + std::string(error.begin(), error.end())).c_str());
            break;
        }
        ++g_runs;
    }
    theToolpathManager.DeleteAll();
}

BENCHMARK(BM_HeadlessFirstJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double whole = 0.0;
    for (const char* name : kSteps)
        whole += g_seconds[name];
    if (g_runs > 0 && whole > 0.0) {
        std::printf("Steps of the first job through the core alone, mean of %d runs (%.0f ms in all):\n", g_runs,
                    1000.0 * whole / g_runs);
        for (const char* name : kSteps)
            std::printf("  %-16s %8.1f ms  %5.1f %%\n", name, 1000.0 * g_seconds[name] / g_runs,
                        100.0 * g_seconds[name] / whole);
    }
    benchmark::Shutdown();
    return 0;
}
