// The two-tool pocket: a shaped tool (a V-bit, say) carves the walls level by level down to the
// flat depth and cleans the floor where the second tool cannot reach; the second tool clears the
// flat floor. The carving toolpath and the clearance toolpath share a group UUID and are handed
// to the toolpath manager together. Free functions without state.
#pragma once
#include "operations/PocketBuilder.h"

class mcContourGroupToolpath;
class mcRampingData;
class mcTessakParameterData;
class vdContour;
class vdContourGroupList;
class vdSpan;
class vdVoronoiBridge;

// Message ids of the two-tool pocket.
constexpr unsigned IdsPocketFlatBelowCarving = 270;
constexpr unsigned IdsPocketNothingForClearance = 272;

struct TwoToolPocketRequest {
    vdContourGroupList* regions = nullptr;  // one outer contour with its holes per entry
    int topLevelCount = 0;
    vdContourGroup* contours = nullptr;     // the whole group the regions list
    const veEntityGroup* vectors = nullptr;
    const mcTessakParameterData* carving = nullptr;
    PocketBuildSettings settings;
    const mcTool* tool = nullptr;        // carves
    const mcTool* secondTool = nullptr;  // clears the floor
    vdProgress* progress = nullptr;
    bool createPreview = false;
    bool interactive = false;  // allows the depth question
    unsigned suffixId = IdsPocketClearanceSuffix;
};

// Builds both toolpaths and hands them to the manager; answers the carving toolpath, or null when
// nothing was carved, the progress was cancelled or the user stopped at the depth question. A
// clearance that comes out empty is reported (270 or 272, also in silent builds) and left out.
mcToolpath* BuildTwoToolPocket(const TwoToolPocketRequest& request);

// The carving of one region: per level a single offset or a series of rings, then the band that
// the clearance tool cannot reach. preview, when given, receives copies of the deepest level.
mcContourGroupToolpath* BuildFlatCarveToolpath(vdVoronoiBridge* bridge, const mcTessakParameterData& carving,
                                               const mcRampingData& ramping, const mcSequencingData& sequencing,
                                               const mcToolpathPosData& position, const mcTool* tool,
                                               const mcTool* secondTool, vdProgress* progress,
                                               vdContourGroup** preview, bool reverse);

void WriteFlatCarveToolpathParameters(const std::wstring& typeString, const mcTessakParameterData& carving,
                                      const PocketBuildSettings& settings, mcToolpath* toolpath);

// Gives every span end of the deepest carving level the tool's radius at its depth in Z (-1 above
// the surface), splitting spans where the width does not follow the depth linearly.
void AssignToolWidthToCarveSpans(vdContourGroup* contours, const mcTool* tool);
// Splits span in the middle when the tool's width at its mid depth is more than 1 % off the mean of
// the widths a and b at its ends; true when it split (firstPart, when given, is then the first half).
bool SubdivideSpanForToolWidth(vdSpan* span, vdContour* contour, const mcTool* tool, double a, double b,
                               vdSpan** firstPart = nullptr);
