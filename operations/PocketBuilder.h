// The pocket operation in the document: turns the selected closed vectors into a pocket through
// the plain builder (machining/PocketBuilder.h), with one tool or with a carving tool and a
// clearance tool, shows its preview and hands it to the toolpath manager. Free functions without
// state.
#pragma once
#include <memory>
#include <string>

#include "drawing/vcGeometryFilter.h"
#include "machining/PocketBuilder.h"

class cmMeshModel;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// Every setting of a pocket, as the form holds them and as they are read back from a toolpath.
struct PocketSettings : PocketRecords {
    vcGeometryFilter filter;

    PocketBuildSettings View(const mcToolpathPosData& position, cmMeshModel* model) const
    {
        return PocketRecords::View(position, model, &filter);
    }
};

// Builds from the document's selection and hands the result to the toolpath manager (which then
// owns it); null when nothing was built. With a second tool the pocket is the two-tool pocket: the
// first tool carves, the second clears the floor. A failed interactive rebuild of an existing
// toolpath removes that toolpath and says so; a failed silent rebuild leaves it as it was.
mcToolpath* BuildPocketToolpath(bool interactive, const PocketBuildSettings& settings, const mcTool* tool,
                                const mcTool* secondTool, vdProgress* progress, bool createPreview);

// One tool (MakeSingleToolPocket), added to the manager with its preview or, without one, the 3D
// view with the simulation; contours and vectors stay the caller's.
mcToolpath* BuildSingleToolPocket(bool interactive, vdContourGroup* contours, const veEntityGroup* vectors,
                                  const mcTool* tool, const PocketBuildSettings& settings, vdProgress* progress,
                                  bool createPreview);
// Two tools: sets up the carving record and the regions for the two-tool builder, then labels the
// pair as one pocket.
mcToolpath* PrepareTwoToolPocket(bool interactive, vdContourGroup* contours, const veEntityGroup* vectors,
                                 const mcTool* tool, const mcTool* secondTool, const PocketBuildSettings& settings,
                                 vdProgress* progress, bool createPreview);

// The read-back of a pocket toolpath into the form's settings (see the plain builder). It selects
// nothing (SelectToolpathVectors does).
bool ReadPocketParametersFromToolpath(mcToolpath* toolpath, PocketSettings& settings, std::unique_ptr<mcTool>& tool,
                                      std::unique_ptr<mcTool>& secondTool);
void ReadPocketToolpathKeys(mcToolpath* toolpath, PocketSettings& settings);
// Recalculates a pocket from its own keys without asking anything; the earlier toolpath stays when
// that fails. The toolpath manager calls it for "uiPocketMachineForm".
bool RebuildPocketToolpath(mcToolpath* toolpath, vdProgress* progress);
