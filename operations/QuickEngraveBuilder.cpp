/*
 * Turns gathered vectors and one tool into an engraving toolpath in the document, as an outline or
 * as a fill. Building runs in a fixed order: gather the vectors, fix the job context, make the
 * toolpath, show its notices, then hand the result over. The outline borrows the profile's
 * records, question and hand-over, while the fill borrows the pocket's. A rebuild reads the
 * settings back from an existing toolpath and runs through the same build with a quiet presenter.
 * No state is kept between calls.
 */
#include "operations/QuickEngraveBuilder.h"

#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdContourGroup.h"
#include "geometry/veEntityGroup.h"
#include "operations/JobContext.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiMachiningOptions.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcTool.h"

mcToolpath* BuildQuickEngraveToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter, bool outline,
                                      const mcPocketParameterData& record, const mcToolpathPosData& position,
                                      const vcGeometryFilter& filter, const mcTool* tool, vdProgress* progress,
                                      bool createPreview, bool* refused, const veEntityGroup* vectors)
{
    if (!tool)
        return nullptr;
    // The outline gathers as a profile on the vectors does, the fill as a pocket.
    ProfileRecords outlineRecords;
    // The profile records are derived before gathering because the gathering, the material
    // question and the hand-over of an outline all read them. For a fill they stay default and
    // unread.
    if (outline)
        outlineRecords = QuickEngraveOutlineRecords(record, tool, doc.GetJob().IsMetric());
    GatheredVectors gathered;
    // With null here the gathering works from the document's selection; a rebuild passes its own
    // group instead.
    gathered.stored = vectors;
    if (outline ? !GatherProfileVectors(doc, presenter, outlineRecords.record, gathered)
                : !GatherPocketVectors(doc, presenter, gathered))
        return nullptr;
    MachiningContext job = JobMachiningContext(doc.GetJob(), bcdGetProjectionModel(&doc));
    job.ownProgress = presenter.HasPerson();
    // The outline asks its question before it builds, as a profile does.
    if (outline && !AskProfileMaterialQuestion(presenter, job, *tool, outlineRecords.record)) {
        // The returns above leave the caller's flag as it was, so a caller that reads it after a
        // null result needs to have set it beforehand.
        if (refused)
            *refused = true;
        return nullptr;
    }
    // The contours are moved out, but the vectors are lent as a plain pointer, so gathered has to
    // live until this call returns. The stored record goes in unchanged for both kinds; the
    // profile form of it serves only the steps around the build.
    QuickEngraveResult built = MakeQuickEngraveToolpath({.job = job,
                                                         .outline = outline,
                                                         .contours = std::move(gathered.contours),
                                                         .vectors = gathered.vectors.get(),
                                                         .record = record,
                                                         .position = doc.GetJob().OnJobBlock(position),
                                                         .filter = &filter,
                                                         .tool = tool,
                                                         .progress = progress,
                                                         .createPreview = createPreview});
    ShowBuildNotices(built.notices, presenter);
    // The fill asks after it is cleared, as a pocket does.
    if (!outline && built.toolpath && !AskBuildQuestion(built.notices, presenter)) {
        // Toolpath and preview are dropped together, so neither reaches the document after a
        // refusal. Setting the flag here, before it is copied out below, lets the caller see this
        // refusal like one from the builder.
        built.toolpath.reset();
        built.preview.reset();
        built.refused = true;
    }
    if (refused)
        *refused = built.refused;
    // The outline leaves with the whole result, refused or not, so the profile's hand-over deals
    // with failure too. The checks below therefore concern the fill alone.
    if (outline)
        return HandOverProfileToolpath(doc, presenter, std::move(built), outlineRecords.record, tool);
    if (built.refused)
        return nullptr;
    mcToolpath* toolpath =
        HandOverSingleToolPocket(doc, std::move(built.toolpath), std::move(built.preview), tool, record, createPreview);
    // Only the toolpath and the preview were moved out of the result, so its cancelled flag can
    // still be read for the report.
    if (!toolpath) {
        ReportNoPocketToolpath(doc, presenter, record, built.cancelled);
        return nullptr;
    }
    // The fill's preview shows only its outline.
    if (vcCadToolpathPreview* preview = doc.FindToolpathPreview(toolpath->GetUUID())) {
        // The preview now belongs to the document, which is why it is looked up by the toolpath's
        // UUID. None may be found, for instance when no preview was asked for.
        preview->SetKind(vcCadToolpathPreview::outlineOnly);
        preview->SetStartMarkers(false);
    }
    return toolpath;
}

bool ReadQuickEngraveParametersFromToolpath(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                            vcGeometryFilter& filter, std::unique_ptr<mcTool>& tool)
{
    // The pointer selects the plain builder's overload. Passing the filter by reference would call
    // this function again without end.
    return ReadQuickEngraveParametersFromToolpath(toolpath, outline, record, static_cast<utParameterRecord*>(&filter),
                                                  tool);
}

bool RebuildQuickEngraveToolpath(BramlexCadDoc& doc, mcToolpath* toolpath, vdProgress* progress)
{
    if (!uiGetMachiningOptions().GetProductOptionBool(L"QuickEngrave", false))
        return false;
    mcPocketParameterData record;
    vcGeometryFilter filter;
    bool outline = true;
    std::unique_ptr<mcTool> tool;
    // The tool read back is owned here and lent to the build, so it must stay alive until the
    // build has returned.
    if (!ReadQuickEngraveParametersFromToolpath(toolpath, outline, record, filter, tool))
        return false;
    // The vectors are gathered as stored: the user's selection stays as it is.
    const std::unique_ptr<veEntityGroup> vectors = ToolpathVectors(doc, filter, toolpath);
    if (!vectors)
        return false;
    // The position is validated before it is copied, so that the build gets the validated values.
    doc.GetJob().ValidatePosition();
    const mcToolpathPosData position = doc.GetJob().GetPosition();
    return BuildQuickEngraveToolpath(doc, uiQuietPresenter(), outline, record, position, filter, tool.get(), progress,
                                     true, nullptr, vectors.get()) != nullptr;
}
