/*
 * A quick engrave request is turned into either a profile on the vectors or a single-tool pocket,
 * and the toolpath that comes back is marked so that it can be recognised and read back later.
 * MakeQuickEngraveToolpath picks the builder, gathers its toolpath, preview and notices into one
 * result and then calls FinishQuickEngraveToolpath. That writes the keys and, for some tools and
 * settings, a simulation depth. The read functions go the other way, from the keys on a toolpath
 * to the record, outline choice and filter. No state is kept between calls.
 */
#include "machining/QuickEngraveBuilder.h"

#include <memory>

#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "machining/PocketBuilder.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "util/utParameterRecord.h"
#include "util/utStringTable.h"

namespace {
constexpr int kPocketSequencingKind = 4;
// What the profile builder answers for a point of the tool without height.
constexpr double kNoHeight = 9999999.0;
}  // namespace

ProfileRecords QuickEngraveOutlineRecords(const mcPocketParameterData& record, const mcTool* tool, bool metric)
{
    // No ramp, no lead, no tabs and no ordering choices: the constructed settings.
    ProfileRecords r;
    // Assigning through the base class copies only the fields both records share; the profile's
    // own settings keep their constructed values.
    static_cast<mcToolpathParameterData&>(r.record) = record;
    r.record.m_type = mcProfileOnVector;
    r.depths.m_depths.SetStartDepth(record.m_startDepth);
    mcCalculatePassDepths(r.depths.m_depths, record, record.m_cutDepth, tool, metric);
    r.depths.m_calculated = true;
    return r;
}

mcSequencingData QuickEngraveFillSequencing()
{
    mcSequencingData sequencing;
    sequencing.SetDefaultOptions(kPocketSequencingKind);
    return sequencing;
}

// The request is taken by value because its contours are moved into whichever builder runs.
QuickEngraveResult MakeQuickEngraveToolpath(QuickEngraveRequest request)
{
    const MachiningContext& job = request.job;
    const mcPocketParameterData& record = request.record;
    const mcTool* tool = request.tool.get();
    const utParameterRecord* filter = request.filter.get();
    QuickEngraveResult built;
    // Neither refused nor cancelled is set here: a request without a tool or contours gives back a
    // default result.
    if (!tool || !request.contours)
        return built;
    if (request.outline) {
        // QuickEngraveResult adds no members to ProfileResult, so assigning the base part carries
        // over the whole answer.
        static_cast<ProfileResult&>(built) =
            MakeProfileToolpath({.job = job,
                                 .contours = std::move(request.contours),
                                 .vectors = request.vectors,
                                 .records = QuickEngraveOutlineRecords(record, tool, job.metric),
                                 .position = request.position,
                                 .filter = request.filter,
                                 .tool = request.tool,
                                 .progress = request.progress,
                                 .createPreview = request.createPreview});
    } else {
        // Declared outside the inner if so that the bar outlives both builder calls and can still
        // be asked about a cancel at the end.
        std::unique_ptr<vdProgress> own;
        vdProgress* progress = request.progress.get();
        if (!progress) {
            own = std::make_unique<vdProgress>(utGetString(BuilderMessage::PreparingVectors));
            progress = own.get();
        }
        std::unique_ptr<vdContourGroup> boundary =
            MakePocketBoundary(job, std::move(request.contours), record, tool, progress, built.notices);
        if (boundary) {
            PocketResult fill = MakeSingleToolPocket({.job = job,
                                                      .boundary = *boundary,
                                                      .vectors = request.vectors,
                                                      .records = {record, QuickEngraveFillSequencing()},
                                                      .position = request.position,
                                                      .filter = request.filter,
                                                      .tool = request.tool,
                                                      .progress = progress,
                                                      .createPreview = request.createPreview});
            built.toolpath = std::move(fill.toolpath);
            built.preview = std::move(fill.preview);
            // Appended, not assigned, since MakePocketBoundary was given the same list for its own
            // notices.
            built.notices.insert(built.notices.end(), fill.notices.begin(), fill.notices.end());
            built.depth = fill.depth;
            built.refused = fill.refused;
        } else {
            // Also set when a cancel left no boundary; cancelled, set below, tells the two cases
            // apart.
            built.refused = true;
        }
        built.cancelled = progress->IsCancelled();
    }
    // Only a toolpath that was made is marked; notices and preview are handed on as the builder
    // gave them.
    if (built.toolpath)
        FinishQuickEngraveToolpath(job, built.toolpath.get(), request.outline, record, filter, tool);
    return built;
}

