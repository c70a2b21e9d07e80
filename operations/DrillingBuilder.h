// The drilling operation: one hole at the centre of each selected vector, drilled at once or in
// pecks. The builder turns the selection into a drilling toolpath, orders the holes, checks the
// depth against the material, writes the form's values onto the toolpath so that it can be
// reopened or recalculated, and hands it to the toolpath manager. Free functions without state.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "geometry/gePoint3.h"

class cmMeshModel;
class mcDrillParameterData;
class mcSequencingData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class utParameterObject;
class vcGeometryFilter;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// Message ids of the drilling operation.
constexpr unsigned IdsDrillNothingSelected = 102;
constexpr unsigned IdsDrillTooDeep = 127;
constexpr unsigned IdsDrillNoToolpath = 285;
constexpr unsigned IdsDrillNoCentre = 435;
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
DrillLevels ComputeDrillLevels(const mcDrillParameterData& record, const mcTool& tool,
                               const mcToolpathPosData& position);

// Builds from the document's selection and hands the result to the toolpath manager (which then
// owns it); null when nothing was built. A failed interactive rebuild of an existing toolpath
// removes that toolpath; a failed silent one leaves it as it was. model: the job's model, onto
// which the holes are dropped when the record asks for it (none keeps them at their depth).
mcToolpath* BuildDrillingToolpathFromSelection(bool interactive, const mcDrillParameterData& record,
                                               const mcSequencingData& sequencing,
                                               const mcToolpathPosData& position, const vcGeometryFilter& filter,
                                               const mcTool* tool, bool createPreview, cmMeshModel* model);

// A new drilling toolpath (owned by the caller) with a hole at the centre of each contour in
// group order, ordered by the sequencing settings; null when nothing came out. The contours and
// the group stay the caller's.
mcToolpath* BuildDrillingToolpath(vdContourGroup* contours, const veEntityGroup* group,
                                  const mcDrillParameterData& record, const mcSequencingData& sequencing,
                                  const mcToolpathPosData& position, const vcGeometryFilter& filter,
                                  const mcTool* tool, bool createPreview, cmMeshModel* model);

// The holes dropped onto the model (each hole's depth below the material top taken below the
// model's surface there) as a new toolpath that takes over the toolpath's vectors, keys, UUID and
// group; none when either is missing or nothing came out.
std::unique_ptr<mcToolpath> ProjectDrillingToolpathOntoModel(mcToolpath* toolpath, cmMeshModel* model,
                                                             double tolerance);

void WriteDrillToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath,
                                  const mcDrillParameterData& record, const mcSequencingData& sequencing,
                                  const vcGeometryFilter& filter);

// A square of the tool's width at each hole's depth as the toolpath's 2D preview; false without
// a toolpath, points, tool or open document.
bool AddDrillingPreview(const std::vector<gePoint3>& points, mcToolpath* toolpath, double topZ, const mcTool* tool);

// Fills the record, the sequencing, the filter and a copy of the tool from a drilling toolpath and
// selects its vectors; false without a toolpath or a tool.
bool ReadDrillParametersFromToolpath(mcToolpath* toolpath, mcDrillParameterData& record,
                                     mcSequencingData& sequencing, vcGeometryFilter& filter,
                                     std::unique_ptr<mcTool>& tool);
// The keys of a drilling toolpath, those of files older than the "_dpd" record included.
void ReadDrillLegacyParameters(utParameterObject* object, mcDrillParameterData& record,
                               mcSequencingData& sequencing, vcGeometryFilter& filter);
// Recalculates a drilling toolpath from its own keys without asking anything; the earlier
// toolpath stays when that fails. The toolpath manager calls it for "uiDrillForm".
bool RebuildDrillingToolpath(mcToolpath* toolpath, vdProgress* progress);
