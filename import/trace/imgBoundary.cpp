/*
 * Sums signed strips under a boundary's steps to measure its region.
 */
#include "import/trace/imgBoundary.h"

#include <cmath>

double imgBoundary::GetArea() const
{
    if (m_points.size() < 3)
        return 0.0;
    double sum = 0.0;
    for (size_t i = 1; i < m_points.size(); ++i) {
        const auto& a = m_points[i - 1];
        const auto& b = m_points[i];
        sum += (static_cast<double>(a.y) + b.y) * (static_cast<double>(a.x) - b.x) / 2.0;
    }
    // The sign depends on the direction of travel, so drop it.
    return std::fabs(sum);
}
