// The drawing of a toolpath in the 3D view.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>

#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathInfo.h"
#include "toolpath/mcDicedPanel.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathDrawCache.h"
#include "toolpath/mcToolpathDrawer.h"
#include "toolpath/mcToolpathManager.h"
#include "geometry/mcToolpathShowOptions.h"
#include "geometry/b3dGraphicsView.h"
#include "util/utThreadPool.h"

namespace {
constexpr double kDegrees = std::numbers::pi / 180.0;

bool IsSet(const gePoint3& p)
{
    return p.x != DBL_MAX && p.y != DBL_MAX && p.z != DBL_MAX;
}

gePoint3 At(const mcMovePoint& p)
{
    return {p.x, p.y, p.z};
}

// Calls f(record) for every record of the walk with arcs as their pieces.
template <typename F>
void ForEachPiece(const uint8_t* data, int size, F&& f)
{
    for (int off = mcFirstMoveRecord(data, size, false); off >= 0; off = mcNextMoveRecord(data, size, off, false)) {
        mcMoveRecord r;
        if (!mcReadMoveRecord(data, size, off, r))
            return;
        f(r);
    }
}

void Put(std::vector<gePoint3>& points, int index, const gePoint3& p)
{
    if (points.size() <= static_cast<size_t>(index))
        points.resize(static_cast<size_t>(index) + 1);
    points[static_cast<size_t>(index)] = p;
}

// Where a walk's strips go: the view (which draws them, or records them into the batch it
// records), or a piece of a batch walked on a worker, which touches no view.
class StripSink {
public:
    explicit StripSink(b3dGraphicsView* view) : m_view(view) {}
    // Into a batch, and into a second one at another tolerance when given.
    StripSink(b3dLineBatch* batch, b3dLineBatch* second) : m_batch(batch), m_second(second) {}
    void SetColour(uint32_t colour)
    {
        if (m_view)
            m_view->SetPenColour(colour);
        else
            m_colour = colour;
    }
    bool Strip(const gePoint3* points, int count)
    {
        if (m_view)
            return m_view->DrawPolyline(points, count);
        m_batch->AddStrip(m_colour, points, count);
        if (m_second)
            m_second->AddStrip(m_colour, points, count);
        return true;
    }

private:
    b3dGraphicsView* m_view = nullptr;
    b3dLineBatch* m_batch = nullptr;
    b3dLineBatch* m_second = nullptr;
    uint32_t m_colour = 0;
};

// The walk of a toolpath's moves into strips in the colours of their kinds, flat or wrapped
// round the rotary cylinder, record by record: a run of feeds is one strip, drawn when a move of
// another kind (or a contour's mark) ends it.
class PlainWalk {
public:
    PlainWalk(const mcToolpath& toolpath, const gePoint3& start, StripSink& sink, std::vector<gePoint3>& scratch)
        : m_show(mcGetToolpathShowOptions()), m_wrap(mcIsRotaryWrapActive()),
          m_startZ(toolpath.GetPosData().GetStartZ(0.0)), m_safeZ(toolpath.GetPosData().GetSafeZ()),
          m_startSet(IsSet(start)), m_start(start), m_sink(sink), m_scratch(scratch)
    {
    }
    // A part's walk with the heights the part took; with show given, the options it was asked
    // with and no wrap (a walk on a worker reads nothing of the program's).
    PlainWalk(const mcDrawPart& part, const mcToolpathShowOptions* show, const gePoint3& start, StripSink& sink,
              std::vector<gePoint3>& scratch)
        : m_show(show ? *show : mcGetToolpathShowOptions()), m_wrap(show ? false : mcIsRotaryWrapActive()),
          m_startZ(part.startZ), m_safeZ(part.safeZ), m_startSet(IsSet(start)), m_start(start), m_sink(sink),
          m_scratch(scratch)
    {
    }

    // A block of the walk starts where the walk before it left the tool: the end of the record
    // at placed (none: not yet placed).
    void PlaceAt(const uint8_t* data, int size, int placed)
    {
        mcMoveRecord r;
        if (placed >= 0 && mcReadMoveRecord(data, size, placed, r))
            m_last = EndOf(Kind(r.type), r);
    }

