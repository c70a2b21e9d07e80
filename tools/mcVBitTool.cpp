/*
 * Models a cone-pointed cutter from its included angle: the outline handed to the base class,
 * closed-form heights and radii, pass depths, copying and storage. The angle is the source and the
 * slope is derived from it, so both must change together: the value constructor and Serialize
 * recompute the slope, and Clone copies the pair. A default-constructed tool holds 0 for both
 * until one of these fills them.
 */
#include "tools/mcVBitTool.h"

#include <algorithm>
#include <cmath>

#include "platform/CArchive.h"
#include "tools/mcToolGridLoops.h"

IMPLEMENT_SERIAL(mcVBitTool, mcTool, 1)

mcVBitTool::mcVBitTool() { m_kind = mcToolVBit; }

mcVBitTool::mcVBitTool(double includedAngle, const mcToolData& data) : mcTool(mcToolVBit, data)
{
    m_angle = includedAngle;
    m_slope = SlopeOf(m_angle);
    // A name already in the data is kept. The default name contains the angle, so m_angle must be
    // set before this.
    if (!m_data.GetName())
        mcVBitTool::SetDefaultName();
    mcVBitTool::BuildProfile();
}

bool mcVBitTool::BuildProfile()
{
    // For 90 degrees and 10 mm, s = 1, r = 5 and w = 6: the cone rises to (5, 5), the full width
    // to (5, 8), and the shank runs at radius 3 from 8 to 26.
    const double d = m_data.GetToolDia();
    const double r = d / 2.0;
    const double s = std::tan((180.0 - m_angle) / 2.0 * kDegree);
    // The shank is the tool's diameter up to a quarter inch.
    const double w = std::min(d, IsMetric() ? 6.0 : 0.25);
    const double cone = s * r;
    return InstallPolyline({{0, 0},
                            {r, cone},
                            {r, cone + w / 2},
                            {w / 2, cone + w / 2},
                            {w / 2, cone + w / 2 + 3 * w},
                            {0, cone + w / 2 + 3 * w}});
}

float mcVBitTool::GetProfileHeight(float radius, bool) const { return m_slope * radius; }

float mcVBitTool::GetProfileRadius(float height, bool) const { return height / m_slope; }

float mcVBitTool::GetFullWidthDepth(bool metric) const
{
    const double s = std::tan((180.0 - m_angle) / 2.0 * kDegree);
    return ToUnits(static_cast<float>(s * m_radius), metric);
}

double mcVBitTool::GetIncludedAngle() const { return m_angle; }

float mcVBitTool::GetPassDepth(int index, double stepdown) const
{
    if (index < 1)
        return static_cast<float>(stepdown);
    // At 60 degrees t = 0.577, so with a stepdown of 1 the depths run 1, 1.414, then sqrt(2 /
    // 0.577 + 1) = 2.11.
    const double t = std::tan(m_angle / 2.0 * kDegree);
    const double s2 = stepdown * stepdown;
    double q = 2.0 * s2;
    for (int j = 1; j < index; ++j)
        q = q / t + s2;
    return static_cast<float>(std::sqrt(q));
}

int mcVBitTool::GetNumberOfPasses(double stepdown, double depth) const
{
    // The result is an index, not a count of cuts: at 90 degrees, stepdown 1 and depth 1.7 give 2,
    // since pass 2 reaches 1.73.
    for (int k = 0; k < kMostPasses; ++k)
        if (GetPassDepth(k, stepdown) >= depth)
            return k;
    return kMostPasses;
}

int mcVBitTool::GetKindNumber() const { return mcToolVBit; }

std::wstring mcVBitTool::VBitDescription() const
{
    return FormatText(kDescriptionId, {AngleText(m_angle), LengthText(Diameter()), UnitsLabel()});
}

std::wstring mcVBitTool::GetDescription() const { return VBitDescription(); }

void mcVBitTool::SetDefaultName() { SetName(VBitDescription()); }

void mcVBitTool::CopyVBitFields(const mcVBitTool& from)
{
    m_angle = from.m_angle;
    m_slope = from.m_slope;
}

std::unique_ptr<mcTool> mcVBitTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcVBitTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    // The angle and slope do not depend on units, so they are copied unconverted whatever metric
    // asks for.
    tool->CopyVBitFields(*this);
    return tool;
}

bool mcVBitTool::IsSameTool(const CObject* other) const
{
    if (!other || !other->IsKindOf(RUNTIME_CLASS(mcVBitTool)))
        return false;
    const auto* tool = static_cast<const mcVBitTool*>(other);
    return IsSameSizeAndNumber(tool) && GetIncludedAngle() == tool->GetIncludedAngle();
}

void mcVBitTool::Serialize(CArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_angle;
        return;
    }
    ReadKindVersion(ar, 1, true, L"mcVBitTool");
    ar >> m_angle;
    m_slope = SlopeOf(m_angle);
    // The outline is rebuilt just when the base data brought no tables, and after the angle is
    // read because the cone's height depends on it.
    if (!HasTables())
        mcVBitTool::BuildProfile();
}

bool mcVBitTool::CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                               cmMeshModel& grid) const
{
    // mcCutCells passes the squared distance from the axis, hence the root: d2 = 9 at slope 1
    // gives height 3, as GetProfileHeight(3) does.
    const float s = m_slope;
    return mcCutCells(tip, range, limitSquared, grid, [s](float d2) { return s * std::sqrt(d2); });
}
