#include "externallibs/voronoi/vdVoronoiKit.h"
#include "externallibs/voronoi/vdVoronoiAbort.h"
#include "externallibs/voronoi/vdDiagramCache.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// While the worker is inside one long step (the sweep itself reports nothing), the calling
// thread still calls the progress hook this often so the window stays alive.
constexpr auto kHeartbeat = std::chrono::milliseconds(100);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The thread a calling thread builds its diagrams on, while it counts their progress itself. Each
// calling thread keeps one for as long as it lives: a thread started for every diagram cost a
// clone, a fresh stack and, when it ended, a flush of the address space's TLB on every core that
// ran the program, hundreds of times in one profile or pocket computed side by side.
class BuildThread {
public:
    static BuildThread& OfThisThread()
    {
        thread_local BuildThread builder;
        return builder;
    }
    BuildThread() : m_thread([this] { Loop(); }) {}
    ~BuildThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_start.notify_one();
        m_thread.join();
    }
    BuildThread(const BuildThread&) = delete;
    BuildThread& operator=(const BuildThread&) = delete;

    // Runs job (which must not throw) on the build thread and returns when it has ended; while
    // it runs, and once more after, calls tick(true) on the calling thread about every
    // kPollInterval (tick(false) the last time). A run asked for from inside tick (a progress
    // hook that lets other work in) gets a build thread of its own.
    void Run(const std::function<void()>& job, const std::function<void(bool)>& tick)
    {
        if (m_busy) {
            BuildThread nested;
            nested.Run(job, tick);
            return;
        }
        m_busy = true;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_job = &job;
        m_done = false;
        m_start.notify_one();
        std::exception_ptr failure;
        while (!m_done) {
            m_end.wait_for(lock, kPollInterval);
            if (failure)
                continue;
            lock.unlock();
            try {
                tick(true);
            } catch (...) {
                // The job still uses the caller's state: it ends before the failure goes on.
                failure = std::current_exception();
            }
            lock.lock();
        }
        lock.unlock();
        m_busy = false;
        if (failure)
            std::rethrow_exception(failure);
        tick(false);
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_start.wait(lock, [this] { return m_quit || m_job; });
            if (!m_job)
                return;
            const std::function<void()>* job = m_job;
            m_job = nullptr;
            lock.unlock();
            (*job)();
            lock.lock();
            m_done = true;
            m_end.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_start, m_end;
    const std::function<void()>* m_job = nullptr;
    bool m_done = true;
    bool m_quit = false;
    bool m_busy = false;  // a run is going (only the calling thread reads and sets it)
    std::thread m_thread;  // last: it starts once the rest is made
};

} // namespace

vdVoronoiKit::vdVoronoiKit() : m_progress(&vdProgressHook::Global()) {}

vdVoronoiKit::~vdVoronoiKit() = default;

const vdVoronoiDiagram& vdVoronoiKit::NoDiagram()
{
    static const vdVoronoiDiagram empty;
    return empty;
}

void vdVoronoiKit::Reset()
{
    m_diagram.reset();
    m_offsets.clear();
    m_input.Clear();
}

int vdVoronoiKit::AddPoint(double x, double y, const vdSiteWords& words)
{
    return m_input.AddPoint(x, y, words);
}

int vdVoronoiKit::AddPointSegment(double x, double y, int from, const vdSiteWords& words)
{
    if (from < 0 || from >= m_input.PointCount())
        return -1;
    const int p = m_input.AddPoint(x, y, words);
    if (p >= 0)
        m_input.AddSegment(from, p, words);
    return p;
}

int vdVoronoiKit::AddSegment(int from, int to, const vdSiteWords& words)
{
    return m_input.AddSegment(from, to, words);
}

int vdVoronoiKit::AddPointArc(double x, double y, int from, double cx, double cy, bool ccw, const vdSiteWords& words)
{
    if (from < 0 || from >= m_input.PointCount() || !std::isfinite(cx) || !std::isfinite(cy))
        return -1;
    const int p = m_input.AddPoint(x, y, words);
    if (p >= 0)
        m_input.AddArc(from, p, cx, cy, ccw, words);
    return p;
}

int vdVoronoiKit::AddArc(int from, int to, double cx, double cy, bool ccw, const vdSiteWords& words)
{
    return m_input.AddArc(from, to, cx, cy, ccw, words);
}

void vdVoronoiKit::SetBeat(void (*beat)())
{
    m_beat = beat;
    if (m_diagram)
        m_diagram->SetBeat(beat);
}

bool vdVoronoiKit::ProgressStep()
{
    return m_progress->Step();
}

void vdVoronoiKit::Fatal(const std::string& why)
{
    if (!m_quiet)
        std::fprintf(stderr, "Voronoi toolkit: %s\n", why.c_str());
    if (m_exitHook)
        m_exitHook(vdVoronoiAbort::kCode);
    throw vdVoronoiAbort(why);
}

void vdVoronoiKit::Restart()
{
    ++m_restarts;
    if (m_restarts > kMaxRestarts)
        Fatal(m_restarts >= kCancelRestarts ? "computation cancelled" : "no valid diagram after 500 restarts");
    if (m_timeLimitHook)
        m_timeLimitHook(*this);
}

