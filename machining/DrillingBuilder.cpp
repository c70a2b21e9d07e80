#include "machining/DrillingBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "geometry/mcSequencingData.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdRegionRunner.h"
#include "geometry/veEntityGroup.h"
#include "machining/BuilderShared.h"
#include "machining/ProfileBuilder.h"
#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcDrillingToolpath.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcTPO_ToolpathOptimiser.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "util/utNumberFormat.h"
#include "util/utParameterRecord.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"

namespace {
// How far the holes may go below the material before the user is asked.
constexpr double kHoleDepthSlack = 0.00099;
// Contours whose centres one worker finds at a time.
constexpr size_t kCentreBlock = 512;
// Fewer holes than two full blocks have their centres found on the calling thread: a centre
// takes about 1.5 microseconds, so a block is under a millisecond of work, and handing blocks to
// the workers and waiting for them (0.1 ms and more on a busy machine) only pays from two full
// blocks on.
constexpr size_t kSplitHoles = 2 * kCentreBlock;

// Whether the holes of toolpath go deeper than the material, and how deep they reach.
bool DeeperThanMaterial(const MachiningContext& job, mcToolpath& toolpath, double& depth)
{
    if (job.rotaryWrap)
        return false;
    const geBox3& box = toolpath.GetBoundingBox();
    if (box.IsEmpty())
        return false;
    // The depth below the material surface whatever the Z origin (with Z zero in the middle of
    // the material the bottom lies half the thickness below the origin, not a whole thickness).
    depth = job.material.OriginZToDepth(box.minZ);
    return depth - job.Thickness() > kHoleDepthSlack;
}
}  // namespace

DrillLevels ComputeDrillLevels(const MachiningContext& job, const mcDrillParameterData& record, const mcTool& tool,
                               const mcToolpathPosData& position)
{
    const mcMaterialBlock& block = job.material;
    DrillLevels levels;
    levels.bottomZ = block.MaterialZToOriginZ(-std::fabs(record.m_startDepth + record.m_cutDepth));
    levels.topZ = block.MaterialZToOriginZ(-record.m_startDepth);
    levels.peckStep = record.m_peckDrill ? tool.GetStepdown(job.metric) : DrillNoPeckStep;
    levels.retractZ = position.GetSafeZ();
    if (record.m_peckDrill)
        levels.retractZ =
            std::min(levels.retractZ,
                     block.MaterialZToOriginZ(-std::fabs(record.m_startDepth)) + std::fabs(record.m_retractGap));
    return levels;
}

void WriteDrillToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath,
                                  const mcDrillParameterData& record, const mcSequencingData& sequencing,
                                  const utParameterRecord* filter)
{
    if (!toolpath)
        return;
    record.WriteParameters(toolpath);
    sequencing.WriteParameters(toolpath);
    toolpath->SetString(mcFormNameKey, mcFormNameOf(mcOperationKind::Drilling));
    toolpath->SetString(L"ToolpathType", typeString);
    if (filter)
        filter->WriteParameters(toolpath);
}

std::unique_ptr<mcToolpath> ProjectDrillingToolpathOntoModel(const MachiningContext& job, mcToolpath* toolpath,
                                                             double tolerance)
{
    return ProjectProfileToolpathOntoModel(job, toolpath, job.model, tolerance, nullptr);
}

