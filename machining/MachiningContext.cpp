/*
 * Words the too-thin-material question, wraps it as a notice, and finds the first question in a
 * build's notices.
 */
#include "machining/MachiningContext.h"

#include "machining/BuilderMessages.h"
#include "machining/BuilderShared.h"

const BuildNotice* FindBuildQuestion(const BuildNotices& notices)
{
    // The pointer returned leads into the caller's vector, so adding notices or destroying the
    // list leaves it dangling.
    for (const BuildNotice& notice : notices)
        if (notice.kind == BuildNoticeKind::Question)
            return &notice;
    return nullptr;
}

std::wstring MaterialTooThinQuestion(const MachiningContext& job, double depth)
{
    return FormatTwoTexts(BuilderMessage::MaterialTooThin, FormatNumber(job.Thickness()), FormatNumber(depth));
}

BuildNotice MaterialTooThinNotice(const MachiningContext& job, double depth, bool always)
{
    return {MaterialTooThinQuestion(job, depth), BuildNoticeKind::Question, always};
}

