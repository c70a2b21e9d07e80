#include "jobfile/JobKinds.h"
#include "jobfile/JobNumbers.h"

#include <memory>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "jobfile/JobFile.h"
#include "machining/DrillingBuilder.h"
#include "machining/PocketBuilder.h"
#include "machining/ProfileBuilder.h"
#include "machining/ProfileTabs.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "util/utAppServices.h"
#include "util/utParameter.h"
#include "util/utParameterObject.h"
#include "util/utParameterRecord.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"

namespace jobfile {
namespace {

// The records of an operation written into one object, so that a stored key can be set by its
// name whatever record it belongs to.
struct Keys : utParameterObject {
    // Each setting given the type its key has in the object; false with the first that does not fit.
    bool Apply(const Operation& operation, std::string& error)
    {
        for (const StoredSetting& setting : operation.settings) {
            utParameter* found = nullptr;
            const std::wstring name = utUtf8ToWide(setting.key);
            for (size_t i = 0; i < m_parameters.GetCount() && !found; ++i)
                if (utSameTextNoCase(m_parameters.GetAt(i)->GetName(), name))
                    found = m_parameters.GetAt(i);
            const std::string where = "line " + std::to_string(setting.line) + ": ";
            if (!found) {
                error = where + "a " + operation.section + " stores no key \"" + setting.key + "\"";
                return false;
            }
            double number = 0.0;
            int whole = 0;
            switch (found->GetType()) {
            case utParamDouble:
                if (!ToDouble(setting.value, number))
                    return error = where + setting.key + " takes a number", false;
                SetDouble(found->GetName(), number);
                break;
            case utParamInt:
                if (!ToInt(setting.value, whole))
                    return error = where + setting.key + " takes a whole number", false;
                SetInt(found->GetName(), whole);
                break;
            case utParamBool:
                if (setting.value == "yes" || setting.value == "no")
                    whole = setting.value == "yes";
                else if (!ToInt(setting.value, whole))
                    return error = where + setting.key + " takes yes or no (1 or 0)", false;
                SetBool(found->GetName(), whole != 0);
                break;
            case utParamString:
                SetString(found->GetName(), utUtf8ToWide(setting.value));
                break;
            default:
                return error = where + setting.key + " cannot be set from a job file", false;
            }
        }
        return true;
    }
};

// The records written into one object, the operation's settings put over them and the records
// read back.
template <class... Records>
bool Settle(const Operation& operation, std::string& error, Records&... records)
{
    Keys keys;
    (records.WriteParameters(&keys), ...);
    if (!keys.Apply(operation, error))
        return false;
    (records.ReadParameters(&keys), ...);
    return true;
}

// The vector filter of the forms is only written onto the toolpaths: a job without forms has none.
struct NoFilter : utParameterRecord {
    bool WriteParameters(utParameterObject* object) const override { return object != nullptr; }
    bool ReadParameters(utParameterObject*) override { return false; }
};

bool Add(std::unique_ptr<mcToolpath> toolpath, std::string& error)
{
    if (!toolpath)
        return error = "no toolpath came out", false;
    if (!theToolpathManager.AddToolpath(toolpath.get()))
        return error = "the toolpath manager refused the toolpath", false;
    toolpath.release();  // the manager holds it now
    return true;
}

// The builder's notices as the job's notices, one text each.
void TakeNotices(const BuildNotices& notices, std::vector<std::string>& into)
{
    for (const BuildNotice& notice : notices)
        into.push_back(utWideToUtf8(notice.text));
}

bool BuildProfile(const KindBuild& build, std::string& error)
{
    std::unique_ptr<vdContourGroup> vectors(build.vectors);
    ProfileRecords records;
    if (!Settle(build.operation, error, records.record, records.tabs, records.ramping, records.leads,
                records.sequencing))
        return false;
    if (const unsigned problem = SettleProfileInlayStep(records.record))
        return error = utWideToUtf8(utGetString(problem)), false;
    // The passes as the form calculates them from the cut depth and the tool's stepdown.
    records.depths.CalculatePasses(records.record.m_cutDepth, build.tool.GetToolData().GetStepdown());
    records.depths.m_calculated = true;
    // The tabs placed evenly on each vector, as the tab form places them, the first at its start.
    ProfileTabPoints tabs;
    if (records.record.m_useTabs)
        tabs.AddEvenlySpaced(*vectors, build.operation.tabsPerVector > 0 ? build.operation.tabsPerVector : 4, true);
    // The question's default answer is Cancel: a job file cannot answer it, so the cut is refused.
    if (!ProfileMaterialQuestion(build.job, build.tool, records.record).empty())
        return error = "it would cut deeper than the material is thick", false;
    const NoFilter filter;
    ProfileBuildResult profile = MakeProfileToolpath(build.job, vectors.release(), nullptr, &build.tool,
                                                     records.View(build.position, nullptr, &filter), &tabs, nullptr,
                                                     true);
    TakeNotices(profile.notices, build.notices);
    if (!profile.toolpath && !profile.notices.empty()) {
        build.notices.pop_back();  // told as the mistake
        return error = utWideToUtf8(profile.notices.back().text), false;
    }
    return Add(std::move(profile.toolpath), error);
}

bool BuildPocket(const KindBuild& build, std::string& error)
{
    std::unique_ptr<vdContourGroup> vectors(build.vectors);
    PocketRecords records;
    if (!Settle(build.operation, error, records.record, records.sequencing))
        return false;
    BuildNotices notices;
    std::unique_ptr<vdContourGroup> boundary =
        MakePocketBoundary(build.job, vectors.release(), records.record, &build.tool, nullptr, notices);
    TakeNotices(notices, build.notices);
    if (!boundary && !notices.empty()) {
        build.notices.pop_back();  // told as the mistake
        return error = utWideToUtf8(notices.back().text), false;
    }
    if (!boundary)
        return error = "the layer holds no closed boundary to pocket", false;
    const NoFilter filter;
    PocketBuild pocket = MakeSingleToolPocket(build.job, boundary.get(), nullptr, &build.tool,
                                              records.View(build.position, nullptr, &filter), nullptr, true);
    if (pocket.deeperThanMaterial)
        return error = "it would cut deeper than the material is thick", false;
    return Add(std::move(pocket.toolpath), error);
}

bool BuildDrilling(const KindBuild& build, std::string& error)
{
    std::unique_ptr<vdContourGroup> holes(build.vectors);
    mcDrillParameterData record;
    mcSequencingData sequencing;
    if (!Settle(build.operation, error, record, sequencing))
        return false;
    const NoFilter filter;
    DrillingBuild built =
        MakeDrillingToolpath(build.job, holes.get(), nullptr, record, sequencing, build.position, filter, &build.tool);
    if (!built.notices.empty())
        return error = utWideToUtf8(built.notices[0].text), false;
    if (built.deeperThanMaterial)
        return error = "the holes go deeper than the material", false;
    return Add(std::move(built.toolpath), error);
}

// The plain settings shared by the kinds whose stored keys start with prefix.
std::vector<PlainKey> Common(const std::string& prefix, std::vector<PlainKey> own)
{
    auto stored = [&](const char* key) { return prefix + key; };
    std::vector<PlainKey> keys = {{"name", stored("ToolpathName"), {}},
                                  {"cut depth", stored("CutDepth"), {}},
                                  {"start depth", stored("StartDepth"), {}}};
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

}  // namespace

const std::vector<JobKind>& JobKinds()
{
    static const std::vector<JobKind> kinds = [] {
        std::vector<JobKind> table = {
            {mcOperationKind::Profile,
             Common("_ppd", {{"side", "_ppdProfileType", {{"outside", "0"}, {"inside", "1"}, {"on", "2"}}},
                             {"allowance", "_ppdAllowance", {}},
                             {"tabs", "_ppdUseTabs", {{"yes", "1"}, {"no", "0"}}},
                             {"tab length", "_ppdTabLength", {}},
                             {"tab thickness", "_ppdTabThickness", {}}}),
             &BuildProfile},
            {mcOperationKind::Pocket,
             Common("_pkpd", {{"strategy", "_pkpdDoRaster", {{"offset", "0"}, {"raster", "1"}}},
                              {"raster angle", "_pkpdRasterAngle", {}},
                              {"allowance", "_pkpdAllowance", {}}}),
             &BuildPocket},
            {mcOperationKind::Drilling,
             Common("_dpd", {{"peck", "_dpdPeckDrill", {{"yes", "1"}, {"no", "0"}}},
                             {"retract gap", "_dpdRetractGap", {}}}),
             &BuildDrilling},
            {mcOperationKind::QuickEngrave, {}, nullptr},
            {mcOperationKind::Imported, {}, nullptr},
        };
        return table;
    }();
    return kinds;
}

const JobKind& JobKindOf(mcOperationKind kind)
{
    return JobKinds()[static_cast<size_t>(kind)];
}

}  // namespace jobfile