    void Visit(const mcMoveRecord& r)
    {
        const int32_t type = Kind(r.type);
        const mcMovePoint end = EndOf(type, r);
        switch (type) {
        case mcMoveContourStart: case mcMoveContourEnd: case mcMoveRotaryContourStart: case mcMoveRotaryContourEnd:
            Flush();
            m_previous = type;
            return;
        case mcMoveRotaryRapid: case mcMoveRotaryFeed: case mcMoveRotaryPlunge: case mcMoveRotaryRetract:
            if (!m_last.IsUnset())
                RotaryMove(type, end);
            break;
        case mcMoveTypeRapid:
            Flush();
            if (m_show.showRapids && !m_last.IsUnset())
                Line(mcRapidColour, At(m_last), At(end));
            break;
        case mcMoveTypeFeed:
            if (m_count == 0)
                Put(m_scratch, m_count++, At(m_last.IsUnset() ? r.from : m_last));
            Put(m_scratch, m_count++, At(end));
            break;
        case mcMoveTypePlunge: {
            Flush();
            if (m_last.IsUnset())
                break;
            double top = m_last.z;
            // The part above the start Z comes fast, as the output walk gives it.
            if (m_startZ < m_safeZ && m_last.IsNear(end, 0.00001) && m_last.z > m_startZ) {
                if (m_show.showRapids)
                    Line(mcRapidColour, At(m_last), {m_last.x, m_last.y, m_startZ});
                top = m_startZ;
            }
            if (m_show.showPlunges)
                Line(mcPlungeColour, {m_last.x, m_last.y, top}, At(end));
            break;
        }
        case mcMoveTypeRetract:
            Flush();
            if (m_show.showRetracts && !m_last.IsUnset())
                Line(mcRetractColour, At(m_last), At(end));
            break;
        default: break;
        }
        m_last = end;
        m_previous = type;
    }

    // The walk's end: a run of feeds still pending is drawn when the last record was a feed.
    bool Finish()
    {
        if (m_count > 1 && (m_previous == mcMoveTypeFeed || m_previous == mcMoveRotaryFeed))
            Flush();
        return m_ok;
    }
    // A block's end before a record of the kinds blocks start at, which draws what is pending.
    bool FinishBlock()
    {
        Flush();
        return m_ok;
    }

private:
    // Plain moves become their rotary kind on the wrapped display.
    int32_t Kind(int32_t type) const
    {
        if (!m_wrap)
            return type;
        switch (type) {
        case mcMoveTypeRapid: return mcMoveRotaryRapid;
        case mcMoveTypeFeed: return mcMoveRotaryFeed;
        case mcMoveTypePlunge: return mcMoveRotaryPlunge;
        case mcMoveTypeRetract: return mcMoveRotaryRetract;
        default: return type;
        }
    }

    // Where the record leaves the tool.
    mcMovePoint EndOf(int32_t type, const mcMoveRecord& r) const
    {
        mcMovePoint end = r.to;
        switch (type) {
        case mcMoveRotaryRapid: case mcMoveRotaryFeed: case mcMoveRotaryPlunge: case mcMoveRotaryRetract:
            if (m_wrap)
                mcRotaryWrapPoint(end);
            break;
        case mcMoveToolpathStart: case mcMoveRotaryNone:
            if (m_startSet)
                end = {static_cast<float>(m_start.x), static_cast<float>(m_start.y), static_cast<float>(m_start.z),
                       0.0f};
            if (m_wrap)
                mcRotaryWrapPoint(end);
            break;
        default: break;
        }
        return end;
    }

    // Draws the pending feed polyline; nothing is pending afterwards.
    void Flush()
    {
        if (m_count > 1) {
            m_sink.SetColour(mcFeedColour);
            m_ok = m_sink.Strip(m_scratch.data(), m_count) && m_ok;
        }
        m_count = 0;
    }

    void Line(uint32_t colour, const gePoint3& a, const gePoint3& b)
    {
        m_sink.SetColour(colour);
        const gePoint3 points[2] = {a, b};
        m_ok = m_sink.Strip(points, 2) && m_ok;
    }

    // One move of the rotary family on the wrap cylinder.
    void RotaryMove(int32_t type, const mcMovePoint& end)
    {
        auto wrapped = [&](bool shown, uint32_t colour) {
            Flush();
            if (!shown)
                return;
            m_sink.SetColour(colour);
            WrappedLine(m_last, end, false);
            m_ok = m_sink.Strip(m_scratch.data(), m_count) && m_ok;
            m_count = 0;
        };
        switch (type) {
        case mcMoveRotaryRapid: wrapped(m_show.showRapids, mcRapidColour); break;
        case mcMoveRotaryFeed: WrappedLine(m_last, end, true); break;
        case mcMoveRotaryPlunge: wrapped(m_show.showPlunges, mcPlungeColour); break;
        case mcMoveRotaryRetract: wrapped(m_show.showRetracts, mcRetractColour); break;
        default: break;
        }
    }

