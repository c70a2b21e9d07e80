/*
 * A pocket boundary is cut into regions, and each region is carved with the first tool and cleared
 * with the second, which gives two toolpaths joined by one group UUID. MakeTwoToolPocket checks
 * the limits, lets PairPlan::Prepare derive the carving record and the regions, and then runs
 * BuildPair. There each region gets its own Voronoi bridge, which first BuildFlatCarveToolpath and
 * then the pocket builder read. The regional pieces are collected in two composite toolpaths,
 * which are ordered, given their keys and colours and, if asked, draped onto the model. Failure at
 * any stage leaves a result without toolpaths.
 */
#include "machining/TwoToolPocketBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/veEntityGroup.h"
#include "geometry/geBox3.h"
#include "tools/vdCarvePassPlanner.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupList.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdOffsetCreator.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiBridge.h"
#include "machining/BuilderShared.h"
#include "machining/ProfileBuilder.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcCreatePocketToolpath.h"
#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcTessakParameterData.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "geometry/mcTPO_Segment.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utNumberFormat.h"
#include "util/utParameterRecord.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"

namespace {
// A span is split at most this many times in a row for the width preview.
constexpr int kMaxSplits = 5;

using GroupPtr = std::unique_ptr<vdContourGroup>;

// The carving stops for good only when the user cancelled; otherwise a level without result
// just adds nothing.
bool Cancelled(const vdOffsetCreator& creator, vdProgress* progress)
{
    // Without a progress bar nothing counts as cancelled, so a failed creator then only means an
    // empty level.
    return creator.IsFailed() && progress && progress->IsCancelled();
}

// The tool's radius where it meets the surface when its tip is at z, so half the cut width. Z is 0
// at the surface and negative below it; up to 0.000001 above still counts as the surface, and
// anything higher answers -1, which the callers take as no cut.
double WidthAt(const mcTool& tool, double z, bool metric)
{
    if (z > 1e-6)
        return -1.0;
    return tool.GetProfileRadius(static_cast<float>(std::fabs(z)), metric);
}

std::wstring LengthText(const MachiningContext& job, double value)
{
    const std::wstring number = utFormatDouble(value, 1, job.metric ? 3 : 4, 1);
    return number + L" " + job.unitLabel;
}

// Notice 270 (the flat depth lies below what the carving reached) or 272, told in silent builds too.
void ReportEmptyClearance(const MachiningContext& job, mcToolpath& carving, const mcTessakParameterData& record,
                          BuildNotices& notices)
{
    // An empty box has no lowest Z to compare with, so no notice is given.
    const geBox3 box = carving.GetBoundingBox();
    if (box.IsEmpty())
        return;
    // The carved depth is counted from the start depth, as the flat depth is. With a start depth
    // of 2 and a lowest point 5 deep, 3 was carved: a flat depth of 6 gives the notice naming both
    // lengths, a flat depth of 2.5 the other one.
    const double carved = job.material.OriginZToDepth(box.minZ) - record.m_startDepth;
    std::wstring text;
    if (record.m_flatDepth > carved)
        text = FormatTwoTexts(BuilderMessage::FlatBelowCarving, LengthText(job, record.m_flatDepth), LengthText(job, carved));
    else
        text = utGetString(BuilderMessage::NothingForClearance);
    if (!text.empty())
        notices.push_back({text, BuildNoticeKind::Information, true});
}

// The sorted and merged form of a level's rings; false only for a cancelled sort when that ends
// the build.
bool SortRings(GroupPtr& rings, const mcSequencingData& sequencing, double tolerance, double step,
               vdProgress* progress, bool cancelEnds)
{
    vdContourGroupSorter sorter;
    // Sorts the group in place. A sort that fails for another reason than a cancel, or with
    // cancelEnds off, is not an error: the rings go on to the merge as they are.
    if (!sorter.Sort(rings.get(), false, sequencing, tolerance, step, progress) && cancelEnds && progress &&
        progress->IsCancelled())
        return false;
    // The merged group replaces the rings only when it holds something, so a merge without result
    // loses nothing.
    if (GroupPtr merged = NonEmpty(rings->CreateMerged(tolerance)))
        rings = std::move(merged);
    return true;
}

mcContourGroupToolpath* CreateFlatCarveContourToolpath(const vdContourGroup& contours, const std::wstring& name,
                                                       const mcTessakParameterData& carving,
                                                       const mcRampingData& ramping,
                                                       const mcToolpathPosData& position, const mcTool& tool)
{
    // The contours must already carry their cutting Z and direction, as only the start depth and
    // the ramp are added here. The caller takes ownership of the returned toolpath.
    return mcCreateContourGroupToolpath(&contours, name, &tool, carving.m_startDepth, &ramping, position, nullptr,
                                        nullptr, false);
}

// The toolpath draped onto the model when the carving record asks for it (and that works).
std::unique_ptr<mcToolpath> Projected(const MachiningContext& job, std::unique_ptr<mcToolpath> toolpath,
                                      const mcTessakParameterData& carving)
{
    // The projection only borrows the toolpath, so when it gives nothing the flat one is still
    // there to be returned.
    if (carving.m_projectToolpath && job.model) {
        if (auto projected = ProjectProfileToolpathOntoModel(job, toolpath.get(), job.model,
                                                             mcGetDefaultTolerance(job.metric, mcTolerance3d), nullptr))
            return projected;
    }
    return toolpath;
}

void Colour(mcToolpath& toolpath, int32_t mode, int32_t colour)
{
    // The colour is stored even for mode 0, where it is merely not used as the toolpath's own.
    toolpath.SetUseOwnColour(mode != 0);
    toolpath.SetColour(static_cast<uint32_t>(colour));
}
}  // namespace

