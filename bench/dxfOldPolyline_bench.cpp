// Importing 20,000 old-style polylines (a POLYLINE header, 20 VERTEX records and a SEQEND each)
// against the same drawing written as light-weight polylines, in the same run; prints the ratio.
#include "bench/MedianRatioReporter.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "import/dxfImport.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

constexpr int kPolylines = 20000;
constexpr int kVertices = 20;

// A zigzag of 20 vertices per polyline, every fifth segment bulged, every other polyline closed.
std::string Drawing(bool old)
{
    std::ostringstream out;
    out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nCUT\n70\n0\n62\n1\n6\nCONTINUOUS\n"
           "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < kPolylines; ++i) {
        // One zigzag spans 19 * 5 = 95 by 4, so a pitch of 120 by 20 keeps neighbours apart even
        // where a segment bulges. Polyline 101 starts at (120, 20).
        const double x0 = (i % 100) * 120.0, y0 = (i / 100) * 20.0;
        const int closed = i % 2;
        // The old header says with 66 that vertex records follow and carries a dummy zero point;
        // the light-weight one states its vertex count in 90 instead. Both hold the closed flag in
        // 70.
        if (old)
            out << "0\nPOLYLINE\n8\nCUT\n66\n1\n10\n0\n20\n0\n30\n0\n70\n" << closed << "\n";
        else
            out << "0\nLWPOLYLINE\n8\nCUT\n90\n" << kVertices << "\n70\n" << closed << "\n";
        for (int k = 0; k < kVertices; ++k) {
            const double x = x0 + k * 5.0, y = y0 + (k % 2) * 4.0;
            const double bulge = k % 5 == 0 ? 0.3 : 0.0;
            if (old) out << "0\nVERTEX\n8\nCUT\n10\n" << x << "\n20\n" << y << "\n30\n0\n";
            else out << "10\n" << x << "\n20\n" << y << "\n";
            // In both forms the bulge follows the coordinates of the vertex it belongs to, here k
            // = 0, 5, 10 and 15. A zero bulge is the format's default and is left out.
            if (bulge != 0) out << "42\n" << bulge << "\n";
        }
        // Only the old form needs an end record; a light-weight polyline ends where the next code
        // 0 begins.
        if (old) out << "0\nSEQEND\n8\nCUT\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

const std::string& Bytes(bool old)
{
    // The first call builds both texts, whichever one it asks for, and they stay in memory for the
    // rest of the run.
    static const std::string r12 = Drawing(true), lw = Drawing(false);
    return old ? r12 : lw;
}

void Import(benchmark::State& state, bool old)
{
    for (auto _ : state) {
        dxfImport import;
        if (!import.ReadBuffer(Bytes(old), false, true)) {
            state.SkipWithError("import failed");
            // The error ends the loop only at its next step, so the break is what keeps a failed
            // import from being counted below.
            break;
        }
        // Each polyline must come out as exactly one object. A vertex record imported as an object
        // of its own, or a polyline dropped, would change the total and void the timing.
        int objects = 0;
        for (vcCadLayer* layer : import.GetLayerManager()->GetLayers()) objects += layer->GetObjectCount();
        if (objects != kPolylines) state.SkipWithError("wrong number of contours");
    }
}

void BM_ImportLightWeightPolylines(benchmark::State& state) { Import(state, false); }
void BM_ImportOldStylePolylines(benchmark::State& state) { Import(state, true); }
BENCHMARK(BM_ImportLightWeightPolylines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportOldStylePolylines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // These strings have to match the registered benchmark names, which are the function names;
    // rename them together.
    MedianRatioReporter reporter("BM_ImportOldStylePolylines", "BM_ImportLightWeightPolylines");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
