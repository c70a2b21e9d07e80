// Undo and Redo of a large import against the import itself: 200,000 circles read from a DXF
// drawing into a job as one undo step, then taken back and put back. A step of the undo list
// should cost no more than the work it stands for.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "tools/mcMaterialBlock.h"
#include "bench/MedianRatioReporter.h"
#include "util/utFilePaths.h"

namespace {
namespace fs = std::filesystem;

constexpr int kCircles = 200000;

const fs::path& Drawing()
{
    static const fs::path path = [] {
        const fs::path file = fs::temp_directory_path() / ("zentu_circles_" + std::to_string(::getpid()) + ".dxf");
        std::ofstream out(file, std::ios::binary);
        out << "0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < kCircles; ++i)
            out << "0\nCIRCLE\n8\nHoles\n10\n" << (i % 500) * 10 << "\n20\n" << (i / 500) * 10 << "\n30\n0\n40\n3\n";
        out << "0\nENDSEC\n0\nEOF\n";
        return file;
    }();
    return path;
}

std::unique_ptr<BramlexCadDoc> NewJob()
{
    GetJobMaterialBlock().Define(true, 5000, 4000, 18, 0, {0, 0}, 0);
    auto doc = std::make_unique<BramlexCadDoc>();
    doc->OnNewDocument();
    return doc;
}

bool Import(BramlexCadDoc& doc)
{
    return doc.ImportVectorFile(utWidePath(Drawing()), L"circles", nullptr, true);
}

void BM_ImportCircles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = NewJob();
        state.ResumeTiming();
        if (!Import(*doc))
            state.SkipWithError("import failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// Undo and Redo timed apart: each must come back quickly on its own, not only their sum.
void UndoOrRedo(benchmark::State& state, bool redo)
{
    auto doc = NewJob();
    if (!Import(*doc)) {
        state.SkipWithError("import failed");
        return;
    }
    for (auto _ : state) {
        if (redo) {
            state.PauseTiming();
            doc->EditUndo();
            state.ResumeTiming();
            doc->EditRedo();
        } else {
            doc->EditUndo();
            state.PauseTiming();
            doc->EditRedo();
            state.ResumeTiming();
        }
    }
    if (doc->GetUndoManager().GetUndoCount() != 1)
        state.SkipWithError("the import is not one undo step");
}
void BM_UndoTheImport(benchmark::State& state) { UndoOrRedo(state, false); }
void BM_RedoTheImport(benchmark::State& state) { UndoOrRedo(state, true); }

// Medians of a few runs each: the machine may be shared. The runs of the three are taken in a
// mixed order (see main), so a machine that slows down or speeds up for a while weighs on the
// import and on the steps alike rather than on whichever ran then.
BENCHMARK(BM_ImportCircles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UndoTheImport)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RedoTheImport)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    // Runs interleaved unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    bool interleavingGiven = false;
    for (int i = 1; i < argc; ++i)
        interleavingGiven = interleavingGiven || std::string(argv[i]).starts_with("--benchmark_enable_random_interleaving");
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!interleavingGiven)
        args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_UndoTheImport", "BM_ImportCircles");
    reporter.AddPair("BM_RedoTheImport", "BM_ImportCircles");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(Drawing());
    return 0;
}
