// The candidate edges of the tour kit: for every point the nearest few points in each of the four
// quadrants around it, found through a k-d tree, never by trying all pairs. The
// edge set is symmetric: when one point picks another, each is a candidate of the other. Every
// point's list is sorted by distance, nearest first.
#pragma once
#include "geometry/mcTourKit.h"

#include <span>
#include <vector>

class mcTourKitCandidates {
public:
    // Throws std::bad_alloc when memory runs out.
    mcTourKitCandidates(const std::vector<mcTourKitPoint>& points, int perQuadrant);

    std::span<const int> Of(int point) const
    {
        return {m_list.data() + m_offset[point], m_list.data() + m_offset[point + 1]};
    }

    // The quadrant of `other` seen from `from`: 0 right (and the same place), 1 above, 2 left,
    // 3 below; each takes one of its two borders.
    static int Quadrant(const mcTourKitPoint& from, const mcTourKitPoint& other);

private:
    std::vector<int> m_offset; // per point, where its list begins in m_list; one extra at the end
    std::vector<int> m_list;
};
