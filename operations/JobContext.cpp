/*
 * Hands the open job to the machining builders as plain values and brings their notices back to a
 * person. ShowBuildNotices tells the information and AskBuildQuestion puts the question, so a
 * caller needs both to cover a build's notices.
 */
#include "operations/JobContext.h"

#include "document/bcdJob.h"
#include "operations/uiNoticePresenter.h"
#include "operations/uiOperationNotice.h"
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
        if (notice.kind == BuildNoticeKind::Information)
            presenter.Tell(notice.text, BuildNoticeStyle(notice.kind), notice.always);
}

bool AskBuildQuestion(const BuildNotices& notices, const uiNoticePresenter& presenter)
{
    const BuildNotice* question = FindBuildQuestion(notices);
    // True means that the build goes on. A run without a person passes an ordinary question
    // unasked, while one marked always is still put.
    if (!question || !(presenter.HasPerson() || question->always))
        return true;
    // A question asked in either case goes to a person even from a run that has none, as drilling's
    // depth question always did.
    const uiNoticePresenter& asker = question->always ? uiWindowPresenter() : presenter;
    // Any answer but OK counts as a refusal.
    return asker.Ask(question->text, BuildNoticeStyle(question->kind), IDOK) == IDOK;
}
