// How the steps of a shop-sized job grow with the drawing, without windows: on a 3000 x 2000 x 18
// board, a DXF drawing the bench writes of N circles (r 2), N closed polylines of 8 to 20
// vertices with bulges, N "letters" (a rounded ring with a round hole), N/2 rings (a circle of
// r 4.8 around a hole of r 2.4, 10.5 mm apart, so that the profile's offsets overlap and merge into
// one ring with a hole in every gap) or N packed circles (r 2, 7.08 mm apart: their offsets lie
// 0.08 mm apart) or N "scaled" circles (the circles' drawing, moved and then scaled about its lower
// left corner as the Move and Size forms do it, so that their outside offsets nearly meet along
// each row: 81 % at 100,000, where the whole drawing is then one cluster) goes through import,
// select all, taking every other object out of the selection,
// an outside profile of one pass with the 3 mm end mill with everything selected (all but the
// letters) or a pocket (letters), save job, reopen (the probe and the open, in a fresh process of
// its own, as a restarted program would) and save G-code. The steps go through the calls the
// commands make. "ringpocket" is the rings' drawing with a pocket of the 1 mm end mill in every
// ring; after either pocket (letters' or rings') one full paint of the 3D view and of the 2D view
// off screen, a paint again and three
// zoom steps in each, painted (TimePaints: the views' own work), the 2D view's scene recorded
// and drawn into pixels in bands on one thread and on all (the rasteriser's part of its paint),
// then a fixed walk of zooms, pans and turns of both views, twice, each followed by a pause, and
// the resident memory after it, which must stay under 1.5 GB at 100,000 (WalkViews).
//
// Select all, taking half out and save G-code run several times each, their set-up made again
// untimed before every run, and print the median run (see TimedMedian); the other steps run once.
//
// The steps run under the program's own progress bars (without a window they draw nothing, but a
// step still reaches the bar's pump): beside its time each step prints the longest time the
// window would have stood still, between two pumps, or between the step's start or end and the
// nearest pump.
//
// Each drawing runs in a process of its own, so each peak is the job's own. Every step prints its
// time and the process's memory after it; the end prints the growth exponent of each step from
// the second largest size to the largest (log of the time ratio over log of the size ratio) and
// the peak memory, with the load and the CPU count beside them. The two largest sizes of a kind
// run twice each (ZENTU_BENCH_PAIRS), in the order a b b a, and the growth takes each step's
// fastest run at each size; select all and taking half out are run again at both sizes in one
// process, in turn, and their growth is taken from there (see RunAll and RunInTurn).
//
//   scaling_bench [largest [threads]]     sizes 2,000, 20,000 and `largest` (100,000 unless
//                                         given; 0 leaves it out); worker threads 8 unless given
//   scaling_bench --job KIND N [THREADS [DIR]]   one drawing (used by the bench itself; by hand,
//                                          8 threads and a folder of its own unless given); for
//                                          letters and ringpocket the line "WALK MB" gives the
//                                          resident memory after both views' walk (WalkViews)
//   scaling_bench --reopen FILE [AGAIN]    reopen one job file (used by the bench itself); with
//                                          ZENTU_BENCH_OPEN_OVER=1 then open it again over the job
//                                          open, as the Open command does; with AGAIN, save the
//                                          reopened job there (a job saved, reopened and saved
//                                          again has the same bytes)
//   scaling_bench --in-turn KIND A B THREADS DIR   select all and taking half out at A and B objects
//                                          in one process, in turn (used by the bench itself)
// ZENTU_BENCH_EXIT_AFTER_WALK=1 ends a job (--job) of letters or ringpocket at once after the
// views' walk (its figures without the steps after it).
// ZENTU_BENCH_NEW_OVER=1 ends a job (--job) or a reopen with File > New over the job open;
// ZENTU_BENCH_IMPORT_ONLY=1 ends a job (--job) after its import; ZENTU_BENCH_ONLY_SELECTION=1 after
// the import and the selection's steps.
//
// ZENTU_BENCH_PAIRS=N runs the two largest sizes N times each instead of twice.
// ZENTU_BENCH_KINDS=rings,ringpocket runs only the drawings named (all unless given).
// ZENTU_BENCH_GAPS=1 lists the still stretches over 0.25 s; ZENTU_BENCH_NO_DIAGRAM_CACHE=1 builds
// every Voronoi diagram again instead of taking those kept for equal shapes.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/BramlexStatics.h"
#include "bench/MachineLoad.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdImportUI.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcObjectWalk.h"
#include "drawing/vcCadView.h"
#include "drawing/vcCanvas.h"
#include "drawing/vcSceneList.h"
#include "drawing/windows/vcSceneRaster.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dLineBatch.h"
#include "geometry/b3dRecordingRenderer.h"
#include "geometry/b3dRecordingView.h"
#include "drawing/vcSelectionTransform.h"
#include "externallibs/voronoi/vdDiagramCache.h"
#include "forms/MoveForm.h"
#include "forms/SizeForm.h"
#include "forms/uiTransformForm.h"
#include "geometry/geMatrix3.h"
#include "geometry/mcSequencingData.h"
#include "geometry/vdProgress.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "platform/LargeBuffer.h"
#include "post/mcPostProcessorScanner.h"
#include "post/mcToolpathSaver.h"
#include "post/tests/mcFixedPathSaver.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "util/utThreadPool.h"
#include "util/controls/CSkinProgress.h"
#include "util/controls/uiProgressBar.h"
#include "util/controls/utProgressWiring.h"
#include "util/utFilePaths.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using fixed_path_saver::Saver;
using fixed_path_saver::SaveTo;

constexpr double kBoardWidth = 3000, kBoardHeight = 2000, kBoardDepth = 18;
const char* const kKinds[] = {"circles", "polylines", "letters", "rings", "packed", "ringpocket", "scaled"};
const char* const kSteps[] = {"import", "select all", "deselect half", "profile", "pocket",
                              "paint 3D", "paint 3D again", "zoom 3D", "paint 2D", "zoom 2D", "record 2D",
                              "raster 2D, 1 thread", "raster 2D, all threads",
                              "walk views", "walk views again", "save job", "reopen", "save G-code"};

// The process's resident memory now, and its peak so far, in megabytes.
double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The process's CPU time so far (all threads, user and system), in seconds: under a loaded
// machine a step's CPU time says more than its wall time.
double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PeakMB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// ---------------------------------------------------------------------------------------------
// The drawing

void Group(std::ofstream& out, int code, const std::string& value)
{
    out << code << '\n' << value << '\n';
}

void Group(std::ofstream& out, int code, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    Group(out, code, std::string(text));
}

void Circle(std::ofstream& out, const char* layer, double x, double y, double r)
{
    Group(out, 0, "CIRCLE");
    Group(out, 8, layer);
    Group(out, 10, x);
    Group(out, 20, y);
    Group(out, 30, 0.0);
    Group(out, 40, r);
}

