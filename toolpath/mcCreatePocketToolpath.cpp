/*
 * Turns the Voronoi bridge of one pocket region into a contour-group toolpath, by rasters, plain
 * offset rings or rings behind a carving tool. Each strategy has vdOffsetCreator walk the bridge,
 * puts the resulting contours in cutting order, gives copies to the caller's collector and builds
 * the toolpath. Groups are held in GroupPtr, so an early return frees what was made so far, and
 * release() marks each point where another group takes the contours over. A region that yields
 * nothing gives null, and so does running out of memory.
 */
#include "toolpath/mcCreatePocketToolpath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "util/utAppServices.h"
#include "tools/vdCarvePassPlanner.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdOffsetCreator.h"
#include "geometry/vdVoronoiBridge.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "toolpath/mcToolpathDepths.h"
#include "toolpath/vrRasterCreator.h"

namespace {
using GroupPtr = std::unique_ptr<vdContourGroup>;

// Boundary pass of a raster clearance.
enum { kNoBoundary = 0, kBoundaryFirst = 1, kBoundaryLast = 2 };
// The raster creator flattens ten times coarser than the toolpath's tolerance.
constexpr double kRasterToleranceFactor = 10.0;

bool IsJobMetric() { return GetAppServices().IsJobMetric(); }

bool Usable(const vdVoronoiBridge* bridge, const mcTool* tool) { return bridge && tool && !bridge->IsFailed(); }

// The smaller of the tool's radius at the cut depth and its full radius.
double RadiusAtDepth(const mcTool& tool, double depth, bool metric)
{
    const double full = tool.GetRadius(metric);
    // The cap counts where the lookup by height gives more than the full radius: with a full
    // radius of 6, a lookup of 4 gives 4 and one of 7 gives 6.
    return std::min(static_cast<double>(tool.GetRadiusAtHeight(static_cast<float>(depth), metric)), full);
}


// With the engraving switch the tool centre follows the boundary itself.
double Inset(const mcTool& tool, const mcPocketParameterData& record, bool metric)
{
    // Taking the radius at the cut depth lets a tool that is narrower there run closer to the
    // boundary than its full radius would allow.
    return record.m_doEngraving ? 0.0 : RadiusAtDepth(tool, record.m_cutDepth, metric);
}

// The flat radius the offset creator spaces its rings by: the full radius for a tool without a flat,
// none for a diamond drag tool (it cuts with its point).
double SpacingRadius(const mcTool& tool, bool metric)
{
    if (tool.GetKind() == mcToolDiamondDrag)
        return 0.0;
    const double flat = tool.GetFlatRadius(metric);
    // A flat radius of 2 is returned as 2; a flat of 0 on a tool of radius 3 gives 3.
    return flat > 0.0 ? flat : tool.GetRadius(metric);
}

// Rings ordered for pocketing, merged where pieces run on, turned for the cut direction.
GroupPtr PrepareRings(GroupPtr rings, const mcPocketParameterData& record, const mcSequencingData& sequencing,
                      double stepover)
{
    vdContourGroupSorter sorter;
    // A ring set that cannot be nested is cut in the order the creator made it.
    sorter.Sort(rings.get(), false, sequencing, record.m_tolerance, stepover, nullptr);
    // The merge makes a new group. It replaces the sorted rings only when it holds something, so a
    // null or empty merge leaves them in use.
    GroupPtr merged(rings->CreateMerged(record.m_tolerance));
    if (merged && !merged->IsEmpty())
        rings = std::move(merged);
    // Turned last, so that it acts on the merged contours that will really be cut. Any nonzero
    // direction turns them.
    if (record.m_cutDirection != 0)
        rings->Reverse();
    return rings;
}

// Last step of the plain offset and raster clearances. The contours are only read: the collector
// gets copies and the moves are made in the toolpath's constructor, so the caller's group may be
// freed on return.
mcContourGroupToolpath* MakeToolpath(const vdContourGroup& contours, const mcTool& tool,
                                     const mcPocketParameterData& record, const mcRampingData* ramping,
                                     const mcToolpathPosData& posData, vdContourGroup** collector, bool metric,
                                     const std::shared_ptr<mcTool>& regionTool)
{
    mcAppendContourCopies(&contours, collector, false);
    mcToolpathDepths depths;
    mcCalculatePassDepths(depths, record, record.m_cutDepth, &tool, metric);
    // The two true arguments are grouped and byLevel: the whole group is cut at one depth before
    // the next. Without a regionTool from the caller, the toolpath gets a copy of its own.
    return new mcContourGroupToolpath(record.m_toolpathName, regionTool ? regionTool : mcMakeRegionTool(tool), depths,
                                      true, true, posData, ramping, &contours, nullptr);
}

// Takes ownership of the raw group and deletes an empty one, so callers test for null alone to
// cover both no result and an empty result.
GroupPtr NonEmpty(vdContourGroup* group)
{
    GroupPtr g(group);
    if (g && g->IsEmpty())
        g.reset();
    return g;
}
}  // namespace

