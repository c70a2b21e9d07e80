#include "document/bcdJobMaterial.h"

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"

double GetMaterialThickness()
{
    const mcMaterialBlock& block = GetJobMaterialBlock();
    return block.IsEmpty() ? 0.0 : block.GetThickness();
}

bool IsMaterialThicknessSet()
{
    return GetMaterialThickness() > 0.0;
}

bool IsZZeroOnMaterialSurface()
{
    return GetJobMaterialBlock().GetZOriginMode() == mcMaterialBlock::ZSurface;
}
