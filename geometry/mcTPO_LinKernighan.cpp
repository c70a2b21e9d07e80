/*
 * Orders segments by reducing each one to its midpoint and asking a tour kit for an open path
 * through those points. AddSegment collects the nodes, Optimise rearranges them in place, and the
 * getters read whatever order then stands. A failed Optimise therefore leaves the nodes in their
 * earlier order.
 */
#include "geometry/mcTPO_LinKernighan.h"

#include "geometry/mcTourKitLinKernighan.h"

#include <algorithm>
#include <new>
#include <random>

mcTPO_LinKernighan::mcTPO_LinKernighan(unsigned seed, mcTourKit* kit) : m_seed(seed), m_kit(kit) {}

bool mcTPO_LinKernighan::AddSegment(mcTPO_Segment* segment)
{
    if (!segment)
        return false;
    try {
        m_nodes.push_back({segment, (double(segment->m_start.x) + double(segment->m_end.x)) / 2.0,
                           (double(segment->m_start.y) + double(segment->m_end.y)) / 2.0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool mcTPO_LinKernighan::Optimise(const mcTPO_Point& start)
{
    const size_t n = m_nodes.size();
    // With fewer than three segments the kit is not asked and the order of adding stands.
    if (n < 3)
        return true;
    try {
        // The path's far end is fixed: it goes to the segment that leaves off farthest away.
        size_t far = 0;
        float farD = mcTPO_DistanceSquaredXY(start, m_nodes[0].m_segment->m_end);
        for (size_t i = 1; i < n; ++i) {
            const float d = mcTPO_DistanceSquaredXY(start, m_nodes[i].m_segment->m_end);
            if (d > farD) {
                far = i;
                farD = d;
            }
        }
        std::vector<mcTPO_LK_Node> nodes = m_nodes;
        // Moves the far node to the back and keeps the others in sequence: with four nodes and far
        // = 1, 0 1 2 3 becomes 0 2 3 1. The kit ends its path at the last point, so this pins that
        // segment last.
        std::rotate(nodes.begin() + far, nodes.begin() + far + 1, nodes.end());

        // Point 0 is the start, point i the node i - 1.
        std::vector<mcTourKitPoint> points;
        points.reserve(n + 1);
        points.push_back({start.x, start.y});
        for (const mcTPO_LK_Node& node : nodes)
            points.push_back({node.m_x, node.m_y});

        mcTourKitLinKernighan ownKit;
        mcTourKit& kit = m_kit ? *m_kit : ownKit;
        // Seeded afresh on each call, so earlier runs do not influence the random choices.
        std::mt19937 random(m_seed);
        std::vector<int> order;
        const int count = static_cast<int>(points.size());
        if (!kit.FindOpenPath(points, mcTourKit::DefaultKicks(count), random, order))
            return false;

        // A path through every point from the start to the fixed far end, or nothing.
        if (static_cast<int>(order.size()) != count || order.front() != 0 || order.back() != count - 1)
            return false;
        std::vector<char> seen(count, 0);
        std::vector<mcTPO_LK_Node> ordered;
        ordered.reserve(n);
        for (int i = 1; i < count; ++i) {
            const int p = order[i];
            // Rejects the start point, numbers out of range and repeats, so no segment can be lost
            // or placed twice.
            if (p <= 0 || p >= count || seen[p])
                return false;
            seen[p] = 1;
            ordered.push_back(nodes[p - 1]);
        }
        // Swapped in only once the whole path has passed the checks.
        m_nodes.swap(ordered);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool mcTPO_LinKernighan::GetOrderedSegments(std::vector<mcTPO_Segment*>& out) const
{
    try {
        for (const mcTPO_LK_Node& node : m_nodes)
            out.push_back(node.m_segment);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return !m_nodes.empty();
}

mcTPO_Point mcTPO_LinKernighan::GetFirstPoint() const
{
    return m_nodes.empty() ? mcTPO_Point{} : m_nodes.front().m_segment->m_start;
}

mcTPO_Point mcTPO_LinKernighan::GetLastPoint() const
{
    return m_nodes.empty() ? mcTPO_Point{} : m_nodes.back().m_segment->m_end;
}