    // Adds the move's points on the cylinder to the pending polyline; a feed (draw) in the feed
    // colour, drawn whenever it passes 1000 points.
    void WrappedLine(const mcMovePoint& from, const mcMovePoint& to, bool draw)
    {
        if (draw)
            m_sink.SetColour(mcFeedColour);
        const bool alongY = mcGetRotaryWrapAxis() == mcWrapX;
        auto onCylinder = [&](double x, double y, double r, double a) {
            if (alongY)
                return mcWrappedToCartesian(y, r, a);
            return gePoint3(x, -std::cos(a * kDegrees) * r, std::sin(a * kDegrees) * r);
        };
        if (m_count == 0)
            Put(m_scratch, m_count++, onCylinder(from.x, from.y, from.z, from.a));
        const double da = static_cast<double>(to.a) - from.a;
        const int n = static_cast<int>(std::fabs(da) * 2.0 + 0.5);
        for (int i = 1; i <= n + 1; ++i) {
            const double t = static_cast<double>(i) / (n + 1);
            Put(m_scratch, m_count++,
                onCylinder(from.x + (static_cast<double>(to.x) - from.x) * t,
                           from.y + (static_cast<double>(to.y) - from.y) * t,
                           from.z + (static_cast<double>(to.z) - from.z) * t, from.a + da * t));
            if (draw && m_count > 1000) {
                m_ok = m_sink.Strip(m_scratch.data(), m_count) && m_ok;
                m_scratch[0] = m_scratch[static_cast<size_t>(m_count) - 1];
                m_count = 1;
            }
        }
    }

    const mcToolpathShowOptions m_show;
    const bool m_wrap;
    const double m_startZ, m_safeZ;
    const bool m_startSet;
    const gePoint3 m_start;
    StripSink& m_sink;
    std::vector<gePoint3>& m_scratch;
    mcMovePoint m_last = mcMovePoint::MakeUnset();
    int32_t m_previous = -1;
    int m_count = 0;
    bool m_ok = true;
};

// Whether a walk that has made `inner` points between strips' ends over the part walked is over
// the limit a batch may keep: it is, or a walk a fiftieth of the way is on its way to twice it.
bool OverLimit(size_t inner, double part, size_t limit)
{
    const double points = static_cast<double>(inner);
    return points > static_cast<double>(limit) || (part >= 0.02 && points / part > 2.0 * static_cast<double>(limit));
}
}  // namespace

gePoint3 mcWrappedToCartesian(double axial, double radius, double degrees)
{
    const double a = (degrees + 90.0) * kDegrees;
    return {-std::cos(a) * radius, axial, radius * std::sin(a)};
}

bool mcToolpath::Draw(b3dGraphicsView* view)
{
    if (!view)
        return false;
    bool ok = true;
    if (m_drawMoves) {
        gePoint3 start(DBL_MAX, DBL_MAX, DBL_MAX);
        ok = DrawMoves(view, start);
    }
    if (m_drawFeedPoints)
        ok = DrawFeedPoints(view) && ok;
    return ok;
}

