// A plain reference for judging the tour kit, shared by its tests and its benchmark: 2-opt and
// Or-opt improvement of an open path with fixed ends over the nearest ten neighbours of every
// point, in the kit's own rounded distances. It works on the path as an array, ends excluded.
#pragma once
#include "geometry/mcTourKit.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <random>
#include <vector>

namespace tour_reference {

// The k nearest neighbours of every point: points sorted by x, scanned outward until the gap in x
// alone exceeds the k-th distance found.
inline std::vector<std::vector<int>> Neighbours(const std::vector<mcTourKitPoint>& pts, int k)
{
    const int n = static_cast<int>(pts.size());
    std::vector<int> byX(n);
    std::iota(byX.begin(), byX.end(), 0);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return pts[a].x < pts[b].x; });
    std::vector<int> rank(n);
    for (int r = 0; r < n; ++r)
        rank[byX[r]] = r;
    std::vector<std::vector<int>> out(n);
    std::vector<std::pair<double, int>> best;
    for (int i = 0; i < n; ++i) {
        best.clear();
        auto consider = [&](int j) {
            const double dx = pts[j].x - pts[i].x, dy = pts[j].y - pts[i].y;
            best.emplace_back(dx * dx + dy * dy, j);
            std::push_heap(best.begin(), best.end());
            if (static_cast<int>(best.size()) > k) {
                std::pop_heap(best.begin(), best.end());
                best.pop_back();
            }
        };
        auto far = [&](int j) {
            const double dx = pts[j].x - pts[i].x;
            return static_cast<int>(best.size()) == k && dx * dx > best.front().first;
        };
        for (int r = rank[i] + 1; r < n && !far(byX[r]); ++r)
            consider(byX[r]);
        for (int r = rank[i] - 1; r >= 0 && !far(byX[r]); --r)
            consider(byX[r]);
        std::sort_heap(best.begin(), best.end());
        for (const auto& [d, j] : best)
            out[i].push_back(j);
    }
    return out;
}