// A closed light-weight polyline through the vertices, each with the bulge of the span it starts.
void Polyline(std::ofstream& out, const char* layer, const std::vector<std::pair<double, double>>& points,
              const std::vector<double>& bulges)
{
    Group(out, 0, "LWPOLYLINE");
    Group(out, 8, layer);
    Group(out, 90, std::to_string(points.size()));
    Group(out, 70, "1");
    for (size_t i = 0; i < points.size(); ++i) {
        Group(out, 10, points[i].first);
        Group(out, 20, points[i].second);
        if (bulges[i] != 0.0)
            Group(out, 42, bulges[i]);
    }
}

// The columns of a lattice of count cells of about equal sides over the board.
int LatticeColumns(int count)
{
    return std::max(1, static_cast<int>(std::ceil(std::sqrt(count * kBoardWidth / kBoardHeight))));
}

// N objects of the kind on a regular lattice over the board, each in a cell of its own; rings and
// packed circles at their own pitch from the lower left corner.
bool WriteDrawing(const fs::path& path, const std::string& asked, int count)
{
    const std::string kind = asked == "ringpocket" ? "rings" : asked;
    std::ofstream out(path);
    Group(out, 0, "SECTION");
    Group(out, 2, "ENTITIES");
    int columns = LatticeColumns(count);
    int rows = (count + columns - 1) / columns;
    double pitchX = kBoardWidth / columns, pitchY = kBoardHeight / rows;
    if (kind == "rings" || kind == "packed") {
        pitchX = pitchY = kind == "rings" ? 10.5 : 7.08;
        columns = static_cast<int>(kBoardWidth / pitchX);
        if (kind == "rings")
            count /= 2;
        if (static_cast<double>((count + columns - 1) / columns) * pitchY > kBoardHeight)
            return false;
    }
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_int_distribution<int> corners(8, 20);
    std::uniform_real_distribution<double> radius(2.2, 2.8), bulge(-0.25, 0.25);
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = 0; i < count; ++i) {
        const double cx = (i % columns + 0.5) * pitchX, cy = (i / columns + 0.5) * pitchY;
        if (kind == "circles" || kind == "packed" || kind == "scaled") {
            Circle(out, kind == "packed" ? "Packed" : "Circles", cx, cy, 2.0);
        } else if (kind == "rings") {
            Circle(out, "Rings", cx, cy, 4.8);
            Circle(out, "Rings", cx, cy, 2.4);
        } else if (kind == "polylines") {
            const int n = corners(random);
            std::vector<std::pair<double, double>> points;
            std::vector<double> bulges;
            for (int k = 0; k < n; ++k) {
                const double a = kTwoPi * k / n, r = radius(random);
                points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
                bulges.push_back(k % 2 == 0 ? bulge(random) : 0.0);
            }
            Polyline(out, "Polylines", points, bulges);
        } else {
            // A rounded square ring (its sides bulge out a little) around a round hole.
            const double h = 2.4;
            Polyline(out, "Letters", {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}},
                     {0.15, 0.15, 0.15, 0.15});
            Circle(out, "Letters", cx, cy, 1.0);
        }
    }
    Group(out, 0, "ENDSEC");
    Group(out, 0, "EOF");
    return bool(out);
}

// ---------------------------------------------------------------------------------------------
// One job in its own process

mcToolData EndMill(double diameter, double stepover)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetRateUnits(1);
    data.SetToolDia(diameter);
    data.SetStepdown(20.0); // one pass
    data.SetStepover(stepover);
    data.SetFeedRate(1500);
    data.SetPlungeRate(500);
    data.SetSpindleSpeed(18000);
    data.SetToolNumber(1);
    return data;
}

// The pumps of the progress bars during the step being timed.
std::vector<Clock::time_point> g_pumps;

void NotePump()
{
    g_pumps.push_back(Clock::now());
}

