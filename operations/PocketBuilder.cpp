/*
 * Builds pockets with one or two tools and places them in the document's toolpath manager.
 * BuildPocketToolpath gathers the vectors, makes the boundary and then takes the single-tool or
 * the two-tool way, depending on whether a second tool is given. A refusal travels separately from
 * a plain failure, because only a plain failure may remove the earlier toolpath.
 * RebuildPocketToolpath reads the settings out of an existing toolpath and runs the same path with
 * a quiet presenter.
 */
#include "operations/PocketBuilder.h"

#include <memory>
#include <utility>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupList.h"
#include "geometry/vdProgress.h"
#include "operations/JobContext.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "operations/TwoToolPocketBuilder.h"
#include "operations/uiOperationNotice.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcTool.h"
#include "util/utLargeAllocator.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

namespace {
using GroupPtr = std::unique_ptr<vdContourGroup>;
}  // namespace

mcToolpath* BuildSingleToolPocket(BramlexCadDoc& doc, const MachiningContext& job, const uiNoticePresenter& presenter,
                                  vdContourGroup* contours, const veEntityGroup* vectors, const mcTool* tool,
                                  const PocketBuildSettings& s, vdProgress* progress, bool createPreview, bool* refused)
{
    // The boundary is passed as used up, so a caller must not count on its contents afterwards;
    // BuildPocketToolpath only frees it.
    PocketResult built = MakeSingleToolPocket({.job = job,
                                               .boundary = contours,
                                               .usedUp = true,
                                               .vectors = vectors,
                                               .records = s.records,
                                               .position = s.position,
                                               .filter = s.filter,
                                               .tool = tool,
                                               .progress = progress,
                                               .createPreview = createPreview});
    if (!built.toolpath) {
        // A pocket refused says why (more moves than a toolpath holds); the earlier toolpath stays.
        ShowBuildNotices(built.notices, presenter);
        if (refused && built.refused)
            *refused = true;
        return nullptr;
    }
    // Asked before the hand-over, so a refusal leaves the manager and the earlier preview
    // untouched. The flag is only ever raised here, so the caller must start it at false.
    if (!AskBuildQuestion(built.notices, presenter)) {
        if (refused)
            *refused = true;
        return nullptr;
    }
    return HandOverSingleToolPocket(doc, std::move(built.toolpath), std::move(built.preview), tool, s.records.record,
                                    createPreview);
}

mcToolpath* HandOverSingleToolPocket(BramlexCadDoc& doc, std::unique_ptr<mcToolpath> result, GroupPtr previews,
                                     const mcTool* tool, const mcPocketParameterData& record, bool createPreview)
{
    if (!result)
        return nullptr;
    const bool metric = doc.GetJob().IsMetric();
    mcToolpath* held = result.get();
    // A nil id adds a new toolpath, any other replaces the one already held. If the manager
    // declines, the toolpath and its previews are freed on return.
    if (utIsNilUuid(record.m_toolpathId)) {
        if (!doc.GetToolpaths().AddToolpath(held))
            return nullptr;
    } else if (!doc.GetToolpaths().AddOrReplaceToolpath(held, true)) {
        return nullptr;
    }
    result.release();  // the manager holds it now
    // There are three outcomes: a preview that was made is shown, a build that asked for none
    // opens the 3D view, and one that asked but got none changes neither. tool must not be null
    // when previews are given, as their width is taken from it at the cut depth.
    if (previews) {
        const double width = PocketPreviewWidth(*tool, record.m_cutDepth, metric);
        // The earlier preview goes first, so that a rebuilt pocket does not show it beside the new
        // one under the same id.
        doc.RemoveToolpathPreview(held->GetUUID(), false);
        doc.AddToolpathPreview(previews.release(), held->GetUUID(), 0, width, metric, false);
    } else if (!createPreview) {
        // Without a 2D preview the toolpath is seen in the 3D view, over the simulation block.
        if (!doc.HasSimulation())
            doc.SimulateToolpath();
        BramlexCadDoc::GetShell().Show3dView();
    }
    return held;
}