bool mcToolpath::DrawMoves(b3dGraphicsView* view, gePoint3& start)
{
    if (!view)
        return false;
    const bool startSet = IsSet(start);

    // A tiled job shows the current tile: the panel clips the moves and hands them to a drawer.
    mcDicedPanelManager* panels = theToolpathManager.GetPanelManager(false);
    mcDicedPanel* panel = nullptr;
    if (panels && panels->IsEnabled() && panels->GetCurrentPanel() >= 0)
        panel = panels->GetPanel(panels->GetCurrentPanel());
    if (panel) {
        mcToolpathDrawer drawer(view);
        mcToolpathInfo header;
        header.SetFromToolpath(this);
        if (startSet) {
            header.position.homeX = static_cast<float>(start.x);
            header.position.homeY = static_cast<float>(start.y);
            header.position.homeZ = static_cast<float>(start.z);
        }
        const bool shifted = !panels->IsDisplayOn();
        panel->SetOutput(shifted ? 4 : 0, &drawer);
        bool ok = true;
        if (panel->BeginOutput(&header, true, nullptr)) {
            ok = OutputMoves(panel, true, nullptr);
            panel->EndOutput();
            if (drawer.GetLinesDrawn() > 0 && startSet) {
                gePoint3 last = drawer.GetLastPoint();
                if (shifted) {
                    last.x -= panel->GetShift().x;
                    last.y -= panel->GetShift().y;
                }
                last.z = std::max(last.z, m_posData.GetSafeZ());
                start = last;
            }
        }
        panel->SetOutput(-1, nullptr);
        return ok;
    }

    view->SetDepthTest(false);
    // A view that keeps batches gets the moves walked once into a batch thinned to its pixel,
    // drawn again at every paint until the moves or the options change or the view is zoomed in
    // past the batch's detail (mcToolpathDrawCache::Serves). The wrapped display hangs on the
    // program-wide wrap and is walked each time.
    const double tolerance = view->GetLineBatchTolerance();
    if (!(tolerance > 0.0) || mcIsRotaryWrapActive() || view->IsRecordingLineBatch())
        return DrawPlainMoves(view, start);
    const mcToolpathShowOptions& show = mcGetToolpathShowOptions();
    mcToolpathDrawCache::Key key;
    key.moves = GetMoveBuffer();
    key.size = GetMoveBufferSize();
    key.revision = m_movesRevision;
    key.rapids = show.showRapids;
    key.plunges = show.showPlunges;
    key.retracts = show.showRetracts;
    key.start = startSet ? start : gePoint3(DBL_MAX, DBL_MAX, DBL_MAX);
    key.startZ = m_posData.GetStartZ(0.0);
    key.safeZ = m_posData.GetSafeZ();
    key.tolerance = tolerance;
    // A large buffer is walked in blocks side by side into the same batch; the blocks are found
    // once for all the walks a batch may take (each coarser one).
    std::vector<mcDrawPart> parts;
    bool split = false;
    const auto walk = [&](mcDrawPass& pass) {
        if (!split && mcWalkSideBySide(static_cast<size_t>(GetMoveBufferSize()))) {
            split = true;
            mcAddDrawParts(*this, parts);
        }
        if (parts.size() > 1)
            return mcDrawPartsSideBySide(parts, start, pass);
        return DrawPlainMoves(view, start);
    };
    // Many moves are walked on a worker when the view takes batches made so: the window goes on.
    if (static_cast<size_t>(std::max(GetMoveBufferSize(), 0)) < mcToolpathDrawCache::asideBytes)
        return mcDrawKeptBatch(m_drawCache, view, key, walk);
    return mcDrawKeptBatch(m_drawCache, view, key, walk, [&](mcDrawAside& aside) {
        std::vector<mcDrawPart> away;
        mcAddDrawParts(*this, away);
        aside.walk = [away = std::move(away), start](mcDrawPass& pass) {
            return mcDrawPartsSideBySide(away, start, pass);
        };
        aside.reads = {this};
        return true;
    });
}

bool mcToolpathDrawCache::Serves(const Key& asked, bool fastDrawing) const
{
    Key same = key;
    same.tolerance = asked.tolerance;
    if (!(same == asked))
        return false;
    if (fastDrawing)
        return true;
    const bool madeCoarser = batch.GetTolerance() > key.tolerance;
    return (key.tolerance <= asked.tolerance || madeCoarser) && asked.tolerance <= coarserServed * key.tolerance;
}

size_t mcToolpathDrawCache::maxInnerPoints = size_t{4} << 20;
size_t mcToolpathDrawCache::paintStepPoints = 200000;