// With ZENTU_BENCH_GAPS=1, where a step has got to (seconds from the epoch of the steady clock, as
// the still stretches are listed).
void NotePhase(const char* phase)
{
    if (std::getenv("ZENTU_BENCH_GAPS") != nullptr)
        std::fprintf(stderr, "PHASE %s at %.3f\n", phase,
                     std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
}

// The longest stretch from start to end without a pump, and when it began (seconds from start).
std::pair<double, double> LongestStill(Clock::time_point start, Clock::time_point end)
{
    std::pair<double, double> longest{0, 0};
    Clock::time_point last = start;
    const bool print = std::getenv("ZENTU_BENCH_GAPS") != nullptr;
    auto take = [&](Clock::time_point t) {
        const double still = std::chrono::duration<double>(t - last).count();
        if (print && still > 0.25)
            std::fprintf(stderr, "GAP %.3f s from %.3f to %.3f\n", still,
                         std::chrono::duration<double>(last.time_since_epoch()).count(),
                         std::chrono::duration<double>(t.time_since_epoch()).count());
        if (still > longest.first)
            longest = {still, std::chrono::duration<double>(last - start).count()};
        last = t;
    };
    for (const Clock::time_point& t : g_pumps)
        take(t);
    take(end);
    return longest;
}

// An import's bar as the window's import gives it.
class BarImportUI : public bcdImportUI {
public:
    std::unique_ptr<utProgressBar> MakeProgressBar(const std::wstring& text) override
    {
        return std::unique_ptr<utProgressBar>(CreateProgressBar(text, true));
    }
};

// As the program's shell in what the steps reach: an open job's toolpaths go when it closes.
struct JobShell : BramlexDocShell {
    bool ToolpathsGoWithTheJob() override { return true; }
};

// The program's settings in a folder of their own, the shipped posts scanned and the millimetre
// post with arcs chosen; no box waits for an answer.
struct Home {
    explicit Home(const fs::path& dir)
    {
        BramlexConstructStatics();
        utInstallProgressBars();
        BramlexCadDoc::SetImportUI(&importUI);
        BramlexCadDoc::SetShell(&shell);
        CSkinProgress::SetPumpObserver(&NotePump);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            ::setenv(name, (dir / name).c_str(), 1);
        utSetProfileName(L"ZentuScalingBenchV1");
        mcGetPostProcessorScanner().SetFolder(utWidePath(fs::path(ZENTU_SHIPPED_POSTS)));
        mcGetPostProcessorScanner().Scan();
        mcResetPostList();
        utWriteProfileString(mcToolpathsSection, L"DefaultPP_Name", L"G-code RS274-NGC arcs (mm) (*.ngc)");
        ok = LoadPostProcessorList();
    }
    ~Home()
    {
        BramlexCadDoc::SetShell(nullptr);
        BramlexCadDoc::SetImportUI(nullptr);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    utScopedMessageResponder boxes{[](const utMessageRecord& box) {
        const unsigned type = box.style & MB_TYPEMASK;
        return type == MB_OKCANCEL ? IDOK : type == MB_YESNO || type == MB_YESNOCANCEL ? IDYES
                                                                                        : utDefaultMessageAnswer(box.style);
    }};
    BarImportUI importUI;
    JobShell shell;
    bool ok = false;
};

// Prints one step as the parent reads it: "STEP name seconds residentMB still from pumps cpu".
// A step run several times gives its median run and how many runs (1 for a step timed once).
void Report(const char* step, double seconds, std::pair<double, double> still, double cpu, int runs = 1)
{
    std::printf("STEP %s|%.6f|%.1f|%.3f|%.3f|%zu|%.4f|%d\n", step, seconds, ResidentMB(), still.first, still.second,
                g_pumps.size(), cpu, runs);
    std::fflush(stdout);
}

// A short step (select all, taking half out) lasts milliseconds: timed once, a scheduler's hiccup
// is the figure. Such a step runs again and again, its set-up made again, untimed, before each
// run (select all again before taking half out), until it has run kShortRuns times or for about
// kShortBudget seconds, and at least minRuns times; the step's figures are those of the median run
// by wall time. Each run is the whole step as the command makes it. ZENTU_BENCH_RUNS=N runs each
// such step exactly N times (a loop to profile).
constexpr int kShortRuns = 31;
constexpr double kShortBudget = 0.5;

struct RunFigures {
    double seconds = 0, cpu = 0;
    std::pair<double, double> still;
    bool ok = false;
};

template <class SetUp, class Work>
bool TimedMedian(const char* step, int minRuns, SetUp&& setUp, Work&& work)
{
    const char* forced = std::getenv("ZENTU_BENCH_RUNS");
    const int exact = forced ? std::max(1, std::atoi(forced)) : 0;
    std::vector<RunFigures> runs;
    double spent = 0;
    while (exact ? int(runs.size()) < exact
                 : int(runs.size()) < minRuns || (int(runs.size()) < kShortRuns && spent < kShortBudget)) {
        setUp();
        g_pumps.clear();
        RunFigures run;
        const auto start = Clock::now();
        const double cpu = CpuSeconds();
        run.ok = work();
        const auto end = Clock::now();
        run.cpu = CpuSeconds() - cpu;
        run.seconds = std::chrono::duration<double>(end - start).count();
        run.still = LongestStill(start, end);
        spent += run.seconds;
        runs.push_back(run);
        if (!run.ok)
            break;
    }
    const bool ok = std::all_of(runs.begin(), runs.end(), [](const RunFigures& r) { return r.ok; });
    std::vector<RunFigures> sorted = runs;
    std::sort(sorted.begin(), sorted.end(), [](const RunFigures& a, const RunFigures& b) { return a.seconds < b.seconds; });
    const RunFigures& median = sorted[sorted.size() / 2];
    Report(step, median.seconds, median.still, median.cpu, static_cast<int>(runs.size()));
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", step);
        std::printf("FAILED %s\n", step);
        std::fflush(stdout);
    }
    return ok;
}

template <class Work>
bool Timed(const char* step, Work&& work)
{
    g_pumps.clear();
    const auto start = Clock::now();
    const double cpu = CpuSeconds();
    const bool ok = work();
    const auto end = Clock::now();
    Report(step, std::chrono::duration<double>(end - start).count(), LongestStill(start, end), CpuSeconds() - cpu);
    if (!ok) {
        // Said on both streams: the parent reads the standard output and says it in its table.
        std::fprintf(stderr, "%s failed\n", step);
        std::printf("FAILED %s\n", step);
        std::fflush(stdout);
    }
    return ok;
}

std::vector<vcCadObject*> AllObjects(BramlexCadDoc& doc)
{
    std::vector<vcCadObject*> all;
    for (vcCadLayer* layer : doc.GetLayers().GetLayers())
        if (!layer->IsSystemLayer())
            for (vcCadObject* object : layer->GetObjects())
                all.push_back(object);
    return all;
}

// Select all, as the command does; whether it selected the objects.
bool SelectAllOf(BramlexCadDoc& doc, const std::vector<vcCadObject*>& objects)
{
    doc.SelectAll(true, true, true);
    return doc.GetSelectionList().GetCount() == static_cast<int>(objects.size());
}

// Shift + box over half the drawing: every other object taken out, quietly, one notice at the end.
// The objects are walked in layer order as the select tool's box walks them (vcSelectTool::
// SelectInBox), each read a few ahead.
bool TakeHalfOut(BramlexCadDoc& doc, const std::vector<vcCadObject*>& objects)
{
    vcSelectionList& selection = doc.GetSelectionList();
    size_t i = 0;
    vcForEachObjectAhead(objects.begin(), objects.end(), [&](vcCadObject* object) {
        if (i++ % 2 == 0)
            selection.Remove(object, true);
    });
    selection.NotifyChanged();
    return selection.GetCount() == static_cast<int>(objects.size() / 2);
}

// With ZENTU_BENCH_NEW_OVER=1, File > New over the open job, as the command does: the job closes
// (its toolpaths with it) and a new job starts.
bool NewOverIt(std::unique_ptr<BramlexCadDoc>& doc)
{
    if (std::getenv("ZENTU_BENCH_NEW_OVER") == nullptr)
        return true;
    return Timed("new over it", [&] {
        doc.reset();
        NotePhase("closed");
        doc = std::make_unique<BramlexCadDoc>();
        return doc->OnNewDocument();
    });
}

int RunReopen(const fs::path& job, const fs::path& again)
{
    Home home(job.parent_path() / "reopen_home");
    const double before = ResidentMB();
    // As Open does with a job already open: the open job probes the file, a new job opens it.
    auto open = std::make_unique<BramlexCadDoc>();
    open->OnNewDocument();
    auto doc = std::make_unique<BramlexCadDoc>();
    bool ok = Timed("reopen", [&] { return open->ProbeProjectFile(utWidePath(job)) && doc->OnOpenDocument(utWidePath(job)); });
    std::printf("REOPEN %.1f|%.1f|%d\n", before, PeakMB(), theToolpathManager.GetCount());
    // Where the resident memory is: the heap's blocks in use, and what it holds free.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("HEAP in use %.1f MB, free %.1f MB, mapped blocks %.1f MB\n", double(heap.uordblks) / 1048576.0,
                double(heap.fordblks) / 1048576.0, double(heap.hblkhd) / 1048576.0);
    std::fflush(stdout);
    if (ok && !again.empty())
        ok = Timed("save again", [&] { return doc->SaveProjectFile(utWidePath(again)); });
    // Open again with that job open, as the command does: the open job probes and reads the
    // file under its bar, the open job closes, and the new job takes what was read.
    open.reset();
    if (ok && std::getenv("ZENTU_BENCH_OPEN_OVER") != nullptr)
        ok = Timed("open over it", [&] {
            if (!doc->ProbeProjectFile(utWidePath(job)) || !doc->PreloadProjectFile(utWidePath(job)))
                return false;
            NotePhase("read");
            doc.reset();
            NotePhase("closed");
            doc = std::make_unique<BramlexCadDoc>();
            const bool opened = doc->OnOpenDocument(utWidePath(job));
            BramlexCadDoc::ForgetPreloadedJob();
            return opened;
        });
    if (std::getenv("ZENTU_BENCH_OPEN_OVER") != nullptr) {
        const struct mallinfo2 over = mallinfo2();
        std::printf("HEAP after open over it: in use %.1f MB, free %.1f MB, mapped blocks %.1f MB\n",
                    double(over.uordblks) / 1048576.0, double(over.fordblks) / 1048576.0,
                    double(over.hblkhd) / 1048576.0);
        std::fflush(stdout);
    }
    ok = ok && NewOverIt(doc);
    return ok ? 0 : 1;
}

