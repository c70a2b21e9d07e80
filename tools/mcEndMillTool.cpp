/*
 * Models a square-ended cutter whose flat covers its whole radius. Construction names the tool if
 * needed and installs a profile from the diameter and flute length; cutting a height grid skips
 * the profile, because the tip has the same height everywhere. The flute length has no field of
 * its own and goes into the profile alone.
 */
#include "tools/mcEndMillTool.h"

#include <algorithm>
#include <cmath>

#include "platform/CArchive.h"
#include "tools/mcToolGridLoops.h"

IMPLEMENT_SERIAL(mcEndMillTool, mcTool, 1)

mcEndMillTool::mcEndMillTool() { m_kind = mcToolEndMill; }

mcEndMillTool::mcEndMillTool(const mcToolData& data, double fluteLength, bool) : mcTool(mcToolEndMill, data)
{
    if (!m_data.GetName())
        SetDefaultName();
    BuildProfile(fluteLength);
}

// Rebuilding through the base class's interface passes no flute length, so the profile gets the
// default one.
bool mcEndMillTool::BuildProfile() { return BuildProfile(0.0); }

bool mcEndMillTool::BuildProfile(double fluteLength)
{
    const double d = m_data.GetToolDia();
    const double r = d / 2.0;
    // The default follows the tool's units. A 2 mm cutter has 25 mm flutes but a shank height of
    // 16 mm, the case in which the profile turns back down.
    const double flute = fluteLength != 0.0 ? fluteLength : (IsMetric() ? 25.0 : 1.0);
    // A shank shorter than the flutes runs up to the flutes' end and back down.
    return InstallPolyline({{0, 0}, {r, 0}, {r, flute}, {r, 8 * d}, {0, 8 * d}});
}

std::wstring mcEndMillTool::GetDescription() const
{
    return FormatText(kDescriptionId, {LengthText(Diameter()), UnitsLabel()});
}

void mcEndMillTool::SetDefaultName() { SetName(GetDescription()); }

std::unique_ptr<mcTool> mcEndMillTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcEndMillTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    return tool;
}

std::unique_ptr<mcTool> mcEndMillTool::CreateOffsetTool(double offset, bool metric) const
{
    return GrowClone(offset, metric);
}

float mcEndMillTool::GetFlatRadius(bool metric) const { return GetRadius(metric); }

bool mcEndMillTool::HasFlatBottom() const { return true; }

int mcEndMillTool::GetKindNumber() const { return mcToolEndMill; }

bool mcEndMillTool::IsSameTool(const CObject* other) const
{
    // The kind is checked before the cast, and null is refused first.
    return other && other->IsKindOf(RUNTIME_CLASS(mcEndMillTool))
        && IsSameSizeAndNumber(static_cast<const mcTool*>(other));
}

void mcEndMillTool::Serialize(CArchive& ar)
{
    mcTool::Serialize(ar);
    // The record adds just a version number to the base class's data, as there is no further field
    // to restore.
    if (ar.IsStoring())
        ar << int32_t(1);
    else
        ReadKindVersion(ar, 1, true, L"mcEndMillTool");
}

bool mcEndMillTool::CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                                  cmMeshModel& grid) const
{
    // The height above the tip is 0 at any distance from the axis, so the squared distance is
    // ignored.
    return mcCutCells(tip, range, limitSquared, grid, [](float) { return 0.0f; });
}
