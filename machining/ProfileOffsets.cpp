#include "machining/ProfileOffsets.h"

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "machining/BuilderShared.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupList.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdOffsetTiles.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"
#include "tools/mcTool.h"
#include "toolpath/mcProfileParameterData.h"
#include "geometry/mcSequencingData.h"

namespace {
// Adds the notice of string id, when the caller takes notices.
void Tell(BuildNotices* notices, unsigned id)
{
    if (notices)
        notices->push_back(NoticeOf(id));
}

constexpr double kSquareLimitFactor = 5.0;
constexpr double kTreeToleranceFactor = 10.0;

using GroupPtr = std::unique_ptr<vdContourGroup>;

// The bar as a piece that the stage runs side by side sees it: only the thread that runs the stage
// (caller) steps the bar, a piece on a worker thread has none.
vdProgress* BarOnThisThread(vdProgress* progress, std::thread::id caller)
{
    return std::this_thread::get_id() == caller ? progress : nullptr;
}

// What the running offset stage was handed: its bar and the limits of tiling.
struct Stage {
    vdProgress* progress = nullptr;
    const vdOffsetTiling& tiling;

    Stage OnThisThread(std::thread::id caller) const { return {BarOnThisThread(progress, caller), tiling}; }
};

bool IsEmptyGroup(const vdContourGroup* g)
{
    return !g || g->IsEmpty();
}

// The offset every mode uses: one ring, arcs kept, tied to the source vectors.
vdContourGroup* Offset(const vdContourGroup& g, double distance, bool* unlinked, bool keepDepth, const mcTool* tool,
                       vdProgress* progress)
{
    bool missing = false;
    vdContourGroup* out = const_cast<vdContourGroup&>(g).CreateOffsetContours(
        distance, 0.0, 1, true, true, &missing, keepDepth, false, tool, progress);
    if (out && unlinked && missing)
        *unlinked = true;
    return out;
}

// tiles: a group big enough is offset outwards in tiles side by side (only on the thread that runs
// the stage: the tiles use the pool).
vdContourGroup* Mixed(const vdContourGroup& g, double distance, const Stage& stage, bool tiles = false)
{
    if (tiles && distance > 0.0) {
        std::unique_ptr<vdContourGroup> result;
        switch (vdOffsetInTiles(const_cast<vdContourGroup&>(g), distance, stage.tiling, stage.progress, result)) {
        case vdTiledOffset::Done: return result.release();
        case vdTiledOffset::Failed: return nullptr;
        case vdTiledOffset::Whole: break;
        }
    }
    return const_cast<vdContourGroup&>(g).CreateOffsetMixed(distance, 0.0, 1, true, true, stage.progress);
}

vdContourGroup* Mode0(const vdContourGroup& source, const mcProfileParameterData& record, bool sharpen,
                      const mcTool* tool, double radius, bool inside, double& offsetDistance, const Stage& stage,
                      bool tiles = false)
{
    const vdContourGroup* work = &source;
    GroupPtr preOffset;
    if (!sharpen && record.m_allowance > 0.0 && record.m_squareCorners) {
        const double allowance = inside ? -record.m_allowance : record.m_allowance;
        preOffset.reset(Mixed(source, allowance, stage));
        if (IsEmptyGroup(preOffset.get()))
            return nullptr;
        preOffset->SharpenArcCorners(record.m_allowance, !inside,
                                     (std::fabs(allowance) + radius) * kSquareLimitFactor);
        work = preOffset.get();
    } else if (!sharpen) {
        offsetDistance = radius + record.m_allowance;
    }
    const double d = inside ? -offsetDistance : offsetDistance;
    GroupPtr result(sharpen ? Offset(*work, d, nullptr, true, tool, stage.progress) : Mixed(*work, d, stage, tiles));
    if (record.m_squareCorners && !IsEmptyGroup(result.get()))
        result->SharpenArcCorners(offsetDistance, !inside, offsetDistance * kSquareLimitFactor);
    if (sharpen && !IsEmptyGroup(result.get())) {
        result->OffsetZ(record.m_cutDepth);
        if (vdContourGroup* merged = result->CreateMerged(record.m_tolerance))
            result.reset(merged);
    }
    return result.release();
}

// Contours far enough apart that their offsets cannot meet are offset side by side, and the
// pieces joined in the order of their first contours; the result is the same for any number of
// threads. A cluster too big for one diagram is offset afterwards in tiles side by side.
vdContourGroup* Mode0InClusters(const vdContourGroup& source, const mcProfileParameterData& record, bool sharpen,
                                const mcTool* tool, double radius, bool inside, double& offsetDistance,
                                const Stage& stage)
{
    vdProgress* progress = stage.progress;
    const double tol = source.GetFirstContour()->GetTolerance();
    const double reach = 1.01 * (radius + std::fabs(record.m_allowance)) + 10.0 * tol;
    const auto clusters = vdSplitByReach(source, reach);
    if (clusters.size() < 2)
        return Mode0(source, record, sharpen, tool, radius, inside, offsetDistance, stage, true);
    const int count = static_cast<int>(clusters.size());
    std::vector<GroupPtr> parts(clusters.size());
    std::vector<double> distances(clusters.size(), offsetDistance);
    std::vector<char> big(clusters.size(), 0);
    for (size_t k = 0; k < clusters.size(); ++k)
        big[k] = vdWorthTiling(*clusters[k], stage.tiling);
    const std::thread::id caller = std::this_thread::get_id();
    const int reached = vdRunRegions(
        count,
        [&](int i) {
            const size_t k = static_cast<size_t>(i);
            if (!big[k])
                parts[k].reset(Mode0(*clusters[k], record, sharpen, tool, radius, inside, distances[k],
                                     stage.OnThisThread(caller)));
            return true;
        },
        progress);
    if (reached < count)
        return nullptr;
    for (size_t k = 0; k < clusters.size(); ++k) {
        if (!big[k])
            continue;
        parts[k].reset(Mode0(*clusters[k], record, sharpen, tool, radius, inside, distances[k], stage, true));
        if (progress && progress->IsCancelled())
            return nullptr;
    }
    offsetDistance = distances.front();
    auto result = std::make_unique<vdContourGroup>();
    for (GroupPtr& part : parts) {
        if (!IsEmptyGroup(part.get()))
            result->TakeContours(part.release());
    }
    return IsEmptyGroup(result.get()) ? nullptr : result.release();
}

// The inlay modes shrink by R and grow back: contours whose results stay farther apart than
// that are worked on side by side (see Mode0InClusters). What one cluster made.
struct InlayPart {
    bool left = false;  // something of the cluster is left after shrinking
    GroupPtr grown;
    GroupPtr rings;
    bool unlinked = false;
};

// Splits source by the reach of the inlay offsets (R plus the allowance and the step width on
// either side) and runs work on each cluster. False when the user cancelled.
bool ForInlayClusters(const vdContourGroup& source, const mcProfileParameterData& record, double radius,
                      vdProgress* progress, std::vector<InlayPart>& parts,
                      const std::function<void(const vdContourGroup&, InlayPart&, vdProgress*)>& work)
{
    const double tol = source.GetFirstContour()->GetTolerance();
    const double reach =
        1.01 * (radius + std::fabs(record.m_allowance) + std::fabs(record.m_inlayStepWidth)) + 10.0 * tol;
    const auto clusters = vdSplitByReach(source, reach);
    parts.resize(clusters.size());
    const int count = static_cast<int>(clusters.size());
    const std::thread::id caller = std::this_thread::get_id();
    return vdRunRegions(
               count,
               [&](int i) {
                   const size_t k = static_cast<size_t>(i);
                   work(*clusters[k], parts[k], BarOnThisThread(progress, caller));
                   return true;
               },
               progress) == count;
}

// Shrinks a cluster by R and grows what is left by `grow`.
void ShrinkAndGrow(const vdContourGroup& cluster, double radius, double grow, const mcTool* tool, InlayPart& part,
                   vdProgress* progress)
{
    const GroupPtr shrunk(Offset(cluster, -radius, &part.unlinked, false, tool, progress));
    part.left = !IsEmptyGroup(shrunk.get());
    if (part.left)
        part.grown.reset(Offset(*shrunk, grow, &part.unlinked, false, tool, progress));
}

// Nothing left of any cluster after shrinking.
bool NothingLeft(const std::vector<InlayPart>& parts)
{
    for (const InlayPart& part : parts)
        if (part.left)
            return false;
    return true;
}

// The grown rings of every cluster in cluster order; none when a cluster that was left after
// shrinking could not be grown (the whole offset fails then).
GroupPtr JoinGrown(std::vector<InlayPart>& parts, bool& unlinked)
{
    auto result = std::make_unique<vdContourGroup>();
    bool failed = false;
    for (InlayPart& part : parts) {
        unlinked = unlinked || part.unlinked;
        if (!part.left)
            continue;
        if (!part.grown)
            failed = true;
        else
            result->TakeContours(part.grown.release());
    }
    return failed ? nullptr : std::move(result);
}

vdContourGroup* Mode1(const vdContourGroup& source, const mcProfileParameterData& record, const mcTool* tool,
                      double radius, BuildNotices* notices, double& offsetDistance, vdProgress* progress)
{
    const double allowance = std::fabs(record.m_allowance);
    const double grow = 2.0 * radius - allowance + record.m_inlayStepWidth;
    std::vector<InlayPart> parts;
    if (!ForInlayClusters(source, record, radius, progress, parts,
                          [&](const vdContourGroup& cluster, InlayPart& part, vdProgress* bar) {
                              ShrinkAndGrow(cluster, radius, grow, tool, part, bar);
                          }))
        return nullptr;
    if (NothingLeft(parts)) {
        Tell(notices, BuilderMessage::NoOffsetGeometry);
        return nullptr;
    }
    bool unlinked = false;
    GroupPtr grown = JoinGrown(parts, unlinked);
    offsetDistance = radius - allowance + record.m_inlayStepWidth;
    if (unlinked)
        Tell(notices, BuilderMessage::OffsetsUnlinked);
    return grown.release();
}

vdContourGroup* Mode2(const vdContourGroup& source, const mcProfileParameterData& record, const mcTool* tool,
                      double radius, BuildNotices* notices, bool& orientContours, bool metric, vdProgress* progress)
{
    const double allowance = std::fabs(record.m_allowance);
    // The rings of the step, when there is one: n rings of equal width as near the tool's
    // stepover as fits.
    const bool stepped = record.m_inlayStepWidth > 0.0 && tool;
    const double width = record.m_inlayStepWidth + allowance;
    double step = width;
    int rings = 1;
    if (stepped) {
        // The form refuses more (CheckProfileForm); a stored toolpath rebuilt is refused the same.
        const double count = SteppedInlayRings(record, *tool, metric);
        if (!(count <= mcValueRanges::kMostClearanceSteps)) {
            if (notices)
                notices->push_back(NoticeOf(BuilderMessage::InlayStepTooManyRings, true));
            return nullptr;
        }
        rings = static_cast<int>(count);
        step = width / rings;
    }
    std::vector<InlayPart> parts;
    if (!ForInlayClusters(source, record, radius, progress, parts,
                          [&](const vdContourGroup& cluster, InlayPart& part, vdProgress* bar) {
            ShrinkAndGrow(cluster, radius, 2.0 * radius - allowance, tool, part, bar);
            if (stepped && part.grown)
                part.rings.reset(
                    part.grown->CreateOffsetContours(step, step, rings, true, true, nullptr, false, false, tool, nullptr));
        }))
        return nullptr;
    if (NothingLeft(parts)) {
        Tell(notices, BuilderMessage::NoOffsetGeometry);
        return nullptr;
    }
    bool unlinked = false;
    // The rings of every cluster follow the offsets of every cluster, as in one group.
    std::vector<GroupPtr> extras;
    for (InlayPart& part : parts)
        if (part.rings)
            extras.push_back(std::move(part.rings));
    GroupPtr result = JoinGrown(parts, unlinked);
    if (unlinked)
        Tell(notices, BuilderMessage::OffsetsUnlinked);
    if (!result || extras.empty())
        return result.release();
    const double tol = result->GetFirstContour() ? result->GetFirstContour()->GetTolerance() : 0.001;
    for (GroupPtr& extra : extras)
        result->TakeContours(extra.release());
    orientContours = false;
    mcSequencingData sequencing;
    vdContourGroupSorter sorter;
    sorter.Sort(result.get(), true, sequencing, tol * kTreeToleranceFactor, step, nullptr);
    if (record.m_cutDirection == 0)
        result->Reverse();
    return result.release();
}
}  // namespace

