/*
 * Adds a line width to the V-bit tool, which supplies the cone and its angle. The width takes no
 * part in the shape: it goes into the description, the unit conversion of a copy and the stored
 * record.
 */
#include "tools/mcDiamondDragTool.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(mcDiamondDragTool, mcVBitTool, 1)


mcDiamondDragTool::mcDiamondDragTool() { m_kind = mcToolDiamondDrag; }

mcDiamondDragTool::mcDiamondDragTool(double lineWidth, double includedAngle, const mcToolData& data)
    : mcVBitTool(includedAngle, data)
{
    m_kind = mcToolDiamondDrag;
    m_lineWidth = lineWidth;
    const float r = static_cast<float>(m_data.GetToolDia() / 2.0);
    // The base class has its angle by now, so the height can be asked for. A 90 degree cone of
    // diameter 0.2 is 0.1 high at its rim, which gives a stepdown of 0.099.
    m_data.SetStepdown(0.99 * GetHeightAtRadius(r, IsMetric()));
}

std::wstring mcDiamondDragTool::GetDescription() const
{
    return FormatText(kDescriptionId, {AngleText(m_angle), LengthText(m_lineWidth), UnitsLabel()});
}

std::unique_ptr<mcTool> mcDiamondDragTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcDiamondDragTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    tool->CopyVBitFields(*this);
    tool->m_lineWidth = m_lineWidth;
    // The width is this class's own field, so it is converted here: 0.1 inch becomes 2.54 mm in a
    // metric copy.
    if (metric != IsMetric())
        tool->m_lineWidth = metric ? m_lineWidth * static_cast<double>(kMmPerInchF) : m_lineWidth / static_cast<double>(kMmPerInchF);
    return tool;
}

bool mcDiamondDragTool::IsSameTool(const CObject* other) const
{
    if (!other || !other->IsKindOf(RUNTIME_CLASS(mcDiamondDragTool)))
        return false;
    const auto* tool = static_cast<const mcDiamondDragTool*>(other);
    return IsSameSizeAndNumber(tool) && GetIncludedAngle() == tool->GetIncludedAngle();
}

int mcDiamondDragTool::GetKindNumber() const { return mcToolDiamondDrag; }

void mcDiamondDragTool::Serialize(CArchive& ar)
{
    mcVBitTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_lineWidth;
        return;
    }
    const int32_t version = ReadKindVersion(ar, 2, false, L"mcDiamondDragTool");
    // Version 1 records hold no width, so a newly made tool keeps its default of 0.1.
    if (version >= 2)
        ar >> m_lineWidth;
}
