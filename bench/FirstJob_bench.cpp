// The first job's road without windows, on the door sign tiled ten by ten (a 6000 x 4000
// board): import the drawing, profile the hundred outlines outside with a 6 mm end mill (18 deep
// in passes of 6), pocket the hundred letters 3 deep with it, drill the 400 holes 18 deep with a
// 6 mm drill, save the job file, write the G-code of each toolpath through the shipped
// millimetre post-processor with arcs (one file per tool, as the save form writes them). Each iteration runs every step once on a fresh job; the time of each
// step is kept apart, and the end prints each step's share of the whole. The road runs on one
// worker thread and on eight in the same process; the end prints each step's ratio of the two.
// ZENTU_BENCH_THREADS sets the second count instead of eight (on a busy machine, for example 4
// under `taskset -c 0-3`, so that both runs have the same cores to themselves).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "bench/MachineLoad.h"
#include "app/BramlexStatics.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcGeometryFilter.h"
#include "operations/DrillingBuilder.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcProfileToolpathData.h"
#include "geometry/mcSequencingData.h"
#include "post/mcPostProcessorScanner.h"
#include "post/mcToolpathSaver.h"
#include "post/tests/mcFixedPathSaver.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/tests/utTempFolder.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "util/utThreadPool.h"
#include "util/utFilePaths.h"

namespace {
using fixed_path_saver::Saver;
using fixed_path_saver::SaveTo;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kSteps[] = {"import", "profile", "pocket", "drilling", "save job", "save G-code"};
constexpr int kTiles = 100;
std::map<int, std::map<std::string, double>> g_seconds;  // per thread count and step, over every iteration
std::map<int, int> g_runs;

// The second thread count: ZENTU_BENCH_THREADS when set to a number from 2 to 256, else eight.
int ManyThreads()
{
    static const int many = [] {
        const char* text = std::getenv("ZENTU_BENCH_THREADS");
        const int n = text ? std::atoi(text) : 0;
        return n >= 2 && n <= 256 ? n : 8;
    }();
    return many;
}

mcToolData Data6(int number, double stepdown)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetRateUnits(1);
    data.SetToolDia(6.0);
    data.SetStepdown(stepdown);
    data.SetStepover(2.4);
    data.SetFeedRate(1500);
    data.SetPlungeRate(500);
    data.SetSpindleSpeed(18000);
    data.SetToolNumber(number);
    return data;
}

void SelectLayer(BramlexCadDoc& doc, const wchar_t* name)
{
    doc.DeselectAll();
    if (vcCadLayer* layer = doc.GetLayers().FindLayerByName(name))
        for (vcCadObject* object : layer->GetObjects())
            doc.GetSelectionList().Add(object, true, false);
}

// The program's settings and data in a folder of their own, the shipped posts scanned and the
// millimetre post with arcs chosen, as a first start leaves them.
struct Home {
    Home()
    {
        BramlexConstructStatics();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            ::setenv(name, (folder.Path() / name).c_str(), 1);
        utSetProfileName(L"ZentuBenchV1");
        mcGetPostProcessorScanner().SetFolder(utWidePath(fs::path(ZENTU_SHIPPED_POSTS)));
        mcGetPostProcessorScanner().Scan();
        mcResetPostList();
        utWriteProfileString(mcToolpathsSection, L"DefaultPP_Name", L"G-code RS274-NGC arcs (mm) (*.ngc)");
        ok = LoadPostProcessorList();
    }
    utTempFolder folder;
    // No box waits for an answer; a question is answered as the user who asked for the job would.
    utScopedMessageResponder boxes{[](const utMessageRecord& box) {
        const unsigned type = box.style & MB_TYPEMASK;
        return type == MB_OKCANCEL ? IDOK : type == MB_YESNO || type == MB_YESNOCANCEL ? IDYES
                                                                                        : utDefaultMessageAnswer(box.style);
    }};
    bool ok = false;
};