namespace {
// The batch for key, walked again coarser while it holds more than it may keep. recorder: the view
// that records what the walk draws into the batch (none: the walk fills the pass's batch itself,
// touching no view). None when cancel was set before it was made.
std::unique_ptr<mcToolpathDrawCache> WalkKeptBatch(const mcToolpathDrawCache::Key& key, const mcDrawWalk& walk,
                                                   b3dGraphicsView* recorder, const std::atomic<bool>* cancel,
                                                   const mcToolpathShowOptions* show)
{
    auto made = std::make_unique<mcToolpathDrawCache>();
    made->key = key;
    // A batch whose strips hold more points between their ends than the limit is walked
    // again coarser: memory stays bounded however finely the moves were written, at the cost
    // of detail only while zoomed far in. The ends themselves stay whatever the tolerance. A
    // walk that can stops as soon as the batch is over the limit, and the next tolerance is
    // taken from what the whole would have held (points along a curve go as one over the
    // tolerance), so that the moves are walked about once, not once for every step coarser.
    const size_t maxInnerPoints = mcToolpathDrawCache::maxInnerPoints;
    const mcDrawFull full = [&](double part, size_t inner) { return OverLimit(inner, part, maxInnerPoints); };
    // A walk may make the walk at four times its tolerance on the way: when that is the next
    // one, it is not made again.
    b3dLineBatch coarser;
    bool coarserMade = false;
    double coarserDone = 1.0;
    size_t coarserInner = 0;
    bool coarserFilled = true;
    for (double t = key.tolerance;;) {
        // The coarsest walk goes to the end whatever it holds.
        const bool last = t > 1e6;
        double done = 1.0;
        size_t inner = 0;
        if (coarserMade && coarser.GetTolerance() == t) {
            coarserMade = false;
            made->batch = std::move(coarser);
            done = coarserDone;
            inner = coarserFilled && done >= 1.0 ? made->batch.GetInnerPointCount() : coarserInner;
        } else {
            made->batch = b3dLineBatch(t);
            coarser = b3dLineBatch(4.0 * t);
            mcDrawPass pass{made->batch, last ? mcDrawFull() : full};
            pass.coarser = 4.0 * t > 1e6 ? nullptr : &coarser;
            pass.cancel = cancel;
            pass.show = show;
            if (recorder)
                recorder->BeginLineBatch(made->batch);
            made->ok = walk(pass);
            if (recorder)
                recorder->EndLineBatch();
            if (cancel && cancel->load())
                return nullptr;
            done = pass.done;
            inner = pass.filled && done >= 1.0 ? made->batch.GetInnerPointCount() : pass.inner;
            coarserMade = pass.coarserMade && done >= 1.0;
            coarserDone = pass.coarserDone;
            coarserInner = pass.coarserInner;
            coarserFilled = pass.coarserFilled;
        }
        if ((done >= 1.0 && inner <= maxInnerPoints) || last)
            break;
        const double over = static_cast<double>(inner) / std::clamp(done, 1e-3, 1.0) / maxInnerPoints;
        double factor = 4.0;
        while (factor < over)
            factor *= 2.0;
        t *= factor;
    }
    return made;
}

// Whether a build is listed: a toolpath that goes asks for nothing else (the builders make and
// drop toolpaths on the pool's threads by the thousand).
std::atomic<size_t> g_buildsListed{0};
// Set once the list goes (the program ends): nothing is listed any more.
std::atomic<bool> g_buildsGone{false};

// The batches being made on workers, each listed until its thread was waited for. Only the
// window's thread starts them; a toolpath may go on any thread.
class DrawBuilds {
public:
    // Made after the pool its workers use, so gone before it.
    DrawBuilds() { utThreadPool::Shared(); }
    ~DrawBuilds()
    {
        g_buildsGone.store(true);
        StopAll();
    }

    void Start(const std::shared_ptr<mcDrawBuild>& build);
    // Waits for the threads of builds that ended.
    void Reap()
    {
        std::unique_lock<std::mutex> held(m_lock);
        Reap(held);
    }
    void StopReading(const mcToolpath* toolpath);
    void StopAll();
    size_t Running();

private:
    // Waits for the threads of builds that ended.
    void Reap(std::unique_lock<std::mutex>& held);
    static void Stop(std::vector<std::shared_ptr<mcDrawBuild>>& stopped);

    std::mutex m_lock;
    std::vector<std::shared_ptr<mcDrawBuild>> m_builds;
};

DrawBuilds* Builds()
{
    if (g_buildsGone.load())
        return nullptr;
    static DrawBuilds builds;
    return &builds;
}
}  // namespace

// A batch made on a worker for a cache: what it walks, and what came of it.
struct mcDrawBuild {
    mcToolpathDrawCache::Key key;
    mcDrawWalk walk;
    std::vector<const mcToolpath*> reads;
    // The options it draws with, as they were when it was asked for.
    mcToolpathShowOptions show;
    std::function<void()> arrived;
    std::atomic<bool> cancel{false};
    // Set once made holds the batch (or nothing, when cancelled).
    std::atomic<bool> done{false};
    std::unique_ptr<mcToolpathDrawCache> made;
    std::thread thread;

    void Run()
    {
        try {
            made = WalkKeptBatch(key, walk, nullptr, &cancel, &show);
            // What the window draws the batch from is made here too: the window only hands it on.
            if (made && !cancel.load())
                made->batch.PrepareSegments();
        } catch (const std::exception&) {
            // Out of memory for the batch: none arrives, and the next paint asks again.
            made.reset();
        }
        // No longer wanted: what it made goes now, not when the list next looks at it.
        if (cancel.load())
            made.reset();
        done.store(true);
        // Nothing made (out of memory) brings no paint: a paint asking again would fail again.
        if (!cancel.load() && made && arrived)
            arrived();
    }
};

namespace {
void DrawBuilds::Start(const std::shared_ptr<mcDrawBuild>& build)
{
    std::unique_lock<std::mutex> held(m_lock);
    Reap(held);
    m_builds.push_back(build);
    g_buildsListed.store(m_builds.size());
    build->thread = std::thread([build] { build->Run(); });
}

void DrawBuilds::Reap(std::unique_lock<std::mutex>&)
{
    for (auto it = m_builds.begin(); it != m_builds.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            it = m_builds.erase(it);
        } else {
            ++it;
        }
    }
    g_buildsListed.store(m_builds.size());
}

