#include "jobfile/JobKinds.h"
#include "jobfile/JobNumbers.h"

#include <array>
#include <memory>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "jobfile/JobFile.h"
#include "jobfile/JobToolChecks.h"
#include "machining/BuildRules.h"
#include "machining/DrillingBuilder.h"
#include "machining/FormChecks.h"
#include "machining/PocketBuilder.h"
#include "machining/ProfileBuilder.h"
#include "machining/ProfileTabs.h"
#include "machining/QuickEngraveBuilder.h"
#include "machining/TwoToolPocketBuilder.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcTabsData.h"
#include "toolpath/mcToolpath.h"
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

// The records of an operation written into one object, so that a setting reaches its record by the
// key it is stored under (the job file names only the forms' fields: JobFile.cpp translates them).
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
            // The key as the job file writes it ("fewest tabs"), not the one it is stored under.
            const std::string named =
                setting.written.empty() ? setting.key : setting.written.substr(0, setting.written.find(" = "));
            if (!found) {
                error = where + "a " + operation.section + " stores no key \"" + setting.key + "\"";
                return false;
            }
            double number = 0.0;
            int whole = 0;
            switch (found->GetType()) {
            case utParamDouble:
                if (!ToDouble(setting.value, number))
                    return error = where + named + " takes a number", false;
                SetDouble(found->GetName(), number);
                break;
            case utParamInt:
                if (!ToInt(setting.value, whole))
                    return error = where + named + " takes a whole number", false;
                SetInt(found->GetName(), whole);
                break;
            case utParamBool:
                if (setting.value == "yes" || setting.value == "no")
                    whole = setting.value == "yes";
                else if (!ToInt(setting.value, whole))
                    return error = where + named + " takes yes or no (1 or 0)", false;
                SetBool(found->GetName(), whole != 0);
                break;
            case utParamString:
                SetString(found->GetName(), utUtf8ToWide(setting.value));
                break;
            default: return error = where + named + " cannot be set from a job file", false;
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

// A toolpath of the build kept in the job's list, in the order they go out.
bool Keep(const KindBuild& build, std::unique_ptr<mcToolpath> toolpath, std::string& error)
{
    if (!toolpath)
        return error = "no toolpath came out", false;
    // The builders refuse such a toolpath themselves, with the same words: this holds whatever
    // kind comes next.
    if (const FormRefusal refusal = CheckToolpathMoves(*toolpath))
        return error = utWideToUtf8(refusal.text), false;
    // A toolpath whose moves would pass what one toolpath holds (2 GB) comes out without any: an
    // empty G-code file is no success.
    const mcMoveStatistics& moves = toolpath->GetMoveStatistics();
    if (!(moves.feedLength > 0.0) && !(moves.plungeLength > 0.0))
        return error = "the toolpath came out without a cutting move (more moves than a toolpath holds, or nothing "
                       "left to cut): give the tool a larger stepdown or stepover, or fewer passes",
               false;
    build.toolpaths.push_back(std::move(toolpath));
    return true;
}

// The builder's informations as the job's notices, one text each (a job file cannot answer a
// question: each builder refuses the cut its question asks about).
void TakeNotices(const BuildNotices& notices, std::vector<std::string>& into)
{
    for (const BuildNotice& notice : notices)
        if (notice.kind == BuildNoticeKind::Information)
            into.push_back(utWideToUtf8(notice.text));
}

// The name the kind's form proposes when the job gives none ("Pocket 1").
void ProposeName(const KindBuild& build, std::wstring& name, ToolpathNameKind kind, unsigned pattern)
{
    if (name.empty())
        name = build.names.Propose(kind, pattern, build.nameUsed);
}

// The names the drilling and quick engraving forms propose, by string id.
constexpr unsigned kDrillingNames = 356, kQuickEngraveNames = 496;

// The operation's setting stored under the key, given by its plain name or as stored; null when
// the job file does not give it.
const StoredSetting* Given(const Operation& operation, const char* stored)
{
    for (const StoredSetting& setting : operation.settings)
        if (utSameTextNoCase(utUtf8ToWide(setting.key), utUtf8ToWide(stored)))
            return &setting;
    return nullptr;
}

// The plain name of the stored key among the kind's settings, for a message.
std::string PlainName(const Operation& operation, const char* stored)
{
    for (const PlainKey& key : JobKindOf(operation.kind->kind).plainKeys)
        if (utSameTextNoCase(utUtf8ToWide(key.stored), utUtf8ToWide(stored)))
            return key.name;
    return stored;
}

// The line of the setting a limit comes from: the value given in the job file, else the tool's
// line when the tool's own value is at fault (from its database or its size), else the section's.
int LimitLine(const Operation& operation, FormField field)
{
    const auto given = [&operation](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (const StoredSetting* setting = Given(operation, key))
                return setting->line;
        return 0;
    };
    int line = 0;
    switch (field) {
    case FormField::None: break;
    case FormField::Stepdown: line = operation.stepdownLine ? operation.stepdownLine : operation.toolLine; break;
    case FormField::Stepover:
        // A quick engraving's fill steps by its own stepover when it gives one.
        line = given({"_pkpdEngravingStepover"});
        if (line == 0)
            line = operation.stepoverLine ? operation.stepoverLine : operation.toolLine;
        break;
    case FormField::ClearanceStepdown:
        line = operation.clearanceStepdownLine ? operation.clearanceStepdownLine : operation.clearanceToolLine;
        break;
    case FormField::ClearanceStepover:
        line = operation.clearanceStepoverLine ? operation.clearanceStepoverLine : operation.clearanceToolLine;
        break;
    case FormField::Allowance: line = given({"_pkpdAllowance", "_ppdAllowance"}); break;
    case FormField::InlayStepWidth: line = given({"_ppdInlayStepWidth", "_ppdAllowance"}); break;
    }
    return line > 0 ? line : operation.line;
}

// False with the refusal in the runner's words when the form would refuse to build; a limit at the
// line of the setting it comes from.
bool Accepted(const KindBuild& build, const FormRefusal& refusal, const std::string& what, std::span<const int> kinds,
              std::string& error)
{
    if (!refusal)
        return true;
    if (refusal.kind == FormRefusalKind::Setting && refusal.field != FormField::None)
        error = "line " + std::to_string(LimitLine(build.operation, refusal.field)) + ": " + utWideToUtf8(refusal.text);
    else
        error = RefusalText(build.operation, refusal, what, kinds);
    return false;
}

// False with "line N: key = value why" for the first of the stored keys the operation gives: a
// field its form hides with the other settings given.
bool NoneGiven(const Operation& operation, std::initializer_list<const char*> keys, const std::string& why,
               std::string& error)
{
    for (const char* key : keys)
        if (const StoredSetting* given = Given(operation, key))
            return error = "line " + std::to_string(given->line) + ": " + given->written + " " + why, false;
    return true;
}

// The rules of the profile's mode (an inlay mode cuts on its own side), refusing what its form does
// not show in that mode: another side, or the stepped inlay's step in any other mode.
bool SettleProfileMode(const Operation& operation, mcProfileParameterData& record, std::string& error)
{
    const int side = ProfileModeSide(record.m_profileMode);
    const StoredSetting* mode = Given(operation, "_ppdProfileMode");
    if (side >= 0 && record.m_type != side &&
        !NoneGiven(operation, {"_ppdProfileType"},
                   "cannot be set with " + (mode ? mode->written : std::string("this mode")) +
                       ": an inlay profile cuts " + (side == 0 ? "outside" : "inside") + ", as its form does",
                   error))
        return false;
    if (record.m_profileMode != 2 &&
        !NoneGiven(operation, {"_ppdInlayStepDepth", "_ppdInlayStepWidth"},
                   "is a setting of the stepped inlay only (" + PlainName(operation, "_ppdProfileMode") +
                       " = stepped inlay)",
                   error))
        return false;
    ApplyProfileModeRules(record);
    return true;
}

// The tab form places tabs either by number or by spacing, never both: with a spacing they go by
// distance, and the fewest and most tabs count only then.
bool SettleTabsByDistance(const Operation& operation, mcTabsData& tabs, std::string& error)
{
    const bool spacing = Given(operation, "tabsTabDistance") != nullptr;
    if (operation.tabsPerVector > 0 &&
        !NoneGiven(operation, {"tabsTabDistance"},
                   "places the tabs by distance, tabs per vector by number: the tab form takes one of them", error))
        return false;
    if (!spacing && !NoneGiven(operation, {"tabsMinNumTabs", "tabsMaxNumTabs"},
                               "counts only with tabs placed by distance (" +
                                   PlainName(operation, "tabsTabDistance") + ")",
                               error))
        return false;
    tabs.m_autoType = spacing ? 1 : 0;
    return true;
}

// The pass depth editor's settings: N equal passes or the tool's stepdown kept, never both (its
// equal passes clear the keep); a last pass thinner than the cut.
bool SettlePassSettings(const Operation& operation, const mcProfileParameterData& record, mcToolpathDepthData& depths,
                        std::string& error)
{
    if (operation.equalPasses > 0 && depths.m_keepToolStepdown &&
        !NoneGiven(operation, {"_mctddKeepToolStepdown"},
                   "and passes (line " + std::to_string(operation.equalPassesLine) +
                       ") are two ways to pass: the pass depth editor takes one of them",
                   error))
        return false;
    if (Given(operation, "_mctddLastPassThickness")) {
        depths.m_useLastPassThickness = true;
        if (!(depths.m_lastPassThickness < record.m_cutDepth) &&
            !NoneGiven(operation, {"_mctddLastPassThickness"}, "is not less than the cut depth", error))
            return false;
    }
    return true;
}

bool BuildProfile(const KindBuild& build, std::string& error)
{
    std::unique_ptr<vdContourGroup> vectors(build.vectors);
    ProfileRecords records;
    DefaultSequencing(records.sequencing);
    NewProfileRules(records);
    // The tabs by number, four on each vector, the first at its start, unless the job says otherwise.
    records.tabs.m_autoType = 0;
    records.tabs.m_numTabs = build.operation.tabsPerVector > 0 ? build.operation.tabsPerVector : 4;
    records.tabs.m_tabAtStart = true;
    if (!Settle(build.operation, error, records.record, records.tabs, records.ramping, records.leads,
                records.sequencing, records.depths))
        return false;
    if (!SettleTabsByDistance(build.operation, records.tabs, error) ||
        !SettlePassSettings(build.operation, records.record, records.depths, error))
        return false;
    // The form's ramps are always of one kind.
    records.ramping.m_rampingType = mcRampZigZag;
    if (!SettleProfileMode(build.operation, records.record, error))
        return false;
    const int mode = records.record.m_profileMode;
    if (!Accepted(build, CheckProfileForm(records.record, &build.tool, build.job.metric),
                  mode == 0 ? "a profile" : "an inlay profile", ProfileToolKinds(mode), error))
        return false;
    // Passes the pass depth editor sets are its own; the tool's stepdown makes the others.
    if (build.operation.equalPasses == 0 &&
        !Accepted(build, CheckPassLimits(records.record.m_cutDepth, &build.tool, nullptr, build.job.metric), "", {},
                  error))
        return false;
    ProposeName(build, records.record.m_toolpathName, ToolpathNameKind::Profile, ProfileNamePattern(mode));
    ProfilePassDepths(records.depths, records.record, &build.tool, build.job.metric);
    if (build.operation.equalPasses > 0) {
        const mcToolpathDepthData& depths = records.depths;
        records.depths.m_depths.Clear();
        for (double depth : EqualPassDepths(records.record.m_cutDepth, build.operation.equalPasses,
                                            depths.m_useLastPassThickness ? depths.m_lastPassThickness : 0.0))
            records.depths.m_depths.AddDepth(depth);
    }
    records.depths.m_calculated = true;
    // The tabs placed on each vector as the tab form places them.
    ProfileTabPoints tabs;
    if (records.record.m_useTabs) {
        const TabPlacement placement = SettleTabPlacement(records.tabs);
        tabs.AddPlaced(*vectors, placement.spacing, placement.fewest, placement.most, placement.firstAtStart);
    }
    // The question's default answer is Cancel: a job file cannot answer it, so the cut is refused.
    if (!ProfileMaterialQuestion(build.job, build.tool, records.record).empty())
        return error = "it would cut deeper than the material is thick", false;
    ProfileResult profile = MakeProfileToolpath({.job = build.job,
                                                 .contours = std::move(vectors),
                                                 .records = records,
                                                 .position = build.position,
                                                 .tool = &build.tool,
                                                 .tabs = &tabs,
                                                 .createPreview = true});
    TakeNotices(profile.notices, build.notices);
    if (!profile.toolpath && !profile.notices.empty()) {
        build.notices.pop_back();  // told as the mistake
        return error = utWideToUtf8(profile.notices.back().text), false;
    }
    return Keep(build, std::move(profile.toolpath), error);
}

bool BuildPocket(const KindBuild& build, std::string& error)
{
    std::unique_ptr<vdContourGroup> vectors(build.vectors);
    PocketRecords records;
    PocketSequencing(records.sequencing, records.record, false);
    records.record.m_useAreaClearTool = build.secondTool != nullptr;
    if (!Settle(build.operation, error, records.record, records.sequencing))
        return false;
    PocketSequencing(records.sequencing, records.record, records.record.m_useSelectionOrder);
    std::wstring warning;
    const FormRefusal refusal = CheckPocketForm(records.record, &build.tool, build.secondTool, warning);
    if (!Accepted(build, refusal, "a pocket", refusal.clearanceTool ? ClearanceToolKinds() : PocketToolKinds(), error))
        return false;
    if (!warning.empty())
        build.notices.push_back(utWideToUtf8(warning));
    ProposeName(build, records.record.m_toolpathName, ToolpathNameKind::Pocket,
                PocketNamePattern(records.record.m_pocketMode));
    PocketRules(records.record, build.tool, build.secondTool, build.job.metric);
    // The builder checks the same before it offsets; here the refusal names the setting's line.
    if (!Accepted(build, CheckPocketLimits(*vectors, records.record, &build.tool, build.secondTool, build.job.metric),
                  "", {}, error))
        return false;
    BuildNotices notices;
    std::unique_ptr<vdContourGroup> boundary = MakePocketBoundary(build.job, std::move(vectors), records.record,
                                                                  &build.tool, nullptr, notices, build.secondTool);
    TakeNotices(notices, build.notices);
    if (!boundary && !notices.empty()) {
        build.notices.pop_back();  // told as the mistake
        return error = utWideToUtf8(notices.back().text), false;
    }
    if (!boundary)
        return error = "the layer holds no closed boundary to pocket", false;
    const NoFilter filter;
    mcToolpathPosData position = build.position;
    if (build.secondTool) {
        TwoToolPocketResult pair = MakeTwoToolPocket({.job = build.job,
                                                      .boundary = *boundary,
                                                      .records = records,
                                                      .position = position,
                                                      .tool = &build.tool,
                                                      .secondTool = build.secondTool});
        if (pair.failed)
            return error = pair.notices.empty() ? "no toolpath came out" : utWideToUtf8(pair.notices.back().text), false;
        TakeNotices(pair.notices, build.notices);
        if (pair.Question())
            return error = "it would cut deeper than the material is thick", false;
        // The carving first, then the clearance of the floor, as the job's toolpath list holds them.
        if (!Keep(build, std::move(pair.carving), error))
            return false;
        return !pair.clearance || Keep(build, std::move(pair.clearance), error);
    }
    PocketResult pocket = MakeSingleToolPocket({.job = build.job,
                                                .boundary = *boundary,
                                                .records = records,
                                                .position = position,
                                                .tool = &build.tool,
                                                .createPreview = true});
    if (!pocket.toolpath && pocket.refused && !pocket.notices.empty())
        return error = utWideToUtf8(pocket.notices.back().text), false;
    if (pocket.Question())
        return error = "it would cut deeper than the material is thick", false;
    return Keep(build, std::move(pocket.toolpath), error);
}

bool BuildDrilling(const KindBuild& build, std::string& error)
{
    std::unique_ptr<vdContourGroup> holes(build.vectors);
    mcDrillParameterData record;
    mcSequencingData sequencing;
    DefaultSequencing(sequencing);
    if (!Settle(build.operation, error, record, sequencing))
        return false;
    if (!Accepted(build, CheckDrillingForm(&build.tool), "a drilling", DrillingToolKinds(), error))
        return false;
    ProposeName(build, record.m_toolpathName, ToolpathNameKind::Drilling, kDrillingNames);
    DrillingResult built = MakeDrillingToolpath({.job = build.job,
                                                 .contours = holes.get(),
                                                 .record = record,
                                                 .sequencing = sequencing,
                                                 .position = build.position,
                                                 .tool = &build.tool});
    if (built.Question())
        return error = "the holes go deeper than the material", false;
    if (!built.notices.empty()) {
        // The pecks' limit comes from the tool's stepdown: said at its line.
        const std::string where = built.notices[0].text == utGetString(BuilderMessage::TooManyPasses)
            ? "line " + std::to_string(LimitLine(build.operation, FormField::Stepdown)) + ": "
            : std::string();
        return error = where + utWideToUtf8(built.notices[0].text), false;
    }
    return Keep(build, std::move(built.toolpath), error);
}

// Quick engraving's choice between the outline and the fill, as its toolpaths store it.
struct EngraveChoice : utParameterRecord {
    bool outline = true;
    bool WriteParameters(utParameterObject* object) const override
    {
        if (!object)
            return false;
        object->SetBool(L"DoOutline", outline);
        return true;
    }
    bool ReadParameters(utParameterObject* object) override
    {
        if (!object)
            return false;
        outline = object->GetBool(L"DoOutline", outline);
        return true;
    }
};

bool BuildQuickEngrave(const KindBuild& build, std::string& error)
{
    std::unique_ptr<vdContourGroup> vectors(build.vectors);
    mcPocketParameterData record;
    QuickEngraveRules(record, build.job.metric);
    EngraveChoice choice;
    if (!Settle(build.operation, error, record, choice))
        return false;
    if (!Accepted(build, CheckQuickEngraveForm(&build.tool), "a quick engraving", QuickEngraveToolKinds(), error))
        return false;
    // The builder checks the same before it builds; here the refusal names the setting's line.
    if (!Accepted(build,
                  choice.outline ? CheckPassLimits(record.m_cutDepth,
                                                   record.m_doEngraving && record.m_useNoseCone ? nullptr : &build.tool,
                                                   nullptr, build.job.metric)
                                 : CheckPocketLimits(*vectors, record, &build.tool, nullptr, build.job.metric),
                  "", {}, error))
        return false;
    ProposeName(build, record.m_toolpathName, ToolpathNameKind::QuickEngrave, kQuickEngraveNames);
    // The outline asks its question before it builds, as a profile does; a job file cannot
    // answer it, so the cut is refused.
    if (choice.outline &&
        !ProfileMaterialQuestion(build.job, build.tool,
                                 QuickEngraveOutlineRecords(record, &build.tool, build.job.metric).record)
             .empty())
        return error = "it would cut deeper than the material is thick", false;
    QuickEngraveResult built = MakeQuickEngraveToolpath({.job = build.job,
                                                         .outline = choice.outline,
                                                         .contours = std::move(vectors),
                                                         .record = record,
                                                         .position = build.position,
                                                         .tool = &build.tool});
    TakeNotices(built.notices, build.notices);
    if (built.Question())
        return error = "it would cut deeper than the material is thick", false;
    if (!built.toolpath && built.refused && !built.notices.empty()) {
        build.notices.pop_back();  // told as the mistake
        return error = utWideToUtf8(built.notices.back().text), false;
    }
    return Keep(build, std::move(built.toolpath), error);
}

// The fields of each kind's form, by the names a job file gives them and the keys their toolpath
// stores them under (which a job file may give in their place, with the same check). A field a
// form does not show has no key here.
constexpr PlainWord kYesNo[] = {{"yes", "1"}, {"no", "0"}};
constexpr PlainWord kSides[] = {{"outside", "0"}, {"inside", "1"}, {"on", "2"}};
constexpr PlainWord kDirections[] = {{"climb", "0"}, {"conventional", "1"}};
constexpr PlainWord kProfileModes[] = {
    {"profile", "0"}, {"inlay", "1"}, {"stepped inlay", "2"}, {"inlay pocket", "3"}};
constexpr PlainWord kStrategies[] = {{"offset", "0"}, {"raster", "1"}};
constexpr PlainWord kBoundaryPasses[] = {{"none", "0"}, {"first", "1"}, {"last", "2"}};
constexpr PlainWord kEngravings[] = {{"outline", "1"}, {"fill", "0"}};

constexpr PlainKey kProfileKeys[] = {
    {"name", "_ppdToolpathName"},
    {"mode", "_ppdProfileMode", kProfileModes},
    {"cut depth", "_ppdCutDepth"},
    {"start depth", "_ppdStartDepth"},
    {"side", "_ppdProfileType", kSides},
    {"direction", "_ppdCutDirection", kDirections},
    {"allowance", "_ppdAllowance"},
    {"keep start points", "_ppdKeepStatrPoints", kYesNo},
    {"tabs", "_ppdUseTabs", kYesNo},
    {"tab length", "_ppdTabLength"},
    {"tab thickness", "_ppdTabThickness"},
    {"tab spacing", "tabsTabDistance"},
    {"fewest tabs", "tabsMinNumTabs"},
    {"most tabs", "tabsMaxNumTabs"},
    {"tab at start", "tabsTabAtStart", kYesNo},
    {"ramp", "_mcrdDoRamping", kYesNo},
    {"ramp distance", "_mcrdRampingDistance"},
    {"inlay step depth", "_ppdInlayStepDepth"},
    {"inlay step width", "_ppdInlayStepWidth"},
    {"keep tool stepdown", "_mctddKeepToolStepdown", kYesNo},
    {"last pass thickness", "_mctddLastPassThickness"},
};
constexpr PlainKey kPocketKeys[] = {
    {"name", "_pkpdToolpathName"},
    {"cut depth", "_pkpdCutDepth"},
    {"start depth", "_pkpdStartDepth"},
    {"strategy", "_pkpdDoRaster", kStrategies},
    {"raster angle", "_pkpdRasterAngle"},
    {"boundary pass", "_pkpdProfileType", kBoundaryPasses},
    {"direction", "_pkpdCutDirection", kDirections},
    {"allowance", "_pkpdAllowance"},
    {"ramp", "_pkpdDoRamping", kYesNo},
    {"ramp distance", "_pkpdRampDistance"},
    {"keep order", "_pkpdUseSelectionOrder", kYesNo},
};
constexpr PlainKey kDrillingKeys[] = {
    {"name", "_dpdToolpathName"},    {"cut depth", "_dpdCutDepth"},       {"start depth", "_dpdStartDepth"},
    {"peck", "_dpdPeckDrill", kYesNo}, {"retract gap", "_dpdRetractGap"},
};
constexpr PlainKey kQuickEngraveKeys[] = {
    {"name", "_pkpdToolpathName"},
    {"cut depth", "_pkpdCutDepth"},
    {"engrave", "DoOutline", kEngravings},
    {"fill stepover", "_pkpdEngravingStepover"},
    {"strategy", "_pkpdDoRaster", kStrategies},
    {"raster angle", "_pkpdRasterAngle"},
    {"cross hatch", "_pkpdDo2ndRaster", kYesNo},
    {"nose cone", "_pkpdUseNoseCone", kYesNo},
    {"nose cone depth", "_pkpdNoseConeDepth"},
    {"nose cone passes", "_pkpdNumNoseConePasses"},
};

constexpr std::array<JobKind, mcOperationKindCount> kJobKinds{{
    {mcOperationKind::Profile, kProfileKeys, &BuildProfile},
    {mcOperationKind::Pocket, kPocketKeys, &BuildPocket},
    {mcOperationKind::Drilling, kDrillingKeys, &BuildDrilling},
    {mcOperationKind::QuickEngrave, kQuickEngraveKeys, &BuildQuickEngrave},
    // Imported toolpaths come from another program's file, not from vectors.
    {mcOperationKind::Imported, {}, nullptr},
}};

// Each entry in its kind's place, so a kind indexes its entry; a kind that names a section has a
// builder.
constexpr bool InKindOrder()
{
    for (size_t i = 0; i < kJobKinds.size(); ++i)
        if (static_cast<size_t>(kJobKinds[i].kind) != i ||
            (mcOperationKinds[i].section != nullptr) != (kJobKinds[i].build != nullptr))
            return false;
    return true;
}
static_assert(InKindOrder(),
              "each kind's job-file entry stands at the kind's own place, with a builder when it has a section");

}  // namespace

std::span<const JobKind> JobKinds()
{
    return kJobKinds;
}

const JobKind& JobKindOf(mcOperationKind kind)
{
    return kJobKinds[static_cast<size_t>(kind)];
}

}  // namespace jobfile
