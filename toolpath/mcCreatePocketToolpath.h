// Area clearance: the inside of one pocket region, given as the Voronoi diagram of its contours,
// cleared with one tool by offset rings from the boundary inwards or by raster lines (with an
// optional boundary pass), or, behind a carving tool, by offset rings level by level. The pocket
// builders call it once per region; the result is a new contour-group toolpath or none.
//
// Lengths are in the job's units; the tools convert their own. None of these functions shows a
// message: the builders decide what to tell the user when a region gives nothing.
//
// The region's toolpath holds a copy of the tool in the tool's own units. A pocket of many regions
// hands every region one such copy (mcMakeRegionTool) instead of a copy each.
#pragma once
#include <memory>

class mcContourGroupToolpath;
class mcPocketParameterData;
class mcRampingData;
class mcSequencingData;
class mcTool;
class mcToolpathPosData;
class vdContourGroup;
class vdVoronoiBridge;

// The stepover the clearance steps by: the engraving's own when engraving gives one, else the
// tool's, in the job's units.
double mcPocketStepover(const mcTool& tool, const mcPocketParameterData& record, bool metric);

// Chooses the strategy: rasters when the record asks for them, offsets behind the carving tool when
// one is given, else plain offsets. None at once without a tool or bridge, or for a failed bridge.
// collector, when given, receives copies of the contours cut. incomplete, when given, is set when
// the answer is none because the rings could not reach across the whole region (a fault to report,
// unlike a region too small for the tool).
// regionTool, when given, is the copy of tool the toolpath holds (from mcMakeRegionTool(*tool)).
mcContourGroupToolpath* mcCreatePocketToolpath(vdVoronoiBridge* bridge, const mcTool* tool, const mcTool* carvingTool,
                                               const mcPocketParameterData& record, const mcRampingData* ramping,
                                               const mcSequencingData& sequencing, const mcToolpathPosData& posData,
                                               vdContourGroup** collector, bool* incomplete = nullptr,
                                               const std::shared_ptr<mcTool>& regionTool = nullptr);

// The copy of tool a region's toolpath holds; null when it cannot be made.
std::shared_ptr<mcTool> mcMakeRegionTool(const mcTool& tool);

// Rasters kept clear of the edge a carving tool left (the second tool's inset) as well.
mcContourGroupToolpath* mcCreateTwoToolRasterClearance(vdVoronoiBridge* bridge, const mcTool* tool,
                                                       const mcTool* carvingTool, const mcPocketParameterData& record,
                                                       const mcRampingData* ramping,
                                                       const mcToolpathPosData& posData, vdContourGroup** collector,
                                                       const std::shared_ptr<mcTool>& regionTool = nullptr);

// Raster lines inside the boundary offset by the tool's inset plus extraInset, with the boundary
// pass the record asks for.
mcContourGroupToolpath* mcCreateRasterClearance(vdVoronoiBridge* bridge, const mcTool* tool,
                                                const mcPocketParameterData& record, const mcRampingData* ramping,
                                                const mcToolpathPosData& posData, double extraInset,
                                                vdContourGroup** collector,
                                                const std::shared_ptr<mcTool>& regionTool = nullptr);

// Rings from the tool's inset inwards, a stepover apart, as many as fit, cut at each pass depth.
// None, with incomplete set, when the rings stop before the middle of the region.
mcContourGroupToolpath* mcCreateOffsetClearance(vdVoronoiBridge* bridge, const mcTool* tool,
                                                const mcPocketParameterData& record, const mcRampingData* ramping,
                                                const mcSequencingData& sequencing, const mcToolpathPosData& posData,
                                                vdContourGroup** collector, bool* incomplete = nullptr,
                                                const std::shared_ptr<mcTool>& regionTool = nullptr);

// The clearance tool steps down level by level and keeps clear of the slope the carving tool left;
// every level's rings carry their own depth. None when any level has no ring.
mcContourGroupToolpath* mcCreateTwoToolOffsetClearance(vdVoronoiBridge* bridge, const mcTool* tool,
                                                       const mcTool* carvingTool, const mcPocketParameterData& record,
                                                       const mcRampingData* ramping,
                                                       const mcSequencingData& sequencing,
                                                       const mcToolpathPosData& posData, vdContourGroup** collector);
