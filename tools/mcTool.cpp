#include "tools/mcTool.h"

#include <utility>

namespace {
// 25.4 rounded to single precision: the single-precision fields convert with it.
constexpr float kInchF = 25.4f;
constexpr double kInch = 25.4;
constexpr double kPerInch = 0.03937007874;
}  // namespace

bool mcTool::SetProfile(std::unique_ptr<geSpanProfile> profile)
{
    m_heightTable.reset();
    m_radiusTable.reset();
    if (!profile)
        return false;
    if (profile->HasBezier()) {
        profile = profile->CreateFlattened(true, m_metric ? 0.001 : 0.0000393700787);
        if (!profile)
            return false;
    }
    // The sample spacing of the tables: a hundredth of a millimetre or its nearest inch value.
    const double spacing = m_metric ? 0.01 : 0.0004;
    auto heights = std::make_unique<utCurveInterpolator>(*profile, false, spacing, true);
    auto radii = std::make_unique<utCurveInterpolator>(*profile, true, spacing, false);
    float lo = 0.0f, highestHeight = 0.0f, largestRadius = 0.0f;
    if (heights->IsEmpty() || radii->IsEmpty() || !heights->GetValueRange(lo, highestHeight)
        || !radii->GetValueRange(lo, largestRadius))
        return false;
    m_heightTable = std::move(heights);
    m_radiusTable = std::move(radii);
    m_profile = std::move(profile);
    m_radius = largestRadius;
    m_height = highestHeight;
    return true;
}

bool mcTool::SetProfilePolyline(const std::vector<gePoint2>& points)
{
    return SetProfile(geSpanProfile::CreateFromPolyline(points));
}

void mcTool::SetCuttingData(double stepdown, double stepover, double clearStepover)
{
    m_stepdown = stepdown;
    m_stepover = stepover;
    m_clearStepover = clearStepover;
}

float mcTool::ToUnits(float value, bool metric) const
{
    if (metric == m_metric)
        return value;
    return metric ? value * kInchF : value / kInchF;
}

float mcTool::FromUnits(float value, bool metric) const
{
    if (metric == m_metric)
        return value;
    return metric ? value / kInchF : value * kInchF;
}

double mcTool::ToUnits(double value, bool metric) const
{
    if (metric == m_metric)
        return value;
    return metric ? value * kInch : value * kPerInch;
}

float mcTool::GetRadius(bool metric) const { return ToUnits(m_radius, metric); }

float mcTool::GetHeight(bool metric) const { return ToUnits(m_height, metric); }

float mcTool::GetStepdown(bool metric) const { return static_cast<float>(ToUnits(m_stepdown, metric)); }

float mcTool::GetStepover(bool metric) const { return static_cast<float>(ToUnits(m_stepover, metric)); }

float mcTool::GetClearStepover(bool metric) const
{
    if (m_clearStepover <= 0.0)
        return GetStepover(metric);
    return static_cast<float>(ToUnits(m_clearStepover, metric));
}

double mcTool::GetFlatRadius(bool metric) const
{
    switch (m_kind) {
    case mcToolEndMill:
        return GetRadius(metric);
    case mcToolEngraving:
        return ToUnits(m_flatTipRadius, metric);
    default:
        return 0.0;
    }
}

float mcTool::GetHeightAtRadius(float radius, bool metric) const
{
    const float r = FromUnits(radius, metric);
    // A tool without tables has no profile to answer from.
    if (!m_heightTable || r > m_radius)
        return kOutside;
    return ToUnits(m_heightTable->Evaluate(r), metric);
}

float mcTool::GetRadiusAtHeight(float height, bool metric) const
{
    const float h = FromUnits(height, metric);
    if (!m_radiusTable || h > m_height)
        return kOutside;
    return ToUnits(m_radiusTable->Evaluate(h), metric);
}

float mcTool::GetProfileHeight(float radius, bool metric) const
{
    const float h = GetHeightAtRadius(radius, metric);
    return h == kOutside ? GetHeight(metric) : h;
}

float mcTool::GetProfileRadius(float height, bool metric) const
{
    const float r = GetRadiusAtHeight(height, metric);
    return r == kOutside ? GetRadius(metric) : r;
}
