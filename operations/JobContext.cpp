#include "operations/JobContext.h"

#include "toolpath/mcRotaryWrap.h"
#include "operations/uiOperationNotice.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"

MachiningContext JobMachiningContext(cmMeshModel* model)
{
    MachiningContext job;
    job.metric = GetAppServices().IsJobMetric();
    job.unitLabel = GetAppServices().GetUnitLabel();
    job.material = GetJobMaterialBlock();
    job.rotaryWrap = mcIsRotaryWrapActive();
    job.model = model;
    return job;
}

mcToolpathPosData OnJobBlock(const mcToolpathPosData& position)
{
    mcToolpathPosData onBlock = position;
    onBlock.SetMaterial(&GetJobMaterialBlock());
    return onBlock;
}

void ShowBuildNotices(const BuildNotices& notices, bool interactive)
{
    for (const BuildNotice& notice : notices)
        if (notice.kind == BuildNoticeKind::Information && (interactive || notice.always))
            utMessageBox(notice.text, BuildNoticeStyle(notice.kind));
}

bool AskBuildQuestion(const BuildNotices& notices, bool interactive)
{
    const BuildNotice* question = FindBuildQuestion(notices);
    if (!question || !(interactive || question->always))
        return true;
    return utMessageBox(question->text, BuildNoticeStyle(question->kind)) == IDOK;
}
