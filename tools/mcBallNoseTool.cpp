/*
 * Models a ball nose cutter: its half profile, its name and description, its copies and its effect
 * on a height grid. The profile is built from the tool diameter, while both grid methods pass the
 * same ball height formula to shared cell loops.
 */
#include "tools/mcBallNoseTool.h"

#include <algorithm>
#include <cmath>

#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "tools/mcToolGridLoops.h"

IMPLEMENT_SERIAL(mcBallNoseTool, mcTool, 1)

mcBallNoseTool::mcBallNoseTool() { m_kind = mcToolBallNose; }

mcBallNoseTool::mcBallNoseTool(const mcToolData& data) : mcTool(mcToolBallNose, data)
{
    // A name that came with the data is kept.
    if (!m_data.GetName())
        SetDefaultName();
    BuildProfile();
}

bool mcBallNoseTool::BuildProfile()
{
    // The half profile starts at the tip on the axis. A diameter of 6 gives an arc from (0, 0) to
    // (3, 3), a side up to (3, 30) and a top back to (0, 30).
    const double r = m_data.GetToolDia() / 2.0;
    vdContour shape(0, ContourTolerance());
    shape.AddArc(gePoint2(0, 0), gePoint2(r, r), kQuarterBulge);
    shape.LineTo(gePoint2(r, 10 * r));
    shape.LineTo(gePoint2(0, 10 * r));
    return InstallContour(shape);
}

std::wstring mcBallNoseTool::GetDescription() const
{
    // This text has no space of its own before the units.
    const std::wstring units = IsMetric() ? UnitsLabel() : L" " + UnitsLabel();
    return FormatText(kDescriptionId, {LengthText(Diameter()), units});
}

void mcBallNoseTool::SetDefaultName() { SetName(GetDescription()); }

std::unique_ptr<mcTool> mcBallNoseTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcBallNoseTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    return tool;
}

std::unique_ptr<mcTool> mcBallNoseTool::CreateOffsetTool(double offset, bool metric) const
{
    return GrowClone(offset, metric);
}

bool mcBallNoseTool::IsSameTool(const CObject* other) const
{
    // The class check must come first, since it makes the cast valid.
    return other && other->IsKindOf(RUNTIME_CLASS(mcBallNoseTool))
        && IsSameSizeAndNumber(static_cast<const mcTool*>(other));
}

void mcBallNoseTool::Serialize(CArchive& ar)
{
    // The base part comes before the version number in both directions, so the order must stay the
    // same.
    mcTool::Serialize(ar);
    if (ar.IsStoring())
        ar << int32_t(1);
    else
        ReadKindVersion(ar, 1, true, L"mcBallNoseTool");
}

bool mcBallNoseTool::CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                                   cmMeshModel& grid) const
{
    const float r = m_radius, r2 = r * r;
    // Height of the ball's surface above the tip at squared distance d2: with r = 5 and d2 = 9 it
    // is 5 - 4 = 1. The max keeps the root from going negative at the rim.
    return mcCutCells(tip, range, limitSquared, grid, [r, r2](float d2) { return r - std::sqrt(std::max(0.0f, r2 - d2)); });
}

float mcBallNoseTool::GetTouchHeight(const gePoint3& point, float startHeight, const mcCellRange& range, float,
                                     const cmMeshModel& grid) const
{
    // The ball reaches as far as its own radius, whatever the caller's limit.
    const float r = m_radius, r2 = r * r;
    return mcTouchCells(point, startHeight, range, r2, grid,
                        [r, r2](float d2) { return r - std::sqrt(std::max(0.0f, r2 - d2)); });
}
