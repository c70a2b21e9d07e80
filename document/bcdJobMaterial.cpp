/*
 * Passes each question on to the application's job at the moment of the call, so no answer here
 * can go stale.
 */
#include "document/bcdJobMaterial.h"

#include "document/bcdJob.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"

double GetMaterialThickness()
{
    return bcdJob::OfApplication().GetMaterialThickness();
}

bool IsMaterialThicknessSet()
{
    return GetMaterialThickness() > 0.0;
}

bool IsZZeroOnMaterialSurface()
{
    return bcdJob::OfApplication().IsZZeroOnMaterialSurface();
}
