#include "operations/JobContext.h"

#include "document/bcdJob.h"
#include "operations/uiNoticePresenter.h"
#include "tools/mcMaterialBlock.h"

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

void ShowBuildNotices(const BuildNotices& notices, const uiNoticePresenter& presenter)
{
    for (const BuildNotice& notice : notices)
        presenter.Tell(notice.text, notice.style, notice.always);
}
