#include "machining/PocketBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "geometry/geBox3.h"
#include "geometry/mcSequencingData.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupList.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"
#include "geometry/vdVoronoiBridge.h"
#include "geometry/veEntityGroup.h"
#include "machining/BuilderShared.h"
#include "machining/ProfileBuilder.h"
#include "platform/LargeBuffer.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcCreatePocketToolpath.h"
#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "util/utLargeAllocator.h"
#include "util/utParameter.h"
#include "util/utParameterRecord.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"

namespace {
// A cut this far below the material bottom is a through-cut stored in single precision.
constexpr double kDepthSlack = 0.00099;

using GroupPtr = std::unique_ptr<vdContourGroup>;

double TreeTolerance(bool metric)
{
    return 10.0 * (metric ? 0.001 : 0.00004);
}

double ToolRadiusAtDepth(const mcTool& tool, double depth, bool metric)
{
    return std::min<double>(tool.GetRadiusAtHeight(static_cast<float>(std::fabs(depth)), metric),
                            tool.GetRadius(metric));
}

std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return {};
    const auto last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A single offset of every contour, tied to its source, at Z 0.
GroupPtr OffsetOnce(vdContourGroup& group, double distance, bool* warning, vdProgress* progress)
{
    return NonEmpty(group.CreateOffsetContours(distance, 0.0, 1, true, true, warning, false, false, nullptr, progress));
}
// Deletes the group's contours that have no spans left.
void DeleteEmptyContours(vdContourGroup& group)
{
    for (vdContourPos pos = group.GetHeadPosition(); pos != group.EndPosition();) {
        if ((*pos)->IsEmpty()) {
            vdContourPos next = std::next(pos);
            delete group.RemoveAt(pos);
            pos = next;
        } else {
            ++pos;
        }
    }
}
}  // namespace

mcRampingData PocketRamping(const mcPocketParameterData& record)
{
    mcRampingData ramping;
    if (record.m_doRamping && record.m_rampDistance > 0.0) {
        ramping.m_doRamping = true;
        ramping.m_rampingType = mcRampZigZag;
        ramping.m_rampingConstraint = 0;
        ramping.m_rampingDistance = record.m_rampDistance;
    }
    return ramping;
}

bool PocketDeeperThanMaterial(const MachiningContext& job, const geBox3& box, const mcPocketParameterData& record,
                              const mcTool* tool, double& depth)
{
    if (box.IsEmpty() || job.rotaryWrap)
        return false;
    if (tool && tool->GetKind() == mcToolDiamondDrag)
        return false;
    depth = job.material.OriginZToDepth(box.minZ);
    if (record.m_doEngraving && record.m_useNoseCone)
        depth = record.m_noseConeDepth + record.m_startDepth;
    return depth - job.Thickness() > kDepthSlack;
}

vdContourGroup* OffsetInlayPocketRegion(vdContourGroup* region, double radius, double allowance, bool& warning,
                                        vdProgress* progress)
{
    if (!region || region->IsEmpty() || !(radius > 0.0))
        return nullptr;
    GroupPtr grown = OffsetOnce(*region, radius, &warning, progress);
    if (!grown)
        return nullptr;
    GroupPtr shrunk = OffsetOnce(*grown, -2.0 * radius, &warning, progress);
    if (!shrunk)
        return nullptr;
    GroupPtr result = OffsetOnce(*shrunk, radius + allowance, &warning, progress);
    if (!result)
        return nullptr;
    result->SetZ(0.0);
    return result.release();
}