// Works in two stages: first the rings of each level of the plan are made and kept apart, then the
// levels are put together in the plan's order. The bridge must be built and stay alive during the
// call. The returned toolpath belongs to the caller; null means a bad argument, a cancel, a level
// the planner refused or no rings at all.
mcContourGroupToolpath* BuildFlatCarveToolpath(vdVoronoiBridge* bridge, const mcTessakParameterData& carving,
                                               const mcRampingData& ramping, const mcSequencingData& sequencing,
                                               const mcToolpathPosData& position, const mcTool* tool,
                                               const mcTool* secondTool, vdProgress* progress,
                                               vdContourGroup** preview, bool reverse)
{
    if (!bridge || bridge->IsFailed() || !tool)
        return nullptr;
    // The collector is created before anything below can fail, so the caller has to delete it even
    // when null is returned.
    if (preview && !*preview)
        *preview = new vdContourGroup(true);
    const bool metric = bridge->IsMetric();
    const double tolerance = carving.m_tolerance;
    vdOffsetCreator creator(metric, tolerance);
    // A flat depth of 0 tells the planner that there is no flat bottom.
    const vdCarvePassPlanner plan(bridge, carving.m_doFlatBottom ? carving.m_flatDepth : 0.0, tool, secondTool);
    const int levels = plan.GetLevelCount();
    // Three parallel lists with one entry per level, null where a level has no such rings. Each
    // pass of the loop must push to all three, or the second stage would mix the rings of
    // different levels.
    std::vector<GroupPtr> singles, series, bands;
    for (int i = 0; i < levels; ++i) {
        double d = 0.0, r = 0.0, s = 0.0, q = 0.0, inset = 0.0;
        int n = 0;
        bool last = false;
        if (!plan.GetCarvePass(i, d, r, s, n, q, inset, last))
            return nullptr;
        // Where the V-bit meets the middle of a region the offset at the largest clearance
        // collapses onto the centre line and gives no ring: the level is carved just inside it.
        const double slack = std::max(tolerance, 0.0001);
        // With a largest clearance of 5 and a tolerance of 0.01 the limit is 4.995: an r from
        // there up to 5.01 is pulled back to 4.995, and a larger one is left alone. The test for
        // centre above 0 keeps a tiny region from getting a negative offset.
        const double centre = plan.GetLargestClearance() - 0.5 * slack;
        if (r > centre && r <= plan.GetLargestClearance() + slack && centre > 0.0)
            r = centre;
        GroupPtr single;
        // A level has either one ring at distance r (n is 0) or a series of n rings with step s,
        // so at most one of single and rings is filled.
        if (n == 0) {
            single = NonEmpty(creator.CreateOffsetsAtDistance(r, false, bridge, nullptr));
            if (single) {
                single->CreateSegments(sequencing, mcTPO_Point{});
                // The depth d counts downwards as a positive number, while Z is negative below the
                // surface.
                single->SetZ(-d);
                if (reverse)
                    single->Reverse();
            } else if (Cancelled(creator, progress)) {
                return nullptr;
            } else {
                // Nothing at this level: the next one follows.
                singles.emplace_back();
                series.emplace_back();
                bands.emplace_back();
                continue;
            }
        }
        singles.push_back(std::move(single));

        GroupPtr rings;
        if (n > 0) {
            // The second tool's flat radius is used, or its full radius when it has no flat;
            // without a second tool the value stays 0.
            double flat = secondTool ? secondTool->GetFlatRadius(metric) : 0.0;
            if (!(flat > 0.0) && secondTool)
                flat = secondTool->GetRadius(metric);
            rings = NonEmpty(creator.CreateOffsets(r, s, d, n, flat, false, true, bridge));
            if (!rings && Cancelled(creator, progress))
                return nullptr;
            // The sorter orients the rings by nesting: the cut direction comes after it.
            if (rings) {
                // A cancel during this sort ends the build, unlike the sort of the bands below.
                if (!SortRings(rings, sequencing, tolerance, s, progress, true))
                    return nullptr;
                if (reverse)
                    rings->Reverse();
            }
        }
        series.push_back(std::move(rings));

        GroupPtr band;
        if (q > 0.0) {
            // The band begins where the series stops. With r = 1, s = 0.5 and n = 2 it starts at p
            // = 2, or at 2.5 on the last level. For q = 3 the first case makes two passes, at 2
            // and 2.5, and the second makes one.
            double p = r + n * s + (last ? s : 0.0);
            double trim = q - p;
            auto collected = std::make_unique<vdContourGroup>(true);
            // The test on s keeps the loop from running for ever, as p would not move with a step
            // of 0.
            while (p < q && s > 0.0) {
                // No pieces without a cancel just ends the band; what earlier passes collected is
                // kept.
                GroupPtr pieces(creator.CreateBandOffsets(p, p, q, d, bridge));
                if (!pieces) {
                    if (Cancelled(creator, progress))
                        return nullptr;
                    break;
                }
                pieces->RemoveDegenerate();
                pieces->CleanOffsetPaths(trim);
                if (GroupPtr merged = NonEmpty(pieces->CreateMerged(tolerance)))
                    pieces = std::move(merged);
                collected->TakeContours(pieces.release());
                p += s;
                trim += s;
            }
            band = NonEmpty(collected.release());
            if (band) {
                // The answer is ignored on purpose: with cancelEnds off it cannot be false, and
                // the band is used in whatever order the sort left it.
                SortRings(band, sequencing, tolerance, s, progress, false);
                if (reverse)
                    band->Reverse();
            }
        }
        bands.push_back(std::move(band));
    }

    auto result = std::make_unique<vdContourGroup>(true);
    for (size_t i = 0; i < singles.size(); ++i) {
        // The preview shows the last level only. It takes clones, and takes them before the
        // originals are released into the level below, because the release leaves the list entries
        // null.
        const bool deepest = i + 1 == singles.size();
        if (deepest && preview) {
            for (const GroupPtr* part : {&series[i], &singles[i], &bands[i]})
                if (*part)
                    (*preview)->TakeContours((*part)->Clone());
        }
        auto level = std::make_unique<vdContourGroup>(true);
        // Within a level the series comes first, then the single ring, then the band.
        for (GroupPtr* part : {&series[i], &singles[i], &bands[i]})
            if (*part)
                level->TakeContours(part->release());
        if (!level->IsEmpty())
            result->TakeContours(level.release());
    }
    // Every level was empty, so there is nothing to make a toolpath from.
    if (result->IsEmpty())
        return nullptr;
    return CreateFlatCarveContourToolpath(*result, carving.m_toolpathName, carving, ramping, position, *tool);
}

