/*
 * Samples a tool's profile at 61 points, the axis and 60 on five rings, and later rests those
 * points on a height grid. The constructor does all the profile work once; GetTouchHeight then
 * only adds offsets and compares. The points are in the units chosen at construction, so the grid
 * must use the same.
 */
#include "tools/mcToolFootprint.h"

#include <cmath>

#include "components/cmMeshModel.h"
#include "tools/mcTool.h"

namespace {
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr int kRingCounts[] = {16, 14, 12, 10, 8};
constexpr int kLeastRingCount = 4;
constexpr float kOuterRing = 0.999f;
}  // namespace

mcToolFootprint::mcToolFootprint(const mcTool& tool, bool metric) : m_radius(tool.GetRadius(metric)), m_metric(metric)
{
    m_points.emplace_back(0.0, 0.0, 0.0);
    double angle = 0.0;
    for (int k = 0; k < 5; ++k) {
        // With a radius of 6 the rings lie at 5.994, 4.994, 3.994, 2.994 and 1.994.
        const float ring = kOuterRing * m_radius - static_cast<float>(k) * m_radius / 6.0f;
        if (!AddRing(ring, kRingCounts[k], angle, tool)) {
            // One ring without a height empties the whole footprint, the axis included, so IsEmpty
            // tells that it cannot be used.
            m_points.clear();
            return;
        }
    }
}

bool mcToolFootprint::AddRing(float ringRadius, int count, double& angle, const mcTool& tool)
{
    if (count < kLeastRingCount)
        return false;
    const float z = tool.GetHeightAtRadius(ringRadius, m_metric);
    if (z == mcTool::kOutside)
        return false;
    const double step = kTwoPi / count;
    for (int i = 0; i < count; ++i) {
        const double a = angle + i * step;
        m_points.emplace_back(ringRadius * std::cos(a), ringRadius * std::sin(a), z);
    }
    angle += step / 2.0;
    return true;
}

float mcToolFootprint::GetTouchHeight(const gePoint3& point, float height, const cmMeshModel& model) const
{
    for (const gePoint3& p : m_points) {
        const double e = model.GetHeightAt(point.x + p.x, point.y + p.y);
        if (e == cmMeshModel::NoHeight)
            continue;
        // Where the grid is 10 and the profile 2 above the tip, the tip must stay at 8 or higher.
        const auto touch = static_cast<float>(e - p.z);
        if (height == cmMeshModel::NoHeight || height < touch)
            height = touch;
    }
    return height;
}
