// The waiting entry points of the cut-ordering grid, for "which waiting segment lies nearest":
// a k-d tree over the points' x and y, built once, from which points are taken out as they are
// placed. Each point carries a rank that settles ties: of the points at the least distance the one
// of the lowest rank wins, as a scan of the points in rank order that keeps the first least
// distance would choose. Distances are measured by the optimiser's own single-precision functions,
// so the index picks exactly what such a scan picks.
#pragma once
#include "geometry/mcTPO_Segment.h"

#include <vector>

class mcTPO_NearestIndex {
public:
    // Indexes the points; point i starts alive with rank i.
    explicit mcTPO_NearestIndex(std::vector<mcTPO_Point> points);

    // Takes a point out (once); a point taken out is never chosen again.
    void Remove(int point);
    void SetRank(int point, int rank) { m_rank[point] = rank; }
    int GetRank(int point) const { return m_rank[point]; }
    int GetAliveCount() const { return m_alive.empty() ? 0 : m_alive[Mid(0, Size())]; }

    // The nearest alive point to `at` (in three dimensions, or in the plane when planar), ties to
    // the lowest rank; -1 when none is left.
    int Nearest(const mcTPO_Point& at, bool planar) const;

private:
    struct Search;
    static int Mid(int lo, int hi) { return lo + (hi - lo) / 2; }
    int Size() const { return static_cast<int>(m_slots.size()); }
    void Arrange(int lo, int hi);
    void Descend(Search& s, int lo, int hi) const;

    std::vector<mcTPO_Point> m_points;
    std::vector<int> m_rank;
    std::vector<int> m_slots;       // point per tree slot; the node of range [lo, hi) sits at its middle
    std::vector<int> m_slotOf;      // tree slot per point
    std::vector<unsigned char> m_axis; // per slot: 0 split on x, 1 on y
    std::vector<int> m_alive;       // per slot: alive points in the node's range
    std::vector<unsigned char> m_gone; // per point
};