double ProfileToolRadius(const mcTool& tool, double cutDepth, bool metric)
{
    const double atDepth = tool.GetRadiusAtHeight(static_cast<float>(std::fabs(cutDepth)), metric);
    const double full = tool.GetRadius(metric);
    return full < atDepth ? full : atDepth;
}

vdContourGroup* OffsetProfileRegionMode3(const vdContourGroup* region, double radius, double allowance,
                                         bool* unlinked, vdProgress* progress)
{
    if (IsEmptyGroup(region))
        return nullptr;
    GroupPtr grown(Offset(*region, radius, unlinked, false, nullptr, progress));
    if (IsEmptyGroup(grown.get()))
        return nullptr;
    return Offset(*grown, -(2.0 * radius - std::fabs(allowance)), unlinked, false, nullptr, progress);
}

vdContourGroup* OffsetProfileRegionsMode3(const vdContourGroup* group, double radius, double allowance, bool* unlinked,
                                          bool metric, vdProgress* progress)
{
    if (IsEmptyGroup(group))
        return nullptr;
    const double tol = (metric ? 0.001 : 0.00004) * kTreeToleranceFactor;
    vdContourTree tree(const_cast<vdContourGroup*>(group), false, false, false, tol, nullptr);
    if (tree.IsError())
        return nullptr;
    if (tree.GetTopLevelCount() < 2)
        return OffsetProfileRegionMode3(group, radius, allowance, unlinked, progress);
    std::unique_ptr<vdContourGroupList> regions = tree.CreateContourGroupList();
    if (!regions)
        return nullptr;
    // The regions are offset side by side and joined in their order.
    const std::vector<vdContourGroup*> list(regions->begin(), regions->end());
    std::vector<char> flags(list.size(), 0);
    const std::thread::id caller = std::this_thread::get_id();
    GroupPtr result = vdJoinRegions(
        static_cast<int>(list.size()),
        [&](int i) {
            const size_t k = static_cast<size_t>(i);
            bool missing = false;
            vdContourGroup* part = OffsetProfileRegionMode3(
                list[k], radius, allowance, &missing, BarOnThisThread(progress, caller));
            flags[k] = missing;
            return part;
        },
        progress);
    if (unlinked)
        for (char flag : flags)
            *unlinked = *unlinked || flag;
    return result.release();
}

