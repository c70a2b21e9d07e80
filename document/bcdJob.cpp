#include "document/bcdJob.h"

#include "document/bcdJobPosition.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"

bcdJob bcdJob::OfApplication()
{
    return bcdJob(theToolpathManager);
}

// The material block and its units are the application's: asked at each call, as a test program
// may put services of its own in place while a job is open.
bool bcdJob::IsMetric() const
{
    return GetAppServices().IsJobMetric();
}

std::wstring bcdJob::GetUnitLabel() const
{
    return GetAppServices().GetUnitLabel();
}

mcMaterialBlock& bcdJob::GetMaterial() const
{
    return GetJobMaterialBlock();
}

double bcdJob::GetMaterialThickness() const
{
    const mcMaterialBlock& block = GetMaterial();
    return block.IsEmpty() ? 0.0 : block.GetThickness();
}

bool bcdJob::IsZZeroOnMaterialSurface() const
{
    return GetMaterial().GetZOriginMode() == mcMaterialBlock::ZSurface;
}

bool bcdJob::IsRotaryWrapActive() const
{
    return mcIsRotaryWrapActive();
}

mcToolpathPosData bcdJob::GetPosition() const
{
    mcToolpathPosData data;
    GetGlobalToolpathPosData(data);
    return data;
}

mcToolpathPosData bcdJob::OnJobBlock(const mcToolpathPosData& position) const
{
    mcToolpathPosData onBlock = position;
    onBlock.SetMaterial(&GetMaterial());
    return onBlock;
}

void bcdJob::ValidatePosition() const
{
    ValidateGlobalToolpathPosData();
}

void bcdJob::StorePosition(const mcToolpathPosData& position) const
{
    StoreGlobalToolpathPosData(position);
}

mcToolpathPosData& bcdJob::PositionData() const
{
    return GlobalToolpathPosData();
}
