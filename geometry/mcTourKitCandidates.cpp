/*
 * Turns a point set into candidate lists: a k-d tree finds the nearest few points per quadrant
 * around each point, and these picks become undirected edges. The edges are sorted, freed of
 * duplicates and laid out in one flat array with an offset per point. The tree skips boxes by the
 * same quadrant borders that Quadrant() uses, so the two must change together. Squared distances
 * steer the tree search, while the finished lists are ordered by mcTourKitDistance.
 */
#include "geometry/mcTourKitCandidates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

struct Found {
    double d2;
    int index;
    // Ties in distance go to the lower index, so the picks do not depend on the order in which the
    // tree is walked.
    bool operator<(const Found& o) const { return d2 != o.d2 ? d2 < o.d2 : index < o.index; }
};

// A k-d tree over the points, each node with the bounding box of its points, leaves holding a few.
class KdTree {
public:
    // The tree keeps a reference to the points, so they must outlive it, and there must be at
    // least one, as Build reads the first of its range.
    explicit KdTree(const std::vector<mcTourKitPoint>& points) : m_points(points), m_order(points.size())
    {
        std::iota(m_order.begin(), m_order.end(), 0);
        m_nodes.reserve(2 * points.size() / kLeafSize + 2);
        Build(0, static_cast<int>(points.size()));
    }

    // The k nearest points in one quadrant around point `from`, nearest first, into `out`.
    void Nearest(int from, int quadrant, int k, std::vector<Found>& out) const
    {
        out.clear();
        Search(0, from, quadrant, k, out);
    }

private:
    static constexpr int kLeafSize = 8;

    struct Node {
        double minX, minY, maxX, maxY;
        int lo, hi;             // the points m_order[lo .. hi)
        int left = -1, right = -1;
    };

    // Stores the node for a range that must not be empty and returns its index. A node goes in
    // before its children, which puts the root at 0, where Nearest starts.
    int Build(int lo, int hi)
    {
        Node node{m_points[m_order[lo]].x, m_points[m_order[lo]].y, m_points[m_order[lo]].x,
                  m_points[m_order[lo]].y, lo, hi};
        for (int i = lo + 1; i < hi; ++i) {
            const mcTourKitPoint& p = m_points[m_order[i]];
            node.minX = std::min(node.minX, p.x);
            node.maxX = std::max(node.maxX, p.x);
            node.minY = std::min(node.minY, p.y);
            node.maxY = std::max(node.maxY, p.y);
        }
        const int index = static_cast<int>(m_nodes.size());
        m_nodes.push_back(node);
        // Points that share one place stay a single leaf however many they are, since no cut could
        // part them. Otherwise 9 points split into 4 and 5.
        if (hi - lo > kLeafSize && (node.maxX > node.minX || node.maxY > node.minY)) {
            const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
            const int mid = lo + (hi - lo) / 2;
            std::nth_element(m_order.begin() + lo, m_order.begin() + mid, m_order.begin() + hi, [&](int a, int b) {
                return alongX ? m_points[a].x < m_points[b].x : m_points[a].y < m_points[b].y;
            });
            const int left = Build(lo, mid);
            const int right = Build(mid, hi);
            // Building the children may have reallocated m_nodes, so the parent is reached by its
            // index and not through an earlier reference.
            m_nodes[index].left = left;
            m_nodes[index].right = right;
        }
        return index;
    }

    // Whether no point of the box can lie in the quadrant; the borders go as in Quadrant().
    static bool Outside(const Node& n, const mcTourKitPoint& p, int quadrant)
    {
        switch (quadrant) {
        case 0: // dx > 0 and dy >= 0, or the same place
            return n.maxX < p.x || n.maxY < p.y || (n.maxX == p.x && n.minY > p.y);
        case 1: // dx <= 0 and dy > 0
            return n.minX > p.x || n.maxY <= p.y;
        case 2: // dx < 0 and dy <= 0
            return n.minX >= p.x || n.minY > p.y;
        default: // dx >= 0 and dy < 0
            return n.maxX < p.x || n.minY >= p.y;
        }
    }

    // Squared distance to the nearest spot of the box, zero inside it, so no point of the box can
    // be closer. For x 2 to 5, y 0 to 4 and p at (0, 7) it is 4 + 9 = 13.
    static double BoxDistance2(const Node& n, const mcTourKitPoint& p)
    {
        const double dx = p.x < n.minX ? n.minX - p.x : (p.x > n.maxX ? p.x - n.maxX : 0.0);
        const double dy = p.y < n.minY ? n.minY - p.y : (p.y > n.maxY ? p.y - n.maxY : 0.0);
        return dx * dx + dy * dy;
    }