// Both members of a pair get the same records and filter keys and differ in typeString:
// AreaClearToolpath for the clearance, TessakToolpath for the carving.
void WriteFlatCarveToolpathParameters(const std::wstring& typeString, const mcTessakParameterData& carving,
                                      const PocketRecords& s, const utParameterRecord* filter, mcToolpath* toolpath,
                                      bool metric)
{
    if (!toolpath)
        return;
    carving.WriteParameters(toolpath);
    s.record.WriteParameters(toolpath);
    s.sequencing.WriteParameters(toolpath);
    if (filter)
        filter->WriteParameters(toolpath);
    toolpath->SetString(mcFormNameKey, mcTwoToolCarvingForm);
    toolpath->SetString(L"ToolpathType", typeString);
    toolpath->SetBool(L"InMM", metric);
    // This is the name without the clearance suffix, so it is the same on both toolpaths although
    // their own names differ.
    toolpath->SetString(L"mcBaseToolpathName", carving.m_toolpathName);
}

// Splits the span in the middle when the tool's radius there is more than 1% off the mean of the
// radii a and b at its ends. With a = 0 and b = 5 the mean is 2.5: a middle radius of 4.33 splits,
// 2.51 does not. A straight-sided V tool has the mean in the middle and needs no split. A negative
// radius, from an end above the surface, is refused.
bool SubdivideSpanForToolWidth(vdSpan* span, vdContour* contour, const mcTool* tool, double a, double b, bool metric,
                               vdSpan** firstPart)
{
    if (!span || !contour || !tool || a < 0.0 || b < 0.0)
        return false;
    const double mid = WidthAt(*tool, (span->GetStart().z + span->GetEnd().z) / 2.0, metric);
    const double mean = (a + b) / 2.0;
    if (!(std::fabs(mid - mean) > 0.01 * mean))
        return false;
    return contour->SplitSpanAt(span, 0.5, false, firstPart);
}

