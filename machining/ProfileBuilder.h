// The profile operation's plain part: turns contours into a profile toolpath (outside, inside or
// on the vector, with the inlay modes), checks depths and tool, writes the settings onto the
// toolpath so that it can be reopened or recalculated, and reads them back. It knows no document,
// no selection and no window: operations/ProfileBuilder.h gathers the document's selection and
// its holding tabs, shows the preview and hands the toolpath to the toolpath manager.
#pragma once
#include <memory>
#include <string>

#include "geometry/mcSequencingData.h"
#include "machining/BuildResult.h"
#include "machining/BuilderMessages.h"
#include "machining/MachiningContext.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcProfileParameterData.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcTabsData.h"
#include "toolpath/mcToolpathDepthData.h"
#include "toolpath/mcToolpathPosData.h"

class cmMeshModel;
class mcTool;
class mcToolpath;
class utParameterObject;
class utParameterRecord;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

struct ProfileBuildSettings;

// The settings records of a profile but its vector filter, which the forms keep beside them.
struct ProfileRecords {
    mcProfileParameterData record;
    mcTabsData tabs;
    mcRampingData ramping;
    mcLeadData leads;
    mcSequencingData sequencing;
    mcToolpathDepthData depths;

    // The records with the job position, the model and the filter, as a build from the document
    // takes them.
    ProfileBuildSettings ForBuild(const mcToolpathPosData& position, Borrowed<cmMeshModel> model,
                                  Borrowed<const utParameterRecord> filter = {}) const;
};

// What the document's half of the operation is handed: the records and the position by value,
// the rest lent for the build.
struct ProfileBuildSettings {
    ProfileRecords records{};
    mcToolpathPosData position{};
    Borrowed<const utParameterRecord> filter{};  // the vector filter: only written onto the toolpath
    // The job's model, onto which the toolpath is draped when the record asks for it; none keeps
    // the flat toolpath.
    Borrowed<cmMeshModel> model{};
};

inline ProfileBuildSettings ProfileRecords::ForBuild(const mcToolpathPosData& position, Borrowed<cmMeshModel> model,
                                                     Borrowed<const utParameterRecord> filter) const
{
    return {.records = *this, .position = position, .filter = filter, .model = model};
}

// Where the holding tabs of the profiled vectors come from: the document's vectors carry them, a
// job built without windows gives them as points.
class ProfileTabSource {
public:
    virtual ~ProfileTabSource() = default;
    // Whether any of the vectors has a tab.
    virtual bool HasTabs() const = 0;
    // Puts the tabs of each contour's vector (by the contour's UUID) onto the tool-centre contour,
    // offset from the vector by offset, as tabs width long and height high (flag: 3D tabs); false
    // when a contour names no vector or the sizes are not above 0.
    virtual bool RepositionTabs(vdContourGroup* group, double offset, double width, double height,
                                bool flag) const = 0;
};

extern const wchar_t* const ProfilePassDepthError;

// The inlay step as a profile's form settles it on Calculate, before a build: in profile mode 2 it
// lies above 0, less deep than the cut, and is of a width above 0, else the string id of the first
// rule it breaks (BuilderMessage::InlayStepTooDeep, InlayStepDepth, InlayStepWidth); in every
// other mode it is cleared. 0 when the record can be built.
unsigned SettleProfileInlayStep(mcProfileParameterData& record);

// The toolpath's name without the blanks around it, as the forms take it back.
std::wstring TrimmedToolpathName(const mcToolpath& toolpath);

// A V-bit, engraving, radiused engraving (or kind 10) tool cutting outside or inside at a depth.
bool CanSharpenProfileCorners(const mcTool* tool, const mcProfileParameterData& record);

// What a profile build takes.
struct ProfileRequest {
    MachiningContext job{};
    OwnedContours contours{};  // the vectors' contours, at Z 0
    Borrowed<const veEntityGroup> vectors{};  // kept with the toolpath
    ProfileRecords records{};
    mcToolpathPosData position{};
    Borrowed<const utParameterRecord> filter{};  // the vector filter: only written onto the toolpath
    Borrowed<const mcTool> tool{};
    // Where the holding tabs come from when the record asks for them (none: the vectors have none).
    Borrowed<const ProfileTabSource> tabs{};
    // The offsetting reports here; without it, a job that shows its own bars shows one. Either way
    // a cancel there ends the build with nothing.
    Borrowed<vdProgress> progress{};
    bool createPreview = false;
};

// What a profile build gives back: besides the toolpath and its preview, whether leads were
// trimmed; refused when the tool cannot sharpen corners that deep (its notice 359 says so). The
// notices in the order the build met them: 359; the offsetting's 690 and 723; the tabs' 351, 350
// and 724, the fluting's 686 and the pass-depth error (the last five told in silent builds too).
struct ProfileResult : BuildResult {
    bool leadsTrimmed = false;
};

// The question a profile asks before it builds, from a form only: string 127 when the material is
// thinner than the deepest cut (StartDepth + CutDepth, or the nose cone's depth below the start);
// empty when there is nothing to ask: the material is thick enough, the tool is a diamond drag, the
// job is wrapped round a rotary axis, or the sharpening check refuses the build anyway.
std::wstring ProfileMaterialQuestion(const MachiningContext& job, const mcTool& tool,
                                     const mcProfileParameterData& record);

// The whole profile: the sharpening check, the toolpath (with the second pass of the stepped
// inlay as a composite), draped onto the job's model when the record asks for it, with the
// record's UUID when that is set. It asks nothing: ProfileMaterialQuestion is asked first.
ProfileResult MakeProfileToolpath(ProfileRequest request);

// The toolpath draped over the model (its cutting runs follow the model's surface at their own
// depth, lifted to the safe height where the model has none) as a new toolpath that takes over the
// toolpath's vectors, keys, UUID and group; none when either is missing or nothing came out. The
// pocket and two-tool pocket builders drape theirs the same way.
std::unique_ptr<mcToolpath> ProjectProfileToolpathOntoModel(const MachiningContext& job, mcToolpath* toolpath,
                                                            cmMeshModel* model, double tolerance, vdProgress* progress);

// The records, the form name and the vector filter's keys (when given) on the toolpath.
void WriteProfileToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath, const ProfileRecords& records,
                                    const utParameterRecord* filter);

// The keys of a profile toolpath, those of old files without "_ppdVersion" included, the vector
// filter's (when given) among them; true. metric: the job's units, into which the lengths of old
// files are converted.
bool ReadProfileLegacyParameters(utParameterObject* object, ProfileRecords& records, utParameterRecord* filter,
                                 bool metric);
// Fills the records, the filter (when given) and a copy of the tool from a profile toolpath;
// false without a toolpath or a tool. It selects nothing. metric: the job's units.
bool ReadProfileParametersFromToolpath(mcToolpath* toolpath, ProfileRecords& records, utParameterRecord* filter,
                                       std::unique_ptr<mcTool>& tool, bool metric);
