/*
 * Flattens a toolpath, its tool and the job's material block into the plain values of one header,
 * narrowing the toolpath's texts on the way and leaving the tool's rates in the tool's own units.
 */
#include "post/mcToolpathInfo.h"

#include "app/BramlexApp.h"
#include "tools/mcTool.h"
#include "toolpath/mcToolpath.h"
#include "util/utStringConv.h"

// Leaves outputName and the wrap fields alone, so a caller that needs them sets them itself;
// without a toolpath nothing in the header changes.
bool mcToolpathInfo::SetFromToolpath(const mcToolpath* toolpath)
{
    if (!toolpath)
        return false;
    toolpathName = utWideToNarrow(toolpath->GetName());
    toolpathNotes = utWideToNarrow(toolpath->GetNotes());
    const mcMaterialBlock& block = GetJobMaterialBlock();
    jobMetric = block.IsMetric();
    const mcToolpathPosData& pos = toolpath->GetPosData();
    position.safeZGap = pos.m_safeZGap;
    position.startZGap = pos.m_startZGap;
    position.homeX = pos.m_homeX;
    position.homeY = pos.m_homeY;
    position.homeZ = pos.m_homeZ;
    position.homeA = pos.m_homeA;
    position.safeZ = pos.GetSafeZ();
    // Reset first, so that a header reused for a toolpath without a tool holds the defaults and
    // not the previous tool's rates.
    tool = ToolData();
    if (const mcTool* t = toolpath->GetTool()) {
        const mcToolData& d = t->GetToolData();
        tool.metric = d.IsInMM();
        tool.feedRate = d.GetFeedRate();
        tool.plungeRate = d.GetPlungeRate();
        tool.rateUnits = d.GetRateUnits();
        tool.spindleSpeed = d.GetSpindleSpeed();
        tool.toolNumber = d.GetToolNumber();
        // A std::string must not be built from a null pointer, so a tool without a name gets an
        // empty one.
        tool.name = d.GetName() ? d.GetName() : "";
        tool.notes = d.GetNotes();
    }
    material = block;
    if (!block.IsEmpty()) {
        const geBox3& box = block.GetBox();
        materialMin[0] = box.minX;
        materialMin[1] = box.minY;
        materialMin[2] = box.minZ;
        materialMax[0] = box.maxX;
        materialMax[1] = box.maxY;
        materialMax[2] = box.maxZ;
        const gePoint2 datum = block.GetXYOrigin();
        origin.datumX = datum.x;
        origin.datumY = datum.y;
    }
    origin.zOrigin = block.GetZOriginMode();
    origin.xyOrigin = block.GetXYOriginMode();
    return true;
}
