// The offset stage of outside and inside profiles: turns the selected closed vectors into the
// contours the tool centre follows (tool radius at the cut depth, allowance, square corners,
// corner sharpening by a shaped tool and the geometry of the three inlay modes). Free functions
// without state; every intermediate group is deleted on every path, the caller owns the result.
#pragma once
#include "geometry/vdOffsetTiles.h"
#include "machining/MachiningContext.h"

class mcProfileParameterData;
class mcTool;
class vdContourGroup;
class vdProgress;

// The tool's radius at the cut depth in job units, or its full radius when that is smaller (the
// lookup answers 9999999 above the tool's profiled height).
double ProfileToolRadius(const mcTool& tool, double cutDepth, bool metric);

// The tool-centre contours of source (not changed), or null. offsetDistance receives the
// distance of the tool centre from the vectors as far as holding tabs need it; orientContours is
// cleared only when the stepped inlay mode has ordered its rings itself. Null at once, without a
// notice, for a missing or empty source or a missing out argument. Notices 690 (nothing left
// after offsetting) and 723 (offsets not tied to their vectors) go to notices when given. metric:
// the job's units; tiling: when a cluster of contours is offset outwards in tiles side by side;
// progress: the build's bar, stepped only on the calling thread, or none.
vdContourGroup* OffsetProfileContours(const vdContourGroup* source, const mcProfileParameterData& record, bool sharpen,
                                      const mcTool* tool, double* offsetDistance, BuildNotices* notices,
                                      bool* orientContours, bool metric, const vdOffsetTiling& tiling,
                                      vdProgress* progress = nullptr);

// The per-region inlay: every outline with its own holes offset inwards by R - |allowance| with
// gaps narrower than the tool closed; null when any region vanishes. progress as above.
vdContourGroup* OffsetProfileRegionsMode3(const vdContourGroup* group, double radius, double allowance, bool* unlinked,
                                          bool metric, vdProgress* progress = nullptr);
vdContourGroup* OffsetProfileRegionMode3(const vdContourGroup* region, double radius, double allowance,
                                         bool* unlinked, vdProgress* progress = nullptr);
