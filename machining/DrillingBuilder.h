// The drilling operation's plain part: one hole at the centre of each contour it is given, drilled
// at once or in pecks. It orders the holes, checks the depth against the material, writes the
// settings onto the toolpath so that it can be reopened or recalculated, and reads them back. It
// knows no document, no selection and no window: operations/DrillingBuilder.h gathers the
// document's selection, shows the preview and hands the toolpath to the toolpath manager.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "geometry/gePoint3.h"
#include "geometry/mcSequencingData.h"
#include "machining/BuildResult.h"
#include "machining/BuilderMessages.h"
#include "machining/MachiningContext.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcToolpathPosData.h"

class cmMeshModel;
class mcTool;
class mcToolpath;
class utParameterObject;
class utParameterRecord;
class vdContourGroup;
class veEntityGroup;

// The peck step handed to the toolpath without peck drilling: one plunge per hole.
constexpr double DrillNoPeckStep = 99999.9;

// The Z values of the holes in the job's Z origin frame, from the record, the tool and the
// position data.
struct DrillLevels {
    double bottomZ = 0.0;
    double topZ = 0.0;
    double peckStep = DrillNoPeckStep;
    double retractZ = 0.0;
};
DrillLevels ComputeDrillLevels(const MachiningContext& job, const mcDrillParameterData& record, const mcTool& tool,
                               const mcToolpathPosData& position);

// What a drilling build takes.
struct DrillingRequest {
    MachiningContext job{};
    Borrowed<vdContourGroup> contours{};  // a hole at the centre of each, in the group's order
    Borrowed<const veEntityGroup> vectors{};  // kept with the toolpath
    mcDrillParameterData record{};
    mcSequencingData sequencing{};
    mcToolpathPosData position{};
    Borrowed<const utParameterRecord> filter{};  // the vector filter: only written onto the toolpath
    Borrowed<const mcTool> tool{};
};

// What a drilling build gives back: the toolpath, the holes at their depth (before the drop onto
// the model) and notice 435 when no contour has a centre (told in silent builds too). When the
// holes go deeper than the material, the question 127, asked whether or not the build is silent,
// before the operation shows or keeps the toolpath.
struct DrillingResult : BuildResult {
    std::vector<gePoint3> holes;
};

// A new drilling toolpath with a hole at the centre of each contour in group order, ordered by the
// sequencing settings, carrying the settings, dropped onto the job's model when the record asks
// for it and there is one, with the record's UUID when that is set.
DrillingResult MakeDrillingToolpath(const DrillingRequest& request);

// The holes dropped onto the model (each hole's depth below the material top taken below the
// model's surface there) as a new toolpath that takes over the toolpath's vectors, keys, UUID and
// group; none when either is missing or nothing came out.
std::unique_ptr<mcToolpath> ProjectDrillingToolpathOntoModel(const MachiningContext& job, mcToolpath* toolpath,
                                                             double tolerance);

// The settings, the form name and the vector filter's keys (when given) on the toolpath.
void WriteDrillToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath,
                                  const mcDrillParameterData& record, const mcSequencingData& sequencing,
                                  const utParameterRecord* filter);

// Fills the record, the sequencing, the filter and a copy of the tool from a drilling toolpath;
// false without a toolpath or a tool. It selects nothing: the caller picks the toolpath's
// vectors again where it needs them (SelectToolpathVectors on the document side). metric: the
// job's units, into which the lengths of old files are converted.
bool ReadDrillParametersFromToolpath(mcToolpath* toolpath, mcDrillParameterData& record, mcSequencingData& sequencing,
                                     utParameterRecord& filter, std::unique_ptr<mcTool>& tool, bool metric);
// The keys of a drilling toolpath, those of files older than the "_dpd" record included (their
// lengths converted into the job's units, metric).
void ReadDrillLegacyParameters(utParameterObject* object, mcDrillParameterData& record, mcSequencingData& sequencing,
                               utParameterRecord& filter, bool metric);
