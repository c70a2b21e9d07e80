#include "geometry/vdContourRejoiner.h"

#include <algorithm>
#include <new>

#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

namespace {
constexpr int kMaxPasses = 100;

// Empties a group into a list, keeping the order.
std::vector<vdContour*> Drain(vdContourGroup& group)
{
    std::vector<vdContour*> list;
    while (vdContour* c = group.RemoveFirstContour())
        list.push_back(c);
    return list;
}
}  // namespace

vdContourRejoiner::vdContourRejoiner()
    : m_open(std::make_unique<vdContourGroup>(true)),
      m_closed(std::make_unique<vdContourGroup>(true)),
      m_points(std::make_unique<vdContourGroup>(true))
{
}

vdContourRejoiner::~vdContourRejoiner() { HandBackContours(); }

bool vdContourRejoiner::AddContour(vdContour* contour)
{
    if (!contour || !m_ends.empty())
        return false;
    if (contour->IsClosed() && !contour->IsPoint())
        return m_closed->AddContour(contour);
    return m_open->AddContour(contour);
}

int vdContourRejoiner::OpenCount() const { return m_open->GetCount(); }
int vdContourRejoiner::ClosedCount() const { return m_closed->GetCount(); }
int vdContourRejoiner::PointCount() const { return m_points->GetCount(); }

vdContourGroup* vdContourRejoiner::TakeResult()
{
    auto result = std::move(m_closed);
    m_closed = std::make_unique<vdContourGroup>(true);
    for (vdContour* c : Drain(*m_open))
        result->AddContour(c);
    return result.release();
}

vdContourGroup* vdContourRejoiner::TakePoints()
{
    if (m_points->GetCount() == 0)
        return nullptr;
    auto points = std::move(m_points);
    m_points = std::make_unique<vdContourGroup>(true);
    return points.release();
}

void vdContourRejoiner::HandBackContours()
{
    for (vdContourEnd& e : m_ends) {
        if (!e.GetContour())
            continue;
        const bool closed = e.GetEnd() == vdEndClosed;
        vdContour* c = e.TakeContour();
        (closed ? m_closed : m_open)->AddContour(c);
    }
    m_ends.clear();
}

void vdContourRejoiner::SortOpenContours(double tol, bool closeThem)
{
    for (vdContour* c : Drain(*m_open)) {
        if (c->IsPoint())
            m_points->AddContour(c);
        else if (closeThem && c->Close(tol))
            m_closed->AddContour(c);
        else
            m_open->AddContour(c);
    }
}

bool vdContourRejoiner::Rejoin(double tol, bool allowSameEnds, veEntityGroup* group, bool skipTangentCheck)
{
    if (!m_ends.empty())
        return false;
    const int count = m_open->GetCount();
    if (count == 0)
        return true;
    if (count == 1) {
        SortOpenContours(tol, true);
        return true;
    }

    std::vector<vdContour*> open = Drain(*m_open);

    // Single points on an end of another open contour add nothing. Only contours with spans count as
    // the other: two points on each other would otherwise both go.
    std::vector<vdContour*> kept, dropped;
    for (vdContour* c : open) {
        bool onEnd = false;
        if (c->IsPoint()) {
            const gePoint3 p = c->GetStartPoint();
            for (const vdContour* other : open)
                if (other != c && !other->IsPoint() &&
                    (p.IsNear(other->GetStartPoint(), c->GetTolerance()) ||
                     p.IsNear(other->GetEndPoint(), c->GetTolerance()))) {
                    onEnd = true;
                    break;
                }
        }
        (onEnd ? dropped : kept).push_back(c);
    }
    for (vdContour* c : dropped)
        delete c;
    open.swap(kept);

    // Points take no part in the joining; they only wait for the points group.
    std::vector<vdContour*> pieces;
    geBox2 extents;
    for (vdContour* c : open)
        if (!c->IsPoint()) {
            pieces.push_back(c);
            extents.AddBox(c->GetExtents());
        }
    auto putBack = [&] {
        for (vdContour* c : open)
            m_open->AddContour(c);
    };
    if (pieces.empty()) {
        putBack();
        SortOpenContours(tol, false);
        return true;
    }
    if (extents.IsEmpty()) {
        putBack();
        return false;
    }
    // No tolerance of its own: the largest of the pieces' tolerances.
    if (tol <= 0.0)
        for (const vdContour* c : pieces)
            tol = std::max(tol, c->GetTolerance());
    // Beyond the maximum corner by the box's size: ends in key order run from one side to the other.
    const gePoint3 ref(2.0 * extents.maxX - extents.minX, 2.0 * extents.maxY - extents.minY, 0.0);

    std::vector<vdContourEnd*> order;
    try {
        m_ends.resize(2 * pieces.size());
        order.reserve(m_ends.size());
    } catch (const std::bad_alloc&) {
        m_ends.clear();
        putBack();
        return false;
    }
    for (vdContour* c : open)
        if (c->IsPoint())
            m_open->AddContour(c);
    for (size_t i = 0; i < pieces.size(); ++i) {
        vdContourEnd& start = m_ends[2 * i];
        vdContourEnd& end = m_ends[2 * i + 1];
        start.Init(pieces[i], ref, nullptr);
        end.Init(pieces[i], ref, &start);
        order.push_back(&start);
        order.push_back(&end);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const vdContourEnd* a, const vdContourEnd* b) { return a->GetDistance() < b->GetDistance(); });

    // Two ends within tol have keys within tol, so a window of 2 tol misses none. Among several
    // candidates the first in key order is joined, not the nearest.
    bool joined = true;
    for (int pass = 0; pass < kMaxPasses && joined && order.size() >= 2; ++pass) {
        joined = false;
        for (size_t i = 0; i < order.size(); ++i) {
            vdContourEnd* r = order[i];
            if (r->GetEnd() != vdEndStart && r->GetEnd() != vdEndEnd)
                continue;
            const double limit = r->GetDistance() + 2.0 * tol;
            for (size_t j = i + 1; j < order.size() && order[j]->GetDistance() <= limit; ++j) {
                vdContourEnd* s = order[j];
                if ((s->GetEnd() != vdEndStart && s->GetEnd() != vdEndEnd) || s == r->GetPartner())
                    continue;
                if (!r->CanJoin(*s, tol, allowSameEnds, nullptr, skipTangentCheck))
                    continue;
                if (!r->JoinWith(*s, group)) {
                    // The user's contours stay: whatever the records hold goes back to the groups.
                    HandBackContours();
                    return false;
                }
                joined = true;
                break;
            }
        }
    }

    HandBackContours();
    SortOpenContours(tol, true);
    return true;
}
