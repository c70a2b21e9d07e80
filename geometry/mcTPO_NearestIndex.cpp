#include "geometry/mcTPO_NearestIndex.h"

#include <algorithm>
#include <utility>

namespace {
float TpoIndexCoordinate(const mcTPO_Point& p, int axis) { return axis == 0 ? p.x : p.y; }
} // namespace

mcTPO_NearestIndex::mcTPO_NearestIndex(std::vector<mcTPO_Point> points)
    : m_points(std::move(points)), m_rank(m_points.size()), m_slots(m_points.size()), m_slotOf(m_points.size()),
      m_axis(m_points.size(), 0), m_alive(m_points.size(), 0), m_gone(m_points.size(), 0)
{
    for (int i = 0; i < Size(); ++i)
        m_rank[i] = m_slots[i] = i;
    Arrange(0, Size());
    for (int s = 0; s < Size(); ++s)
        m_slotOf[m_slots[s]] = s;
}

// Splits [lo, hi) at its middle slot along its wider side, then each half; the node's alive count
// is its whole range.
void mcTPO_NearestIndex::Arrange(int lo, int hi)
{
    if (lo >= hi)
        return;
    const int mid = Mid(lo, hi);
    float minX = m_points[m_slots[lo]].x, maxX = minX, minY = m_points[m_slots[lo]].y, maxY = minY;
    for (int s = lo + 1; s < hi; ++s) {
        const mcTPO_Point& p = m_points[m_slots[s]];
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int axis = maxY - minY > maxX - minX ? 1 : 0;
    std::nth_element(m_slots.begin() + lo, m_slots.begin() + mid, m_slots.begin() + hi, [&](int a, int b) {
        return TpoIndexCoordinate(m_points[a], axis) < TpoIndexCoordinate(m_points[b], axis);
    });
    m_axis[mid] = static_cast<unsigned char>(axis);
    m_alive[mid] = hi - lo;
    Arrange(lo, mid);
    Arrange(mid + 1, hi);
}

void mcTPO_NearestIndex::Remove(int point)
{
    if (point < 0 || point >= Size() || m_gone[point])
        return;
    m_gone[point] = 1;
    const int slot = m_slotOf[point];
    int lo = 0, hi = Size();
    while (lo < hi) {
        const int mid = Mid(lo, hi);
        --m_alive[mid];
        if (slot == mid)
            return;
        if (slot < mid)
            hi = mid;
        else
            lo = mid + 1;
    }
}

struct mcTPO_NearestIndex::Search {
    mcTPO_Point at;
    bool planar;
    int best = -1;
    float bestD = 0.0f;
};

int mcTPO_NearestIndex::Nearest(const mcTPO_Point& at, bool planar) const
{
    Search s{at, planar};
    Descend(s, 0, Size());
    return s.best;
}

void mcTPO_NearestIndex::Descend(Search& s, int lo, int hi) const
{
    if (lo >= hi)
        return;
    const int mid = Mid(lo, hi);
    if (m_alive[mid] == 0)
        return;
    const int point = m_slots[mid];
    const mcTPO_Point& p = m_points[point];
    if (!m_gone[point]) {
        const float d = s.planar ? mcTPO_DistanceSquaredXY(s.at, p) : mcTPO_DistanceSquared(s.at, p);
        if (s.best < 0 || d < s.bestD || (d == s.bestD && m_rank[point] < m_rank[s.best])) {
            s.best = point;
            s.bestD = d;
        }
    }
    // Points beyond the split lie at least the split's distance away along the axis: the rounded
    // differences and squares keep that order, so a far side whose bound exceeds the best found
    // cannot hold a nearer point nor a tie.
    const int axis = m_axis[mid];
    const float diff = TpoIndexCoordinate(s.at, axis) - TpoIndexCoordinate(p, axis);
    const bool lowFirst = diff < 0.0f;
    if (lowFirst)
        Descend(s, lo, mid);
    else
        Descend(s, mid + 1, hi);
    if (s.best >= 0 && diff * diff > s.bestD)
        return;
    if (lowFirst)
        Descend(s, mid + 1, hi);
    else
        Descend(s, lo, mid);
}
