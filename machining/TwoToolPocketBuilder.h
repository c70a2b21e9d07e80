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
class vdSpan;
class vdVoronoiBridge;

// What a two-tool pocket build takes.
struct TwoToolPocketRequest {
    MachiningContext job{};
    // The pocket's boundary (MakePocketBoundary), the caller's: it is nested into regions of one
    // outer contour with its holes each.
    Borrowed<vdContourGroup> boundary{};
    Borrowed<const veEntityGroup> vectors{};  // kept with the toolpaths
    // The pocket's records; a record without a group UUID is given a new one.
    PocketRecords records{};
    mcToolpathPosData position{};
    Borrowed<const utParameterRecord> filter{};  // the vector filter: only written onto the toolpaths
    Borrowed<const mcTool> tool{};  // carves
    Borrowed<const mcTool> secondTool{};  // clears the floor
    Borrowed<vdProgress> progress{};
    bool createPreview = false;
    // The pair labelled as the pocket it is part of (LabelTwoToolPocketMember); a caller that hands
    // the pair to the job's toolpath list labels them once the list holds them.
    bool labelled = true;
};

// What a two-tool pocket gives: either toolpath may be missing. The keys, colours, group and
// UUIDs are written and the toolpaths draped onto the model when the carving record asks for it.
struct TwoToolPocketResult {
    TwoToolPocketResult();
    TwoToolPocketResult(TwoToolPocketResult&&) noexcept;
    TwoToolPocketResult& operator=(TwoToolPocketResult&&) noexcept;
    ~TwoToolPocketResult();

    std::unique_ptr<mcToolpath> carving;    // the first tool's
    std::unique_ptr<mcToolpath> clearance;  // the second tool's, over the flat floor
    // The deepest carving level (its Z the tool's width there) and the clearance rings, when a
    // preview was asked for; the clearance's rings are clearanceWidth wide.
    std::unique_ptr<vdContourGroup> carvingPreview, clearancePreview;
    double clearanceWidth = 0.0;
    // A clearance that came out empty is left out with notice 270 or 272 (told in silent builds
    // too); when the pair cuts deeper than the material (PocketDeeperThanMaterial on both), the
    // question 127, asked by builds from a form before they keep them.
    BuildNotices notices;
    double depth = 0.0;  // the depth the question names
    // The build ended without a result to hand on: a limit of CheckPocketLimits (machining/
    // FormChecks.h) was broken (with its notice: a tool's passes or its offsets over the boundary
    // as given, 966, 967 or 968), the boundary did not nest,
    // the progress was cancelled or a region's Voronoi bridge failed.
    bool failed = false;
    // The records the pair was built with: the request's, with the group UUID they share.
    PocketRecords records;

    const BuildNotice* Question() const { return FindBuildQuestion(notices); }
};

// Both toolpaths of the boundary's regions, draped onto the job's model when the carving record
// asks for it, labelled as the pocket when the request asks for it.
TwoToolPocketResult MakeTwoToolPocket(const TwoToolPocketRequest& request);

// A toolpath of a two-tool pocket's group labelled as the pocket it is part of: the carving (made
// with tool) as "Pocket", the clearance as "AreaClearToolpath" with the clearance notes; with
// known set (a rebuild of an existing pocket) each takes its colour from the record. records: the
// result's.
void LabelTwoToolPocketMember(mcToolpath* member, const mcTool* tool, const PocketRecords& records,
                              const utParameterRecord* filter, bool known);

// The carving of one region: per level a single offset or a series of rings, then the band that
// the clearance tool cannot reach. preview, when given, receives copies of the deepest level. The
// lengths are in the units the bridge was built in.
mcContourGroupToolpath* BuildFlatCarveToolpath(vdVoronoiBridge* bridge, const mcTessakParameterData& carving,
                                               const mcRampingData& ramping, const mcSequencingData& sequencing,
                                               const mcToolpathPosData& position, const mcTool* tool,
                                               const mcTool* secondTool, vdProgress* progress,
                                               vdContourGroup** preview, bool reverse);

// The carving record, the pocket's records, the vector filter's keys (when given) and the form
// name on the toolpath; metric: the job's units, written as "InMM".
void WriteFlatCarveToolpathParameters(const std::wstring& typeString, const mcTessakParameterData& carving,
                                      const PocketRecords& records, const utParameterRecord* filter,
                                      mcToolpath* toolpath, bool metric);

// Gives every span end of the deepest carving level the tool's radius at its depth in Z (-1 above
// the surface), splitting spans where the width does not follow the depth linearly. metric: the
// job's units.
void AssignToolWidthToCarveSpans(vdContourGroup* contours, const mcTool* tool, bool metric);
// Splits span in the middle when the tool's width at its mid depth is more than 1 % off the mean of
// the widths a and b at its ends; true when it split (firstPart, when given, is then the first half).
bool SubdivideSpanForToolWidth(vdSpan* span, vdContour* contour, const mcTool* tool, double a, double b, bool metric,
                               vdSpan** firstPart = nullptr);
