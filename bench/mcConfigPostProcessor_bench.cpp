// Writing a million moves through a shipped post-processor, against one fprintf per move of the
// same numbers measured in the same run. The counter "ratio" is post time over reference time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "post/mcConfigPostProcessor.h"
#include "util/utFilePaths.h"

namespace {
namespace fs = std::filesystem;
constexpr int kMoves = 1000000;

// The zig-zag the moves follow: feeds along X, a step in Y at each end, a little Z.
void MoveAt(int i, mcOutputMove& m)
{
    // Each row holds 200 moves and odd rows run backwards: i = 199 gives x = 99.5, i = 200 gives x
    // = 100 with y up by 0.25, and i = 201 is back at x = 99.5.
    const int row = i / 200, col = i % 200;
    m.kind = mcMoveFeed;
    m.x = (row % 2 ? 200 - col : col) * 0.5;
    m.y = row * 0.25;
    // Z cycles through seven depths from -1.00 to -1.06, so it differs between any two consecutive
    // moves.
    m.z = -1.0 - (i % 7) * 0.01;
}

fs::path ShippedPost()
{
    // Found from the running program rather than the working directory: a program in build/bench
    // looks in build/app/PostP.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    return exe.parent_path().parent_path() / "app" / "PostP" / "GCode_RS274_Arcs_mm.pp";
}

double Reference(const fs::path& out)
{
    const auto start = std::chrono::steady_clock::now();
    FILE* f = std::fopen(out.c_str(), "wb");
    mcOutputMove m;
    for (int i = 0; i < kMoves; ++i) {
        // The move is worked out inside the timed loop here and in ThroughPost, so that cost
        // weighs on both sides of the ratio.
        MoveAt(i, m);
        std::fprintf(f, "G1 X%.3f Y%.3f Z%.3f F%.1f\n", m.x, m.y, m.z, 1000.0);
    }
    // Closing flushes what the stream still buffers, so it belongs before the clock is read.
    std::fclose(f);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the seconds taken, or -1.0 on failure. The clock starts before the post-processor is
// constructed, so its set-up is part of the figure.
double ThroughPost(const fs::path& post, const fs::path& out)
{
    const auto start = std::chrono::steady_clock::now();
    mcConfigPostProcessor pp(utWidePath(post));
    if (pp.IsInvalid()) return -1.0;
    // The header is given this block below, so it must be defined first.
    GetJobMaterialBlock().Define(true, 300, 200, 20, mcMaterialBlock::XYBottomLeft, gePoint2{0.0, 0.0},
                                 mcMaterialBlock::ZSurface);
    mcToolpathInfo header;
    header.SetJob(GetJobMaterialBlock());
    header.SetOutputName(utWidePath(out));
    header.tool.SetInMM(true);
    header.tool.SetRateUnits(1);
    header.tool.SetFeedRate(1000);
    header.tool.SetPlungeRate(300);
    header.tool.SetSpindleSpeed(18000);
    if (!pp.BeginOutput(&header, true, nullptr)) return -1.0;
    mcOutputMove m;
    // One rapid opens the output; MoveAt then turns the same object into a feed for each later
    // move.
    m.kind = mcMoveRapid;
    pp.OutputMove(m, true);
    for (int i = 0; i < kMoves; ++i) {
        MoveAt(i, m);
        if (!pp.OutputMove(m, false)) return -1.0;
    }
    pp.EndOutput();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MillionMovesThroughPost(benchmark::State& state)
{
    const fs::path post = ShippedPost();
    // The process id keeps two runs at the same time out of each other's files.
    const fs::path folder = fs::temp_directory_path() / ("zentu-post-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    double reference = 0.0, written = 0.0;
    for (auto _ : state) {
        reference = Reference(folder / "reference.ngc");
        written = ThroughPost(post, folder / "post.ngc");
        if (written < 0) {
            state.SkipWithError("the shipped post-processor could not write");
            break;
        }
        // Only the post's time is reported as the iteration's; the reference run reaches the
        // output through the counters alone.
        state.SetIterationTime(written);
    }
    // The counters show the last pass, not an average: 0.5 s against 1.0 s through the post gives
    // a ratio of 2.
    state.counters["reference_s"] = reference;
    state.counters["post_s"] = written;
    state.counters["ratio"] = reference > 0 ? written / reference : 0.0;
    fs::remove_all(folder);
}
}  // namespace

// Manual time is what makes the benchmark use the value set in the loop instead of timing both
// writers together.
BENCHMARK(BM_MillionMovesThroughPost)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