// Replaces the Z of both ends of each span by the tool's radius at that depth, so the contours no
// longer hold depths afterwards. Run it once, and on preview contours only: a second run would
// take the radii for heights above the surface and write -1.
void AssignToolWidthToCarveSpans(vdContourGroup* contours, const mcTool* tool, bool metric)
{
    if (!contours || !tool)
        return;
    for (vdContour* contour : contours->GetContours()) {
        const vdSpanList& spans = contour->GetSpans();
        int splits = 0;
        for (auto pos = spans.begin(); pos != spans.end();) {
            vdSpan* span = *pos;
            const double a = WidthAt(*tool, span->GetStart().z, metric);
            const double b = WidthAt(*tool, span->GetEnd().z, metric);
            vdSpan* first = nullptr;
            // A split goes on with the first half, whose ends still hold depths because radii are
            // written only to finished spans. Five splits in a row bring that piece down to 1/32
            // of the span; the count then starts again for the next piece.
            if (splits < kMaxSplits && SubdivideSpanForToolWidth(span, contour, tool, a, b, metric, &first)) {
                ++splits;
                // The split has changed the list, so the position is looked up afresh from the
                // first part.
                pos = std::find(spans.begin(), spans.end(), first);
                if (pos == spans.end())
                    break;
                continue;
            }
            gePoint3 start = span->GetStart(), end = span->GetEnd();
            start.z = a;
            end.z = b;
            span->SetStart(start);
            span->SetEnd(end);
            splits = 0;
            ++pos;
        }
    }
}

