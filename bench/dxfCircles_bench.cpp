// A drawing of 200,000 circles (about 48 MB, written the way a drawing program writes one: CRLF,
// padded codes, handles, subclass markers) read from a file on one core. Two figures from the same
// run: the reading alone (the file into the primitives of the drawing, handed to a sink that keeps
// nothing) and the whole import (the same into layers of contour objects); the difference is the
// making of the objects. Beside each wall-clock time, the processor time the program took for it
// (its own and the system's on its behalf), which a busy machine disturbs less.
//   dxfcircles_bench [repetitions]
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "import/dxfImport.h"
#include "import/reader/dxfReader.h"
#include "bench/DxfNullSink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCircles = 200000;

void Write(const std::string& path)
{
    std::string out;
    out.reserve(50'000'000);
    out += "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$INSUNITS\r\n 70\r\n     4\r\n"
           "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n     2\r\n"
           "  0\r\nLAYER\r\n  2\r\n0\r\n 70\r\n     0\r\n 62\r\n     7\r\n  6\r\nCONTINUOUS\r\n"
           "  0\r\nLAYER\r\n  2\r\nHOLES\r\n 70\r\n     0\r\n 62\r\n     1\r\n  6\r\nCONTINUOUS\r\n"
           "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    char entity[512];
    for (int i = 0; i < kCircles; ++i) {
        const double x = 3.1415926535 * (i % 500) + 0.0001234567 * i, y = 2.7182818284 * (i / 500);
        const double r = 0.5 + 0.001 * (i % 997);
        const int n = std::snprintf(entity, sizeof entity,
                                    "  0\r\nCIRCLE\r\n  5\r\n%X\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nHOLES\r\n"
                                    "  6\r\nCONTINUOUS\r\n 62\r\n     1\r\n370\r\n    -1\r\n 48\r\n1.0\r\n"
                                    "100\r\nAcDbCircle\r\n 10\r\n%.12f\r\n 20\r\n%.12f\r\n 30\r\n0.0\r\n 40\r\n%.12f\r\n"
                                    "210\r\n0.0\r\n220\r\n0.0\r\n230\r\n1.0\r\n",
                                    0x100 + i, x, y, r);
        out.append(entity, static_cast<std::size_t>(n));
    }
    out += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    std::ofstream(path, std::ios::binary) << out;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ProcessorSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

struct Times {
    std::vector<double> wall, processor;
};

template <typename F>
void Time(Times& times, F run)
{
    const double processor = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    run();
    times.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    times.processor.push_back(ProcessorSeconds() - processor);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentu_dxfcircles_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "circles.dxf").string();
    Write(path);
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;

    Times reading, whole;
    bool ok = true;
    for (int i = 0; i < repetitions && ok; ++i) {
        Time(reading, [&] {
            DxfNullSink sink;
            dxfReader reader;
            dxfReadOptions options;
            ok = reader.ReadFile(path, sink, options) && sink.circles == kCircles;
        });
        Time(whole, [&] {
            dxfImport import;
            ok = ok && import.ReadFile(path, false, true);
            int objects = 0;
            if (ok)
                for (vcCadLayer* layer : import.GetLayerManager()->GetLayers()) objects += layer->GetObjectCount();
            ok = ok && objects == kCircles;
        });
    }
    std::filesystem::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "the drawing of %d circles did not import whole\n", kCircles);
        return 1;
    }
    const double read = Median(reading.wall), all = Median(whole.wall);
    const double readCpu = Median(reading.processor), allCpu = Median(whole.processor);
    std::printf("%d circles, %.1f MB, median of %d on one core\n", kCircles, mb, repetitions);
    std::printf("reading       %8.3f s  %7.1f MB/s   processor %6.3f s  %7.1f MB/s\n", read, mb / read, readCpu,
                mb / readCpu);
    std::printf("making objects%8.3f s              processor %6.3f s\n", all - read, allCpu - readCpu);
    std::printf("whole import  %8.3f s  %7.1f MB/s   processor %6.3f s  %7.1f MB/s\n", all, mb / all, allCpu,
                mb / allCpu);
    return 0;
}