    void Search(int index, int from, int quadrant, int k, std::vector<Found>& out) const
    {
        const Node& n = m_nodes[index];
        const mcTourKitPoint& p = m_points[from];
        if (Outside(n, p, quadrant))
            return;
        // A box at exactly the worst distance is still searched, because it may hold a lower index
        // that wins the tie. This needs k >= 1, or back() would read an empty list.
        if (static_cast<int>(out.size()) == k && BoxDistance2(n, p) > out.back().d2)
            return;
        if (n.left < 0) {
            for (int i = n.lo; i < n.hi; ++i) {
                const int j = m_order[i];
                if (j == from || mcTourKitCandidates::Quadrant(p, m_points[j]) != quadrant)
                    continue;
                const double dx = m_points[j].x - p.x;
                const double dy = m_points[j].y - p.y;
                const Found f{dx * dx + dy * dy, j};
                if (static_cast<int>(out.size()) == k) {
                    if (!(f < out.back()))
                        continue;
                    out.pop_back();
                }
                out.insert(std::upper_bound(out.begin(), out.end(), f), f);
            }
            return;
        }
        // The nearer child first, so the farther one is more often cut off.
        const bool leftFirst = BoxDistance2(m_nodes[n.left], p) <= BoxDistance2(m_nodes[n.right], p);
        Search(leftFirst ? n.left : n.right, from, quadrant, k, out);
        Search(leftFirst ? n.right : n.left, from, quadrant, k, out);
    }

    const std::vector<mcTourKitPoint>& m_points;
    std::vector<int> m_order;
    std::vector<Node> m_nodes;
};

} // namespace

int mcTourKitCandidates::Quadrant(const mcTourKitPoint& from, const mcTourKitPoint& other)
{
    const double dx = other.x - from.x;
    const double dy = other.y - from.y;
    // A point straight above, such as dx 0 and dy 3, fails the last condition and falls to
    // quadrant 1.
    if (dx >= 0 && dy >= 0 && (dx > 0 || dy == 0))
        return 0;
    if (dx <= 0 && dy > 0)
        return 1;
    if (dx < 0 && dy <= 0)
        return 2;
    return 3;
}

mcTourKitCandidates::mcTourKitCandidates(const std::vector<mcTourKitPoint>& points, int perQuadrant)
{
    const int n = static_cast<int>(points.size());
    // With fewer than two points the zeros stay, so a single point has an empty list.
    m_offset.assign(n + 1, 0);
    if (n < 2)
        return;
    const KdTree tree(points);
    const int k = std::max(1, perQuadrant);

    std::vector<std::pair<int, int>> edges;
    edges.reserve(static_cast<size_t>(n) * 4 * k);
    std::vector<Found> found;
    for (int i = 0; i < n; ++i)
        for (int q = 0; q < 4; ++q) {
            tree.Nearest(i, q, k, found);
            // The lower index goes first, so two points that pick each other give equal pairs,
            // which unique() can drop after the sort.
            for (const Found& f : found)
                edges.emplace_back(std::min(i, f.index), std::max(i, f.index));
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Counts go one slot late so that the running sum gives starts: edges (0,1) and (0,2) count as
    // 0,2,1,1 and sum to 0,2,3,4.
    for (const auto& [a, b] : edges) {
        ++m_offset[a + 1];
        ++m_offset[b + 1];
    }
    for (int i = 1; i <= n; ++i)
        m_offset[i] += m_offset[i - 1];
    m_list.resize(m_offset[n]);
    // The write positions advance in a copy, as m_offset must keep the starts.
    std::vector<int> fill(m_offset.begin(), m_offset.end() - 1);
    for (const auto& [a, b] : edges) {
        m_list[fill[a]++] = b;
        m_list[fill[b]++] = a;
    }
    for (int i = 0; i < n; ++i) {
        auto first = m_list.begin() + m_offset[i];
        auto last = m_list.begin() + m_offset[i + 1];
        std::sort(first, last, [&](int a, int b) {
            const long long da = mcTourKitDistance(points[i], points[a]);
            const long long db = mcTourKitDistance(points[i], points[b]);
            return da != db ? da < db : a < b;
        });
    }
}