void DrawBuilds::Stop(std::vector<std::shared_ptr<mcDrawBuild>>& stopped)
{
    for (const auto& build : stopped)
        build->cancel.store(true);
    for (const auto& build : stopped) {
        if (build->thread.joinable())
            build->thread.join();
    }
}

void DrawBuilds::StopReading(const mcToolpath* toolpath)
{
    std::vector<std::shared_ptr<mcDrawBuild>> stopped;
    {
        std::unique_lock<std::mutex> held(m_lock);
        for (auto it = m_builds.begin(); it != m_builds.end();) {
            const std::vector<const mcToolpath*>& reads = (*it)->reads;
            if (std::binary_search(reads.begin(), reads.end(), toolpath)) {
                stopped.push_back(*it);
                it = m_builds.erase(it);
            } else {
                ++it;
            }
        }
        g_buildsListed.store(m_builds.size());
    }
    Stop(stopped);
}

void DrawBuilds::StopAll()
{
    std::vector<std::shared_ptr<mcDrawBuild>> stopped;
    {
        std::unique_lock<std::mutex> held(m_lock);
        stopped.swap(m_builds);
        g_buildsListed.store(0);
    }
    Stop(stopped);
}

size_t DrawBuilds::Running()
{
    std::unique_lock<std::mutex> held(m_lock);
    Reap(held);
    return m_builds.size();
}

// The same moves, options and start (the tolerance aside).
bool SameMoves(const mcToolpathDrawCache::Key& a, const mcToolpathDrawCache::Key& b)
{
    mcToolpathDrawCache::Key same = a;
    same.tolerance = b.tolerance;
    return same == b;
}
}  // namespace

mcToolpathDrawCache::~mcToolpathDrawCache()
{
    if (building)
        building->cancel.store(true);
}

size_t mcToolpathDrawCache::asideBytes = size_t{4} << 20;

void mcStopDrawBuildsReading(const mcToolpath* toolpath)
{
    if (g_buildsListed.load() == 0)
        return;
    if (DrawBuilds* builds = Builds())
        builds->StopReading(toolpath);
}

void mcStopAllDrawBuilds()
{
    if (DrawBuilds* builds = Builds())
        builds->StopAll();
}

size_t mcDrawBuildsRunning()
{
    DrawBuilds* builds = Builds();
    return builds ? builds->Running() : 0;
}

bool mcDrawKeptBatch(std::unique_ptr<mcToolpathDrawCache>& cache, b3dGraphicsView* view,
                     const mcToolpathDrawCache::Key& key, const mcDrawWalk& walk, const mcMakeDrawAside& aside)
{
    // A batch made on a worker that arrived is the cache's from now on.
    if (cache && cache->building && cache->building->done.load()) {
        std::shared_ptr<mcDrawBuild> build = std::move(cache->building);
        if (build->made && !build->cancel.load()) {
            cache->key = build->made->key;
            cache->batch = std::move(build->made->batch);
            cache->ok = build->made->ok;
            cache->made = true;
        }
        build->made.reset();
        if (DrawBuilds* builds = Builds())
            builds->Reap();
    }
    if (cache && cache->made && cache->Serves(key, view->IsFastDrawing()))
        return view->DrawLineBatch(cache->batch) && cache->ok;
    std::function<void()> arrival = aside ? view->GetBatchArrival() : std::function<void()>();
    // One on its way for the same moves at this tolerance (or any while the view is dragged) goes
    // on; another is no longer wanted.
    const mcDrawBuild* going = cache ? cache->building.get() : nullptr;
    const bool goesOn = going && (going->key == key || (view->IsFastDrawing() && SameMoves(going->key, key)));
    mcDrawAside away;
    if (arrival && (goesOn || aside(away))) {
        if (!cache) {
            cache = std::make_unique<mcToolpathDrawCache>();
            cache->made = false;
        }
        if (!goesOn) {
            if (cache->building)
                cache->building->cancel.store(true);
            auto build = std::make_shared<mcDrawBuild>();
            build->key = key;
            build->walk = std::move(away.walk);
            build->reads = std::move(away.reads);
            std::sort(build->reads.begin(), build->reads.end());
            build->show = mcGetToolpathShowOptions();
            build->arrived = std::move(arrival);
            cache->building = build;
            if (DrawBuilds* builds = Builds())
                builds->Start(build);
        }
        // Meanwhile the batch kept shows the same moves at another detail (a zoom past it).
        if (cache->made && SameMoves(cache->key, key))
            return view->DrawLineBatch(cache->batch) && cache->ok;
        return true;
    }
    // A paint that has made one large batch leaves making another to the next paint.
    if (view->MayLeavePaintStep() && view->IsPaintStepLeft())
        return true;
    cache.reset();
    cache = WalkKeptBatch(key, walk, view, nullptr, nullptr);
    // Drawing a batch that large (its buffers made, millions of segments drawn) waits for the
    // next paint, so that the window answers between the walk and the drawing.
    if (view->MayLeavePaintStep() && cache->batch.GetPointCount() >= mcToolpathDrawCache::paintStepPoints) {
        view->LeavePaintStep();
        return cache->ok;
    }
    return view->DrawLineBatch(cache->batch) && cache->ok;
}

