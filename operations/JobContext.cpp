#include "operations/JobContext.h"

#include "document/bcdJob.h"
#include "tools/mcMaterialBlock.h"
#include "util/utMessageBox.h"

MachiningContext JobMachiningContext(const bcdJob& job, cmMeshModel* model)
{
    MachiningContext context;
    context.metric = job.IsMetric();
    context.unitLabel = job.GetUnitLabel();
    context.material = job.GetMaterial();
    context.rotaryWrap = job.IsRotaryWrapActive();
    context.model = model;
    return context;
}

void ShowBuildNotices(const BuildNotices& notices, bool interactive)
{
    for (const BuildNotice& notice : notices)
        if (interactive || notice.always)
            utMessageBox(notice.text, notice.style);
}