namespace {
// What a two-tool pocket is made from, prepared from its boundary: the pocket record with its
// group UUID (a new one when it had none), the carving record filled from it, and the regions of
// the boundary (one outer contour with its direct holes each).
struct PairPlan {
    // A copy of the caller's records, handed back in the result once the pair is made.
    PocketRecords records;
    mcTessakParameterData carving;
    std::unique_ptr<vdContourGroupList> regions;
    // More than one top-level contour makes BuildPair work region by region.
    int topLevelCount = 0;

    // False when the boundary cannot be nested into regions.
    bool Prepare(vdContourGroup* contours, const PocketRecords& given, vdProgress* progress);
};

bool PairPlan::Prepare(vdContourGroup* contours, const PocketRecords& given, vdProgress* progress)
{
    if (!contours)
        return false;
    // The two toolpaths are one pocket only through their group: a record without one gets one.
    records = given;
    mcPocketParameterData& record = records.record;
    if (utIsNilUuid(record.m_groupId))
        utCreateUuid(record.m_groupId);
    carving = mcTessakParameterData();
    carving.m_toolpathName = record.m_toolpathName;
    // The pocket's cut depth becomes the depth of the carving's flat bottom, which is always
    // switched on here.
    carving.m_flatDepth = record.m_cutDepth;
    carving.m_tolerance = record.m_tolerance;
    carving.m_startDepth = record.m_startDepth;
    carving.m_preserveArcs = record.m_preserveArcs;
    carving.m_projectToolpath = record.m_projectToolpath;
    carving.m_doFlatBottom = true;
    carving.m_useAreaClearTool = true;
    carving.m_toolpathId = record.m_toolpathId;
    // The group UUID goes into the carving record as well, so it has to be settled before this
    // point.
    carving.m_secondToolpathId = record.m_groupId;

    vdContourTree tree(contours, false, true, true, record.m_tolerance, progress);
    if (tree.IsError())
        return false;
    regions = tree.CreateContourGroupList();
    if (!regions)
        return false;
    topLevelCount = tree.GetTopLevelCount();
    return true;
}

// Both toolpaths of the plan's regions; false when the build ends without a result to hand on.
bool BuildPair(const TwoToolPocketRequest& q, const PairPlan& plan, TwoToolPocketResult& out)

{
    const MachiningContext& job = q.job;
    // Checked before the composites are made, since the single-group case below may take the head
    // of the region list.
    if (!plan.regions || plan.regions->IsEmpty() || !q.tool)
        return false;
    const mcTessakParameterData& carving = plan.carving;
    const mcPocketParameterData& record = plan.records.record;
    const mcSequencingData& sequencing = plan.records.sequencing;
    const mcToolpathPosData& position = q.position;
    const mcTool* tool = q.tool.get();
    const mcTool* secondTool = q.secondTool.get();
    vdProgress* progress = q.progress.get();
    const bool metric = job.metric;
    // Only the clearance ramps as the pocket record says; the carving gets default ramp settings.
    const mcRampingData clearanceRamping = PocketRamping(record);
    const mcRampingData carvingRamping;

    // The composite gets its own copies of the tool, in the job's units, and of the vectors, so it
    // does not depend on the request.
    auto carvingPath = std::make_unique<mcCompositeToolpath>(carving.m_toolpathName, q.tool->Clone(metric).release(),
                                                             position, q.vectors ? q.vectors->Clone() : nullptr);
    std::unique_ptr<mcCompositeToolpath> clearancePath;
    double width = 0.0;
    if (carving.m_doFlatBottom && q.secondTool && carving.m_flatDepth > 0.0) {
        // The smaller radius counts, so a lookup beyond the tool's side cannot widen the result:
        // with a full radius of 3, a lookup of 2 gives a width of 4 and one of 50 gives 6.
        width = 2.0 * std::min<double>(q.secondTool->GetRadiusAtHeight(static_cast<float>(carving.m_flatDepth), metric),
                                       q.secondTool->GetRadius(metric));
        const std::wstring suffix = utGetString(BuilderMessage::ClearanceSuffix);
        clearancePath = std::make_unique<mcCompositeToolpath>(carving.m_toolpathName + suffix,
                                                              q.secondTool->Clone(metric).release(), position,
                                                              q.vectors ? q.vectors->Clone() : nullptr);
    }
    // Raw pointers because mcTakeCollected takes their address. They are owned by nobody until
    // previews() wraps them, so each way out must call it exactly once; two calls would delete the
    // groups twice.
    vdContourGroup* carvePreview = nullptr;
    vdContourGroup* clearPreview = nullptr;
    // Owns what the collectors gathered on every way out.
    auto previews = [&] { return std::make_pair(GroupPtr(carvePreview), GroupPtr(clearPreview)); };

    // A single region is built separately too when the selection order must be kept.
    const bool perRegion = plan.topLevelCount > 1 || sequencing.HasOption(kKeepSelectionOrder);
    std::vector<vdContourGroup*> groups;
    if (perRegion) {
        // The regions are put in group order first, as that is the order in which their pieces are
        // joined later.
        plan.regions->SortByGroupIndex();
        groups.assign(plan.regions->begin(), plan.regions->end());
    } else {
        // One region needs no separation, so the whole boundary is used, or the only region when
        // the request has none.
        groups.push_back(q.boundary ? q.boundary.get() : plan.regions->GetHead());
    }
    const bool reverse = record.m_cutDirection == 1;
    // One region's carving and clearance, built apart from the others.
    struct Region {
        std::unique_ptr<mcContourGroupToolpath> carved, cleared;
        vdContourGroup* carvePreview = nullptr;
        vdContourGroup* clearPreview = nullptr;
        // Frees the previews that were not handed on, for instance after a cancel. With this
        // destructor and the unique_ptr members a Region can be neither copied nor moved, so the
        // vector that holds them must get its full size when it is constructed.
        ~Region()
        {
            delete carvePreview;
            delete clearPreview;
        }
    };
    const bool cutClearance = clearancePath != nullptr;
    // Builds one region into its own Region object with a bridge of its own, so the calls share no
    // results. False stops the run.
    auto build = [&](vdContourGroup* group, Region& region) -> bool {
        vdVoronoiBridge bridge;
        // The bar follows the bridge only when there is a single group; otherwise the region
        // runner gets it.
        if (!bridge.Build(group, true, metric, carving.m_preserveArcs, true, true, false,
                          perRegion ? nullptr : progress))
            return false;
        region.carved.reset(BuildFlatCarveToolpath(&bridge, carving, carvingRamping, sequencing, position, tool,
                                                   secondTool, progress,
                                                   q.createPreview ? &region.carvePreview : nullptr, reverse));
        // No carving without a cancel is not a failure: the clearance of the region is still
        // tried.
        if (!region.carved && progress && progress->IsCancelled())
            return false;
        if (cutClearance) {
            // Reads the same bridge as the carving, which is why the bridge is released only after
            // this call.
            region.cleared.reset(mcCreatePocketToolpath(&bridge, secondTool, tool, record, &clearanceRamping,
                                                        sequencing, position,
                                                        q.createPreview ? &region.clearPreview : nullptr));
            if (!region.cleared && progress && progress->IsCancelled())
                return false;
        }
        bridge.Release();
        return true;
    };
    // The regions are built side by side and joined in their order.
    std::vector<Region> built(groups.size());
    const int count = static_cast<int>(groups.size());
    const int reached = vdRunRegions(
        count, [&](int i) { return build(groups[static_cast<size_t>(i)], built[static_cast<size_t>(i)]); },
        perRegion ? progress : nullptr);
    // Fewer regions reached than asked for means that one of them answered false or the run was
    // stopped.
    if (reached < count) {
        // The returned pair is dropped at once, which deletes whatever the collectors hold.
        previews();
        return false;
    }
    for (Region& r : built) {
        // The exchange empties the region's pointer, so its destructor does not delete a group
        // that has been passed on.
        mcTakeCollected(std::exchange(r.carvePreview, nullptr), &carvePreview);
        mcTakeCollected(std::exchange(r.clearPreview, nullptr), &clearPreview);
        if (r.carved)
            carvingPath->AddToolpath(r.carved.release());
        // The clearance composite exists here, since regions are cleared only when it was made.
        if (r.cleared)
            clearancePath->AddToolpath(r.cleared.release());
    }
    if (perRegion && clearancePath)
        clearancePath->OptimiseChildOrder(sequencing, mcMovePoint{0, 0, 0, 0}, false, false);
    // From here on the previews are owned, and the two raw pointers must not be used again.
    auto [carvePreviews, clearPreviews] = previews();

    std::unique_ptr<mcToolpath> carvingResult, clearanceResult;
    // A composite without children is not handed on, and its preview is dropped with it.
    if (!carvingPath->HasNoChildren())
        carvingResult = std::move(carvingPath);
    else
        carvePreviews.reset();
    if (clearancePath && !clearancePath->HasNoChildren()) {
        clearanceResult = std::move(clearancePath);
    } else {
        // The notice measures how deep the carving went, so it needs the carving and has to come
        // before that toolpath is moved into the result.
        if (clearancePath && carvingResult)
            ReportEmptyClearance(job, *carvingResult, carving, out.notices);
        clearPreviews.reset();
    }

    // Measured over both toolpaths before any projection onto the model.
    geBox3 box;
    for (mcToolpath* tp : {carvingResult.get(), clearanceResult.get()})
        if (tp)
            box.AddBox(tp->GetBoundingBox());
    double depth = 0.0;
    // Cutting deeper than the material only adds a notice and the depth; the pair is still built.
    if (PocketDeeperThanMaterial(job, box, record, tool, depth)) {
        out.depth = depth;
        out.notices.push_back(MaterialTooThinNotice(job, depth, false));
    }

    if (clearanceResult) {
        // The carving gets the same source UUID below, and this is what ties the two together.
        clearanceResult->SetSourceUUID(record.m_groupId);
        WriteFlatCarveToolpathParameters(L"AreaClearToolpath", carving, plan.records, q.filter.get(),
                                         clearanceResult.get(), metric);
        clearanceResult->SetString(L"ToolpathNotes", record.m_secondName);
        Colour(*clearanceResult, record.m_2ndSimColourMode, record.m_2ndSimColour);
        // Keys and colours are set first, because the toolpath is given away here.
        out.clearance = Projected(job, std::move(clearanceResult), carving);
        out.clearancePreview = std::move(clearPreviews);
        out.clearanceWidth = width;
    }
    if (carvingResult) {
        // The cast holds because carvingResult is only ever filled from carvingPath.
        auto* composite = static_cast<mcCompositeToolpath*>(carvingResult.get());
        const mcMovePoint home{static_cast<float>(position.m_homeX), static_cast<float>(position.m_homeY),
                               static_cast<float>(position.m_homeZ), 0.0f};
        // The carving is ordered from the home position, the clearance above from the origin.
        composite->OptimiseChildOrder(sequencing, home, true, false);
        // Only the carving takes over the UUID stored in the record; a nil one leaves the toolpath
        // with the UUID it has.
        if (!utIsNilUuid(carving.m_toolpathId))
            carvingResult->SetUUID(carving.m_toolpathId);
        carvingResult->SetSourceUUID(record.m_groupId);
        WriteFlatCarveToolpathParameters(L"TessakToolpath", carving, plan.records, q.filter.get(), carvingResult.get(),
                                         metric);
        Colour(*carvingResult, record.m_simColourMode, record.m_simColour);
        // The carving's width changes with its depth and is therefore stored in the contours,
        // while the clearance hands on one clearanceWidth.
        if (carvePreviews)
            AssignToolWidthToCarveSpans(carvePreviews.get(), tool, metric);
        out.carving = Projected(job, std::move(carvingResult), carving);
        out.carvingPreview = std::move(carvePreviews);
    }
    // True also when neither toolpath came out, so the caller has to test both for null.
    return true;
}

}  // namespace