// A new job on the bench's board, the program's settings in a home under dir and the worker
// threads as given; none when the shipped post-processors could not be read.
std::unique_ptr<BramlexCadDoc> NewBoardJob(Home& home, int threads)
{
    utThreadPool::SetSharedThreadCount(threads);
    if (!home.ok) {
        std::fprintf(stderr, "the shipped post-processors could not be read\n");
        return nullptr;
    }
    auto doc = std::make_unique<BramlexCadDoc>();
    doc->OnNewDocument();
    GetJobMaterialBlock().Define(true, kBoardWidth, kBoardHeight, kBoardDepth, 0, {0, 0}, 0);
    return doc;
}

// Select all and taking half out at two sizes in one process, in turn: the two drawings imported
// side by side, each on layers of its own, and run after run the step is timed on one drawing with
// the other's layers hidden, then on the other. A shared machine runs one process at full speed and
// the next at about half (see RunAll); here both sizes meet the same machine, run for run. Prints
// "TURNS count|select all|deselect half" with each step's median run for each size.
int RunInTurn(const std::string& kind, int a, int b, int threads, const fs::path& dir)
{
    Home home(dir / ("home_" + kind));
    auto doc = NewBoardJob(home, threads);
    if (!doc)
        return 1;
    struct Drawing {
        int count;
        std::vector<vcCadLayer*> layers;
        std::vector<vcCadObject*> objects;
        std::vector<double> select, deselect;
    };
    Drawing drawings[2] = {{a, {}, {}, {}, {}}, {b, {}, {}, {}, {}}};
    std::vector<vcCadLayer*> taken;
    for (Drawing& d : drawings) {
        const fs::path drawing = dir / (kind + "_" + std::to_string(d.count) + ".dxf");
        if (!WriteDrawing(drawing, kind, d.count) ||
            !doc->ImportVectorFile(utWidePath(drawing), utUtf8ToWide(kind), nullptr, false)) {
            std::fprintf(stderr, "the drawing of %d could not be imported\n", d.count);
            return 1;
        }
        // The layers the import made; renamed, so that the next import makes its own.
        for (vcCadLayer* layer : doc->GetLayers().GetLayers()) {
            if (layer->IsSystemLayer() || std::find(taken.begin(), taken.end(), layer) != taken.end())
                continue;
            taken.push_back(layer);
            d.layers.push_back(layer);
            layer->SetName(layer->GetName() + L" " + std::to_wstring(d.count));
            for (vcCadObject* object : layer->GetObjects())
                d.objects.push_back(object);
        }
        if (d.objects.empty()) {
            std::fprintf(stderr, "the drawing of %d gave no objects on layers of its own\n", d.count);
            return 1;
        }
    }
    // The second import made layers of its own and put nothing on the first's.
    size_t onFirst = 0;
    for (vcCadLayer* layer : drawings[0].layers)
        onFirst += static_cast<size_t>(layer->GetObjects().GetCount());
    if (onFirst != drawings[0].objects.size()) {
        std::fprintf(stderr, "the drawing of %d went onto the layers of the drawing of %d\n", b, a);
        return 1;
    }
    auto show = [&](const Drawing& only) {
        for (const Drawing& d : drawings)
            for (vcCadLayer* layer : d.layers)
                layer->SetVisible(&d == &only);
    };
    auto timed = [](auto&& work, std::vector<double>& into) {
        const auto start = Clock::now();
        const bool ok = work();
        into.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        return ok;
    };
    for (int run = 0; run < kShortRuns; ++run)
        for (Drawing& d : drawings) {
            show(d);
            doc->DeselectAll();
            if (!timed([&] { return SelectAllOf(*doc, d.objects); }, d.select) ||
                !timed([&] { return TakeHalfOut(*doc, d.objects); }, d.deselect)) {
                std::fprintf(stderr, "select all or taking half out of %d went wrong\n", d.count);
                return 1;
            }
        }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    for (const Drawing& d : drawings)
        std::printf("TURNS %d|%.6f|%.6f\n", d.count, median(d.select), median(d.deselect));
    std::fflush(stdout);
    return 0;
}

// The 3D view off screen: a view that keeps line batches as the window does, over a renderer in
// memory. A batch met for the first time is made into what the window hands the graphics library
// (a colour for every point and two indices for every segment), as b3dGLRenderer does; every paint
// then counts the segments it would draw. What it leaves out is the library's own rasterising.
class OffscreenView3d : public b3dRecordingView {
public:
    using b3dRecordingView::b3dRecordingView;
    double GetLineBatchTolerance() const override { return b3dGraphicsView::GetLineBatchTolerance(); }
    size_t batchesMade = 0, pointsMade = 0, segmentsDrawn = 0;

    // As the window's paint: what a toolpath that went, or a batch made again, left behind is
    // dropped first.
    void PaintAsTheWindow()
    {
        std::erase_if(m_kept, [](const auto& entry) { return entry.second.life.expired(); });
        Paint();
    }

protected:
    bool DrawLineBatchPrimitive(const b3dLineBatch& batch) override
    {
        auto [kept, fresh] = m_kept.try_emplace(batch.GetSerial());
        if (fresh) {
            // What the graphics library keeps of the batch: its points, a colour for each and the
            // segments' indices (software OpenGL keeps them in the process's own memory).
            Kept& k = kept->second;
            k.life = batch.GetLifeToken();
            batch.TakeSegments(k.colours, k.indices);
            k.xyz = batch.GetCoordinates();
            k.segments = k.indices.size() / 2;
            ++batchesMade;
            pointsMade += batch.GetPointCount();
        }
        segmentsDrawn += kept->second.segments;
        return true;
    }

public:
    // What the library keeps now, in bytes, and of how many batches.
    std::pair<size_t, size_t> KeptBytes() const
    {
        size_t bytes = 0;
        for (const auto& [serial, k] : m_kept)
            bytes += k.xyz.capacity() * sizeof(float) + k.colours.capacity() + k.indices.capacity() * sizeof(uint32_t);
        return {bytes, m_kept.size()};
    }

private:
    struct Kept {
        std::weak_ptr<const void> life;
        std::vector<float> xyz;
        std::vector<uint8_t> colours;
        std::vector<uint32_t> indices;
        size_t segments = 0;
    };
    std::unordered_map<uint64_t, Kept> m_kept;
};

// The 2D view off screen: a canvas that takes the view's lines and fills and counts them.
class CountingCanvas : public vcCanvas {
public:
    size_t lines = 0, points = 0, fills = 0;
    void SetPen(uint32_t, bool) override {}
    void DrawLines(const vcPixel*, size_t count) override
    {
        ++lines;
        points += count;
    }
    void FillRect(const vcPixelRect&, uint32_t) override { ++fills; }
    void FillPolygon(const vcPixel*, size_t count, uint32_t) override
    {
        ++fills;
        points += count;
    }
    vcPixel TextExtent(const std::wstring& text) override { return {static_cast<int>(text.size()) * 7, 12}; }
    void DrawText(int, int, const std::wstring&, uint32_t, bool, uint32_t) override {}
    void DrawPicture(const utImage&, const vcPixelRect&) override { ++fills; }
};

class OffscreenView3d;
OffscreenView3d* g_view3d = nullptr;