size_t mcAddDrawParts(const mcToolpath& toolpath, std::vector<mcDrawPart>& parts)
{
    const int size = toolpath.GetMoveBufferSize();
    static const std::vector<mcMoveWalkBlock> none;
    const std::vector<mcMoveWalkBlock>& blocks = size >= mcMoveWalkSizes::leastBytes ? toolpath.GetWalkBlocks() : none;
    mcDrawPart part;
    part.toolpath = &toolpath;
    part.moves = toolpath.GetMoveBuffer();
    part.size = size;
    part.startZ = toolpath.GetPosData().GetStartZ(0.0);
    part.safeZ = toolpath.GetPosData().GetSafeZ();
    // A small buffer is one part, found where it starts by the thread that walks it.
    if (blocks.size() < 2) {
        parts.push_back(part);
        return static_cast<size_t>(std::max(size, 0));
    }
    part.whole = false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        part.block = blocks[i];
        part.last = part.itemEnd = i + 1 == blocks.size();
        parts.push_back(part);
    }
    return static_cast<size_t>(std::max(size, 0));
}

bool mcDrawPartsSideBySide(const std::vector<mcDrawPart>& parts, const gePoint3& start, mcDrawPass& pass)
{
    auto bytesOf = [](const mcDrawPart& part) -> size_t {
        if (part.toolpath && part.whole)
            return static_cast<size_t>(std::max(part.size, 0));
        if (!part.toolpath || part.block.begin < 0)
            return 0;
        const int end = part.block.end >= 0 ? part.block.end : part.size;
        return static_cast<size_t>(std::max(end - part.block.begin, 0));
    };
    // Runs of parts of about equal bytes, a few for every thread so that they even out.
    size_t total = 0;
    for (const mcDrawPart& part : parts)
        total += bytesOf(part);
    utThreadPool& pool = utThreadPool::Shared();
    const size_t target = std::max<size_t>(total / (4 * static_cast<size_t>(pool.ThreadCount())), 1);
    // A run's piece of the walk at each tolerance asked, with its strips after each part walked.
    struct Piece {
        b3dLineBatch batch;
        std::vector<size_t> stripsEnd;
    };
    struct Run {
        size_t begin = 0, end = 0;
        size_t itemsBefore = 0;
        Piece piece, coarser;
    };
    std::vector<Run> runs;
    size_t items = 0;
    for (size_t i = 0; i < parts.size();) {
        Run run;
        run.begin = i;
        run.itemsBefore = items;
        run.piece.batch = b3dLineBatch(pass.batch.GetTolerance());
        if (pass.coarser)
            run.coarser.batch = b3dLineBatch(pass.coarser->GetTolerance());
        size_t bytes = 0;
        do {
            bytes += bytesOf(parts[i]);
            items += parts[i].itemEnd ? 1 : 0;
        } while (++i < parts.size() && bytes < target);
        run.end = i;
        runs.push_back(std::move(run));
    }

    // Each run walks into its own piece. A run that with what the runs before it have made so far
    // is full at an item's end stops there: the walk item by item, which had made at least as much
    // by then, stops there or before.
    const mcDrawFull& full = pass.full;
    std::vector<std::atomic<size_t>> made(runs.size());
    // A batch no longer wanted stops the run even while the pool's threads are all busy elsewhere.
    std::function<bool()> goOn;
    if (pass.cancel)
        goOn = [&] { return !pass.cancel->load(std::memory_order_relaxed); };
    pool.Run(static_cast<int>(runs.size()), [&](int r) {
        Run& run = runs[static_cast<size_t>(r)];
        StripSink sink(&run.piece.batch, pass.coarser ? &run.coarser.batch : nullptr);
        std::vector<gePoint3> scratch;
        size_t item = run.itemsBefore;
        for (size_t k = run.begin; k < run.end; ++k) {
            // A batch no longer wanted: the runs stop, and the pass says it was not made.
            if (pass.cancel && pass.cancel->load(std::memory_order_relaxed))
                break;
            const mcDrawPart& part = parts[k];
            if (part.toolpath) {
                const uint8_t* data = part.moves;
                const int size = part.size;
                PlainWalk walk(part, pass.show, start, sink, scratch);
                mcMoveWalkBlock block = part.block;
                if (part.whole)
                    block = {mcFirstMoveRecord(data, size, false), -1, -1};
                walk.PlaceAt(data, size, block.placed);
                mcWalkMoveBlock(data, size, block, [&](const mcMoveRecord& rec) { walk.Visit(rec); });
                if (part.last)
                    walk.Finish();
                else
                    walk.FinishBlock();
            }
            run.piece.stripsEnd.push_back(run.piece.batch.GetStrips().size());
            if (pass.coarser)
                run.coarser.stripsEnd.push_back(run.coarser.batch.GetStrips().size());
            if (!full)
                continue;
            const size_t own = run.piece.batch.GetInnerPointCount();
            made[static_cast<size_t>(r)].store(own, std::memory_order_relaxed);
            if (!part.itemEnd || ++item >= items)
                continue;
            size_t before = 0;
            for (size_t q = 0; q < static_cast<size_t>(r); ++q)
                before += made[q].load(std::memory_order_relaxed);
            if (full(static_cast<double>(item) / static_cast<double>(items), before + own))
                break;
        }
    }, goOn, 20);
    if (pass.cancel && pass.cancel->load()) {
        pass.filled = false;
        return false;
    }

    // What the walk item by item at a tolerance makes of the pieces walked at it: where it stops,
    // from their counts (asked at each item's end, full answers as it did for the batch that walk
    // had made by then), and the batch joined in order when it went to its end and holds no more
    // than it may keep (or has no limit).
    auto join = [&](Piece Run::*of, b3dLineBatch& batch, double& done, size_t& inner, bool& filled) {
        size_t counted = 0, item = 0;
        for (size_t r = 0; r < runs.size() && full; ++r) {
            const Piece& piece = runs[r].*of;
            const std::vector<b3dLineBatch::Strip>& strips = piece.batch.GetStrips();
            size_t from = 0;
            for (size_t k = 0; k < piece.stripsEnd.size(); ++k) {
                for (; from < piece.stripsEnd[k]; ++from)
                    counted += strips[from].count - 2;
                if (!parts[runs[r].begin + k].itemEnd || ++item >= items)
                    continue;
                const double part = static_cast<double>(item) / static_cast<double>(items);
                if (full(part, counted)) {
                    done = part;
                    inner = counted;
                    filled = false;
                    return;
                }
            }
        }
        done = 1.0;
        if (full && full(1.0, counted)) {
            inner = counted;
            filled = false;
            return;
        }
        size_t points = 0, stripCount = 0;
        for (const Run& run : runs) {
            points += (run.*of).batch.GetPointCount();
            stripCount += (run.*of).batch.GetStrips().size();
        }
        batch.Reserve(points, stripCount);
        for (const Run& run : runs)
            batch.AppendStrips((run.*of).batch, 0, (run.*of).batch.GetStrips().size());
        inner = batch.GetInnerPointCount();
        filled = true;
    };
    join(&Run::piece, pass.batch, pass.done, pass.inner, pass.filled);
    // The coarser walk is whole only when this one went to its end: no run stopped early.
    if (pass.coarser && pass.done >= 1.0) {
        pass.coarserMade = true;
        join(&Run::coarser, *pass.coarser, pass.coarserDone, pass.coarserInner, pass.coarserFilled);
    }
    return true;
}

