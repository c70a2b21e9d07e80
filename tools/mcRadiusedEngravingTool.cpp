/*
 * Models an engraving cutter whose cone ends in a ball tip. The included angle gives the cone's
 * slope, and BuildProfile works out the circle where ball and cone meet, given by m_tangentRadius
 * and m_tangentHeight. The depth, grid cutting and touch calculations use those values, so they
 * have to be in place first: the constructor gets them from BuildProfile, Clone converts them and
 * Serialize reads them back.
 */
#include "tools/mcRadiusedEngravingTool.h"

#include <algorithm>
#include <cmath>

#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "tools/mcToolGridLoops.h"

IMPLEMENT_SERIAL(mcRadiusedEngravingTool, mcTool, 1)

mcRadiusedEngravingTool::mcRadiusedEngravingTool() { m_kind = mcToolRadiusedEngraving; }

mcRadiusedEngravingTool::mcRadiusedEngravingTool(double includedAngle, double tipRadius, const mcToolData& data)
    : mcTool(mcToolRadiusedEngraving, data)
{
    m_angle = includedAngle;
    // An angle over the limit is halved once; if it is still over, 90 degrees is used instead. The
    // slope is taken afterwards so that it matches the angle kept.
    if (m_angle > kLargestAngle)
        m_angle /= 2.0;
    if (m_angle > kLargestAngle)
        m_angle = 90.0;
    m_slope = SlopeOf(m_angle);
    // The tip can be no wider than the tool, so its radius stops at half the diameter.
    m_tipRadius = static_cast<float>(std::min(tipRadius, data.GetToolDia() / 2.0));
    if (!m_data.GetName())
        SetDefaultName();
    BuildProfile();
}

bool mcRadiusedEngravingTool::BuildProfile()
{
    const double r = m_data.GetToolDia() / 2.0;
    const double tip = m_tipRadius;
    vdContour shape(0, ContourTolerance());
    gePoint2 end(0, 0);
    if (tip > 0.0) {
        // Beta is the half angle between the axis and the cone's side. For a 60 degree tool with
        // tip radius 2, beta is 30 degrees, the tangent radius 2 * cos 30 = 1.732 and the tangent
        // height 2 * (1 - sin 30) = 1.
        const double beta = m_angle / 2.0 * kDegree;
        m_tangentRadius = static_cast<float>(tip * std::cos(beta));
        m_tangentRadiusSquared = m_tangentRadius * m_tangentRadius;
        m_tangentHeight = static_cast<float>(tip * (1.0 - std::sin(beta)));
        // From the bottom of the ball, counter-clockwise about (0, tip) through 90 - beta degrees.
        end = gePoint2(m_tangentRadius, m_tangentHeight);
        // The last argument is the arc's bulge, the tangent of a quarter of its sweep. With beta
        // 30 the sweep is 60 degrees, which gives tan 15 = 0.268.
        shape.AddArc(gePoint2(0, 0), end, std::tan((90.0 * kDegree - beta) / 4.0));
    }
    // The height at which the cone reaches the full radius: the slope is the rise per unit of
    // radius, counted from the tangent circle outwards.
    const double side = m_tangentHeight + m_slope * (r - m_tangentRadius);
    if (tip > 0.0)
        shape.LineTo(gePoint2(r, side));
    else
        shape.AddLine(gePoint2(0, 0), gePoint2(r, side));
    shape.LineTo(gePoint2(r, side + 6 * r));
    shape.LineTo(gePoint2(0, side + 6 * r));
    return InstallContour(shape);
}

void mcRadiusedEngravingTool::GrowFields(double offset) { m_tipRadius += static_cast<float>(offset); }

float mcRadiusedEngravingTool::GetTipRadius(bool metric) const { return ToUnits(m_tipRadius, metric); }

float mcRadiusedEngravingTool::GetFullWidthDepth(bool metric) const
{
    // The same sum as the side height in BuildProfile. With radius 5, slope 1.732, tangent radius
    // 1.732 and tangent height 1 it gives about 6.66.
    return ToUnits((m_radius - m_tangentRadius) * m_slope + m_tangentHeight, metric);
}

double mcRadiusedEngravingTool::GetIncludedAngle() const { return m_angle; }