DrillingResult MakeDrillingToolpath(const DrillingRequest& request)
{
    DrillingResult built;
    const MachiningContext& job = request.job;
    vdContourGroup* contours = request.contours.get();
    const mcTool* tool = request.tool.get();
    const mcDrillParameterData& record = request.record;
    const mcToolpathPosData& position = request.position;
    if (!contours || contours->IsEmpty() || !tool)
        return built;
    contours->NumberContours();
    const DrillLevels levels = ComputeDrillLevels(job, record, *tool, position);
    // Pecks count as passes: past what a machine runs the cut is refused, as a profile's is.
    if (record.m_peckDrill && levels.peckStep > 0.0 &&
        !mcValueRanges::WithinMostPasses(mcDrillingToolpath::Pecks(levels.topZ - levels.bottomZ, levels.peckStep))) {
        built.notices.push_back(NoticeOf(BuilderMessage::TooManyPasses, true));
        return built;
    }
    // The centres of a large selection are found side by side, in blocks of contours, and the
    // holes kept in the group's order; a small one is found in one block, on this thread.
    const std::vector<const vdContour*> list(contours->GetContours().begin(), contours->GetContours().end());
    std::vector<gePoint2> centres(list.size());
    const size_t blockSize = list.size() < kSplitHoles ? std::max<size_t>(list.size(), 1) : kCentreBlock;
    const int blocks = static_cast<int>((list.size() + blockSize - 1) / blockSize);
    const int reached = vdRunRegions(
        blocks,
        [&](int b) {
            const size_t end = std::min(list.size(), (static_cast<size_t>(b) + 1) * blockSize);
            for (size_t i = static_cast<size_t>(b) * blockSize; i < end; ++i)
                centres[i] = list[i]->GetCentroid();
            return true;
        },
        nullptr);
    if (reached < blocks)
        return built;
    std::vector<gePoint3> points;
    for (const gePoint2& centre : centres) {
        if (centre.IsUnset())
            continue;
        points.push_back({centre.x, centre.y, levels.bottomZ});
    }
    if (points.empty()) {
        built.notices.push_back(NoticeOf(BuilderMessage::NoCentre, true));
        return built;
    }
    std::unique_ptr<mcToolpath> toolpath = std::make_unique<mcDrillingToolpath>(
        record.m_toolpathName, tool->Clone(tool->IsMetric()).release(), points, position, levels.topZ, levels.peckStep,
        levels.retractZ, request.vectors ? request.vectors->Clone() : nullptr);
    if (!HoldsItsMoves(*toolpath, built.notices)) {
        built.refused = true;
        return built;
    }
    if (toolpath->IsEmpty())
        return built;
    {
        mcTPO_ToolpathOptimiser optimiser(toolpath.get(), request.sequencing);
        optimiser.Apply(toolpath.get());
    }
    WriteDrillToolpathParameters(L"Drill", toolpath.get(), record, request.sequencing, request.filter.get());
    if (record.m_projectToolpath && job.model) {
        const double tolerance = mcGetDefaultTolerance(job.metric, mcTolerance3d);
        if (auto projected = ProjectDrillingToolpathOntoModel(job, toolpath.get(), tolerance))
            toolpath = std::move(projected);
        if (!HoldsItsMoves(*toolpath, built.notices)) {
            built.refused = true;
            return built;
        }
    }
    if (!utIsNilUuid(record.m_toolpathId))
        toolpath->SetUUID(record.m_toolpathId);
    double depth = 0.0;
    if (DeeperThanMaterial(job, *toolpath, depth)) {
        built.depth = depth;
        built.notices.push_back(MaterialTooThinNotice(job, depth, true));
    }
    built.holes = std::move(points);
    built.toolpath = std::move(toolpath);
    return built;
}

void ReadDrillLegacyParameters(utParameterObject* o, mcDrillParameterData& r, mcSequencingData& sequencing,
                               utParameterRecord& filter, bool metric)
{
    if (mcHasDrillParameters(o)) {
        r.ReadParameters(o);
    } else {
        r.m_startDepth = o->GetDouble(L"StartDepth", r.m_startDepth);
        r.m_cutDepth = o->GetDouble(L"CutDepth", r.m_cutDepth);
        r.m_peckDrill = o->GetBool(L"PeckDrill", r.m_peckDrill);
        r.m_retractGap = o->GetDouble(L"RetractGap", r.m_retractGap);
        const bool storedMetric = o->GetBool(L"InMM", metric);
        if (storedMetric != metric) {
            const double factor = storedMetric ? 0.03937007874 : 25.4;
            for (double* v : {&r.m_startDepth, &r.m_cutDepth, &r.m_retractGap})
                *v *= factor;
        }
    }
    if (mcHasSequencingParameters(o))
        sequencing.ReadParameters(o);
    // The filter reads nothing from a toolpath that holds none of its keys.
    filter.ReadParameters(o);
}

bool ReadDrillParametersFromToolpath(mcToolpath* toolpath, mcDrillParameterData& record, mcSequencingData& sequencing,
                                     utParameterRecord& filter, std::unique_ptr<mcTool>& tool, bool metric)
{
    if (!toolpath)
        return false;
    tool.reset();
    const std::wstring& name = toolpath->GetName();
    const auto first = name.find_first_not_of(L" \t\r\n");
    const auto last = name.find_last_not_of(L" \t\r\n");
    record.m_toolpathName = first == std::wstring::npos ? std::wstring() : name.substr(first, last - first + 1);
    record.m_toolpathId = toolpath->GetUUID();
    if (!toolpath->GetTool())
        return false;
    tool = toolpath->GetTool()->Clone(toolpath->GetTool()->IsMetric());
    ReadDrillLegacyParameters(toolpath, record, sequencing, filter, metric);
    return true;
}