bool mcToolpath::DrawPlainMoves(b3dGraphicsView* view, const gePoint3& start)
{
    StripSink sink(view);
    PlainWalk walk(*this, start, sink, m_scratch);
    ForEachPiece(GetMoveBuffer(), GetMoveBufferSize(), [&](const mcMoveRecord& r) { walk.Visit(r); });
    return walk.Finish();
}

bool mcToolpath::DrawFeedPoints(b3dGraphicsView* view)
{
    if (!view)
        return false;
    std::vector<gePoint3> run;
    bool ok = true;
    ForEachPiece(GetMoveBuffer(), GetMoveBufferSize(), [&](const mcMoveRecord& r) {
        switch (r.type) {
        case mcMoveTypeFeed: case mcMoveRotaryFeed:
            if (run.empty())
                run.push_back(At(r.from));
            run.push_back(At(r.to));
            break;
        case mcMoveTypePlunge: case mcMoveTypeRetract: case mcMoveRotaryPlunge: case mcMoveRotaryRetract:
            if (run.size() > 1) {
                view->SetPenColour(mcFeedColour);
                ok = view->DrawCrossMarkers(run.data(), 2.0, static_cast<int>(run.size())) && ok;
            }
            run.clear();
            break;
        default: break;
        }
    });
    return ok;
}
