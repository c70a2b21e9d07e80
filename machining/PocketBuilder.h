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
#include "toolpath/mcPocketParameterData.h"

class cmMeshModel;
class geBox3;
class mcRampingData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class utParameterRecord;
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
    const utParameterRecord* filter = nullptr;  // the vector filter: only written onto the toolpath
    // The job's model, onto which the toolpaths are draped when the record asks for it; none keeps
    // them flat.
    cmMeshModel* model = nullptr;
};

// The settings records of a pocket but its vector filter, which the forms keep beside them.
struct PocketRecords {
    mcPocketParameterData record;
    mcSequencingData sequencing;

    PocketBuildSettings View(const mcToolpathPosData& position, cmMeshModel* model,
                             const utParameterRecord* filter = nullptr) const
    {
        return {&record, &sequencing, &position, filter, model};
    }
};

// The boundary an inlay plug must fill: every region grown by radius, shrunk by twice that and
// grown by radius + allowance, which rounds the inner corners by the tool. A new owning group, or
// null when a region gives nothing; warning is raised when an offset could not be tied to its source.
vdContourGroup* OffsetInlayPocketBoundaries(vdContourGroup* contours, double radius, double allowance, bool& warning,
                                            vdProgress* progress);
vdContourGroup* OffsetInlayPocketRegion(vdContourGroup* region, double radius, double allowance, bool& warning,
                                        vdProgress* progress);

// The pocket boundary moved in by the allowance (out for a negative one), each contour tied to its
// vector and in the order of the vectors, at Z 0; null when nothing is left.
vdContourGroup* OffsetPocketAllowance(vdContourGroup* contours, double allowance, const mcTool* tool,
                                      vdProgress* progress);

// The boundary the pocket clears from the vectors' contours (taken over; at Z 0): the inlay
// boundary in the inlay mode, the contours moved by a non-zero allowance, else the contours
// themselves. Null after message 690 or 696 (interactive only) when nothing is left.
std::unique_ptr<vdContourGroup> MakePocketBoundary(bool interactive, vdContourGroup* contours,
                                                   const mcPocketParameterData& record, const mcTool* tool,
                                                   vdProgress* progress);

// One tool: a composite of one clearance per region (regions the tool cannot enter are left out),
// with the settings written, draped onto the model when the record asks for it and with the
// record's UUID when that is set; null when nothing came out or the user refused a cut deeper than
// the material (refused, when given, then tells). previews, when given and a preview was asked
// for, receives the clearance rings. contours and vectors stay the caller's.
std::unique_ptr<mcToolpath> MakeSingleToolPocket(bool interactive, vdContourGroup* contours,
                                                 const veEntityGroup* vectors, const mcTool* tool,
                                                 const PocketBuildSettings& settings, vdProgress* progress,
                                                 bool createPreview, std::unique_ptr<vdContourGroup>* previews,
                                                 bool* refused = nullptr);

// The width of the pocket preview's rings: the tool's width at the cut depth.
double PocketPreviewWidth(const mcTool& tool, double cutDepth);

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

// The read-back of a pocket toolpath: the settings, the filter (when given), the tool and, for a
// two-tool pocket, the second tool from the clearance toolpath of its group. group: the job's
// toolpaths that share the toolpath's group UUID, in the job's order (none without a group);
// metric: the job's units, into which the lengths of old files are converted. False without a
// toolpath or when a toolpath of the group has no tool or type. It selects nothing.
bool ReadPocketParametersFromToolpath(mcToolpath* toolpath, const std::vector<mcToolpath*>& group,
                                      PocketRecords& records, utParameterRecord* filter, std::unique_ptr<mcTool>& tool,
                                      std::unique_ptr<mcTool>& secondTool, bool metric);
void ReadPocketToolpathKeys(mcToolpath* toolpath, PocketRecords& records, utParameterRecord* filter, bool metric);