mcToolpath* PrepareTwoToolPocket(BramlexCadDoc& doc, const MachiningContext& context,
                                 const uiNoticePresenter& presenter, vdContourGroup* contours,
                                 const veEntityGroup* vectors, const mcTool* tool, const mcTool* secondTool,
                                 const PocketBuildSettings& given, vdProgress* progress, bool createPreview,
                                 bool* refused)
{
    // A missing tool or boundary is a plain failure: refused stays as it was.
    if (!tool || !secondTool || !contours)
        return nullptr;
    // Labelled below, once the toolpath list holds the pair.
    const TwoToolPocketRequest request{.job = context,
                                       .boundary = contours,
                                       .vectors = vectors,
                                       .records = given.records,
                                       .position = given.position,
                                       .filter = given.filter,
                                       .tool = tool,
                                       .secondTool = secondTool,
                                       .progress = progress,
                                       .createPreview = createPreview,
                                       .labelled = false};
    PocketRecords records;
    // The labels below use the records this call fills in, not those in given.
    mcToolpath* result = BuildTwoToolPocket(doc, request, presenter, refused, &records);
    // Without a source UUID there is no group to find members by, so the toolpath is returned as
    // it is.
    if (!result || !result->HasSourceUUID())
        return result;
    // The pair is labelled as one pocket once the manager holds it.
    const UUID group = result->GetSourceUUID();
    mcToolpathManager& toolpaths = doc.GetToolpaths();
    const int count = toolpaths.CountToolpathsUsing(group);
    // A pocket of this kind has one or two members in the list. With any other count nothing is
    // labelled, but the toolpath is still returned.
    if (count < 1 || count > 2)
        return result;
    // True when the records name an existing toolpath, so that its members are labelled as a
    // rebuild and not as a new pocket.
    const bool known = !utIsNilUuid(records.record.m_toolpathId);
    for (int i = 0; i < count; ++i)
        LabelTwoToolPocketMember(toolpaths.GetToolpathUsing(group, i), tool, records, given.filter.get(), known);
    return result;
}

bool GatherPocketVectors(BramlexCadDoc& doc, const uiNoticePresenter& presenter, GatheredVectors& gathered)
{
    // The contours are taken only when the selection gave vectors; otherwise the first call has
    // already ended the gathering.
    return gathered.TakeSelection(doc, presenter, BuilderMessage::NothingSelected) &&
        gathered.TakeContours(doc, presenter, true);
}

void ReportNoPocketToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter, const mcPocketParameterData& record,
                            bool cancelled)
{
    // A cancel is the user's own choice: the earlier toolpath stays and nothing more is said.
    if (cancelled || !presenter.HasPerson())
        return;
    // With a person following, a failed rebuild removes the toolpath it was to replace before the
    // message is shown. A new pocket has a nil id and only gets the message.
    if (!utIsNilUuid(record.m_toolpathId))
        doc.GetToolpaths().DeleteToolpath(record.m_toolpathId);
    presenter.TellId(BuilderMessage::NoToolpath, kOperationNoticeStyle);
}