void BM_FirstJobRoad(benchmark::State& state, int threads)
{
    static Home home;
    utThreadPool::SetSharedThreadCount(threads);
    if (!home.ok) {
        state.SkipWithError("the shipped post-processors could not be read");
        return;
    }
    const fs::path job = home.folder.Path() / "signs.tsk", gcode = home.folder.Path() / "signs.ngc";
    for (auto _ : state) {
        state.PauseTiming();
        theToolpathManager.DeleteAll();
        // A new document takes the block of the new-job settings: the job's own comes after it,
        // as the job setup form sets it.
        auto doc = std::make_unique<BramlexCadDoc>();
        doc->OnNewDocument();
        GetJobMaterialBlock().Define(true, 6000, 4000, 18, 0, {0, 0}, 0);
        state.ResumeTiming();

        std::map<std::string, double> times;
        auto step = [&](const char* name, auto&& work) {
            const auto start = Clock::now();
            const bool ok = work();
            times[name] = std::chrono::duration<double>(Clock::now() - start).count();
            if (!ok) {
                std::string why = std::string(name) + " failed";
                for (const utMessageRecord& box : home.boxes.Shown())
                    why += ": " + utWideToUtf8(box.text);
                state.SkipWithError(why.c_str());
            }
            return ok;
        };
        const mcEndMillTool endMill(Data6(2, 6.0)), pocketMill(Data6(2, 3.0));
        const mcDrillTool drill(Data6(8, 3.0), 118.0);
        const mcToolpathPosData& position = GlobalToolpathPosData();
        const bool ok =
            step("import",
                 [&] {
                     return doc->ImportVectorFile(utWidePath(fs::path(ZENTU_ROAD_SIGNS)), L"signs", nullptr, false) &&
                            doc->GetLayers().FindLayerByName(L"Outline")->GetObjectCount() == kTiles;
                 }) &&
            step("profile",
                 [&] {
                     SelectLayer(*doc, L"Outline");
                     ProfileSettings settings;
                     settings.record.m_type = mcProfileOutside;
                     settings.record.m_cutDepth = 18.0;
                     settings.sequencing.SetDefaultOptions(0);
                     return BuildProfileToolpath(*doc, uiQuietPresenter(), settings.ForBuild(position, nullptr), &endMill,
                                                 nullptr, false) != nullptr;
                 }) &&
            step("pocket",
                 [&] {
                     SelectLayer(*doc, L"Letter");
                     PocketSettings settings;
                     settings.record.m_cutDepth = 3.0;
                     settings.sequencing.SetDefaultOptions(0);
                     return BuildPocketToolpath(*doc, uiQuietPresenter(), settings.ForBuild(position, nullptr), &pocketMill,
                                                nullptr, nullptr, false) != nullptr;
                 }) &&
            step("drilling",
                 [&] {
                     SelectLayer(*doc, L"Holes");
                     mcDrillParameterData record;
                     record.m_toolpathName = L"Drilling";
                     record.m_cutDepth = 18.0;
                     mcSequencingData sequencing;
                     return BuildDrillingToolpathFromSelection(*doc, uiWindowPresenter(), record, sequencing, position,
                                                               vcGeometryFilter(), &drill, false, nullptr) != nullptr;
                 }) &&
            step("save job", [&] { return doc->SaveProjectFile(utWidePath(job)); }) &&
            step("save G-code", [&] {
                // One file per toolpath: the current toolpath alone, as the save form writes
                // toolpaths of different tools.
                SaveTo dialogs(utWidePath(gcode));
                mcSaverServices services;
                services.dialogs = &dialogs;
                uintmax_t written = 0;
                for (int i = 0; i < theToolpathManager.GetCount(); ++i) {
                    theToolpathManager.SetCurrentToolpath(i, false);
                    Saver saver(services);
                    saver.OnInitDialog();
                    fs::remove(gcode);
                    saver.OnSaveToolpath();
                    written += fs::exists(gcode) ? fs::file_size(gcode) : 0;
                }
                return theToolpathManager.GetCount() == 3 && written > 0;
            });
        if (!ok)
            break;
        // The job fits its material: nothing here may need the user.
        if (!home.boxes.Shown().empty()) {
            state.SkipWithError(("a question was asked: " + utWideToUtf8(home.boxes.Shown()[0].text)).c_str());
            break;
        }
        for (const auto& [name, seconds] : times)
            g_seconds[threads][name] += seconds;
        ++g_runs[threads];
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(BM_FirstJobRoad, threads1, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int many = ManyThreads();
    benchmark::RegisterBenchmark(("BM_FirstJobRoad/threads" + std::to_string(many)).c_str(), BM_FirstJobRoad, many)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    auto mean = [](int threads, const char* name) {
        return g_runs[threads] > 0 ? g_seconds[threads][name] / g_runs[threads] : 0.0;
    };
    for (int threads : {1, many}) {
        double whole = 0.0;
        for (const char* name : kSteps)
            whole += mean(threads, name);
        if (whole <= 0.0)
            continue;
        std::printf("Steps of the first job on %d thread(s), mean of %d runs (%.0f ms in all) %s:\n", threads,
                    g_runs[threads], 1000.0 * whole, BenchMachineLoad().c_str());
        for (const char* name : kSteps)
            std::printf("  %-12s %8.1f ms  %5.1f %%\n", name, 1000.0 * mean(threads, name),
                        100.0 * mean(threads, name) / whole);
    }
    if (g_runs[1] > 0 && g_runs[many] > 0) {
        // The load beside each ratio: a step's ratio from a busy machine reads as one.
        const std::string load = BenchMachineLoad();
        std::printf("One thread / %d threads, per step %s:\n", many, load.c_str());
        double one = 0.0, several = 0.0;
        for (const char* name : kSteps) {
            one += mean(1, name);
            several += mean(many, name);
            if (mean(many, name) > 0.0)
                std::printf("  %-12s %5.2f %s\n", name, mean(1, name) / mean(many, name), load.c_str());
        }
        std::printf("  %-12s %5.2f %s\n", "whole", one / several, BenchMachineLoad().c_str());
    }
    benchmark::Shutdown();
    return 0;
}
