// Quick engraving's plain part: one toolpath from the vectors' contours with one tool, either along
// the vectors (a profile on the line) or filling the area inside them (a pocket whose first ring
// lies on the vectors). It has no geometry of its own: it prepares the settings of the profile or
// pocket builder and marks the result as a quick engrave toolpath, so that it reopens in the quick
// engrave form and is recalculated through it; it reads those settings back. It knows no document,
// no selection and no window: operations/QuickEngraveBuilder.h gathers the document's selection as
// the profile and pocket operations do and hands the toolpath on as they do.
#pragma once
#include <memory>

#include "geometry/mcSequencingData.h"
#include "machining/BuilderMessages.h"
#include "machining/MachiningContext.h"
#include "machining/PocketBuilder.h"
#include "machining/ProfileBuilder.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcToolpathPosData.h"

class cmMeshModel;
class mcTool;
class mcToolpath;
class utParameterRecord;
class vdContourGroup;
class vdProgress;
class veEntityGroup;


// The outline's profile settings: the record's common fields, on the vectors, its pass depths
// (mcCalculatePassDepths in the job's units, metric), and constructed ramp, lead, tab and
// sequencing settings.
ProfileRecords QuickEngraveOutlineRecords(const mcPocketParameterData& record, const mcTool* tool, bool metric);
// The fill's sequencing: the pocket's default options.
mcSequencingData QuickEngraveFillSequencing();

// What a quick engrave build takes.
struct QuickEngraveRequest {
    MachiningContext job{};
    bool outline = true;  // along the vectors, else filling the area inside them
    OwnedContours contours{};  // the vectors' contours, at Z 0
    Borrowed<const veEntityGroup> vectors{};  // kept with the toolpath
    mcPocketParameterData record{};
    mcToolpathPosData position{};
    Borrowed<const utParameterRecord> filter{};  // the vector filter: only written onto the toolpath
    Borrowed<const mcTool> tool{};
    Borrowed<vdProgress> progress{};  // a fill without one shows a bar of its own
    bool createPreview = false;
};

// What a quick engrave build gives back, as a profile's: the toolpath (null when nothing came
// out), the 2D preview when one was asked for and made, the notices, and why nothing came: the
// user cancelled, or the build stopped before building (an outline the profile refused, a fill
// whose boundary could not be made). The fill also asks, as a pocket does, the question 127 when
// it cuts deeper than the material.
struct QuickEngraveResult : ProfileResult { };

// The whole quick engrave: the outline's profile or the fill's pocket, marked as quick engraving
// (see FinishQuickEngraveToolpath). This is the one place that says "profile or pocket, then
// mark": operations/QuickEngraveBuilder.h gathers the document's selection and hands the result
// on.
QuickEngraveResult MakeQuickEngraveToolpath(QuickEngraveRequest request);

// Marks a profile or pocket toolpath as quick engraving: its keys, then its simulation floor.
void FinishQuickEngraveToolpath(const MachiningContext& job, mcToolpath* toolpath, bool outline,
                                const mcPocketParameterData& record, const utParameterRecord* filter,
                                const mcTool* tool);

// The record's keys, "EditingDialog" = "uiQuickEngraveDialog", "DoOutline" and the filter's keys
// (when given).
void WriteQuickEngraveToolpathParameters(mcToolpath* toolpath, bool outline, const mcPocketParameterData& record,
                                         const utParameterRecord* filter);

// "_SimulationMinZ": the depth a diamond drag tool scratches to (its height at half its line width,
// 0.1 mm or 0.004 inch where it has none there) or, when engraving with a nose cone, the nose cone
// depth, as a Z of the job's Z origin. Nothing for any other case.
void SetQuickEngraveSimulationMinZ(const MachiningContext& job, mcToolpath* toolpath, const mcTool* tool,
                                   const mcPocketParameterData& record);

// The record, the outline choice and the filter (when given) as stored on the toolpath (what is
// missing keeps the given values).
void ReadQuickEngraveParameterBlocks(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                     utParameterRecord* filter);
// The read-back for editing and recalculation: name, UUID, a copy of the tool and the stored
// values. False without a toolpath or a tool. It selects nothing.
bool ReadQuickEngraveParametersFromToolpath(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                            utParameterRecord* filter, std::unique_ptr<mcTool>& tool);