vdContourGroup* OffsetInlayPocketBoundaries(vdContourGroup* contours, double radius, double allowance, bool& warning,
                                            vdProgress* progress, bool metric)
{
    if (!contours || contours->IsEmpty() || !(radius > 0.0))
        return nullptr;
    GroupPtr copy(contours->Clone());
    if (!copy)
        return nullptr;
    vdContourTree tree(copy.get(), false, true, true, TreeTolerance(metric), nullptr);
    if (tree.IsError())
        return nullptr;
    std::unique_ptr<vdContourGroupList> regions = tree.CreateContourGroupList();
    if (!regions)
        return nullptr;
    if (tree.GetTopLevelCount() < 2)
        return OffsetInlayPocketRegion(copy.get(), radius, allowance, warning, progress);
    // The regions are offset side by side and joined in their order.
    const std::vector<vdContourGroup*> list(regions->begin(), regions->end());
    std::vector<char> warned(list.size(), 0);
    GroupPtr result = vdJoinRegions(
        static_cast<int>(list.size()),
        [&](int i) {
            const size_t k = static_cast<size_t>(i);
            bool flag = false;
            vdContourGroup* part = OffsetInlayPocketRegion(list[k], radius, allowance, flag, progress);
            warned[k] = flag;
            return part;
        },
        progress);
    for (char flag : warned)
        warning = warning || flag;
    return result.release();
}

vdContourGroup* OffsetPocketAllowance(vdContourGroup* contours, double allowance, const mcTool* tool,
                                      vdProgress* progress)
{
    if (!contours || contours->IsEmpty())
        return nullptr;
    contours->NumberContours();
    GroupPtr boundary =
        NonEmpty(contours->CreateOffsetContours(-allowance, 0.0, 1, true, true, nullptr, false, false, tool, progress));
    if (!boundary)
        return nullptr;
    boundary->SortByGroupIndex();
    boundary->SetZ(0.0);
    return boundary.release();
}

void WritePocketToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath, const PocketRecords& s,
                                   const utParameterRecord* filter)
{
    if (!toolpath)
        return;
    s.record.WriteParameters(toolpath);
    s.sequencing.WriteParameters(toolpath);
    if (filter)
        filter->WriteParameters(toolpath);
    toolpath->SetString(mcFormNameKey, mcFormNameOf(mcOperationKind::Pocket));
    toolpath->SetString(L"ToolpathType", typeString);
    toolpath->SetSourceUUID(s.record.m_groupId);
    toolpath->SetDouble(L"_2dToolpathTolerance", s.record.m_tolerance);
}

std::unique_ptr<mcToolpath> ProjectPocketToolpathOntoModel(const MachiningContext& job, mcToolpath* toolpath,
                                                           cmMeshModel* model, double tolerance, vdProgress* progress)
{
    return ProjectProfileToolpathOntoModel(job, toolpath, model, tolerance, progress);
}

double PocketPreviewWidth(const mcTool& tool, double cutDepth, bool metric)
{
    return 2.0 * ToolRadiusAtDepth(tool, cutDepth, metric);
}

std::unique_ptr<vdContourGroup> MakePocketBoundary(const MachiningContext& job, OwnedContours contours,
                                                   const mcPocketParameterData& record, const mcTool* tool,
                                                   vdProgress* progress, BuildNotices& notices,
                                                   const mcTool* secondTool)
{
    if (!contours || !tool)
        return nullptr;
    // Counted on the boundary the allowance will make, before the offset that makes it: a large
    // allowance would otherwise take minutes to grow a boundary no machine could clear.
    if (!WithinLimits(CheckPocketLimits(*contours, record, tool, secondTool, job.metric), notices))
        return nullptr;
    if (record.m_pocketMode == 1) {
        bool warning = false;
        GroupPtr boundary(OffsetInlayPocketBoundaries(contours.get(),
                                                      ToolRadiusAtDepth(*tool, record.m_cutDepth, job.metric),
                                                      std::fabs(record.m_allowance), warning, progress, job.metric));
        if (!boundary || boundary->IsEmpty()) {
            notices.push_back(NoticeOf(BuilderMessage::NoOffsetGeometry));
            return nullptr;
        }
        if (warning)
            notices.push_back(NoticeOf(BuilderMessage::OffsetsUnlinked));
        contours = std::move(boundary);
    } else if (record.m_allowance != 0.0) {
        GroupPtr boundary(OffsetPocketAllowance(contours.get(), record.m_allowance, tool, progress));
        if (!boundary) {
            notices.push_back(NoticeOf(BuilderMessage::NoAllowanceBoundary));
            return nullptr;
        }
        contours = std::move(boundary);
    }
    return contours;
}