double mcPocketStepover(const mcTool& tool, const mcPocketParameterData& record, bool metric)
{
    // Both conditions must hold: engraving with a stepover of 0.2 steps by 0.2, while engraving
    // with 0 falls back to the tool's stepover.
    if (record.m_doEngraving && record.m_engravingStepover > 0.0)
        return record.m_engravingStepover;
    return tool.GetStepover(metric);
}

std::shared_ptr<mcTool> mcMakeRegionTool(const mcTool& tool)
{
    return std::shared_ptr<mcTool>(tool.Clone(tool.IsMetric()));
}

mcContourGroupToolpath* mcCreatePocketToolpath(vdVoronoiBridge* bridge, const mcTool* tool, const mcTool* carvingTool,
                                               const mcPocketParameterData& record, const mcRampingData* ramping,
                                               const mcSequencingData& sequencing, const mcToolpathPosData& posData,
                                               vdContourGroup** collector, bool* incomplete,
                                               const std::shared_ptr<mcTool>& regionTool)
{
    // Cleared before any test, so a flag reused over several regions never keeps an earlier
    // answer. Of the three strategies only the plain offsets are handed it.
    if (incomplete)
        *incomplete = false;
    if (!Usable(bridge, tool))
        return nullptr;
    // Tested before the carving tool: a record asking for rasters gets them with or without one,
    // and the carving tool then only affects the extra inset.
    if (record.m_doRaster)
        return mcCreateTwoToolRasterClearance(bridge, tool, carvingTool, record, ramping, posData, collector,
                                              regionTool);
    if (carvingTool)
        return mcCreateTwoToolOffsetClearance(bridge, tool, carvingTool, record, ramping, sequencing, posData,
                                              collector);
    return mcCreateOffsetClearance(bridge, tool, record, ramping, sequencing, posData, collector, incomplete,
                                   regionTool);
}

mcContourGroupToolpath* mcCreateTwoToolRasterClearance(vdVoronoiBridge* bridge, const mcTool* tool,
                                                       const mcTool* carvingTool, const mcPocketParameterData& record,
                                                       const mcRampingData* ramping,
                                                       const mcToolpathPosData& posData, vdContourGroup** collector,
                                                       const std::shared_ptr<mcTool>& regionTool)
{
    // The extra inset moves both the raster lines and the boundary pass inwards, since
    // mcCreateRasterClearance adds it to each.
    const double extra = mcGetSecondToolInset(carvingTool, record.m_cutDepth, posData.m_inMM);
    return mcCreateRasterClearance(bridge, tool, record, ramping, posData, extra, collector, regionTool);
}

