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

// While one lives, the profile offsets a cluster of contours in tiles by these limits (a test
// sees the tiles work on a small drawing); the limits before come back when it goes.
class ScopedProfileTiling {
public:
    explicit ScopedProfileTiling(const vdOffsetTiling& tiling);
    ~ScopedProfileTiling();
    ScopedProfileTiling(const ScopedProfileTiling&) = delete;
    ScopedProfileTiling& operator=(const ScopedProfileTiling&) = delete;

private:
    vdOffsetTiling m_previous;
};

// The tool's radius at the cut depth in job units, or its full radius when that is smaller (the
// lookup answers 9999999 above the tool's profiled height).
double ProfileToolRadius(const mcTool& tool, double cutDepth, bool metric);

// The tool-centre contours of source (not changed), or null. offsetDistance receives the
// distance of the tool centre from the vectors as far as holding tabs need it; orientContours is
// cleared only when the stepped inlay mode has ordered its rings itself. Null at once, without a
// notice, for a missing or empty source or a missing out argument. Notices 690 (nothing left
// after offsetting) and 723 (offsets not tied to their vectors) go to notices when given. metric:
// the job's units.
vdContourGroup* OffsetProfileContours(const vdContourGroup* source, const mcProfileParameterData& record, bool sharpen,
                                      const mcTool* tool, double* offsetDistance, BuildNotices* notices,
                                      bool* orientContours, bool metric, vdProgress* progress = nullptr);

// The per-region inlay: every outline with its own holes offset inwards by R - |allowance| with
// gaps narrower than the tool closed; null when any region vanishes.
vdContourGroup* OffsetProfileRegionsMode3(const vdContourGroup* group, double radius, double allowance, bool* unlinked,
                                          bool metric);
vdContourGroup* OffsetProfileRegionMode3(const vdContourGroup* region, double radius, double allowance,
                                         bool* unlinked);