void FinishQuickEngraveToolpath(const MachiningContext& job, mcToolpath* toolpath, bool outline,
                                const mcPocketParameterData& record, const utParameterRecord* filter,
                                const mcTool* tool)
{
    WriteQuickEngraveToolpathParameters(toolpath, outline, record, filter);
    SetQuickEngraveSimulationMinZ(job, toolpath, tool, record);
}

void WriteQuickEngraveToolpathParameters(mcToolpath* toolpath, bool outline, const mcPocketParameterData& record,
                                         const utParameterRecord* filter)
{
    if (!toolpath)
        return;
    record.WriteParameters(toolpath);
    // Written after the profile or pocket builder has finished, so that the toolpath ends up with
    // the quick engrave form's name.
    toolpath->SetString(mcFormNameKey, mcFormNameOf(mcOperationKind::QuickEngrave));
    toolpath->SetBool(L"DoOutline", outline);
    if (filter)
        filter->WriteParameters(toolpath);
}

void SetQuickEngraveSimulationMinZ(const MachiningContext& job, mcToolpath* toolpath, const mcTool* tool,
                                   const mcPocketParameterData& record)
{
    if (!toolpath || !tool)
        return;
    const bool metric = job.metric;
    double depth = 0.0;
    // Both the class and the kind must match; a tool of that class with another kind goes on to
    // the nose cone test.
    if (const auto* drag = dynamic_cast<const mcDiamondDragTool*>(tool); drag && tool->GetKind() == mcToolDiamondDrag) {
        // The line width is kept in the tool's units.
        double width = drag->GetLineWidth();
        // A width of 0.01 inch in a metric job becomes 0.254 mm, and the height is then looked up
        // at radius 0.127.
        if (tool->IsMetric() != metric)
            width *= metric ? 25.4 : 1.0 / 25.4;
        depth = tool->GetHeightAtRadius(static_cast<float>(width / 2.0), metric);
        if (depth >= kNoHeight)
            depth = metric ? 0.1 : 0.004;
    } else if (record.m_doEngraving && record.m_useNoseCone) {
        depth = record.m_noseConeDepth;
    } else {
        return;
    }
    toolpath->SetDouble(L"_SimulationMinZ", job.material.DepthToOriginZ(depth));
}

void ReadQuickEngraveParameterBlocks(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                     utParameterRecord* filter)
{
    if (!toolpath)
        return;
    if (mcHasPocketParameters(toolpath))
        record.ReadParameters(toolpath);
    outline = toolpath->GetBool(L"DoOutline", outline, true);
    // The filter reads nothing from a toolpath that holds none of its keys.
    if (filter)
        filter->ReadParameters(toolpath);
}

bool ReadQuickEngraveParametersFromToolpath(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                            utParameterRecord* filter, std::unique_ptr<mcTool>& tool)
{
    // Refused before anything is written, so the caller's values stay as they were.
    if (!toolpath || !toolpath->GetTool())
        return false;
    record.m_toolpathName = toolpath->GetName();
    record.m_toolpathId = toolpath->GetUUID();
    // Clone is asked for the tool's own units, not the job's. The caller owns the copy, which does
    // not depend on the toolpath.
    tool = toolpath->GetTool()->Clone(toolpath->GetTool()->IsMetric());
    ReadQuickEngraveParameterBlocks(toolpath, outline, record, filter);
    // The stored record carries the UUID of the toolpath it made: the rebuild replaces this one.
    record.m_toolpathId = toolpath->GetUUID();
    return true;
}