mcContourGroupToolpath* mcCreateOffsetClearance(vdVoronoiBridge* bridge, const mcTool* tool,
                                                const mcPocketParameterData& record, const mcRampingData* ramping,
                                                const mcSequencingData& sequencing, const mcToolpathPosData& posData,
                                                vdContourGroup** collector, bool* incomplete,
                                                const std::shared_ptr<mcTool>& regionTool)
{
    if (incomplete)
        *incomplete = false;
    if (!Usable(bridge, tool))
        return nullptr;
    try {
        const bool metric = IsJobMetric();
        const double stepover = mcPocketStepover(*tool, record, metric);
        vdOffsetCreator creator(metric, record.m_tolerance);
        // A cancelled or failed walk gives no rings, like a region too small for the tool.
        GroupPtr rings = NonEmpty(creator.CreateOffsets(Inset(*tool, record, metric), stepover, 0.0, 0,
                                                        SpacingRadius(*tool, metric), false, true, bridge));
        // Asked before the rings are looked at, because a walk that stopped short may still have
        // returned some, and those must not be cut.
        if (creator.StoppedShort()) {
            // Rings that end before the middle would leave the rest of the floor standing.
            if (incomplete)
                *incomplete = true;
            return nullptr;
        }
        // Null with incomplete left false tells the caller that the region gave no rings, as
        // opposed to rings that ended early.
        if (!rings)
            return nullptr;
        rings = PrepareRings(std::move(rings), record, sequencing, stepover);
        return MakeToolpath(*rings, *tool, record, ramping, posData, collector, metric, regionTool);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

mcContourGroupToolpath* mcCreateTwoToolOffsetClearance(vdVoronoiBridge* bridge, const mcTool* tool,
                                                       const mcTool* carvingTool, const mcPocketParameterData& record,
                                                       const mcRampingData* ramping,
                                                       const mcSequencingData& sequencing,
                                                       const mcToolpathPosData& posData, vdContourGroup** collector)
{
    if (!Usable(bridge, tool))
        return nullptr;
    try {
        const bool metric = IsJobMetric();
        const vdCarvePassPlanner plan(bridge, record.m_cutDepth, carvingTool, tool);
        vdOffsetCreator creator(metric, record.m_tolerance);
        const double spacing = SpacingRadius(*tool, metric);
        const int levels = plan.GetPassCount();
        GroupPtr collected = std::make_unique<vdContourGroup>(true);
        GroupPtr deepest;
        // Each level has its own depth, first inset and step from the plan. Rings are sorted and
        // merged within their level, before being collected, so rings of different depths are
        // never joined.
        for (int i = 0; i < levels; ++i) {
            double depth = 0.0, first = 0.0, step = 0.0;
            if (!plan.GetClearancePass(i, depth, first, step))
                return nullptr;
            GroupPtr rings = NonEmpty(creator.CreateOffsets(first, step, depth, 0, spacing, false, true, bridge));
            if (!rings)
                return nullptr;
            rings = PrepareRings(std::move(rings), record, sequencing, step);
            // Cloned before the rings are handed to the collected group, which owns them
            // afterwards.
            if (i == levels - 1)
                deepest.reset(rings->Clone());
            collected->TakeContours(rings.release());
        }
        // A plan with no passes skips the loop and ends here, so deepest is set whenever the next
        // line is reached.
        if (collected->IsEmpty())
            return nullptr;
        // The collector receives the last level's rings only, not those of every level.
        mcAppendContourCopies(deepest.get(), collector, false);
        // No pass depths are worked out here, since the rings already carry their depths; only the
        // start depth is passed on.
        return mcCreateContourGroupToolpath(collected.get(), record.m_toolpathName, tool, record.m_startDepth, ramping,
                                            posData, nullptr, nullptr, false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

mcContourGroupToolpath* mcCreateRasterClearance(vdVoronoiBridge* bridge, const mcTool* tool,
                                                const mcPocketParameterData& record, const mcRampingData* ramping,
                                                const mcToolpathPosData& posData, double extraInset,
                                                vdContourGroup** collector, const std::shared_ptr<mcTool>& regionTool)
{
    if (!Usable(bridge, tool))
        return nullptr;
    try {
        const bool metric = IsJobMetric();
        const int type = record.m_type;
        const double inset = Inset(*tool, record, metric);
        const double stepover = mcPocketStepover(*tool, record, metric);
        vdOffsetCreator creator(metric, record.m_tolerance);

        // With a boundary pass and an allowance, the rasters keep the allowance further in.
        const bool separate = type != kNoBoundary && record.m_rasterAllowance != 0.0;
        // The sign of the allowance does not matter: inset 3, allowance -0.5 and extra inset 1 put
        // the rasters 4.5 in, and the boundary pass at 4. Without a boundary pass the allowance is
        // ignored.
        const double rasterInset = inset + (separate ? std::fabs(record.m_rasterAllowance) : 0.0) + extraInset;
        GroupPtr rasterBoundary = NonEmpty(creator.CreateOffsetsAtDistance(rasterInset, false, bridge, nullptr));
        // With a separate boundary pass the region may be too narrow for rasters and still take
        // that pass, which lies nearer the edge, so work goes on.
        if (!rasterBoundary && !separate)
            return nullptr;

        GroupPtr paths;
        if (rasterBoundary) {
            rasterBoundary->SetZ(0.0);
            vrRasterCreator raster(rasterBoundary.get(), false, kRasterToleranceFactor * record.m_tolerance);
            // A second raster is tried only when the first gave lines. An angle of 30 is then
            // crossed by one of 120.
            paths.reset(raster.CreateRaster(stepover, record.m_rasterAngle));
            if (paths && record.m_do2ndRaster)
                if (vdContourGroup* crossing = raster.CreateRaster(stepover, record.m_rasterAngle + 90.0))
                    paths->TakeContours(crossing);
        }

        GroupPtr boundary;
        if (type != kNoBoundary) {
            if (separate) {
                rasterBoundary.reset();
                boundary = NonEmpty(creator.CreateOffsetsAtDistance(inset + extraInset, false, bridge, nullptr));
            } else {
                // Without an allowance the outline that limited the rasters is itself the boundary
                // pass. It can be moved only now, after the raster creator has finished with it.
                boundary = std::move(rasterBoundary);
            }
            // A boundary pass that was asked for but does not fit ends the clearance, even when
            // raster lines exist.
            if (!boundary)
                return nullptr;
        } else if (!paths) {
            // Nothing fits between the lines: the raster boundary alone is cut.
            boundary = std::move(rasterBoundary);
        }
        if (boundary) {
            boundary->SetZ(0.0);
            // The cut direction turns the boundary only; raster lines keep the direction they were
            // made in.
            if (record.m_cutDirection != 0)
                boundary->Reverse();
        }

        GroupPtr cut;
        if (!paths) {
            cut = std::move(boundary);
        } else {
            cut = std::make_unique<vdContourGroup>(true);
            // Type 1 gives boundary then lines, type 2 lines then boundary. With type 0 and lines
            // present there is no boundary to add.
            if (type == kBoundaryFirst)
                cut->TakeContours(boundary.release());
            cut->TakeContours(paths.release());
            if (type == kBoundaryLast)
                cut->TakeContours(boundary.release());
        }
        if (!cut || cut->IsEmpty())
            return nullptr;
        return MakeToolpath(*cut, *tool, record, ramping, posData, collector, metric, regionTool);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
