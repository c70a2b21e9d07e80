/*
 * Models a cone cut off by a flat tip, defined by an included angle, a flat radius and the tool's
 * diameter. The same shape exists twice: as an installed polyline, and as formulas that give
 * heights and radii directly and cut the height grid. The formulas use a slope cached from the
 * angle, so code that sets the angle must set the slope as well.
 */
#include "tools/mcEngravingTool.h"

#include <algorithm>
#include <cmath>

#include "platform/CArchive.h"
#include "tools/mcToolGridLoops.h"

IMPLEMENT_SERIAL(mcEngravingTool, mcTool, 1)

mcEngravingTool::mcEngravingTool() { m_kind = mcToolEngraving; }

mcEngravingTool::mcEngravingTool(double includedAngle, double flatDiameter, const mcToolData& data)
    : mcTool(mcToolEngraving, data)
{
    m_angle = includedAngle;
    m_flatRadius = static_cast<float>(flatDiameter / 2.0);
    // Height gained per unit of radius; it has to follow the angle, and being a ratio it is the
    // same in mm and inches.
    m_slope = SlopeOf(m_angle);
    if (!m_data.GetName())
        SetDefaultName();
    BuildProfile();
}

bool mcEngravingTool::BuildProfile()
{
    const double r = m_data.GetToolDia() / 2.0;
    const double f = m_flatRadius;
    // For 60 degrees this is tan(60 degrees), about 1.732. With a radius of 3 and a flat radius of
    // 0.5 the cone rises 2.5 x 1.732 = 4.33, and the straight part above it adds 6 x 3 = 18.
    const double s = std::tan((180.0 - m_angle) / 2.0 * kDegree);
    std::vector<gePoint2> points{{0, 0}};
    // Without a flat this point would repeat the one at the origin.
    if (f > 0.0)
        points.emplace_back(f, 0);
    const double side = s * (r - f);
    points.emplace_back(r, side);
    points.emplace_back(r, side + 6 * r);
    points.emplace_back(0, side + 6 * r);
    return InstallPolyline(points);
}

// The angle stays as it is, so the slope needs no update. At 60 degrees an offset of 1 widens the
// flat radius by tan(30 degrees), about 0.577.
void mcEngravingTool::GrowFields(double offset)
{
    // The flat grows where the grown cone meets the tip's plane.
    m_flatRadius += static_cast<float>(offset * std::tan((90.0 - m_angle / 2.0) / 2.0 * kDegree));
}

float mcEngravingTool::GetProfileHeight(float radius, bool metric) const
{
    // The radius passed in is taken to be in the requested units, so the flat is converted to
    // match before the two are compared.
    const float flat = ToUnits(m_flatRadius, metric);
    if (radius < flat)
        return 0.0f;
    return (radius - flat) * m_slope;
}

float mcEngravingTool::GetProfileRadius(float height, bool metric) const
{
    const float flat = ToUnits(m_flatRadius, metric);
    if (height == 0.0f)
        return flat;
    // Inverse of GetProfileHeight beyond the flat: at 60 degrees with a flat radius of 0.5, a
    // height of 4.33 gives 4.33 x 0.577 + 0.5 = 3.0.
    return static_cast<float>(height * std::tan(m_angle / 2.0 * kDegree) + flat);
}

float mcEngravingTool::GetFlatRadius(bool metric) const { return ToUnits(m_flatRadius, metric); }

bool mcEngravingTool::HasFlatBottom() const { return m_flatRadius > 0.0f; }

float mcEngravingTool::GetFullWidthDepth(bool metric) const
{
    // Same rise as the cone's side in BuildProfile: the depth at which the cut reaches the tool's
    // full radius.
    const double s = std::tan((180.0 - m_angle) / 2.0 * kDegree);
    return ToUnits(static_cast<float>(s * (m_radius - m_flatRadius)), metric);
}

double mcEngravingTool::GetIncludedAngle() const { return m_angle; }

std::wstring mcEngravingTool::GetDescription() const
{
    return FormatText(kDescriptionId,
                      {AngleText(m_angle), TipText(2.0 * m_flatRadius), LengthText(Diameter()), UnitsLabel()});
}

void mcEngravingTool::SetDefaultName() { SetName(GetDescription()); }

std::unique_ptr<mcTool> mcEngravingTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcEngravingTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    tool->m_angle = m_angle;
    tool->m_slope = m_slope;
    // The flat radius is a length and needs converting; the angle and slope do not.
    tool->m_flatRadius = ToUnits(m_flatRadius, metric);
    return tool;
}

std::unique_ptr<mcTool> mcEngravingTool::CreateOffsetTool(double offset, bool metric) const
{
    return GrowClone(offset, metric);
}

bool mcEngravingTool::IsSameTool(const CObject* other) const
{
    if (!other || !other->IsKindOf(RUNTIME_CLASS(mcEngravingTool)))
        return false;
    const auto* tool = static_cast<const mcEngravingTool*>(other);
    // Both flat radii are read in the other tool's units, then compared exactly, without a
    // tolerance.
    const bool units = tool->IsMetric();
    return IsSameSizeAndNumber(tool) && GetIncludedAngle() == tool->GetIncludedAngle()
        && GetFlatRadius(units) == tool->GetFlatRadius(units);
}

void mcEngravingTool::Serialize(CArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_angle << m_flatRadius;
        return;
    }
    ReadKindVersion(ar, 1, true, L"mcEngravingTool");
    ar >> m_angle >> m_flatRadius;
    // The slope is not in the record and has to be worked out from the angle just read.
    m_slope = SlopeOf(m_angle);
    // Has to wait until the angle and flat radius are read, since the profile is made from them.
    if (!HasTables())
        BuildProfile();
}

bool mcEngravingTool::CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                                    cmMeshModel& grid) const
{
    // The flat radius goes in unconverted, so grid distances must be in the tool's own units.
    const float f = m_flatRadius, s = m_slope;
    return mcCutCells(tip, range, limitSquared, grid, [f, s](float d2) {
        // The cell loop passes squared distances, hence the root. With a flat radius of 0.5 and 60
        // degrees, a squared distance of 4 gives (2 - 0.5) x 1.732, about 2.6.
        const float d = std::sqrt(d2);
        return d <= f ? 0.0f : (d - f) * s;
    });
}