mcToolpath* BuildPocketToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter, const PocketBuildSettings& s,
                                const mcTool* tool, const mcTool* secondTool, vdProgress* progress, bool createPreview,
                                bool* refusedOut, const veEntityGroup* vectors)
{
    if (!tool)
        return nullptr;
    const mcPocketParameterData& record = s.records.record;
    GatheredVectors gathered;
    gathered.stored = vectors;
    if (!GatherPocketVectors(doc, presenter, gathered))
        return nullptr;
    const MachiningContext job = JobMachiningContext(doc.GetJob(), s.model.get());
    BuildNotices notices;
    // The contours move out of gathered, but its vectors stay there because the build below still
    // needs them.
    GroupPtr contours =
        MakePocketBoundary(job, std::move(gathered.contours), record, tool, progress, notices, secondTool);
    // Told before the null test, so that a boundary that could not be made still gives its
    // reasons.
    ShowBuildNotices(notices, presenter);
    if (!contours)
        return nullptr;

    // Counted before the build, which may use the contours up.
    const bool large = contours->GetCount() > kPocketRegionsPerBatch;
    // The caller's settings are const, so a copy takes the position adjusted to the job block.
    PocketBuildSettings onJob = s;
    onJob.position = doc.GetJob().OnJobBlock(s.position);
    bool refused = false;
    mcToolpath* result = secondTool
        ? PrepareTwoToolPocket(doc, job, presenter, contours.get(), gathered.vectors.get(), tool, secondTool, onJob,
                               progress, createPreview, &refused)
        : BuildSingleToolPocket(doc, job, presenter, contours.get(), gathered.vectors.get(), tool, onJob, progress,
                                createPreview, &refused);
    // Written only once a build was tried. The earlier returns leave the caller's flag alone, so
    // it needs a value beforehand.
    if (refusedOut)
        *refusedOut = refused;
    // The drawing's copies and the work of a large pocket's regions are freed: their pages go back
    // now rather than stay with the program beside the pocket (a small pocket is not worth a walk
    // of the whole heap).
    contours.reset();
    // Both the contours and the gathered vectors must be gone before the memory is returned, or
    // their pages would still be in use.
    gathered = GatheredVectors();
    if (large)
        utReturnFreeMemory();
    // A cancel may come from a question or from progress, which can be null, so both are tested.
    // With either one the earlier toolpath stays; with neither, a person's failed rebuild deletes
    // it.
    if (!result)
        ReportNoPocketToolpath(doc, presenter, record, refused || (progress && progress->IsCancelled()));
    return result;
}

void ReadPocketToolpathKeys(const bcdJob& job, mcToolpath* toolpath, PocketSettings& s)
{
    ReadPocketToolpathKeys(toolpath, s, &s.filter, job.IsMetric());
}

std::vector<mcToolpath*> PocketGroupMembers(const mcToolpathManager& toolpaths, const mcToolpath& toolpath)
{
    std::vector<mcToolpath*> members;
    const UUID group = toolpath.GetSourceUUID();
    // A nil source UUID means that the toolpath belongs to no group, which gives an empty list.
    // The pointers in a filled list remain the manager's.
    if (utIsNilUuid(group))
        return members;
    const int n = toolpaths.CountToolpathsUsing(group);
    for (int i = 0; i < n; ++i)
        members.push_back(toolpaths.GetToolpathUsing(group, i));
    return members;
}

bool ReadPocketParametersFromToolpath(const bcdJob& job, mcToolpath* toolpath, PocketSettings& s,
                                      std::unique_ptr<mcTool>& tool, std::unique_ptr<mcTool>& secondTool)
{
    // A null toolpath gives an empty group instead of being dereferenced.
    const std::vector<mcToolpath*> group =
        toolpath ? PocketGroupMembers(job.GetToolpaths(), *toolpath) : std::vector<mcToolpath*>();
    return ReadPocketParametersFromToolpath(toolpath, group, s, &s.filter, tool, secondTool, job.IsMetric());
}

bool RebuildPocketToolpath(BramlexCadDoc& doc, mcToolpath* toolpath, vdProgress* progress)
{
    PocketSettings settings;
    std::unique_ptr<mcTool> tool, secondTool;
    // Settings, tools and vectors are all read out before the build, because the build may replace
    // this toolpath in the manager. It must not be used after that.
    if (!ReadPocketParametersFromToolpath(doc.GetJob(), toolpath, settings, tool, secondTool))
        return false;
    // The vectors are gathered as stored: the user's selection stays as it is.
    const std::unique_ptr<veEntityGroup> vectors = ToolpathVectors(doc, settings.filter, toolpath);
    if (!vectors)
        return false;
    const mcToolpathPosData position = doc.GetJob().GetPosition();
    // The record decides whether the second tool counts. With m_useAreaClearTool off, a tool that
    // was read is still passed as null and the pocket is built the single-tool way.
    const mcTool* second = settings.record.m_useAreaClearTool ? secondTool.get() : nullptr;
    return BuildPocketToolpath(doc, uiQuietPresenter(), settings.ForBuild(position, bcdGetProjectionModel(&doc)),
                               tool.get(), second, progress, true, nullptr, vectors.get()) != nullptr;
}
