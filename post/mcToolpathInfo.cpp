#include "post/mcToolpathInfo.h"

#include "app/BramlexApp.h"
#include "tools/mcTool.h"

bool mcToolpathInfo::SetTool(const mcTool* cutter)
{
    if (!cutter) return false;
    tool.CopyFrom(cutter->GetToolData(), cutter->GetToolData().IsInMM());
    return true;
}

void mcToolpathInfo::SetJob()
{
    const mcMaterialBlock& block = GetJobMaterialBlock();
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
