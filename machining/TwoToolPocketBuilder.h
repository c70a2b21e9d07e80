// The two-tool pocket's plain part: a shaped tool (a V-bit, say) carves the walls level by level
// down to the flat depth and cleans the floor where the second tool cannot reach; the second tool
// clears the flat floor. The carving toolpath and the clearance toolpath share a group UUID. It
// knows no document, no selection and no window: operations/TwoToolPocketBuilder.h hands the pair
// to the toolpath manager with their previews.
#pragma once
#include <memory>
#include <string>

#include "machining/PocketBuilder.h"
#include "toolpath/mcTessakParameterData.h"

class mcContourGroupToolpath;
class mcRampingData;
class vdContour;
class vdContourGroupList;
class vdSpan;
class vdVoronoiBridge;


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
    unsigned suffixId = BuilderMessage::ClearanceSuffix;
};

// What a two-tool pocket gives: either toolpath may be missing. The keys, colours, group and
// UUIDs are written and the toolpaths draped onto the model when the carving record asks for it.
struct TwoToolPocketResult {
    std::unique_ptr<mcToolpath> carving;    // the first tool's
    std::unique_ptr<mcToolpath> clearance;  // the second tool's, over the flat floor
    // The deepest carving level (its Z the tool's width there) and the clearance rings, when a
    // preview was asked for; the clearance's rings are clearanceWidth wide.
    std::unique_ptr<vdContourGroup> carvingPreview, clearancePreview;
    double clearanceWidth = 0.0;
    // A clearance that came out empty is left out with notice 270 or 272 (told in silent builds too).
    BuildNotices notices;
    // The pair cuts deeper than the material (PocketDeeperThanMaterial on both): a build from a
    // form asks MaterialTooThinQuestion with depth before it keeps them.
    bool deeperThanMaterial = false;
    double depth = 0.0;
};

// Both toolpaths of the regions, draped onto the job's model when the carving record asks for it;
// false when the build ends without a result to hand on (the progress was cancelled or a region's
// Voronoi bridge failed).
bool MakeTwoToolPocket(const MachiningContext& job, const TwoToolPocketRequest& request, TwoToolPocketResult& result);

// What a two-tool pocket is made from, prepared from its boundary: the pocket record with its
// group UUID (a new one when it had none), the carving record filled from it, and the regions of
// the boundary (one outer contour with its direct holes each).
struct TwoToolPocketJob {
    mcPocketParameterData record;
    mcTessakParameterData carving;
    std::unique_ptr<vdContourGroupList> regions;
    int topLevelCount = 0;
    PocketBuildSettings settings;  // the given settings with this job's record

    TwoToolPocketJob();
    ~TwoToolPocketJob();
    TwoToolPocketJob(const TwoToolPocketJob&) = delete;
    TwoToolPocketJob& operator=(const TwoToolPocketJob&) = delete;

    // False when the boundary cannot be nested into regions. contours stay the caller's and must
    // outlive the job.
    bool Prepare(vdContourGroup* contours, const PocketBuildSettings& given, vdProgress* progress);
    TwoToolPocketRequest Request(const veEntityGroup* vectors, const mcTool* tool, const mcTool* secondTool,
                                 vdProgress* progress, bool createPreview) const;

private:
    vdContourGroup* m_contours = nullptr;
};

// A toolpath of a two-tool pocket's group labelled as the pocket it is part of: the carving (made
// with tool) as "Pocket", the clearance as "AreaClearToolpath" with the clearance notes; with
// known set (a rebuild of an existing pocket) each takes its colour from the record.
void LabelTwoToolPocketMember(mcToolpath* member, const mcTool* tool, const PocketBuildSettings& settings, bool known);

// The whole two-tool pocket from its boundary (contours, taken as they are): both toolpaths,
// labelled as the pocket. False as MakeTwoToolPocket, or when the boundary does not nest.
bool MakeTwoToolPocketFromContours(const MachiningContext& job, vdContourGroup* contours, const veEntityGroup* vectors,
                                   const mcTool* tool, const mcTool* secondTool, const PocketBuildSettings& settings,
                                   vdProgress* progress, bool createPreview, TwoToolPocketResult& result);

// The carving of one region: per level a single offset or a series of rings, then the band that
// the clearance tool cannot reach. preview, when given, receives copies of the deepest level. The
// lengths are in the units the bridge was built in.
mcContourGroupToolpath* BuildFlatCarveToolpath(vdVoronoiBridge* bridge, const mcTessakParameterData& carving,
                                               const mcRampingData& ramping, const mcSequencingData& sequencing,
                                               const mcToolpathPosData& position, const mcTool* tool,
                                               const mcTool* secondTool, vdProgress* progress,
                                               vdContourGroup** preview, bool reverse);

// metric: the job's units, written as "InMM".
void WriteFlatCarveToolpathParameters(const std::wstring& typeString, const mcTessakParameterData& carving,
                                      const PocketBuildSettings& settings, mcToolpath* toolpath, bool metric);

// Gives every span end of the deepest carving level the tool's radius at its depth in Z (-1 above
// the surface), splitting spans where the width does not follow the depth linearly. metric: the
// job's units.
void AssignToolWidthToCarveSpans(vdContourGroup* contours, const mcTool* tool, bool metric);
// Splits span in the middle when the tool's width at its mid depth is more than 1 % off the mean of
// the widths a and b at its ends; true when it split (firstPart, when given, is then the first half).
bool SubdivideSpanForToolWidth(vdSpan* span, vdContour* contour, const mcTool* tool, double a, double b, bool metric,
                               vdSpan** firstPart = nullptr);
