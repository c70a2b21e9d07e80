// The output walk of a toolpath of 1,000,000 move records into a sink that only counts, against a
// bare loop over the same records' types and sizes, measured in the same run; the ratio of the
// two is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/MedianRatioReporter.h"
#include "toolpath/mcToolpathOutput.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcToolpath.h"

namespace {
constexpr int kRecords = 1000000;

class CountingSink : public mcToolpathOutput {
public:
    long long moves = 0;
    bool BeginOutput(mcToolpathInfo*, bool, utParameterList*) override { return true; }
    bool BeginToolpath(mcToolpathInfo*) override { return true; }
    bool OutputMove(const mcOutputMove& move, bool) override
    {
        moves += move.kind;
        return true;
    }
    bool EndOutput() override { return true; }
};

// Start, then runs of rapid, plunge, feeds and retract, then the end: kRecords records in all.
mcToolpath& Toolpath()
{
    static mcToolpath* tp = [] {
        auto write = [](mcMoveCursor* c) {
            int off = mcWritePointMove(mcMoveToolpathStart, {0, 0, 20, 0}, c, 0);
            for (int i = 1; i < kRecords - 1; ++i) {
                const float x = static_cast<float>(i % 1000), y = static_cast<float>(i / 1000);
                const int kind = i % 8;
                const int32_t type = kind == 0 ? mcMoveTypeRapid : kind == 1 ? mcMoveTypePlunge
                                     : kind == 7 ? mcMoveTypeRetract : mcMoveTypeFeed;
                off += mcWriteLineMove(type, {x, y, -1, 0}, {x + 1, y, -1, 0}, c, off);
            }
            return off + mcWritePointMove(mcMoveToolpathEnd, {0, 0, 20, 0}, c, off);
        };
        mcMoveCursor cursor(write(nullptr));
        write(&cursor);
        mcToolData data;
        data.SetInMM(true);
        auto* t = new mcToolpath(L"bench", new mcEndMillTool(data), mcToolpathPosData(), nullptr);
        t->SetMoveBuffer(std::move(cursor.Data()));
        return t;
    }();
    return *tp;
}

void BM_BareLoop(benchmark::State& state)
{
    const mcToolpath& tp = Toolpath();
    const uint8_t* data = tp.GetMoveBuffer();
    const int size = tp.GetMoveBufferSize();
    for (auto _ : state) {
        long long sum = 0;
        for (int off = 0; off <= size - mcMoveHeadSize;) {
            int32_t type, recSize;
            std::memcpy(&type, data + off, 4);
            std::memcpy(&recSize, data + off + 28, 4);
            if (type == mcMoveToolpathEnd)
                break;
            sum += type;
            off += recSize;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_OutputWalk(benchmark::State& state)
{
    mcToolpath& tp = Toolpath();
    CountingSink sink;
    for (auto _ : state) {
        if (!tp.OutputMoves(&sink, true, nullptr))
            state.SkipWithError("walk failed");
        benchmark::DoNotOptimize(sink.moves);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_OutputWalk)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianRatioReporter reporter("BM_OutputWalk", "BM_BareLoop");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
