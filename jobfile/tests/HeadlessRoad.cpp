/*
 * Turns the layers of a drawing into a profile, a pocket and a drilling toolpath without any form,
 * then writes a toolpath's G-code. FirstJobAsTyped fills in the records and tools, BuildFirstJob
 * passes them to the three builders, and each finished toolpath goes to the global
 * theToolpathManager, from which SaveGCode fetches it by index. UsePost has to succeed before
 * SaveGCode, because the two share one post-processor kept for the whole process. A builder that
 * fails returns false with a reason in error that starts with its operation's name.
 */
#include "jobfile/tests/HeadlessRoad.h"

#include <utility>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "import/reader/dxfReader.h"
#include "machining/BuildRules.h"
#include "machining/DrillingBuilder.h"
#include "machining/ProfileTabs.h"
#include "machining/tests/BuilderJob.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utParameterRecord.h"
#include "util/utUuid.h"

namespace headless_road {
namespace {
using builder_job::StarterTool;

// The vector filter of the forms is only written onto the toolpaths: a job without forms has none.
struct NoFilter : utParameterRecord {
    // Reports success without writing anything, so a toolpath carries no filter settings; only a
    // null object counts as a failure.
    bool WriteParameters(utParameterObject* object) const override { return object != nullptr; }
    bool ReadParameters(utParameterObject*) override { return false; }
};

// Passes ownership to the manager, or leaves the reason in error with what as its prefix.
bool Add(std::unique_ptr<mcToolpath> toolpath, const wchar_t* what, std::wstring& error)
{
    if (!toolpath) {
        error = std::wstring(what) + L": no toolpath";
        return false;
    }
    // The pointer is only lent until the manager accepts it: after a refusal the unique_ptr still
    // deletes the toolpath, and after acceptance it must let go or the toolpath would be deleted
    // twice.
    if (!theToolpathManager.AddToolpath(toolpath.get())) {
        error = std::wstring(what) + L": the manager refused it";
        return false;
    }
    toolpath.release();  // the manager holds it now
    return true;
}
}  // namespace

// The tools come from StarterTool by name and may be null, while BuildFirstJob dereferences all
// three, so a caller checks them first.
FirstJob FirstJobAsTyped()
{
    FirstJob job;
    job.profileTool = StarterTool(L"End Mill (6 mm)");
    if (job.profileTool)
        job.profileTool->GetToolData().SetStepdown(6.0);
    // Cloned after the stepdown is set, so the copy is taken from a tool that already steps down
    // by 6.0; being a separate object, it can be changed without touching the profile's tool.
    job.pocketTool = job.profileTool ? job.profileTool->Clone(true) : nullptr;
    job.drillingTool = StarterTool(L"Drill (6 mm)");

    ProfileRecords& p = job.profile;
    // Called before the fields below are filled in, so that the values typed here have the last
    // word.
    NewProfileRules(p);
    p.record.m_toolpathName = L"Profile 1";
    p.record.m_type = mcProfileOutside;
    p.record.m_cutDepth = 18.0;
    p.record.m_useTabs = true;
    p.record.m_tabLength = 10.0;
    p.record.m_tabThickness = 3.0;
    // Repeats the cut depth and the tool's stepdown from above: 18.0 / 6.0 gives three steps. A
    // change to either number has to be made here too.
    p.depths.CalculatePasses(18.0, 6.0);
    p.depths.m_calculated = true;

    job.pocket.record.m_toolpathName = L"Pocket 1";
    job.pocket.record.m_cutDepth = 3.0;

    job.drilling.m_toolpathName = L"Drilling 1";
    job.drilling.m_cutDepth = 18.0;
    job.drilling.m_peckDrill = false;

    // The block's 18 equals the cut depth of the profile and the drilling; a deeper cut would be
    // refused by the builders.
    job.material.Define(true, 600, 400, 18, mcMaterialBlock::XYBottomLeft, {0, 0}, mcMaterialBlock::ZSurface);
    for (mcToolpathPosData* position : {&job.profilePosition, &job.pocketPosition, &job.drillingPosition})
        position->CheckValues();
    return job;
}

// A missing layer and an empty one give the same error. tabsPerVector and firstTabAtStart count
// only when the record asks for tabs.
bool BuildProfile(const MachiningContext& job, const Drawing& drawing, const std::wstring& layer, const ProfileRecords& records, const mcTool& tool,
                  const mcToolpathPosData& position, int tabsPerVector, bool firstTabAtStart, std::wstring& error)
{
    const NoFilter filter;
    std::unique_ptr<vdContourGroup> vectors = drawing.Contours(layer);
    if (!vectors || vectors->IsEmpty()) {
        error = L"profile: the drawing has no layer " + layer;
        return false;
    }
    // Placed while vectors is still held here, since the group is moved into the build below.
    // Without tabs the list stays empty but is passed all the same.
    ProfileTabPoints tabs;
    if (records.record.m_useTabs)
        tabs.AddEvenlySpaced(*vectors, tabsPerVector, firstTabAtStart);
    // A cut deeper than the material is refused, as the question's default answer does; the notices
    // (which ask nothing) leave the toolpath as it was built.
    if (!ProfileMaterialQuestion(job, tool, records.record).empty()) {
        error = L"profile: deeper than the material";
        return false;
    }
    ProfileResult profile = MakeProfileToolpath({.job = job,
                                                 .contours = std::move(vectors),
                                                 .records = records,
                                                 .position = position,
                                                 .filter = &filter,
                                                 .tool = &tool,
                                                 .tabs = &tabs,
                                                 .createPreview = true});
    return Add(std::move(profile.toolpath), L"profile", error);
}

bool BuildPocket(const MachiningContext& job, const Drawing& drawing, const std::wstring& layer, const PocketRecords& records, const mcTool& tool,
                 const mcToolpathPosData& position, std::wstring& error)
{
    const NoFilter filter;
    std::unique_ptr<vdContourGroup> vectors = drawing.Contours(layer);
    BuildNotices notices;
    // Takes the vectors over. A missing layer and a boundary that could not be made both end as
    // null, and the first notice, if there is one, says why.
    std::unique_ptr<vdContourGroup> boundary =
        vectors ? MakePocketBoundary(job, std::move(vectors), records.record, &tool, nullptr, notices) : nullptr;
    if (!boundary) {
        error = L"pocket: no boundary on layer " + layer + (notices.empty() ? L"" : L": " + notices[0].text);
        return false;
    }
    PocketResult built = MakeSingleToolPocket({.job = job,
                                               .boundary = *boundary,
                                               .records = records,
                                               .position = position,
                                               .filter = &filter,
                                               .tool = &tool,
                                               .createPreview = true});
    // Known only after the build; returning here drops the finished toolpath with built, so the
    // manager never sees it.
    if (built.Question()) {
        error = L"pocket: deeper than the material";
        return false;
    }
    return Add(std::move(built.toolpath), L"pocket", error);
}

// Only a missing layer is refused here; a layer without holes goes on to the builder. The group
// stays owned by this function, as the builder gets a plain pointer.
bool BuildDrilling(const MachiningContext& job, const Drawing& drawing, const std::wstring& layer, const mcDrillParameterData& record,
                   const mcSequencingData& sequencing, const mcTool& tool, const mcToolpathPosData& position,
                   std::wstring& error)
{
    const NoFilter filter;
    std::unique_ptr<vdContourGroup> holes = drawing.Contours(layer);
    if (!holes) {
        error = L"drilling: the drawing has no layer " + layer;
        return false;
    }
    DrillingResult built = MakeDrillingToolpath({.job = job,
                                                 .contours = holes.get(),
                                                 .record = record,
                                                 .sequencing = sequencing,
                                                 .position = position,
                                                 .filter = &filter,
                                                 .tool = &tool});
    // Stricter than the profile, which lets notices pass: here one notice of whatever kind refuses
    // the toolpath.
    if (!built.notices.empty()) {
        error = L"drilling: " + (built.Question() ? std::wstring(L"deeper than the material") : built.notices[0].text);
        return false;
    }
    return Add(std::move(built.toolpath), L"drilling", error);
}

// Builds in the order profile, pocket, drilling and stops at the first failure; toolpaths added
// before it stay with the manager.
bool BuildFirstJob(const Drawing& drawing, const FirstJob& job, std::wstring& error)
{
    MachiningContext context;
    context.material = job.material;
    context.metric = job.material.IsMetric();
    context.unitLabel = context.metric ? L"mm" : L"inches";
    // The toolpaths stand on the job's block.
    mcToolpathPosData profilePosition = job.profilePosition, pocketPosition = job.pocketPosition,
                      drillingPosition = job.drillingPosition;
    // Set on copies, because job is const and its own positions must stay as they were typed.
    for (mcToolpathPosData* position : {&profilePosition, &pocketPosition, &drillingPosition})
        position->SetMaterial(&job.material);
    return BuildProfile(context, drawing, L"Outline", job.profile, *job.profileTool, profilePosition, job.tabsPerVector,
                        job.firstTabAtStart, error) &&
        BuildPocket(context, drawing, L"Letter", job.pocket, *job.pocketTool, pocketPosition, error) &&
        BuildDrilling(context, drawing, L"Holes", job.drilling, job.drillingSequencing, *job.drillingTool, drillingPosition,
                      error);
}

}  // namespace headless_road

namespace headless_road {
namespace {
// Made on first use and kept until the program ends, so the post chosen by one call is there for
// the next.
mcPostPInfo& ChosenPost()
{
    static mcPostPInfo post;
    return post;
}
}  // namespace

bool UsePost(const std::filesystem::path& folder, const std::wstring& name)
{
    return jobfile::FindPost(folder, name, ChosenPost());
}

// Returns an empty string and writes nothing when the manager has no toolpath at index; the
// manager keeps ownership.
std::string SaveGCode(int index, const std::filesystem::path& path)
{
    mcToolpath* toolpath = theToolpathManager.GetToolpath(index);
    return toolpath ? jobfile::SaveGCode({toolpath}, ChosenPost(), path) : std::string();
}
}  // namespace headless_road