// Where the resident memory is after a step: the heap's blocks in use, what it holds free and
// the blocks mapped on their own.
void ReportHeap(const char* step)
{
    if (g_view3d) {
        const auto [bytes, batches] = g_view3d->KeptBytes();
        std::printf("KEPT3D %s: %zu batches, %.1f MB; made %zu batches of %zu points so far\n", step, batches, double(bytes) / 1048576.0, g_view3d->batchesMade, g_view3d->pointsMade);
    }
    const struct mallinfo2 heap = mallinfo2();
    std::printf("HEAP %s: in use %.1f MB, free %.1f MB, mapped blocks %.1f MB, resident %.1f MB\n", step,
                double(heap.uordblks) / 1048576.0, double(heap.fordblks) / 1048576.0, double(heap.hblkhd) / 1048576.0,
                ResidentMB());
    // Where the resident memory lies: the first thread's heap, the other threads' heaps (mappings
    // of 64 MB at most, on a 64 MB boundary), other memory of the process's own, files' pages.
    double parts[4] = {0, 0, 0, 0};
    std::ifstream smaps("/proc/self/smaps");
    std::string line, name;
    unsigned long long start = 0, stop = 0;
    while (std::getline(smaps, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            const double mb = std::strtod(line.c_str() + 4, nullptr) / 1024.0;
            const bool threadHeap = name.empty() && stop - start <= (64ull << 20) && start % (64ull << 20) == 0;
            parts[name == "[heap]" ? 0 : threadHeap ? 1 : !name.empty() && name[0] == '/' ? 3 : 2] += mb;
        } else if (std::sscanf(line.c_str(), "%llx-%llx", &start, &stop) == 2 && line.find(':') > line.find(' ')) {
            const size_t path = line.find_first_of("/[", line.find(' '));
            name = path == std::string::npos ? "" : line.substr(path);
        }
    }
    std::printf("RESIDENT %s: heap %.0f MB, thread heaps %.0f MB, other %.0f MB, files %.0f MB\n", step, parts[0], parts[1],
                parts[2], parts[3]);
    std::fflush(stdout);
}