std::wstring mcRadiusedEngravingTool::GetDescription() const
{
    return FormatText(kDescriptionId, {AngleText(m_angle), TipText(m_tipRadius), LengthText(Diameter()), UnitsLabel()});
}

void mcRadiusedEngravingTool::SetDefaultName()
{
    // The name gives the tip's diameter where the description gives its radius.
    SetName(FormatText(kDescriptionId,
                       {AngleText(m_angle), TipText(2.0 * m_tipRadius), LengthText(Diameter()), UnitsLabel()}));
}

std::unique_ptr<mcTool> mcRadiusedEngravingTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcRadiusedEngravingTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    // The angle and slope are the same in either unit and are copied as they stand, while the
    // lengths below are converted.
    tool->m_angle = m_angle;
    tool->m_slope = m_slope;
    tool->m_tipRadius = ToUnits(m_tipRadius, metric);
    tool->m_tangentRadius = ToUnits(m_tangentRadius, metric);
    // Squared again from the converted radius, because a square does not scale by the plain length
    // factor.
    tool->m_tangentRadiusSquared = tool->m_tangentRadius * tool->m_tangentRadius;
    tool->m_tangentHeight = ToUnits(m_tangentHeight, metric);
    return tool;
}

std::unique_ptr<mcTool> mcRadiusedEngravingTool::CreateOffsetTool(double offset, bool metric) const
{
    return GrowClone(offset, metric);
}

bool mcRadiusedEngravingTool::IsSameTool(const CObject* other) const
{
    if (!other || !other->IsKindOf(RUNTIME_CLASS(mcRadiusedEngravingTool)))
        return false;
    // Safe only after the kind check above. Slope and tangent values are not compared, as they
    // follow from the angle and the tip radius.
    const auto* tool = static_cast<const mcRadiusedEngravingTool*>(other);
    return IsSameSizeAndNumber(tool) && GetIncludedAngle() == tool->GetIncludedAngle()
        && m_tipRadius == tool->m_tipRadius;
}

void mcRadiusedEngravingTool::Serialize(CArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_angle << m_tipRadius << m_slope << m_tangentRadius << m_tangentHeight;
        return;
    }
    ReadKindVersion(ar, 1, true, L"mcRadiusedEngravingTool");
    ar >> m_angle >> m_tipRadius >> m_slope >> m_tangentRadius >> m_tangentHeight;
    // The square is not stored in the record, so it is rebuilt here for GetTouchHeight.
    m_tangentRadiusSquared = m_tangentRadius * m_tangentRadius;
    if (!HasTables())
        BuildProfile();
}

bool mcRadiusedEngravingTool::CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                                            cmMeshModel& grid) const
{
    const float rho = m_tipRadius, rho2 = rho * rho, rt = m_tangentRadius, zt = m_tangentHeight, s = m_slope;
    // The function gives the cutter's height above its tip at squared distance d2 from the axis:
    // the ball inside the tangent circle, the cone outside. With rho 2, rt 1.732, zt 1 and s
    // 1.732, distance 1 gives 0.268 and distance 3 gives about 3.196. The max keeps rounding from
    // handing sqrt a negative number.
    return mcCutCells(tip, range, limitSquared, grid, [=](float d2) {
        const float d = std::sqrt(d2);
        return d <= rt ? rho - std::sqrt(std::max(0.0f, rho2 - d2)) : (d - rt) * s + zt;
    });
}

float mcRadiusedEngravingTool::GetTouchHeight(const gePoint3& point, float startHeight, const mcCellRange& range,
                                              float limitSquared, const cmMeshModel& grid) const
{
    const float rho = m_tipRadius, rho2 = rho * rho, rt = m_tangentRadius, rt2 = m_tangentRadiusSquared,
                zt = m_tangentHeight, s = m_slope;
    // The same shape as in CutHeightGrid, and the two must stay alike. Comparing squares leaves
    // the root of d2 to the cone alone. At the tangent circle both formulas give zt, so it does
    // not matter which one takes the boundary.
    return mcTouchCells(point, startHeight, range, limitSquared, grid, [=](float d2) {
        return d2 < rt2 ? rho - std::sqrt(std::max(0.0f, rho2 - d2)) : (std::sqrt(d2) - rt) * s + zt;
    });
}