PocketResult MakeSingleToolPocket(const PocketRequest& request)
{
    PocketResult built;
    const MachiningContext& job = request.job;
    vdContourGroup* contours = request.boundary.get();
    const mcTool* tool = request.tool.get();
    vdProgress* progress = request.progress.get();
    const bool createPreview = request.createPreview;
    const bool usedUp = request.usedUp;
    const mcSequencingData& sequencing = request.records.sequencing;
    const mcToolpathPosData& position = request.position;
    if (!contours || contours->IsEmpty() || !tool)
        return built;
    const mcPocketParameterData& record = request.records.record;
    const bool metric = job.metric;
    contours->NumberContours();
    const mcRampingData ramping = PocketRamping(record);
    vdContourTree tree(contours, false, true, true, record.m_tolerance, nullptr);
    if (tree.IsError())
        return built;
    std::unique_ptr<vdContourGroupList> regions = tree.CreateContourGroupList();
    if (!regions)
        return built;
    const bool keepOrder = sequencing.HasOption(kKeepSelectionOrder);
    if (keepOrder)
        regions->SortByGroupIndex();

    auto composite =
        std::make_unique<mcCompositeToolpath>(record.m_toolpathName, tool->Clone(metric).release(), position,
                                              request.vectors ? request.vectors->Clone() : nullptr);
    // One region's clearance: its child toolpath and its preview rings, or why there is none.
    struct Cleared {
        std::unique_ptr<mcContourGroupToolpath> child;
        vdContourGroup* preview = nullptr;
        bool incomplete = false;
    };
    // Every region's toolpath holds this one copy of the tool.
    const std::shared_ptr<mcTool> regionTool = mcMakeRegionTool(*tool);
    auto clear = [&](vdContourGroup* region, Cleared& out) -> bool {
        vdVoronoiBridge bridge;
        if (!bridge.Build(region, true, metric, record.m_preserveArcs, true, true, false, nullptr))
            return false;
        out.child.reset(mcCreatePocketToolpath(&bridge, tool, nullptr, record, &ramping, sequencing, position,
                                               createPreview ? &out.preview : nullptr, &out.incomplete, regionTool));
        bridge.Release();
        // A region that cannot be cleared whole fails the pocket; one too small for the tool is
        // only left out.
        return out.child || (!out.incomplete && !(progress && progress->IsCancelled()));
    };
    vdContourGroup* collected = nullptr;
    // A used-up region's contours lose their spans on the worker that cleared it (the regions
    // share no contour); the emptied contours themselves go between batches, on this thread.
    std::atomic<std::size_t> spansUsedUp{0};
    auto clearRegion = [&](vdContourGroup* region, Cleared& out) -> bool {
        const bool done = clear(region, out);
        if (usedUp) {
            std::size_t spans = 0;
            for (vdContour* c : region->GetContours()) {
                spans += static_cast<std::size_t>(c->GetSpanCount());
                c->RemoveAllSpans();
            }
            spansUsedUp += spans;
        }
        return done;
    };
    auto merge = [&](Cleared& c) -> bool {
        mcTakeCollected(std::exchange(c.preview, nullptr), &collected);
        return !c.child || composite->AddToolpath(c.child.release());
    };
    const bool perRegion = tree.GetTopLevelCount() > 1 || keepOrder;
    bool ok = true;
    if (perRegion) {
        // The regions are cleared side by side and taken in their order.
        const std::vector<vdContourGroup*> list(regions->begin(), regions->end());
        const int count = static_cast<int>(list.size());
        // What earlier work left free would otherwise lie under everything the regions keep.
        if (count > kPocketRegionsPerBatch)
            utReturnFreeMemory();
        std::vector<Cleared> cleared(list.size());
        // In batches, so that each batch's used-up boundaries go before the next. What a batch
        // frees beside what it keeps, the next batch takes again on the same workers; what stays
        // free are the used-up boundaries, in this thread's heap, where the workers do not
        // allocate. Handing pages back walks every heap with a system call per free piece (some
        // 13,000 calls when it ran after each of the 13 batches of 100,000 regions, every call
        // interrupting all the workers). The process holds the most when the clearing ends, so
        // the walk runs beside the last two batches and after the last; before those, only once
        // the batches have used up 2^19 spans (some 80 MB of boundaries) since it last ran.
        constexpr std::size_t kSpansWorthReturning = std::size_t(1) << 19;
        const int batches = (count + kPocketRegionsPerBatch - 1) / kPocketRegionsPerBatch;
        std::size_t spansAtLastReturn = 0;
        int reached = 0;
        std::jthread trimming;
        for (int b = 0, first = 0; first < count; ++b, first += kPocketRegionsPerBatch) {
            const int n = std::min(kPocketRegionsPerBatch, count - first);
            const int batch = vdRunRegions(
                n,
                [&](int i) {
                    const size_t k = static_cast<size_t>(first + i);
                    return clearRegion(list[k], cleared[k]);
                },
                progress);
            reached = first + batch;
            if (batch < n)
                break;
            if (batches == 1)
                continue;
            if (usedUp && contours->OwnsContours())
                DeleteEmptyContours(*contours);
            if (trimming.joinable())
                trimming.join();
            if (b == batches - 1) {
                ReturnFreedMemory();  // before the regions' results are taken in
                continue;
            }
            const std::size_t spans = spansUsedUp;
            if (b >= batches - 3 || spans - spansAtLastReturn >= kSpansWorthReturning) {
                spansAtLastReturn = spans;
                trimming = std::jthread(ReturnFreedMemory);  // beside the next batch, not before it
            }
        }
        if (trimming.joinable())
            trimming.join();
        ok = reached == count;
        for (int i = 0; i < count && ok; ++i) {
            vdProgress::Step();
            ok = merge(cleared[static_cast<size_t>(i)]);
        }
        for (Cleared& c : cleared)
            delete c.preview;
        if (ok)
            composite->OptimiseChildOrder(sequencing, mcMovePoint{0, 0, 0, 0}, false, false);
    } else {
        Cleared whole;
        ok = clear(contours, whole) && merge(whole);
        delete whole.preview;
    }
    GroupPtr previews(collected);
    if (!ok || composite->HasNoChildren())
        return built;
    // Found on the toolpath as cleared, before it is draped.
    double depth = 0.0;
    if (PocketDeeperThanMaterial(job, composite->GetBoundingBox(), record, tool, depth)) {
        built.depth = depth;
        built.notices.push_back(MaterialTooThinNotice(job, depth, false));
    }

    if (!utIsNilUuid(record.m_toolpathId))
        composite->SetUUID(record.m_toolpathId);
    WritePocketToolpathParameters(L"Pocket", composite.get(), request.records, request.filter.get());
    std::unique_ptr<mcToolpath> result = std::move(composite);
    if (record.m_projectToolpath && job.model) {
        if (auto projected = ProjectPocketToolpathOntoModel(job, result.get(), job.model,
                                                            mcGetDefaultTolerance(metric, mcTolerance3d), progress))
            result = std::move(projected);
    }
    // A region's moves, or the draped moves, past what one toolpath holds: no pocket, and no
    // question about its depth.
    if (BuildNotices refusal; !HoldsItsMoves(*result, refusal)) {
        built.notices = std::move(refusal);
        built.depth = 0.0;
        built.refused = true;
        return built;
    }
    built.preview = std::move(previews);
    built.toolpath = std::move(result);
    return built;
}

