// The drawing of a toolpath in the 3D view.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <numbers>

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

// Draws the pending feed polyline; nothing is pending afterwards.
bool Flush(b3dGraphicsView* view, const std::vector<gePoint3>& points, int& count)
{
    bool ok = true;
    if (count > 1) {
        view->SetPenColour(mcFeedColour);
        ok = view->DrawPolyline(points.data(), count);
    }
    count = 0;
    return ok;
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
    return mcDrawKeptBatch(m_drawCache, view, key,
                           [&](const std::function<bool(double)>&, double&) { return DrawPlainMoves(view, start); });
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

bool mcDrawKeptBatch(std::unique_ptr<mcToolpathDrawCache>& cache, b3dGraphicsView* view,
                     const mcToolpathDrawCache::Key& key, const mcDrawWalk& walk)
{
    if (!cache || !cache->Serves(key, view->IsFastDrawing())) {
        cache.reset();
        auto made = std::make_unique<mcToolpathDrawCache>();
        made->key = key;
        // A batch whose strips hold more points between their ends than the limit is walked
        // again coarser: memory stays bounded however finely the moves were written, at the cost
        // of detail only while zoomed far in. The ends themselves stay whatever the tolerance. A
        // walk that can stops as soon as the batch is over the limit, and the next tolerance is
        // taken from what the whole would have held (points along a curve go as one over the
        // tolerance), so that the moves are walked about once, not once for every step coarser.
        const size_t maxInnerPoints = mcToolpathDrawCache::maxInnerPoints;
        auto inner = [&] {
            const size_t ends = 2 * made->batch.GetStrips().size();
            const size_t points = made->batch.GetPointCount();
            return points > ends ? points - ends : 0;
        };
        // A walk a fiftieth of the way that is on its way to twice the limit stops there.
        const std::function<bool(double)> full = [&](double part) {
            const double points = static_cast<double>(inner());
            return points > static_cast<double>(maxInnerPoints) ||
                   (part >= 0.02 && points / part > 2.0 * static_cast<double>(maxInnerPoints));
        };
        for (double t = key.tolerance;;) {
            made->batch = b3dLineBatch(t);
            view->BeginLineBatch(made->batch);
            // The coarsest walk goes to the end whatever it holds.
            const bool last = t > 1e6;
            double done = 1.0;
            made->ok = walk(last ? std::function<bool(double)>() : full, done);
            view->EndLineBatch();
            if ((done >= 1.0 && inner() <= maxInnerPoints) || last)
                break;
            const double over = static_cast<double>(inner()) / std::clamp(done, 1e-3, 1.0) / maxInnerPoints;
            double factor = 4.0;
            while (factor < over)
                factor *= 2.0;
            t *= factor;
        }
        cache = std::move(made);
    }
    return view->DrawLineBatch(cache->batch) && cache->ok;
}

bool mcToolpath::DrawPlainMoves(b3dGraphicsView* view, const gePoint3& start)
{
    const bool startSet = IsSet(start);
    const mcToolpathShowOptions& show = mcGetToolpathShowOptions();
    const bool wrap = mcIsRotaryWrapActive();
    const double startZ = m_posData.GetStartZ(0.0);
    const double safeZ = m_posData.GetSafeZ();
    mcMovePoint last = mcMovePoint::MakeUnset();
    int32_t previous = -1;
    int count = 0;
    bool ok = true;
    auto line = [&](uint32_t colour, const gePoint3& a, const gePoint3& b) {
        view->SetPenColour(colour);
        const gePoint3 points[2] = {a, b};
        ok = view->DrawPolyline(points, 2) && ok;
    };
    ForEachPiece(GetMoveBuffer(), GetMoveBufferSize(), [&](const mcMoveRecord& r) {
        int32_t type = r.type;
        mcMovePoint end = r.to;
        if (wrap && (type == mcMoveTypeRapid || type == mcMoveTypeFeed || type == mcMoveTypePlunge ||
                     type == mcMoveTypeRetract))
            type = type == mcMoveTypeRapid    ? mcMoveRotaryRapid
                   : type == mcMoveTypeFeed   ? mcMoveRotaryFeed
                   : type == mcMoveTypePlunge ? mcMoveRotaryPlunge
                                              : mcMoveRotaryRetract;
        switch (type) {
        case mcMoveContourStart: case mcMoveContourEnd: case mcMoveRotaryContourStart: case mcMoveRotaryContourEnd:
            ok = Flush(view, m_scratch, count) && ok;
            previous = type;
            return;
        case mcMoveRotaryRapid: case mcMoveRotaryFeed: case mcMoveRotaryPlunge: case mcMoveRotaryRetract:
            if (wrap)
                mcRotaryWrapPoint(end);
            if (!last.IsUnset())
                ok = DrawRotaryMove(type, end, last, count, view) && ok;
            break;
        case mcMoveTypeRapid:
            ok = Flush(view, m_scratch, count) && ok;
            if (show.showRapids && !last.IsUnset())
                line(mcRapidColour, At(last), At(end));
            break;
        case mcMoveTypeFeed:
            if (count == 0)
                Put(m_scratch, count++, At(last.IsUnset() ? r.from : last));
            Put(m_scratch, count++, At(end));
            break;
        case mcMoveTypePlunge: {
            ok = Flush(view, m_scratch, count) && ok;
            if (last.IsUnset())
                break;
            double top = last.z;
            // The part above the start Z comes fast, as the output walk gives it.
            if (startZ < safeZ && last.IsNear(end, 0.00001) && last.z > startZ) {
                if (show.showRapids)
                    line(mcRapidColour, At(last), {last.x, last.y, startZ});
                top = startZ;
            }
            if (show.showPlunges)
                line(mcPlungeColour, {last.x, last.y, top}, At(end));
            break;
        }
        case mcMoveTypeRetract:
            ok = Flush(view, m_scratch, count) && ok;
            if (show.showRetracts && !last.IsUnset())
                line(mcRetractColour, At(last), At(end));
            break;
        case mcMoveToolpathStart: case mcMoveRotaryNone:
            if (startSet)
                end = {static_cast<float>(start.x), static_cast<float>(start.y), static_cast<float>(start.z), 0.0f};
            if (wrap)
                mcRotaryWrapPoint(end);
            break;
        default: break;
        }
        last = end;
        previous = type;
    });
    if (count > 1 && (previous == mcMoveTypeFeed || previous == mcMoveRotaryFeed))
        ok = Flush(view, m_scratch, count) && ok;
    return ok;
}

bool mcToolpath::DrawRotaryMove(int32_t type, const mcMovePoint& end, const mcMovePoint& last, int& count,
                                b3dGraphicsView* view)
{
    const mcToolpathShowOptions& show = mcGetToolpathShowOptions();
    bool ok = true;
    auto wrapped = [&](bool shown, uint32_t colour) {
        ok = Flush(view, m_scratch, count) && ok;
        if (!shown)
            return;
        view->SetPenColour(colour);
        ok = AddWrappedLine(last, end, count, nullptr) && ok;
        ok = view->DrawPolyline(m_scratch.data(), count) && ok;
        count = 0;
    };
    switch (type) {
    case mcMoveRotaryRapid: wrapped(show.showRapids, mcRapidColour); break;
    case mcMoveRotaryFeed: ok = AddWrappedLine(last, end, count, view); break;
    case mcMoveRotaryPlunge: wrapped(show.showPlunges, mcPlungeColour); break;
    case mcMoveRotaryRetract: wrapped(show.showRetracts, mcRetractColour); break;
    default: break;
    }
    return ok;
}

bool mcToolpath::AddWrappedLine(const mcMovePoint& from, const mcMovePoint& to, int& count, b3dGraphicsView* view)
{
    if (view)
        view->SetPenColour(mcFeedColour);
    const bool alongY = mcGetRotaryWrapAxis() == mcWrapX;
    auto onCylinder = [&](double x, double y, double r, double a) {
        if (alongY)
            return mcWrappedToCartesian(y, r, a);
        return gePoint3(x, -std::cos(a * kDegrees) * r, std::sin(a * kDegrees) * r);
    };
    bool ok = true;
    if (count == 0)
        Put(m_scratch, count++, onCylinder(from.x, from.y, from.z, from.a));
    const double da = static_cast<double>(to.a) - from.a;
    const int n = static_cast<int>(std::fabs(da) * 2.0 + 0.5);
    for (int i = 1; i <= n + 1; ++i) {
        const double t = static_cast<double>(i) / (n + 1);
        Put(m_scratch, count++,
            onCylinder(from.x + (static_cast<double>(to.x) - from.x) * t, from.y + (static_cast<double>(to.y) - from.y) * t,
                       from.z + (static_cast<double>(to.z) - from.z) * t, from.a + da * t));
        if (view && count > 1000) {
            ok = view->DrawPolyline(m_scratch.data(), count) && ok;
            m_scratch[0] = m_scratch[static_cast<size_t>(count) - 1];
            count = 1;
        }
    }
    return ok;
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
