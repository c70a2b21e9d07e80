#include "geometry/mcTPO_NearestIndex.h"

#include <algorithm>
#include <limits>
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

int mcTPO_NearestIndex::Nearest(const mcTPO_Point& at, bool planar) const
{
    // The least distance, then of the points tied with it the first as ties go (mcTPO_TiedBefore).
    int best = -1;
    float least = 0.0f;
    Walk(at, planar, 0, Size(),
         [&](int point, float d) {
             if (best < 0 || d < least) {
                 best = point;
                 least = d;
             }
         },
         [&] { return best < 0 ? std::numeric_limits<float>::infinity() : least; });
    if (best < 0)
        return -1;
    const float limit = mcTPO_TieLimit(least);
    Walk(at, planar, 0, Size(),
         [&](int point, float d) {
             if (d <= limit && mcTPO_TiedBefore(m_points[point], m_rank[point], m_points[best], m_rank[best]))
                 best = point;
         },
         [&] { return limit; });
    return best;
}

template <class Take, class Bound>
void mcTPO_NearestIndex::Walk(const mcTPO_Point& at, bool planar, int lo, int hi, const Take& take,
                              const Bound& bound) const
{
    if (lo >= hi)
        return;
    const int mid = Mid(lo, hi);
    if (m_alive[mid] == 0)
        return;
    const int point = m_slots[mid];
    const mcTPO_Point& p = m_points[point];
    if (!m_gone[point])
        take(point, planar ? mcTPO_DistanceSquaredXY(at, p) : mcTPO_DistanceSquared(at, p));
    // Points beyond the split lie at least the split's distance away along the axis: the rounded
    // differences and squares keep that order, so a far side whose bound exceeds the bound asked
    // for cannot hold a point within it.
    const int axis = m_axis[mid];
    const float diff = TpoIndexCoordinate(at, axis) - TpoIndexCoordinate(p, axis);
    const bool lowFirst = diff < 0.0f;
    if (lowFirst)
        Walk(at, planar, lo, mid, take, bound);
    else
        Walk(at, planar, mid + 1, hi, take, bound);
    if (diff * diff > bound())
        return;
    if (lowFirst)
        Walk(at, planar, mid + 1, hi, take, bound);
    else
        Walk(at, planar, lo, mid, take, bound);
}
