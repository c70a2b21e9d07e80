/*
 * Models a drill as a profile built from its diameter and point angle, with a feed rate derived
 * from the plunge rate. The derivation runs both on construction and after loading, so a feed rate
 * held in a record does not survive.
 */
#include "tools/mcDrillTool.h"

#include <cmath>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(mcDrillTool, mcTool, 1)


mcDrillTool::mcDrillTool() { m_kind = mcToolDrill; }

mcDrillTool::mcDrillTool(const mcToolData& data, double pointAngle) : mcTool(mcToolDrill, data)
{
    FeedFromPlunge();
    // Must come before BuildProfile, which divides by the tangent of half this angle and takes 0
    // as a flat end.
    m_pointAngle = pointAngle < 0.0 || pointAngle > 179.9 ? 0.0 : pointAngle;
    if (!m_data.GetName())
        SetDefaultName();
    BuildProfile();
}

void mcDrillTool::FeedFromPlunge() { m_data.SetFeedRate(m_data.GetPlungeRate() * kFeedPerPlunge); }

bool mcDrillTool::BuildProfile()
{
    const double d = m_data.GetToolDia();
    const double r = d / 2.0;
    // A 118 degree point on a 10 mm drill is 5 / tan(59 degrees), about 3.0 mm high.
    const double point = m_pointAngle > 0.0 ? r / std::tan(m_pointAngle / 2.0 * kDegree) : 0.0;
    // The body ends ten diameters above the tip, the point's height included.
    return InstallPolyline({{0, 0}, {r, point}, {r, 10 * d}, {0, 10 * d}});
}

std::wstring mcDrillTool::GetDescription() const
{
    return FormatText(kDescriptionId, {LengthText(Diameter()), UnitsLabel()});
}

void mcDrillTool::SetDefaultName() { SetName(GetDescription()); }

std::unique_ptr<mcTool> mcDrillTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcDrillTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    tool->m_pointAngle = m_pointAngle;
    return tool;
}

std::unique_ptr<mcTool> mcDrillTool::CreateOffsetTool(double offset, bool metric) const
{
    return GrowClone(offset, metric);
}

int mcDrillTool::GetKindNumber() const { return mcToolDrill; }

bool mcDrillTool::IsSameTool(const CObject* other) const
{
    if (!other || !other->IsKindOf(RUNTIME_CLASS(mcDrillTool)))
        return false;
    const auto* tool = static_cast<const mcDrillTool*>(other);
    return IsSameSizeAndNumber(tool) && m_pointAngle == tool->m_pointAngle;
}

void mcDrillTool::Serialize(CArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_pointAngle;
        return;
    }
    ReadKindVersion(ar, 1, true, L"mcDrillTool");
    ar >> m_pointAngle;
    // Replaces whatever feed rate the base class has read: a plunge rate of 100 gives 312.3.
    FeedFromPlunge();
}