vdVoronoiKit::Outcome vdVoronoiKit::RunAttempt(int attempt)
{
    vdKitWork work;
    auto diagram = std::make_unique<vdVoronoiDiagram>();
    bool built = false;
    std::exception_ptr error;

    // A small input (a lone shape of a drawing offset piece by piece) is cleaned and its diagram
    // built or found on this thread: it takes less than the hand-over to the build thread, whose
    // wake-up cost more than the whole diagram when it was found in the cache.
    vdVoronoiSites sites;
    bool haveSites = false;
    bool sitesOk = false;
    if (m_input.PointCount() <= kInlinePoints) {
        haveSites = true;
        sitesOk = m_input.BuildSites(attempt, work, sites);
    }
    const bool inlineBuild = haveSites && sites.segments.size() <= kInlineSegments;

    auto build = [&] {
        if (!haveSites)
            sitesOk = m_input.BuildSites(attempt, work, sites);
        built = sitesOk && vdDiagramCache::Shared().Build(*diagram, std::move(sites), work);
        if (built && !m_rescale)
            diagram->UseCallerFrame();
    };
    const std::function<void()> job = [&] {
        // An exception cannot leave the build thread; it is carried over and rethrown here.
        try {
            build();
        } catch (...) {
            error = std::current_exception();
        }
    };

    bool cancelled = false;
    long seen = 0;
    auto lastCall = std::chrono::steady_clock::now();
    // The countdown of the hook sees every step the build made since the last look, also the
    // steps of a diagram that finished before the first look.
    auto account = [&](bool heartbeat) {
        if (cancelled || !m_progress->m_callback)
            return;
        const long steps = work.steps.load(std::memory_order_relaxed);
        bool called = false;
        while (seen < steps && !cancelled) {
            ++seen;
            if (--m_progress->m_countdown < 0) {
                m_progress->m_countdown = m_progress->m_period;
                called = true;
                cancelled = m_progress->m_callback(m_progress->m_context, -1) == 0;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (called)
            lastCall = now;
        else if (heartbeat && !cancelled && now - lastCall >= kHeartbeat) {
            lastCall = now;
            cancelled = m_progress->m_callback(m_progress->m_context, -1) == 0;
        }
        if (cancelled)
            work.abort.store(true);
    };
    if (inlineBuild) {
        build();
        account(false);
    } else {
        BuildThread::OfThisThread().Run(job, account);
    }

    if (error)
        std::rethrow_exception(error);
    if (cancelled)
        return Outcome::cancelled;
    if (!built || !AcceptAttempt(attempt))
        return Outcome::failed;
    m_diagram = std::move(diagram);
    m_diagram->SetBeat(m_beat);
    return Outcome::done;
}

void vdVoronoiKit::ComputeVD()
{
    m_diagram.reset();
    m_offsets.clear();
    for (int attempt = 0;; ++attempt) {
        switch (RunAttempt(attempt)) {
        case Outcome::done:
            return;
        case Outcome::cancelled:
            // A cancel makes the next restart exceed the limit, which ends the computation.
            m_restarts = kCancelRestarts - 1;
            Restart();
            break;
        case Outcome::failed:
            Restart();
            break;
        }
    }
}

bool vdVoronoiKit::HasSquaredClearances() const { return m_diagram && m_diagram->HasSquaredClearances(); }

void vdVoronoiKit::TakeSquareRoots()
{
    if (m_diagram)
        m_diagram->TakeSquareRoots();
}

bool vdVoronoiKit::PointPointPassDone() const { return !m_diagram || m_diagram->MinimumPassDone(); }

void vdVoronoiKit::RunPointPointPass()
{
    if (m_diagram)
        m_diagram->InsertMinimumNodes();
}

void vdVoronoiKit::SelectInnerEdges(int side)
{
    if (m_diagram)
        m_diagram->SelectInnerEdges(side);
}

const utLargeVector<int>& vdVoronoiKit::InnerEdges() const { return D().InnerEdges(); }

bool vdVoronoiKit::EdgePointAt(int edge, double clearance, vdKitXY& out) const
{
    return m_diagram && m_diagram->EdgePointAt(edge, clearance, out);
}

double vdVoronoiKit::ArcBulge(vdKitXY a, vdKitXY b, vdKitXY centre, bool ccw)
{
    if (a.x == b.x && a.y == b.y)
        return 0.0;
    const double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
    double sweep = std::atan2(b.y - centre.y, b.x - centre.x) - a0;
    while (sweep < 0.0)
        sweep += 2.0 * M_PI;
    while (sweep >= 2.0 * M_PI)
        sweep -= 2.0 * M_PI;
    if (!ccw)
        sweep -= 2.0 * M_PI;
    return std::tan(sweep / 4.0);
}

int vdVoronoiKit::ComputeOffset(double distance, bool leftSide)
{
    m_offsets.clear();
    if (m_diagram)
        m_offsets = m_diagram->ComputeOffset(distance, leftSide);
    return static_cast<int>(m_offsets.size());
}

void vdVoronoiKit::FreeAll()
{
    if (!m_quiet && m_diagram)
        std::fprintf(stderr, "Voronoi toolkit: %d points, %d segments, %d arcs, %d nodes, %d edges, %d restarts\n",
                     PointCount(), SegmentCount(), ArcCount(), NodeCount(), EdgeCount(), m_restarts);
    Reset();
}
