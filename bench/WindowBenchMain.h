// The start of a benchmark program that needs the toolkit (bitmaps, device contexts, GL views):
// a bare application object set up on the display around the benchmarks. Include it from the
// program's one source file only.
#pragma once
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <functional>

namespace {
class WindowBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(WindowBenchApp);

// Runs the benchmarks the command line selects with the reporter given (the console's when none),
// then `after` (what the benchmarks keep between runs goes there), with the toolkit up. Returns
// the program's exit code: 1 when there is no display.
inline int RunWindowBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr,
                               const std::function<void()>& after = {})
{
    benchmark::Initialize(&argc, argv);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display: run the benchmark through scripts/with-display or under xvfb-run\n");
        return 1;
    }
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after)
        after();
    wxEntryCleanup();
    return 0;
}
