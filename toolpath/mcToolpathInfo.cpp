#include "toolpath/mcToolpathInfo.h"

#include "tools/mcMaterialBlock.h"
#include "geometry/mcParameterUnits.h"
#include "tools/mcTool.h"
#include "toolpath/mcToolpath.h"
#include "util/utStringConv.h"

bool mcToolpathInfo::SetTool(const mcTool* cutter)
{
    if (!cutter) return false;
    tool.CopyFrom(cutter->GetToolData(), cutter->GetToolData().IsInMM());
    return true;
}

void mcToolpathInfo::SetJob(const mcMaterialBlock& block)
{
    jobMetric = block.IsMetric();
    SetMaterial(block);
}

void mcToolpathInfo::SetMaterial(const mcMaterialBlock& block)
{
    material = block;
    if (block.IsEmpty()) {
        for (int i = 0; i < 3; ++i) materialMin[i] = materialMax[i] = 0.0;
        return;
    }
    const geBox3& box = block.GetBox();
    const double mins[3] = {box.minX, box.minY, box.minZ}, maxs[3] = {box.maxX, box.maxY, box.maxZ};
    for (int i = 0; i < 3; ++i) {
        materialMin[i] = mins[i];
        materialMax[i] = maxs[i];
    }
}

void mcToolpathInfo::PositionData::Set(const mcToolpathPosData& data)
{
    safeZGap = data.m_safeZGap;
    startZGap = data.m_startZGap;
    homeX = data.m_homeX;
    homeY = data.m_homeY;
    homeZ = data.m_homeZ;
    homeA = data.m_homeA;
    safeZ = data.GetSafeZ();
}

bool mcToolpathInfo::SetFromToolpath(const mcToolpath* toolpath)
{
    if (!toolpath) return false;
    toolpathName = utWideToNarrow(toolpath->GetName());
    toolpathNotes = utWideToNarrow(toolpath->GetNotes());
    // A toolpath on no block (Z 0 on the surface) is in the job's units.
    const mcMaterialBlock* block = toolpath->GetPosData().GetMaterial();
    jobMetric = block ? block->IsMetric() : mcJobIsMetric();
    position.Set(toolpath->GetPosData());
    // A toolpath without a tool cannot be output: the fields filled so far stay, the old tool
    // data and the material are left as they were.
    if (!SetTool(toolpath->GetTool())) return false;
    SetMaterial(block ? *block : mcMaterialBlock());
    return true;
}
