/*
 * Supplies the tour kit's rounded distance, the path length summed from it and the default kick
 * count.
 */
#include "geometry/mcTourKit.h"

#include <algorithm>
#include <cmath>

long long mcTourKitDistance(const mcTourKitPoint& a, const mcTourKitPoint& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    // The cast truncates, so adding 0.5 rounds: 2.83 becomes 3.
    return static_cast<long long>(std::sqrt(dx * dx + dy * dy) + 0.5);
}

long long mcTourKitPathLength(const std::vector<mcTourKitPoint>& points, const std::vector<int>& order)
{
    long long length = 0;
    for (size_t i = 1; i < order.size(); ++i)
        length += mcTourKitDistance(points[order[i - 1]], points[order[i]]);
    return length;
}

mcTourKit::~mcTourKit() = default;

int mcTourKit::DefaultKicks(int pointCount)
{
    // 500 points give 100 kicks, 2500 give 250.
    return std::max(pointCount / 10, 100);
}