// Defaulted here, where the toolpath and contour group types are complete, as the unique_ptr
// members need that to delete what they own.
TwoToolPocketResult::TwoToolPocketResult() = default;
TwoToolPocketResult::TwoToolPocketResult(TwoToolPocketResult&&) noexcept = default;
TwoToolPocketResult& TwoToolPocketResult::operator=(TwoToolPocketResult&&) noexcept = default;
TwoToolPocketResult::~TwoToolPocketResult() = default;

// Tells the two members apart by their tool: the one with the given tool is labelled as the
// pocket, any other, even one without a tool, as the clearance. Colours are set only when known is
// true, which MakeTwoToolPocket passes when the record already named a toolpath.
void LabelTwoToolPocketMember(mcToolpath* member, const mcTool* tool, const PocketRecords& records,
                              const utParameterRecord* filter, bool known)
{
    if (!member)
        return;
    const mcPocketParameterData& record = records.record;
    if (member->GetTool() && member->GetTool()->IsSameTool(tool)) {
        if (known)
            Colour(*member, record.m_simColourMode, record.m_simColour);
        WritePocketToolpathParameters(L"Pocket", member, records, filter);
    } else {
        WritePocketToolpathParameters(L"AreaClearToolpath", member, records, filter);
        if (known)
            Colour(*member, record.m_2ndSimColourMode, record.m_2ndSimColour);
        member->SetString(L"ToolpathNotes", record.m_secondName);
    }
}