void ReadPocketToolpathKeys(mcToolpath* toolpath, PocketRecords& s, utParameterRecord* filter, bool metric)
{
    mcPocketParameterData& r = s.record;
    if (mcHasPocketParameters(toolpath)) {
        r.ReadParameters(toolpath);
        const bool clearance = toolpath->GetString(L"ToolpathType", L"Undefined") == L"AreaClearToolpath";
        int32_t& mode = clearance ? r.m_2ndSimColourMode : r.m_simColourMode;
        int32_t& colour = clearance ? r.m_2ndSimColour : r.m_simColour;
        mode = toolpath->UsesOwnColour() ? 1 : 0;
        colour = static_cast<int32_t>(toolpath->GetColour());
    } else {
        r.m_startDepth = toolpath->GetDouble(L"StartDepth", r.m_startDepth);
        r.m_cutDepth = toolpath->GetDouble(L"CutDepth", r.m_cutDepth);
        r.m_allowance = toolpath->GetDouble(L"Allowance", r.m_allowance);
        r.m_tolerance = toolpath->GetDouble(L"Tolerance", r.m_tolerance);
        const bool storedMetric = toolpath->GetBool(L"InMM", metric);
        if (storedMetric != metric) {
            const double factor = storedMetric ? 0.03937007874 : 25.4;
            for (double* v : {&r.m_startDepth, &r.m_cutDepth, &r.m_allowance, &r.m_tolerance})
                *v *= factor;
        }
        r.m_cutDirection = toolpath->GetInt(L"CutDirection", r.m_cutDirection);
    }
    // The filter reads nothing from a toolpath that holds none of its keys.
    if (filter)
        filter->ReadParameters(toolpath);
    if (mcHasSequencingParameters(toolpath))
        s.sequencing.ReadParameters(toolpath);
}

