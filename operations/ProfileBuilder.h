// The profile operation: turns the selected vectors into a profile toolpath (outside, inside or on
// the vector, with the inlay modes), checks depths and tool, writes the form's values onto the
// toolpath so that it can be reopened or recalculated, and hands it to the toolpath manager.
// Free functions without state.
#pragma once
#include <memory>
#include <string>

#include "drawing/vcGeometryFilter.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcProfileParameterData.h"
#include "toolpath/mcRampingData.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcTabsData.h"
#include "toolpath/mcToolpathDepthData.h"

class BramlexCadDoc;
class cmMeshModel;
class mcLeadData;
class mcProfileParameterData;
class mcRampingData;
class mcSequencingData;
class mcTabsData;
class mcTool;
class mcToolpath;
class mcToolpathDepthData;
class mcToolpathPosData;
class vdContourGroup;
class vcGeometryFilter;
class utParameterObject;
class vdProgress;
class veEntityGroup;

struct ProfileBuildSettings {
    const mcProfileParameterData* record = nullptr;
    const mcTabsData* tabs = nullptr;
    const mcRampingData* ramping = nullptr;
    const mcLeadData* leads = nullptr;
    const mcSequencingData* sequencing = nullptr;
    const mcToolpathPosData* position = nullptr;
    const mcToolpathDepthData* depths = nullptr;
    const vcGeometryFilter* filter = nullptr;  // only written onto the toolpath
    // The job's model, onto which the toolpath is draped when the record asks for it; none keeps
    // the flat toolpath.
    cmMeshModel* model = nullptr;
};

// Every setting of a profile, as the form holds them and as they are read back from a toolpath.
struct ProfileSettings {
    mcProfileParameterData record;
    mcTabsData tabs;
    mcRampingData ramping;
    mcLeadData leads;
    mcSequencingData sequencing;
    vcGeometryFilter filter;
    mcToolpathDepthData depths;

    ProfileBuildSettings View(const mcToolpathPosData& position, cmMeshModel* model) const
    {
        return {&record, &tabs, &ramping, &leads, &sequencing, &position, &depths, &filter, model};
    }
};

// Message ids of the profile operation.
constexpr unsigned IdsProfileMaterialTooThin = 127;
constexpr unsigned IdsProfileNoToolpath = 285;
constexpr unsigned IdsProfileTabsZeroSize = 350;
constexpr unsigned IdsProfileNoTabs = 351;
constexpr unsigned IdsProfileTooDeepForSharpening = 359;
constexpr unsigned IdsProfileLeadsTrimmed = 440;
constexpr unsigned IdsProfileFlutingStepdown = 686;
constexpr unsigned IdsProfileTabsNotTransferred = 724;
constexpr unsigned IdsProfileOffsetting = 116;
extern const wchar_t* const ProfilePassDepthError;

// A V-bit, engraving, radiused engraving (or kind 10) tool cutting outside or inside at a depth.
bool CanSharpenProfileCorners(const mcTool* tool, const mcProfileParameterData& record);

// Builds from the document's selection and hands the result to the toolpath manager (which then
// owns it); null when nothing was built. A failed interactive rebuild of an existing toolpath
// removes that toolpath; a failed silent rebuild leaves it as it was.
mcToolpath* BuildProfileToolpath(bool interactive, const ProfileBuildSettings& settings, const mcTool* tool,
                                 vdProgress* progress, bool createPreview);

// One profile toolpath from the contours (taken over and deleted on every path); null when nothing
// came out. leadsTrimmed, preview (when given) and typeString are outputs. The offsetting reports
// to progress; an interactive build without one shows a bar of its own. Either way a cancel
// there ends the build with nothing (cancelled tells).
mcToolpath* BuildProfileToolpathFromContours(vdContourGroup* contours, const veEntityGroup* vectors,
                                             const mcTool* tool, const ProfileBuildSettings& settings,
                                             bool& leadsTrimmed, vdContourGroup** preview,
                                             std::wstring& typeString, bool interactive,
                                             vdProgress* progress = nullptr, bool* cancelled = nullptr);

// The toolpath draped over the model (its cutting runs follow the model's surface at their own
// depth, lifted to the safe height where the model has none) as a new toolpath that takes over the
// toolpath's vectors, keys, UUID and group; none when either is missing or nothing came out. The
// pocket and two-tool pocket builders drape theirs the same way.
std::unique_ptr<mcToolpath> ProjectProfileToolpathOntoModel(mcToolpath* toolpath, cmMeshModel* model,
                                                            double tolerance, vdProgress* progress);

void WriteProfileToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath,
                                    const ProfileBuildSettings& settings);

// Fills the settings and a copy of the tool from a profile toolpath and selects its vectors;
// false without a toolpath, an open document or a tool.
bool ReadProfileParametersFromToolpath(mcToolpath* toolpath, ProfileSettings& settings,
                                       std::unique_ptr<mcTool>& tool);
// The keys of a profile toolpath, those of old files without "_ppdVersion" included; true.
bool ReadProfileLegacyParameters(utParameterObject* object, ProfileSettings& settings);
// Selects the vectors a toolpath was made from; false without an open document.
bool SelectToolpathVectors(const vcGeometryFilter& filter, mcToolpath* toolpath);
// Recalculates a profile toolpath from its own keys without asking anything; the earlier
// toolpath stays when that fails. The toolpath manager calls it for "uiProfileMachineForm".
bool RebuildProfileToolpath(mcToolpath* toolpath, vdProgress* progress);