TwoToolPocketResult MakeTwoToolPocket(const TwoToolPocketRequest& request)
{
    TwoToolPocketResult result;
    // Set first, so that each early return below reports a failure without further steps.
    result.failed = true;
    if (!request.tool || !request.secondTool || !request.boundary)
        return result;
    // Both tools' passes, and the offsets over the boundary as given (whatever allowance made it),
    // at each tool's stepover: the floor is cleared at the clearance tool's.
    mcPocketParameterData given = request.records.record;
    // Only the copy for the limit check is changed; the pair itself is built from the request's
    // own records.
    given.m_allowance = 0.0;
    given.m_pocketMode = 0;
    if (!WithinLimits(CheckPocketLimits(*request.boundary, given, request.tool.get(), request.secondTool.get(),
                                        request.job.metric),
                      result.notices))
        return result;
    PairPlan plan;
    if (!plan.Prepare(request.boundary.get(), request.records, request.progress.get()))
        return result;
    if (!BuildPair(request, plan, result)) {
        // A new result drops half-made toolpaths as well as notices gathered on the way.
        result = TwoToolPocketResult();
        result.failed = true;
        return result;
    }
    // Either toolpath's moves past what one toolpath holds fail the pair, with the notice that says so.
    for (const std::unique_ptr<mcToolpath>* made : {&result.carving, &result.clearance}) {
        // Kept apart from the result, which is reset before this notice is put into it.
        BuildNotices refusal;
        if (*made && !HoldsItsMoves(**made, refusal)) {
            result = TwoToolPocketResult();
            result.failed = true;
            result.notices = std::move(refusal);
            return result;
        }
    }
    result.failed = false;
    if (request.labelled) {
        // Read before the records are moved out of the plan at the end.
        const bool known = !utIsNilUuid(plan.records.record.m_toolpathId);
        LabelTwoToolPocketMember(result.clearance.get(), request.tool.get(), plan.records, request.filter.get(), known);
        LabelTwoToolPocketMember(result.carving.get(), request.tool.get(), plan.records, request.filter.get(), known);
    }
    // Hands back the group UUID that Prepare may have created, so the caller can keep it with the
    // pocket.
    result.records = std::move(plan.records);
    return result;
}