// A person looking at the views after using them: the program's threads idle until the heap's
// free pages asked back while the views were used have gone to the system (at most 3 s).
void PauseAsAPerson()
{
    const unsigned long before = FreedMemoryReturnsSoFar();
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (FreedMemoryReturnsSoFar() == before && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The 2D view drawn as the window draws it: the scene recorded on this thread, then drawn into
// the kept picture in bands on the pool from a thread of its own.
bool DrawAsTheWindow(vcCadView& view, vcScenePicture& shown, int width, int height)
{
    auto scene = std::make_shared<vcSceneList>(width, height, nullptr);
    view.OnDraw(*scene);
    if (shown.width != width || shown.height != height) {
        shown.width = width;
        shown.height = height;
        shown.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    }
    bool ok = false;
    std::thread away([&] { ok = vcSceneRaster::Draw(*scene, 0, height, shown, utThreadPool::Shared()); });
    away.join();
    return ok;
}

// A fixed walk of both views as a person uses them after a step: in the 3D view three wheel
// steps in, a pan and a turn (each a drag of four moves, then the release), three wheel steps
// out; then in the 2D view three wheel steps in, a pan and three wheel steps out. Every change is
// painted as the windows paint it.
bool WalkViews(OffscreenView3d& view3d, vcCadView& view2d, vcScenePicture& shown)
{
    const int width = view3d.GetWidth(), height = view3d.GetHeight();
    for (int step = 0; step < 3; ++step) {
        view3d.OnMouseWheel(1, false);
        view3d.PaintAsTheWindow();
    }
    b3dMouseFlags pan, turn;
    pan.middle = true;
    turn.left = true;
    const int x = width / 2, y = height / 2;
    view3d.OnMButtonDown(x, y);
    for (int move = 1; move <= 4; ++move) {
        view3d.OnMouseMove(pan, x + 50 * move, y + 20 * move);
        view3d.PaintAsTheWindow();
    }
    view3d.OnMButtonUp(x + 200, y + 80);
    view3d.PaintAsTheWindow();
    view3d.OnLButtonDown(x, y);
    for (int move = 1; move <= 4; ++move) {
        view3d.OnMouseMove(turn, x + 40 * move, y - 10 * move);
        view3d.PaintAsTheWindow();
    }
    view3d.OnLButtonUp(x + 160, y - 40);
    view3d.PaintAsTheWindow();
    for (int step = 0; step < 3; ++step) {
        view3d.OnMouseWheel(-1, false);
        view3d.PaintAsTheWindow();
    }
    bool ok = view3d.segmentsDrawn > 0;
    const int w2 = view2d.GetClientWidth(), h2 = view2d.GetClientHeight();
    for (int step = 0; step < 3; ++step) {
        view2d.ZoomAtPoint(w2 / 2, h2 / 2, 1);
        ok = DrawAsTheWindow(view2d, shown, w2, h2) && ok;
    }
    const gePoint2 from = view2d.ClientToWorld(vcPixel{w2 / 2, h2 / 2}), to = view2d.ClientToWorld(vcPixel{w2 / 2 + 300, h2 / 2 + 120});
    view2d.Pan(from, to);
    ok = DrawAsTheWindow(view2d, shown, w2, h2) && ok;
    for (int step = 0; step < 3; ++step) {
        view2d.ZoomAtPoint(w2 / 2, h2 / 2, -1);
        ok = DrawAsTheWindow(view2d, shown, w2, h2) && ok;
    }
    return ok;
}

// One full paint of the 3D view and of the 2D view of the job, at a window's size, zoomed to the
// job: the first paint after the toolpath came (every move walked), a paint again, and three
// zoom steps in, each painted, as the wheel gives them.
bool TimePaints(BramlexCadDoc& doc)
{
    constexpr int kWidth = 1600, kHeight = 1000;
    b3dRecordingRenderer renderer;
    OffscreenView3d view3d(&theDrawableList);
    view3d.SetRenderer(&renderer);
    view3d.SetKeepsLineBatches(true);
    theDrawableList.SetView(&view3d);
    view3d.OnSize(kWidth, kHeight);
    view3d.ShowStandardView(32977);  // iso, zoomed to the scene
    ReportHeap("after the pocket");
    bool ok = Timed("paint 3D", [&] {
        view3d.PaintAsTheWindow();
        return view3d.segmentsDrawn > 0;
    });
    std::printf("PAINT3D %zu|%zu|%zu\n", view3d.batchesMade, view3d.pointsMade, view3d.segmentsDrawn);
    ReportHeap("after the first paint of the 3D view");
    ok = ok && Timed("paint 3D again", [&] {
        const size_t made = view3d.batchesMade;
        view3d.PaintAsTheWindow();
        return view3d.batchesMade == made;
    });
    ok = ok && Timed("zoom 3D", [&] {
        for (int step = 0; step < 3; ++step) {
            view3d.OnMouseWheel(1, false);
            view3d.PaintAsTheWindow();
        }
        return true;
    });
    theDrawableList.SetView(nullptr);

    vcCadView view2d;
    view2d.SetDocument(&doc);
    view2d.SetClientSize(kWidth, kHeight);
    view2d.ZoomToDrawing(false, 0.05);
    CountingCanvas canvas;
    ok = ok && Timed("paint 2D", [&] {
        view2d.OnDraw(canvas);
        return canvas.lines > 0;
    });
    std::printf("PAINT2D %zu|%zu\n", canvas.lines, canvas.points);
    // The rasteriser's part of the paint: the scene recorded as the window records it and drawn
    // into pixels in bands, on one thread and on all the bench's worker threads, each time from
    // nothing (the preview's kept layer forgets the pixels the drawing before gave it).
    std::shared_ptr<vcSceneList> scene;
    ok = ok && Timed("record 2D", [&] {
        scene = std::make_shared<vcSceneList>(kWidth, kHeight, nullptr);
        view2d.OnDraw(*scene);
        return !scene->GetItems().empty();
    });
    const int allThreads = utThreadPool::Shared().ThreadCount();
    for (const int threads : {1, allThreads}) {
        if (!ok || !scene)
            break;
        for (const vcSceneList::Item& item : scene->GetItems())
            if (item.kind == vcSceneList::Kind::layer)
                scene->GetLayer(item).SetPixels(nullptr);
        utThreadPool pool(threads);
        vcScenePicture pixels;
        pixels.width = kWidth;
        pixels.height = kHeight;
        pixels.pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
        const std::string step = threads == 1 ? "raster 2D, 1 thread" : "raster 2D, all threads";
        ok = Timed(step.c_str(), [&] { return vcSceneRaster::Draw(*scene, 0, kHeight, pixels, pool); });
    }
    if (scene)
        std::printf("SCENE2D %zu|%zu|%d\n", scene->GetItems().size(), scene->GetPointCount(), allThreads);
    // The window lets a scene go once it is drawn (its layers stay only in the view's kept
    // pictures): held on here, a recording of the whole toolpath would weigh on the walk's memory.
    scene.reset();
    ok = ok && Timed("zoom 2D", [&] {
        for (int step = 0; step < 3; ++step) {
            view2d.ZoomAtPoint(kWidth / 2, kHeight / 2, 1);
            view2d.OnDraw(canvas);
        }
        return true;
    });
    // A person's use of both views, twice: what each zoom, pan and turn keeps must not pile up.
    theDrawableList.SetView(&view3d);
    g_view3d = &view3d;
    ReportHeap("before the walk");
    vcScenePicture shown;
    ok = ok && Timed("walk views", [&] { return WalkViews(view3d, view2d, shown); });
    ReportHeap("walk views");
    PauseAsAPerson();
    ReportHeap("walk views, then a pause");
    ok = ok && Timed("walk views again", [&] { return WalkViews(view3d, view2d, shown); });
    ReportHeap("walk views again");
    PauseAsAPerson();
    ReportHeap("walk views again, then a pause");
    std::printf("WALK %.1f\n", ResidentMB());
    // ZENTU_BENCH_EXIT_AFTER_WALK=1: the walk's figures only, run after run (nothing freed).
    if (std::getenv("ZENTU_BENCH_EXIT_AFTER_WALK")) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    theDrawableList.SetView(nullptr);
    view2d.SetDocument(nullptr);
    std::fflush(stdout);
    return ok;
}

// The scaled drawing as a person makes it of the count circles (untimed): select all, Move by
// 12.7, 8.3, then Size with proportions kept and the lower left corner held, the width typed (to
// the form's three decimals) as the share of the one shown, to a tenth of a percent, at which the
// circles' offsets by the 3 mm end mill lie 0.023 mm apart along a row: circles of r 2 at a
// pitch p scaled by s lie p s - 4 s apart, their offsets that less 3 mm. At 100,000 the share is
// 81 % and the offsets lie 0.039 mm apart along a column too.
bool MoveAndScale(BramlexCadDoc& doc, int count)
{
    const double pitch = kBoardWidth / LatticeColumns(count);
    const double share = std::round(1000.0 * (3.0 + 0.023) / (pitch - 4.0)) / 1000.0;
    doc.SelectAll(true, true, true);
    vcTransformSelection(doc, MoveForm::KindMove, geMatrix3::Translation({12.7, 8.3}));
    const geBox2 box = doc.GetSelectionList().GetBounds();
    if (box.IsEmpty())
        return false;
    const double shown = box.maxX - box.minX;
    const double typed = std::round(share * shown * 1000.0) / 1000.0;
    const double s = typed / shown;
    vcTransformSelection(doc, SizeForm::KindSize, geMatrix3::ScalingAbout(uiSelectionAnchorPoint(box, 2), {s, s}));
    doc.DeselectAll();
    std::printf("SCALED %.6f\n", s);
    std::fflush(stdout);
    return true;
}

int RunJob(const std::string& kind, int count, int threads, const fs::path& dir)
{
    Home home(dir / ("home_" + kind));
    // ZENTU_BENCH_NO_DIAGRAM_CACHE=1 builds every Voronoi diagram, as before the cache.
    if (std::getenv("ZENTU_BENCH_NO_DIAGRAM_CACHE"))
        vdDiagramCache::Shared().SetLimit(0);
    auto doc = NewBoardJob(home, threads);
    if (!doc)
        return 1;
    const fs::path drawing = dir / (kind + ".dxf"), job = dir / (kind + ".tsk"), gcode = dir / (kind + ".ngc");
    if (!WriteDrawing(drawing, kind, count))
        return 1;
    const mcEndMillTool profileMill(EndMill(3.0, 1.2)), pocketMill(EndMill(1.0, 0.4));
    const mcToolpathPosData& position = GlobalToolpathPosData();
    std::vector<vcCadObject*> objects;
    bool ok = Timed("import", [&] {
        if (!doc->ImportVectorFile(utWidePath(drawing), utUtf8ToWide(kind), nullptr, true))
            return false;
        objects = AllObjects(*doc);
        return !objects.empty();
    });
    if (ok && kind == "scaled")
        ok = MoveAndScale(*doc, count);
    // ZENTU_BENCH_IMPORT_ONLY=1 ends the job after its import (the import's figures, run after run).
    if (std::getenv("ZENTU_BENCH_IMPORT_ONLY") != nullptr) {
        std::printf("PEAK %.1f\n", PeakMB());
        std::fflush(stdout);
        return ok ? 0 : 1;
    }
    // Select all with nothing selected, as after the import.
    ok = ok && TimedMedian(
                   "select all", 5, [&] { doc->DeselectAll(); }, [&] { return SelectAllOf(*doc, objects); });
    ok = ok && TimedMedian(
                   "deselect half", 5, [&] { doc->SelectAll(true, true, true); },
                   [&] { return TakeHalfOut(*doc, objects); });
    // ZENTU_BENCH_ONLY_SELECTION=1 ends the job here (a quicker loop over the short steps).
    if (std::getenv("ZENTU_BENCH_ONLY_SELECTION") != nullptr)
        return ok ? 0 : 1;
    doc->SelectAll(true, true, true);
    const bool pocket = kind == "letters" || kind == "ringpocket";
    if (!pocket)
        ok = ok && Timed("profile", [&] {
            ProfileSettings settings;
            settings.record.m_type = mcProfileOutside;
            settings.record.m_cutDepth = 3.0;
            settings.sequencing.SetDefaultOptions(0);
            vdProgress progress(L"Profile");
            return BuildProfileToolpath(*doc, uiQuietPresenter(), settings.ForBuild(position, nullptr), &profileMill,
                                        &progress, true) != nullptr;
        });
    if (ok && pocket)
        ok = Timed("pocket", [&] {
            PocketSettings settings;
            settings.record.m_cutDepth = 2.0;
            settings.sequencing.SetDefaultOptions(0);
            vdProgress progress(L"Pocket");
            return BuildPocketToolpath(*doc, uiQuietPresenter(), settings.ForBuild(position, nullptr), &pocketMill, nullptr,
                                       &progress, true) != nullptr;
        });
    if (ok && pocket)
        ok = TimePaints(*doc);
    ok = ok && Timed("save job", [&] { return doc->SaveProjectFile(utWidePath(job)); });
    if (ok)
        std::printf("FILE %.1f|%d\n", double(fs::file_size(job)) / (1024.0 * 1024.0), theToolpathManager.GetCount());
    // Written again and again (each run replaces the file), as the short steps run: under load a
    // fraction of a second timed once swings too.
    ok = ok && TimedMedian("save G-code", 3, [] {}, [&] {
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
        return written > 0;
    });
    ok = ok && NewOverIt(doc);
    std::printf("PEAK %.1f\n", PeakMB());
    for (const utMessageRecord& box : home.boxes.Shown()) {
        std::fprintf(stderr, "box: %s\n", utWideToUtf8(box.text).c_str());
        std::printf("BOX %s\n", utWideToUtf8(box.text).c_str());
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The parent: runs every job and prints the table

struct Figures {
    std::map<std::string, double> seconds, cpu, resident, still, stillFrom;
    std::map<std::string, int> runs;
    std::string failedStep;
    std::vector<std::string> boxes;
    double peak = 0, reopenPeak = 0, beforeSave = 0, fileMB = 0, walkMB = 0;
    // Select all and deselect half by size, from the runs in turn (RunInTurn).
    std::map<int, std::pair<double, double>> turns;
    bool ok = false;
};

// Runs the command and hands back its standard output; the exit status in ok.
std::string Capture(const std::string& command, bool& ok)
{
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ok = false;
        return text;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return text;
}

void Parse(const std::string& text, Figures& f)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        char name[64];
        double a = 0, b = 0;
        int c = 0;
        double d = 0, e = 0;
        size_t pumps = 0;
        double cpu = 0;
        int runs = 1;
        if (std::sscanf(line.c_str(), "STEP %63[^|]|%lf|%lf|%lf|%lf|%zu|%lf|%d", name, &a, &b, &d, &e, &pumps, &cpu,
                        &runs) >= 5) {
            f.runs[name] = runs;
            f.seconds[name] = a;
            f.cpu[name] = cpu;
            f.resident[name] = b;
            f.still[name] = d;
            f.stillFrom[name] = e;
        } else if (std::sscanf(line.c_str(), "WALK %lf", &a) == 1) {
            f.walkMB = a;
        } else if (std::sscanf(line.c_str(), "PEAK %lf", &a) == 1) {
            f.peak = a;
        } else if (std::sscanf(line.c_str(), "REOPEN %lf|%lf|%d", &a, &b, &c) == 3) {
            f.reopenPeak = b;
        } else if (std::sscanf(line.c_str(), "FILE %lf|%d", &a, &c) == 2) {
            f.fileMB = a;
        } else if (std::sscanf(line.c_str(), "TURNS %d|%lf|%lf", &c, &a, &b) == 3) {
            f.turns[c] = {a, b};
        } else if (line.rfind("FAILED ", 0) == 0) {
            f.failedStep = line.substr(7);
        } else if (line.rfind("BOX ", 0) == 0) {
            f.boxes.push_back(line.substr(4));
        }
    }
}

Figures RunOne(const std::string& self, const std::string& kind, int count, int threads, const fs::path& dir)
{
    Figures f;
    bool ok = false;
    const std::string job = Capture(self + " --job " + kind + " " + std::to_string(count) + " " +
                                        std::to_string(threads) + " '" + dir.string() + "'",
                                    ok);
    Parse(job, f);
    f.ok = ok;
    f.beforeSave = f.resident.count("save job") ? f.resident["save job"] : 0.0;
    if (ok) {
        const std::string reopen = Capture(self + " --reopen '" + (dir / (kind + ".tsk")).string() + "'", ok);
        Parse(reopen, f);
        f.ok = ok;
    }
    return f;
}

void PrintFigures(const std::string& kind, int count, const char* which, Figures& f)
{
    std::printf("\n%s, %d objects%s%s %s\n", kind.c_str(), count, which, f.ok ? "" : " (FAILED)",
                BenchMachineLoad().c_str());
    for (const char* step : kSteps) {
        if (!f.seconds.count(step))
            continue;
        if (f.runs[step] > 1) // milliseconds: the median of several runs, more digits
            std::printf("  %-14s %9.2f ms %8.2f CPU-ms %7.0f MB  still at most %.2f s  (median of %d runs)\n", step,
                        1e3 * f.seconds[step], 1e3 * f.cpu[step], f.resident[step], f.still[step], f.runs[step]);
        else
            std::printf("  %-14s %9.2f s  %8.2f CPU-s  %8.0f MB  still at most %.2f s (from %.2f s)\n", step,
                        f.seconds[step], f.cpu[step], f.resident[step], f.still[step], f.stillFrom[step]);
    }
    if (f.walkMB > 0)
        std::printf("  after both views' walk twice and a pause: %.0f MB resident (%s 1.5 GB)\n", f.walkMB,
                    f.walkMB < 1536.0 ? "under" : "OVER");
    std::printf("  peak %.0f MB; job file %.1f MB (%.2f KB per object); reopened peak %.0f MB\n", f.peak, f.fileMB,
                1024.0 * f.fileMB / count, f.reopenPeak);
    if (!f.ok)
        std::printf("  FAILED at %s\n", f.failedStep.empty() ? "an unknown step (the process ended)"
                                                             : f.failedStep.c_str());
    for (const std::string& box : f.boxes)
        std::printf("  message: %s\n", box.c_str());
    std::fflush(stdout);
}

// The fastest time a step took over a size's runs (0 when no run has it).
double Fastest(const std::vector<Figures>& runs, const char* step)
{
    double best = 0;
    for (const Figures& f : runs)
        if (auto it = f.seconds.find(step); it != f.seconds.end() && it->second > 0)
            best = best > 0 ? std::min(best, it->second) : it->second;
    return best;
}

// The machine this runs on may be shared: one process reads memory at full speed, the next at about
// half (the same walk over the same objects, 16 or 29 ns an object, at 10,000 objects as at 200,000),
// while work that stays in the processor runs alike in every process. So that the growth from the
// second largest size to the largest compares like with like, each kind runs those two sizes twice
// (ZENTU_BENCH_PAIRS), in the order a b b a (the runs of one size either side of the other's), and
// the growth of a step is taken from its fastest run at each size; the two short steps are timed
// again at both sizes in one process, in turn (RunInTurn), and their growth taken from there.
// The kinds of drawing to run: those ZENTU_BENCH_KINDS names (separated by commas), else all.
std::vector<std::string> KindsToRun()
{
    std::vector<std::string> asked, kinds;
    if (const char* list = std::getenv("ZENTU_BENCH_KINDS")) {
        std::string name;
        for (const char* c = list;; ++c) {
            if (*c == ',' || *c == '\0') {
                asked.push_back(name);
                name.clear();
                if (*c == '\0')
                    break;
            } else {
                name.push_back(*c);
            }
        }
    }
    for (const char* kind : kKinds)
        if (asked.empty() || std::find(asked.begin(), asked.end(), kind) != asked.end())
            kinds.emplace_back(kind);
    return kinds;
}

int RunAll(const std::string& self, int largest, int threads)
{
    std::vector<int> sizes{2000, 20000};
    if (largest > 20000)
        sizes.push_back(largest);
    const int a = sizes[sizes.size() - 2], b = sizes.back();
    // ZENTU_BENCH_PAIRS=N runs each of the two sizes N times (2 unless given), in turn: a b b a a b ...
    const char* pairs = std::getenv("ZENTU_BENCH_PAIRS");
    const int runs = pairs ? std::max(1, std::atoi(pairs)) : 2;
    std::vector<std::pair<int, std::string>> order;
    for (int count : sizes)
        if (count != a && count != b)
            order.emplace_back(count, "");
    for (int turn = 0; turn < runs; ++turn) {
        const std::string which = turn == 0 ? "" : " (run " + std::to_string(turn + 1) + ")";
        order.emplace_back(turn % 2 == 0 ? a : b, which);
        order.emplace_back(turn % 2 == 0 ? b : a, which);
    }
    const std::vector<std::string> kinds = KindsToRun();
    if (kinds.empty()) {
        std::fprintf(stderr, "scaling_bench: ZENTU_BENCH_KINDS names none of the drawings\n");
        return 2;
    }
    utTempFolder folder;
    std::map<std::string, std::map<int, std::vector<Figures>>> all;
    std::map<std::string, std::map<int, std::pair<double, double>>> turns;  // select all, deselect half
    std::printf("Scaling of a job's steps on %d worker threads %s\n", threads, BenchMachineLoad().c_str());
    for (const std::string& kind : kinds) {
        for (const auto& [count, which] : order) {
            const fs::path dir = folder.Path() / (std::string(kind) + "_" + std::to_string(count));
            fs::create_directories(dir);
            Figures f = RunOne(self, kind, count, threads, dir);
            PrintFigures(kind, count, which.c_str(), f);
            all[kind][count].push_back(std::move(f));
            fs::remove_all(dir);
        }
        // The two short steps at both sizes in one process, in turn (see RunInTurn).
        {
            const fs::path dir = folder.Path() / (std::string(kind) + "_in_turn");
            fs::create_directories(dir);
            bool ok = false;
            Figures f;
            Parse(Capture(self + " --in-turn " + kind + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                              std::to_string(threads) + " '" + dir.string() + "'",
                          ok),
                  f);
            std::printf("\n%s, select all and deselect half at %d and %d objects in one process, in turn%s %s\n",
                        kind.c_str(), a, b, ok ? "" : " (FAILED)", BenchMachineLoad().c_str());
            if (ok) {
                for (const auto& [count, times] : f.turns)
                    std::printf("  %6d objects: select all %.2f ms, deselect half %.2f ms  (median of %d runs)\n", count,
                                1e3 * times.first, 1e3 * times.second, kShortRuns);
                turns[kind] = f.turns;
            }
            std::fflush(stdout);
            fs::remove_all(dir);
        }
    }
    std::printf("\nGrowth exponents from %d to %d objects (log of the time ratio / log of the size ratio; select "
                "all and deselect half from their runs in turn, the other steps from their fastest run "
                "at each size) %s\n",
                a, b, BenchMachineLoad().c_str());
    for (const std::string& kind : kinds) {
        std::printf("  %-10s", kind.c_str());
        for (const char* step : kSteps) {
            double ta = Fastest(all[kind][a], step), tb = Fastest(all[kind][b], step);
            const bool select = std::string(step) == "select all", deselect = std::string(step) == "deselect half";
            if ((select || deselect) && turns[kind].count(a) && turns[kind].count(b)) {
                ta = select ? turns[kind][a].first : turns[kind][a].second;
                tb = select ? turns[kind][b].first : turns[kind][b].second;
            }
            if (ta > 0 && tb > 0)
                std::printf("  %s %.2f", step, std::log(tb / ta) / std::log(double(b) / a));
        }
        std::printf("\n");
    }
    // The memory of the run that held the most.
    std::printf("Peak memory at %d objects:", b);
    for (const std::string& kind : kinds) {
        const auto& runs = all[kind][b];
        const Figures& most = *std::max_element(runs.begin(), runs.end(),
                                                [](const Figures& x, const Figures& y) { return x.peak < y.peak; });
        std::printf("  %s %.0f MB (reopened %.0f MB, before the save %.0f MB)", kind.c_str(), most.peak, most.reopenPeak,
                    most.beforeSave);
    }
    std::printf(" %s\n", BenchMachineLoad().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = fs::canonical("/proc/self/exe").string();
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("scaling_bench [largest [threads]]       sizes 2,000, 20,000 and largest (100,000 unless\n"
                    "                                        given; 0 leaves it out); worker threads 8 unless given\n"
                    "scaling_bench --job KIND N THREADS DIR   one drawing (circles, polylines, letters, rings,\n"
                    "                                        packed or scaled) of N\n"
                    "                                        objects in DIR: import, select, deselect half,\n"
                    "                                        profile or pocket, save job, save G-code\n"
                    "                                        (select all, deselect half and save G-code:\n"
                    "                                        the median of several runs)\n"
                    "scaling_bench --reopen FILE [AGAIN]      reopen one job file as Open does (and save it again)\n"
                    "scaling_bench --in-turn KIND A B THREADS DIR   select all and deselect half at A and B objects\n"
                    "                                        in one process, in turn\n");
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]).rfind("--", 0) == 0 && std::string(argv[1]) != "--job" &&
        std::string(argv[1]) != "--reopen" && std::string(argv[1]) != "--in-turn") {
        std::fprintf(stderr, "scaling_bench: unknown option %s (try --help)\n", argv[1]);
        return 2;
    }
    if (argc >= 6 && std::string(argv[1]) == "--job")
        return RunJob(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    if (argc >= 4 && std::string(argv[1]) == "--job") {
        // By hand: eight threads unless given, in a folder of its own.
        utTempFolder folder;
        return RunJob(argv[2], std::atoi(argv[3]), argc >= 5 ? std::max(1, std::atoi(argv[4])) : 8, folder.Path());
    }
    if (argc >= 7 && std::string(argv[1]) == "--in-turn")
        return RunInTurn(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    if (argc >= 3 && std::string(argv[1]) == "--reopen")
        return RunReopen(argv[2], argc >= 4 ? argv[3] : "");
    const int largest = argc >= 2 ? std::atoi(argv[1]) : 100000;
    const int threads = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 8;
    return RunAll(self, largest, threads);
}
