// The profile operation in the document: turns the selected vectors into a profile toolpath
// through the plain builder (machining/ProfileBuilder.h) with the holding tabs of the vectors,
// shows its preview and hands it to the toolpath manager. Free functions without state.
#pragma once
#include <memory>
#include <string>

#include "drawing/vcGeometryFilter.h"
#include "machining/ProfileBuilder.h"
#include "operations/uiNoticePresenter.h"

class BramlexCadDoc;
class bcdJob;
class cmMeshModel;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class utParameterObject;
class mcProfileParameterData;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// Every setting of an operation as its form holds them and as they are read back from a toolpath:
// the records the plain builder reads and the vector filter the form keeps beside them.
template <typename Records>
struct FormSettings : Records {
    vcGeometryFilter filter;

    // What the build reads: the records with this filter.
    auto ForBuild(const mcToolpathPosData& position, cmMeshModel* model) const
    {
        return Records::ForBuild(position, model, &filter);
    }
};

struct ProfileSettings : FormSettings<ProfileRecords> {};

// The holding tabs of the document's selected vectors, or of the vectors named (a rebuild's).
class ProfileDocumentTabs : public ProfileTabSource {
public:
    explicit ProfileDocumentTabs(BramlexCadDoc& doc, const veEntityGroup* vectors = nullptr)
        : m_doc(doc), m_vectors(vectors)
    {
    }
    bool HasTabs() const override;
    bool RepositionTabs(vdContourGroup* group, double offset, double width, double height, bool flag) const override;

private:
    BramlexCadDoc& m_doc;
    const veEntityGroup* m_vectors;
};

// The document's vectors a machining operation works on: the selection's entity group and its
// contours at Z 0, as the plain builders take them.
struct GatheredVectors {
    std::unique_ptr<veEntityGroup> vectors;
    std::unique_ptr<vdContourGroup> contours;
    // A rebuild's vectors (ToolpathVectors), gathered in place of the selection, which stays as
    // the user left it; none: the selection.
    const veEntityGroup* stored = nullptr;

    // The selection's entity group (the stored vectors that still exist, when given; bitmaps left
    // out when asked); false, after telling message nothingSelected, when there is none.
    bool TakeSelection(BramlexCadDoc& doc, const uiNoticePresenter& presenter, unsigned nothingSelected,
                       bool skipBitmaps = false);
    // The vectors' contours at Z 0 without duplicates (with dropOpen, without open ones either);
    // false, after the document's message to a person, when none are left.
    bool TakeContours(BramlexCadDoc& doc, const uiNoticePresenter& presenter, bool dropOpen);
};

// Builds from the document's selection and hands the result to the toolpath manager (which then
// owns it); null when nothing was built. A failed rebuild of an existing toolpath that a person
// follows removes that toolpath; one without a person leaves it as it was, and so does a build the user
// stopped at a question (refused, when given, then tells). The two halves around the plain builder
// follow.
// vectors: a rebuild's (ToolpathVectors), gathered in place of the selection.
mcToolpath* BuildProfileToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter,
                                 const ProfileBuildSettings& settings, const mcTool* tool, vdProgress* progress,
                                 bool createPreview, bool* refused = nullptr, const veEntityGroup* vectors = nullptr);
// The gathering half: the selected vectors and their contours (duplicates left out; off the
// vectors, open ones too when there are closed ones). False, after telling why,
// when nothing is selected or nothing is left.
bool GatherProfileVectors(BramlexCadDoc& doc, const uiNoticePresenter& presenter, const mcProfileParameterData& record,
                          GatheredVectors& gathered);
// The question of the material too thin for the cut (ProfileMaterialQuestion), asked as a form
// asks it before the build; false when the user cancels (a run without a person goes on).
bool AskProfileMaterialQuestion(const uiNoticePresenter& presenter, const MachiningContext& job, const mcTool& tool,
                                const mcProfileParameterData& record);
// The hand-over half: a built toolpath goes to the toolpath manager (replacing the record's
// toolpath when it names one) with its preview; for none, a build a person follows that was neither
// refused nor cancelled removes the record's toolpath and says so. Answers the toolpath the
// manager now holds, or null.
mcToolpath* HandOverProfileToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter, ProfileResult built,
                                    const mcProfileParameterData& record, const mcTool* tool);

// Fills the settings and a copy of the tool from a profile toolpath; false without a toolpath or a
// tool. It selects nothing (SelectToolpathVectors does).
bool ReadProfileParametersFromToolpath(const bcdJob& job, mcToolpath* toolpath, ProfileSettings& settings,
                                       std::unique_ptr<mcTool>& tool);
// The keys of a profile toolpath, those of old files without "_ppdVersion" included; true.
bool ReadProfileLegacyParameters(const bcdJob& job, utParameterObject* object, ProfileSettings& settings);
// The vectors of doc a toolpath is made from: what its filter, when used, picks now, else those it
// was made from that still exist; none when there are none. It selects nothing.
std::unique_ptr<veEntityGroup> ToolpathVectors(BramlexCadDoc& doc, const vcGeometryFilter& filter,
                                               mcToolpath* toolpath);
// Selects in doc the vectors a toolpath was made from (or what its filter, when used, picks now):
// a form that reopens a toolpath shows them.
void SelectToolpathVectors(BramlexCadDoc& doc, const vcGeometryFilter& filter, mcToolpath* toolpath);
// Recalculates a profile toolpath of doc from its own keys without asking anything; the earlier
// toolpath stays when that fails. The toolpath manager calls it for "uiProfileMachineForm".
bool RebuildProfileToolpath(BramlexCadDoc& doc, mcToolpath* toolpath, vdProgress* progress);
