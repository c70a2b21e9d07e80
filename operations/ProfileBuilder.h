// The profile operation in the document: turns the selected vectors into a profile toolpath
// through the plain builder (machining/ProfileBuilder.h) with the holding tabs of the vectors,
// shows its preview and hands it to the toolpath manager. Free functions without state.
#pragma once
#include <memory>
#include <string>

#include "drawing/vcGeometryFilter.h"
#include "machining/ProfileBuilder.h"

class BramlexCadDoc;
class cmMeshModel;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class utParameterObject;
class vdContourGroup;
class vdProgress;

// Every setting of a profile, as the form holds them and as they are read back from a toolpath.
struct ProfileSettings : ProfileRecords {
    vcGeometryFilter filter;

    ProfileBuildSettings View(const mcToolpathPosData& position, cmMeshModel* model) const
    {
        return ProfileRecords::View(position, model, &filter);
    }
};

// The holding tabs of the document's selected vectors.
class ProfileDocumentTabs : public ProfileTabSource {
public:
    explicit ProfileDocumentTabs(BramlexCadDoc& doc) : m_doc(doc) {}
    bool HasTabs() const override;
    bool RepositionTabs(vdContourGroup* group, double offset, double width, double height, bool flag) const override;

private:
    BramlexCadDoc& m_doc;
};

// Builds from the document's selection and hands the result to the toolpath manager (which then
// owns it); null when nothing was built. A failed interactive rebuild of an existing toolpath
// removes that toolpath; a failed silent rebuild leaves it as it was.
mcToolpath* BuildProfileToolpath(bool interactive, const ProfileBuildSettings& settings, const mcTool* tool,
                                 vdProgress* progress, bool createPreview);

// Fills the settings and a copy of the tool from a profile toolpath; false without a toolpath, an
// open document or a tool. It selects nothing (SelectToolpathVectors does).
bool ReadProfileParametersFromToolpath(mcToolpath* toolpath, ProfileSettings& settings,
                                       std::unique_ptr<mcTool>& tool);
// The keys of a profile toolpath, those of old files without "_ppdVersion" included; true.
bool ReadProfileLegacyParameters(utParameterObject* object, ProfileSettings& settings);
// Selects the vectors a toolpath was made from; false without an open document.
bool SelectToolpathVectors(const vcGeometryFilter& filter, mcToolpath* toolpath);
// Recalculates a profile toolpath from its own keys without asking anything; the earlier
// toolpath stays when that fails. The toolpath manager calls it for "uiProfileMachineForm".
bool RebuildProfileToolpath(mcToolpath* toolpath, vdProgress* progress);