bool ReadPocketParametersFromToolpath(mcToolpath* toolpath, const std::vector<mcToolpath*>& members, PocketRecords& s,
                                      utParameterRecord* filter, std::unique_ptr<mcTool>& tool,
                                      std::unique_ptr<mcTool>& secondTool, bool metric)
{
    tool.reset();
    secondTool.reset();
    if (!toolpath)
        return false;
    std::wstring name = Trimmed(toolpath->GetName());
    const std::wstring suffix = utGetString(BuilderMessage::ClearanceSuffix);
    if (!suffix.empty() && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name = Trimmed(name.substr(0, name.size() - suffix.size()));
    s.record.m_toolpathName = name;
    s.record.m_toolpathId = toolpath->GetUUID();
    s.record.m_groupId = toolpath->GetSourceUUID();
    const int n = utIsNilUuid(s.record.m_groupId) ? 0 : static_cast<int>(members.size());
    auto cloneOf = [](const mcToolpath& t) { return t.GetTool()->Clone(t.GetTool()->IsMetric()); };
    if (n != 1 && n != 2) {
        if (!toolpath->GetTool())
            return false;
        tool = cloneOf(*toolpath);
        ReadPocketToolpathKeys(toolpath, s, filter, metric);
    }
    // A pocket of two toolpaths is replaced through its carving toolpath, whichever of the two was
    // opened, so that the carving keeps its UUID from one calculation to the next.
    UUID target = toolpath->GetUUID();
    for (int i = 0; i < n; ++i) {
        mcToolpath* member = members[static_cast<size_t>(i)];
        if (!member || !member->HasParameter(L"ToolpathType", utParamString) || !member->GetTool())
            return false;
        if (member->GetString(L"ToolpathType", L"Undefined") == L"AreaClearToolpath") {
            secondTool = cloneOf(*member);
            if (member->HasParameter(L"ToolpathNotes", utParamString))
                s.record.m_secondName = member->GetString(L"ToolpathNotes", L"");
        } else {
            tool = cloneOf(*member);
            if (n == 2)
                target = member->GetUUID();
        }
        ReadPocketToolpathKeys(member, s, filter, metric);
    }
    s.record.m_toolpathId = target;
    return true;
}
