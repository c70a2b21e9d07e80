// The pocket operation's plain part: clears the inside of closed contours down to the cut depth
// with one tool (offset rings or raster lines per region), makes the boundaries of the inlay and
// allowance modes, writes the settings onto the toolpath so that it can be reopened or
// recalculated, and reads them back. It knows no document, no selection and no window:
// operations/PocketBuilder.h gathers the document's selection, shows the preview and hands the
// toolpath to the toolpath manager.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "geometry/mcSequencingData.h"
#include "machining/BuildResult.h"
#include "machining/BuilderMessages.h"
#include "machining/MachiningContext.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcToolpathPosData.h"

class cmMeshModel;
class geBox3;
class mcRampingData;
class mcTool;
class mcToolpath;
class utParameterRecord;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

struct PocketBuildSettings;

// The settings records of a pocket but its vector filter, which the forms keep beside them.
struct PocketRecords {
    mcPocketParameterData record;
    mcSequencingData sequencing;

    // The records with the job position, the model and the filter, as a build from the document
    // takes them.
    PocketBuildSettings ForBuild(const mcToolpathPosData& position, Borrowed<cmMeshModel> model,
                                 Borrowed<const utParameterRecord> filter = {}) const;
};

// What the document's half of the operation is handed: the records and the position by value,
// the rest lent for the build.
struct PocketBuildSettings {
    PocketRecords records{};
    mcToolpathPosData position{};
    Borrowed<const utParameterRecord> filter{};  // the vector filter: only written onto the toolpath
    // The job's model, onto which the toolpaths are draped when the record asks for it; none keeps
    // them flat.
    Borrowed<cmMeshModel> model{};
};

inline PocketBuildSettings PocketRecords::ForBuild(const mcToolpathPosData& position, Borrowed<cmMeshModel> model,
                                                   Borrowed<const utParameterRecord> filter) const
{
    return {.records = *this, .position = position, .filter = filter, .model = model};
}

// The boundary an inlay plug must fill: every region grown by radius, shrunk by twice that and
// grown by radius + allowance, which rounds the inner corners by the tool. A new owning group, or
// null when a region gives nothing; warning is raised when an offset could not be tied to its source.
// metric: the job's units (the regions are nested at ten times the vectors' tolerance).
vdContourGroup* OffsetInlayPocketBoundaries(vdContourGroup* contours, double radius, double allowance, bool& warning,
                                            vdProgress* progress, bool metric);
vdContourGroup* OffsetInlayPocketRegion(vdContourGroup* region, double radius, double allowance, bool& warning,
                                        vdProgress* progress);

// The pocket boundary moved in by the allowance (out for a negative one), each contour tied to its
// vector and in the order of the vectors, at Z 0; null when nothing is left.
vdContourGroup* OffsetPocketAllowance(vdContourGroup* contours, double allowance, const mcTool* tool,
                                      vdProgress* progress);

// The boundary the pocket clears from the vectors' contours (taken over; at Z 0): the inlay
// boundary in the inlay mode, the contours moved by a non-zero allowance, else the contours
// themselves. Null after notice 690 or 696 when nothing is left; notice 723 when an inlay offset
// could not be tied to its vector (the build goes on). Its notices are told by builds from a form.
// Null at once, before any offset, when the pocket breaks a limit (CheckPocketLimits, with the
// second tool of a two-tool pocket when given), with its notice told by silent builds too.
std::unique_ptr<vdContourGroup> MakePocketBoundary(const MachiningContext& job, OwnedContours contours,
                                                   const mcPocketParameterData& record, const mcTool* tool,
                                                   vdProgress* progress, BuildNotices& notices,
                                                   const mcTool* secondTool = nullptr);

// A pocket of more regions than this clears them in batches of this many; with usedUp (see
// MakeSingleToolPocket) the boundaries of a batch go before the next.
constexpr int kPocketRegionsPerBatch = 8192;

// What a one-tool pocket build takes.
struct PocketRequest {
    MachiningContext job{};
    // The boundary to clear (MakePocketBoundary), the caller's; with usedUp the caller needs it no
    // more: each region's contours lose their spans as soon as it is cleared, so that a pocket of
    // many regions does not hold all its boundaries to the end.
    Borrowed<vdContourGroup> boundary{};
    bool usedUp = false;
    Borrowed<const veEntityGroup> vectors{};  // kept with the toolpath
    PocketRecords records{};
    mcToolpathPosData position{};
    Borrowed<const utParameterRecord> filter{};  // the vector filter: only written onto the toolpath
    Borrowed<const mcTool> tool{};
    Borrowed<vdProgress> progress{};
    bool createPreview = false;  // the clearance rings as the preview
};

// What a one-tool pocket build gives back. When the toolpath cuts deeper than the material
// (PocketDeeperThanMaterial), the question 127, asked by builds from a form before they keep it.
struct PocketResult : BuildResult { };

// One tool: a composite of one clearance per region (regions the tool cannot enter are left out),
// with the settings written, draped onto the job's model when the record asks for it and with the
// record's UUID when that is set.
PocketResult MakeSingleToolPocket(const PocketRequest& request);

// The width of the pocket preview's rings: the tool's width at the cut depth, in the job's units.
double PocketPreviewWidth(const mcTool& tool, double cutDepth, bool metric);

// The pocket draped over the model as a new toolpath, as the profile's
// (ProjectProfileToolpathOntoModel); none when either is missing or nothing came out.
std::unique_ptr<mcToolpath> ProjectPocketToolpathOntoModel(const MachiningContext& job, mcToolpath* toolpath,
                                                           cmMeshModel* model, double tolerance, vdProgress* progress);

// The records, the vector filter's keys (when given), the form name, the group and the tolerance
// on the toolpath.
void WritePocketToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath, const PocketRecords& records,
                                   const utParameterRecord* filter);

// The ramp settings of a pocket's clearance.
mcRampingData PocketRamping(const mcPocketParameterData& record);

// Whether the toolpaths of box cut more than 0.00099 below the material, with depth the depth
// below the material top they reach (the nose cone's depth below the start when the record
// engraves with one). Never for an empty box, a diamond drag tool or a job wrapped around a rotary
// axis.
bool PocketDeeperThanMaterial(const MachiningContext& job, const geBox3& box, const mcPocketParameterData& record,
                              const mcTool* tool, double& depth);

// The read-back of a pocket toolpath: the settings, the filter (when given), the tool and, for a
// two-tool pocket, the second tool from the clearance toolpath of its group. group: the job's
// toolpaths that share the toolpath's group UUID, in the job's order (none without a group);
// metric: the job's units, into which the lengths of old files are converted. False without a
// toolpath or when a toolpath of the group has no tool or type. It selects nothing.
bool ReadPocketParametersFromToolpath(mcToolpath* toolpath, const std::vector<mcToolpath*>& group,
                                      PocketRecords& records, utParameterRecord* filter, std::unique_ptr<mcTool>& tool,
                                      std::unique_ptr<mcTool>& secondTool, bool metric);
void ReadPocketToolpathKeys(mcToolpath* toolpath, PocketRecords& records, utParameterRecord* filter, bool metric);