vdContourGroup* OffsetProfileContours(const vdContourGroup* source, const mcProfileParameterData& record, bool sharpen,
                                      const mcTool* tool, double* offsetDistance, BuildNotices* notices,
                                      bool* orientContours, bool metric, const vdOffsetTiling& tiling,
                                      vdProgress* progress)
{
    if (IsEmptyGroup(source) || !offsetDistance || !orientContours || !tool)
        return nullptr;
    const double radius = ProfileToolRadius(*tool, record.m_cutDepth, metric);
    *offsetDistance = radius;
    *orientContours = true;
    const bool inside = record.m_type == 1;
    switch (record.m_profileMode) {
    case 1: return Mode1(*source, record, tool, radius, notices, *offsetDistance, progress);
    case 2: return Mode2(*source, record, tool, radius, notices, *orientContours, metric, progress);
    case 3: {
        bool unlinked = false;
        GroupPtr result(OffsetProfileRegionsMode3(source, radius, record.m_allowance, &unlinked, metric, progress));
        if (IsEmptyGroup(result.get())) {
            Tell(notices, BuilderMessage::NoOffsetGeometry);
            return nullptr;
        }
        if (unlinked)
            Tell(notices, BuilderMessage::OffsetsUnlinked);
        return result.release();
    }
    default:
        return Mode0InClusters(*source, record, sharpen, tool, radius, inside, *offsetDistance, {progress, tiling});
    }
}
