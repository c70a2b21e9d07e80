// Importing a 100,000-entity drawing into layers and contours, against reading the same bytes
// alone into a sink that keeps nothing.
#include "import/dxfImport.h"
#include "import/reader/dxfReader.h"
#include "bench/DxfNullSink.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// Entities cycle through four kinds by i % 4, while the layer follows parity, so the lines and
// arcs (even i) land on MARK and the circles and polylines (odd i) on CUT.
std::string Drawing(int entities)
{
    std::ostringstream out;
    out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n";
    out << "0\nLAYER\n2\nCUT\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nLAYER\n2\nMARK\n70\n0\n62\n5\n6\nCONTINUOUS\n";
    out << "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < entities; ++i) {
        // The row number comes from integer division: entity 301 gets x = 20 and y = 20, the
        // second place in the second row.
        double x = (i % 300) * 20.0, y = (i / 300) * 20.0;
        const char* layer = (i % 2) ? "CUT" : "MARK";
        switch (i % 4) {
        case 0:
            out << "0\nLINE\n8\n" << layer << "\n10\n" << x << "\n20\n" << y << "\n30\n0\n11\n" << x + 10 << "\n21\n"
                << y + 5 << "\n31\n0\n";
            break;
        case 1:
            out << "0\nCIRCLE\n8\n" << layer << "\n10\n" << x << "\n20\n" << y << "\n30\n0\n40\n4\n";
            break;
        case 2:
            out << "0\nARC\n8\n" << layer << "\n10\n" << x << "\n20\n" << y << "\n30\n0\n40\n6\n50\n15\n51\n200\n";
            break;
        default:
            // Code 90 announces four vertices and 70 set to 1 closes the outline. A 42 belongs to
            // the vertex before it, so 0.4 bends the side from (x + 8, y) up to (x + 8, y + 8).
            out << "0\nLWPOLYLINE\n8\n" << layer << "\n90\n4\n70\n1\n10\n" << x << "\n20\n" << y << "\n10\n"
                << x + 8 << "\n20\n" << y << "\n42\n0.4\n10\n" << x + 8 << "\n20\n" << y + 8 << "\n10\n" << x
                << "\n20\n" << y + 8 << "\n";
        }
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

const std::string& Bytes()
{
    // Built on the first call and kept until exit, so both benchmarks parse identical text.
    static const std::string bytes = Drawing(100000);
    return bytes;
}

void BM_DxfReadingAlone(benchmark::State& state)
{
    for (auto _ : state) {
        // A new sink and reader for each pass, so nothing is carried from one reading to the next.
        DxfNullSink nothing;
        dxfReader reader;
        const bool ok = reader.ReadBuffer(Bytes(), nothing, dxfReadOptions{});
        if (!ok) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_DxfReadingAlone)->Unit(benchmark::kMillisecond);

void BM_DxfImportIntoLayers(benchmark::State& state)
{
    for (auto _ : state) {
        dxfImport import;
        bool ok = import.ReadBuffer(Bytes(), false, true);
        if (!ok) state.SkipWithError("import failed");
        // Keeps the import's result observable to the optimiser. The import is destroyed inside
        // the loop, so its destructor counts in the time too.
        benchmark::DoNotOptimize(import.GetLayerManager());
    }
}
BENCHMARK(BM_DxfImportIntoLayers)->Unit(benchmark::kMillisecond);

}  // namespace
