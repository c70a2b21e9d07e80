/*
 * Models an end mill with rounded corners by adding a tip radius to the common tool data.
 * BuildProfile draws half the cutter's outline from the axis outwards and installs it, so the
 * diameter and the tip radius must both be set before it runs. The tip radius is held in the
 * tool's own units and converted on the way out and when cloning.
 */
#include "tools/mcRadiusedEndMillTool.h"

#include <algorithm>

#include "geometry/vdContour.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(mcRadiusedEndMillTool, mcTool, 1)


mcRadiusedEndMillTool::mcRadiusedEndMillTool() { m_kind = mcToolRadiusedEndMill; }

mcRadiusedEndMillTool::mcRadiusedEndMillTool(double tipRadius, const mcToolData& data)
    : mcTool(mcToolRadiusedEndMill, data)
{
    // The limit is half the diameter: a tip of 8 on a tool of diameter 10 becomes 5, a full ball.
    // It is set before the default name and the profile, which both read it.
    m_tipRadius = static_cast<float>(std::min(tipRadius, data.GetToolDia() / 2.0));
    if (!m_data.GetName())
        SetDefaultName();
    BuildProfile();
}

bool mcRadiusedEndMillTool::BuildProfile()
{
    // For diameter 10 and tip 2 the outline runs along the flat to (3, 0), round the corner to (5,
    // 2), up to (5, 52) and back to the axis at (0, 52).
    const double r = m_data.GetToolDia() / 2.0;
    const double tip = m_tipRadius;
    vdContour shape(0, ContourTolerance());
    if (tip > 0.0) {
        // A tip as wide as the tool leaves no flat to draw.
        if (r - tip > 0.0)
            shape.AddLine(gePoint2(0, 0), gePoint2(r - tip, 0));
        shape.AddArc(gePoint2(r - tip, 0), gePoint2(r, tip), kQuarterBulge);
    } else {
        shape.AddLine(gePoint2(0, 0), gePoint2(r, 0));
    }
    const double top = shape.GetEndPoint().y + 10 * r;
    shape.LineTo(gePoint2(r, top));
    shape.LineTo(gePoint2(0, top));
    return InstallContour(shape);
}

void mcRadiusedEndMillTool::GrowFields(double offset) { m_tipRadius += static_cast<float>(offset); }

float mcRadiusedEndMillTool::GetTipRadius(bool metric) const { return ToUnits(m_tipRadius, metric); }

std::wstring mcRadiusedEndMillTool::GetDescription() const
{
    return FormatText(kDescriptionId, {TipText(m_tipRadius), LengthText(Diameter()), UnitsLabel()});
}

void mcRadiusedEndMillTool::SetDefaultName()
{
    // The name gives the tip's diameter where the description gives its radius.
    SetName(FormatText(kDescriptionId, {TipText(2.0 * m_tipRadius), LengthText(Diameter()), UnitsLabel()}));
}

std::unique_ptr<mcTool> mcRadiusedEndMillTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcRadiusedEndMillTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    // CopyFrom handles the common part; the tip radius belongs to this class and needs its own
    // conversion.
    tool->m_tipRadius = ToUnits(m_tipRadius, metric);
    return tool;
}

std::unique_ptr<mcTool> mcRadiusedEndMillTool::CreateOffsetTool(double offset, bool metric) const
{
    return GrowClone(offset, metric);
}

bool mcRadiusedEndMillTool::IsSameTool(const CObject* other) const
{
    if (!other || !other->IsKindOf(RUNTIME_CLASS(mcRadiusedEndMillTool)))
        return false;
    // The cast relies on the kind check above. The radii are compared exactly as stored, with no
    // unit conversion.
    const auto* tool = static_cast<const mcRadiusedEndMillTool*>(other);
    return IsSameSizeAndNumber(tool) && m_tipRadius == tool->m_tipRadius;
}

void mcRadiusedEndMillTool::Serialize(CArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_tipRadius;
        return;
    }
    ReadKindVersion(ar, 1, true, L"mcRadiusedEndMillTool");
    ar >> m_tipRadius;
    // The profile needs the tip radius, so it can be built only after that has been read.
    if (!HasTables())
        BuildProfile();
}