// Improves the path in place with 2-opt and Or-opt moves until neither finds a gain. The first
// and the last point stay where they are.
inline void Improve(const std::vector<mcTourKitPoint>& pts, const std::vector<std::vector<int>>& near,
                    std::vector<int>& path)
{
    const int n = static_cast<int>(path.size());
    if (n < 4)
        return;
    auto d = [&](int a, int b) { return mcTourKitDistance(pts[a], pts[b]); };
    std::vector<int> pos(n);
    for (int i = 0; i < n; ++i)
        pos[path[i]] = i;
    auto place = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            pos[path[i]] = i;
    };
    auto reverse = [&](int i, int j) {
        std::reverse(path.begin() + i, path.begin() + j + 1);
        place(i, j);
    };
    std::deque<int> queue(path.begin(), path.end());
    std::vector<char> queued(n, 1);
    auto wake = [&](int p) {
        if (p >= 0 && p < n && !queued[path[p]]) {
            queued[path[p]] = 1;
            queue.push_back(path[p]);
        }
    };

    // 2-opt around point a: drop the edge after (or before) a and the matching edge at a
    // neighbour c, reversing what lies between.
    auto twoOpt = [&](int a) {
        const int i = pos[a];
        for (int side = 0; side < 2; ++side) {
            if ((side == 0 && i + 1 >= n) || (side == 1 && i == 0))
                continue;
            const long long own = d(a, path[side == 0 ? i + 1 : i - 1]);
            for (int c : near[a]) {
                if (d(a, c) >= own)
                    break; // neighbours come nearest first
                const int j = pos[c];
                if (side == 0) { // edges (a, a+) and (c, c+)
                    if (j + 1 >= n || j == i)
                        continue;
                    const int b = path[i + 1], e = path[j + 1];
                    const long long gain = d(a, b) + d(c, e) - d(a, c) - d(b, e);
                    if (gain > 0) {
                        if (j > i)
                            reverse(i + 1, j);
                        else
                            reverse(j + 1, i);
                        for (int p : {i - 1, i, i + 1, j - 1, j, j + 1})
                            wake(p);
                        return true;
                    }
                } else { // edges (a-, a) and (c-, c)
                    if (j == 0 || j == i)
                        continue;
                    const int b = path[i - 1], e = path[j - 1];
                    const long long gain = d(b, a) + d(e, c) - d(a, c) - d(b, e);
                    if (gain > 0) {
                        if (j < i)
                            reverse(j, i - 1);
                        else
                            reverse(i, j - 1);
                        for (int p : {i - 1, i, i + 1, j - 1, j, j + 1})
                            wake(p);
                        return true;
                    }
                }
            }
        }
        return false;
    };

    // Or-opt: the run of one to three points starting at a (inner points only) goes between a
    // neighbour c and the point after or before it, either way round.
    auto orOpt = [&](int a) {
        const int i = pos[a];
        for (int len = 1; len <= 3; ++len) {
            const int j = i + len - 1; // the run is path[i..j]
            if (i < 1 || j > n - 2)
                break;
            const int s1 = path[i], s2 = path[j], p = path[i - 1], q = path[j + 1];
            const long long removed = d(p, s1) + d(s2, q) - d(p, q);
            if (removed <= 0)
                continue;
            for (int end : {s1, s2}) {
                for (int c : near[end]) {
                    const int k = pos[c];
                    if (k >= i && k <= j)
                        continue;
                    for (int k2 : {k - 1, k + 1}) { // the gap between positions k and k2
                        if (k2 < 0 || k2 >= n || (k2 >= i && k2 <= j))
                            continue;
                        const int lo = std::min(k, k2), hi = std::max(k, k2);
                        const int u = path[lo], v = path[hi];
                        if (hi == i || lo == j) // the gap touches the run
                            continue;
                        const long long kept = removed + d(u, v) - d(u, s1) - d(s2, v);
                        const long long turned = removed + d(u, v) - d(u, s2) - d(s1, v);
                        if (std::max(kept, turned) <= 0)
                            continue;
                        if (turned > kept)
                            reverse(i, j);
                        if (hi < i) { // move the run back to follow lo
                            std::rotate(path.begin() + hi, path.begin() + i, path.begin() + j + 1);
                            place(hi, j);
                            for (int w = hi - 1; w <= hi + len; ++w)
                                wake(w);
                        } else { // move it forward to follow lo
                            std::rotate(path.begin() + i, path.begin() + j + 1, path.begin() + lo + 1);
                            place(i, lo);
                            for (int w = lo - len; w <= lo + 1; ++w)
                                wake(w);
                        }
                        wake(i - 1);
                        wake(i);
                        return true;
                    }
                }
            }
        }
        return false;
    };

    while (!queue.empty()) {
        const int a = queue.front();
        queue.pop_front();
        queued[a] = 0;
        if (twoOpt(a) || orOpt(a)) {
            queued[a] = 1;
            queue.push_back(a);
        }
    }
}

// The best of `starts` improved random paths.
inline std::vector<int> BestOfRandomStarts(const std::vector<mcTourKitPoint>& pts, int starts, unsigned seed)
{
    const int n = static_cast<int>(pts.size());
    const auto near = Neighbours(pts, 10);
    std::mt19937 random(seed);
    std::vector<int> best;
    long long bestLength = 0;
    for (int s = 0; s < starts; ++s) {
        std::vector<int> path(n);
        std::iota(path.begin(), path.end(), 0);
        std::shuffle(path.begin() + 1, path.end() - 1, random);
        Improve(pts, near, path);
        const long long length = mcTourKitPathLength(pts, path);
        if (best.empty() || length < bestLength) {
            best = path;
            bestLength = length;
        }
    }
    return best;
}

// The nearest-neighbour path from the first point, the last point kept for the end.
inline std::vector<int> NearestNeighbourPath(const std::vector<mcTourKitPoint>& pts)
{
    const int n = static_cast<int>(pts.size());
    std::vector<int> path{0};
    std::vector<char> used(n, 0);
    used[0] = 1;
    if (n > 1)
        used[n - 1] = 1;
    for (int step = 1; step < n - 1; ++step) {
        const mcTourKitPoint& at = pts[path.back()];
        int next = -1;
        double nextD = 0;
        for (int j = 1; j < n - 1; ++j) {
            if (used[j])
                continue;
            const double dx = pts[j].x - at.x, dy = pts[j].y - at.y, dd = dx * dx + dy * dy;
            if (next < 0 || dd < nextD) {
                next = j;
                nextD = dd;
            }
        }
        used[next] = 1;
        path.push_back(next);
    }
    if (n > 1)
        path.push_back(n - 1);
    return path;
}

} // namespace tour_reference
