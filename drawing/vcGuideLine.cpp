#include "drawing/vcGuideLine.h"

#include <cmath>
#include <numbers>

vcGuideLine::Type vcGuideLine::GetType() const
{
    double a = std::fmod(m_angle, 180.0);
    if (a < 0.0)
        a += 180.0;
    if (std::abs(a - 90.0) < 1e-9)
        return vertical;
    if (a < 1e-9 || std::abs(a - 180.0) < 1e-9)
        return horizontal;
    return angled;
}

double vcGuideLine::DistanceTo(const gePoint2& p) const
{
    const double r = m_angle * std::numbers::pi / 180.0;
    const gePoint2 d(std::cos(r), std::sin(r));
    const gePoint2 v = p - m_point;
    return std::abs(v.x * d.y - v.y * d.x);
}
