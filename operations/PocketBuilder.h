// The pocket operation: clears the inside of the selected closed vectors down to the cut depth with
// one tool (offset rings or raster lines per region) or with a carving tool and a clearance tool,
// writes the form's values onto the toolpath so that it can be reopened or recalculated, and hands
// it to the toolpath manager. Free functions without state.
#pragma once
#include <memory>
#include <string>

#include "drawing/vcGeometryFilter.h"
#include "toolpath/mcPocketParameterData.h"
#include "geometry/mcSequencingData.h"

class cmMeshModel;
class geBox3;
class mcRampingData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class utParameterObject;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// Message ids of the pocket operation.
constexpr unsigned IdsPocketNothingSelected = 102;
constexpr unsigned IdsPocketMaterialTooThin = 127;
constexpr unsigned IdsPocketNoToolpath = 285;
constexpr unsigned IdsPocketNoInlayBoundary = 690;
constexpr unsigned IdsPocketNoAllowanceBoundary = 696;
constexpr unsigned IdsPocketClearanceSuffix = 693;
constexpr unsigned IdsPocketInlayWarning = 723;

// What a pocket build reads besides the tools.
struct PocketBuildSettings {
    const mcPocketParameterData* record = nullptr;
    const mcSequencingData* sequencing = nullptr;
    const mcToolpathPosData* position = nullptr;
    const vcGeometryFilter* filter = nullptr;  // only written onto the toolpath
    // The job's model, onto which the toolpaths are draped when the record asks for it; none keeps
    // them flat.
    cmMeshModel* model = nullptr;
};

// Every setting of a pocket, as the form holds them and as they are read back from a toolpath.
struct PocketSettings {
    mcPocketParameterData record;
    mcSequencingData sequencing;
    vcGeometryFilter filter;

    PocketBuildSettings View(const mcToolpathPosData& position, cmMeshModel* model) const
    {
        return {&record, &sequencing, &position, &filter, model};
    }
};

// Builds from the document's selection and hands the result to the toolpath manager (which then
// owns it); null when nothing was built. With a second tool the pocket is the two-tool pocket: the
// first tool carves, the second clears the floor. A failed interactive rebuild of an existing
// toolpath removes that toolpath and says so; a failed silent rebuild leaves it as it was.
mcToolpath* BuildPocketToolpath(bool interactive, const PocketBuildSettings& settings, const mcTool* tool,
                                const mcTool* secondTool, vdProgress* progress, bool createPreview);

// The boundary an inlay plug must fill: every region grown by radius, shrunk by twice that and
// grown by radius + allowance, which rounds the inner corners by the tool. A new owning group, or
// null when a region gives nothing; warning is raised when an offset could not be tied to its source.
vdContourGroup* OffsetInlayPocketBoundaries(vdContourGroup* contours, double radius, double allowance,
                                            bool& warning, vdProgress* progress);
vdContourGroup* OffsetInlayPocketRegion(vdContourGroup* region, double radius, double allowance,
                                        bool& warning, vdProgress* progress);

// The pocket boundary moved in by the allowance (out for a negative one), each contour tied to its
// vector and in the order of the vectors, at Z 0; null when nothing is left.
vdContourGroup* OffsetPocketAllowance(vdContourGroup* contours, double allowance, const mcTool* tool,
                                      vdProgress* progress);

// One tool: a composite of one clearance per region (regions the tool cannot enter are left out).
// Adds the result to the manager; contours and vectors stay the caller's.
mcToolpath* BuildSingleToolPocket(bool interactive, vdContourGroup* contours, const veEntityGroup* vectors,
                                  const mcTool* tool, const PocketBuildSettings& settings, vdProgress* progress,
                                  bool createPreview);
// Two tools: sets up the carving record and the regions for the two-tool builder, then labels the
// pair as one pocket.
mcToolpath* PrepareTwoToolPocket(bool interactive, vdContourGroup* contours, const veEntityGroup* vectors,
                                 const mcTool* tool, const mcTool* secondTool, const PocketBuildSettings& settings,
                                 vdProgress* progress, bool createPreview);

// The pocket draped over the model as a new toolpath, as the profile's
// (ProjectProfileToolpathOntoModel); none when either is missing or nothing came out.
std::unique_ptr<mcToolpath> ProjectPocketToolpathOntoModel(mcToolpath* toolpath, cmMeshModel* model, double tolerance,
                                                           vdProgress* progress);

void WritePocketToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath,
                                   const PocketBuildSettings& settings);

// The text of string id with two strings put in, or its bare text when the table's text does not
// take exactly two strings.
std::wstring FormatPocketText(unsigned id, const std::wstring& first, const std::wstring& second);

// The ramp settings of a pocket's clearance.
mcRampingData PocketRamping(const mcPocketParameterData& record);

// The depth below the material top of the lowest point of box, in the job's Z origin frame.
double PocketCutDepthBelowSurface(const geBox3& box);
// Asks string 127 when the toolpaths of box cut more than 0.00099 below the material; false when
// the user cancels. Nothing is asked for a silent build, an empty box, a diamond drag tool or a job
// wrapped around a rotary axis.
bool ConfirmPocketDepth(bool interactive, const geBox3& box, const mcPocketParameterData& record, const mcTool* tool);

// The read-back of a pocket toolpath: the settings, the tool and, for a two-tool pocket, the second
// tool from the clearance toolpath of its group. False without a toolpath or when a toolpath of
// the group has no tool or type.
bool ReadPocketParametersFromToolpath(mcToolpath* toolpath, PocketSettings& settings, std::unique_ptr<mcTool>& tool,
                                      std::unique_ptr<mcTool>& secondTool);
void ReadPocketToolpathKeys(mcToolpath* toolpath, PocketSettings& settings);
// Recalculates a pocket from its own keys without asking anything; the earlier toolpath stays when
// that fails. The toolpath manager calls it for "uiPocketMachineForm".
bool RebuildPocketToolpath(mcToolpath* toolpath, vdProgress* progress);
