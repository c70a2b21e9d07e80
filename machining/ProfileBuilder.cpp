/*
 * Turns closed or open contours into a profile toolpath cut on, inside or outside them, and writes
 * the settings onto that toolpath so that they can be read back later. MakeProfileToolpath drives
 * the build: it refuses sharpening beyond the tool's shaped part, runs BuildProfilePass once, or
 * twice for a stepped inlay, then drapes the result over the model and checks its number of moves.
 * A pass fits or offsets the contours, merges and sorts them, adds tabs, works out the depths and
 * only then creates the toolpath. Failures come back as a null toolpath, with notices and the
 * cancelled and refused flags beside it where they apply.
 */
#include "machining/ProfileBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "components/cmMeshModel.h"
#include "geometry/mcSequencingData.h"
#include "geometry/mcTPO_Segment.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"
#include "geometry/vdReplaceBezierSpans.h"
#include "geometry/veEntityGroup.h"
#include "machining/BuilderShared.h"
#include "machining/ProfileOffsets.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcProfileParameterData.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcTPO_ToolpathOptimiser.h"
#include "toolpath/mcTabsData.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "toolpath/mcToolpathDepthData.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/mcToolpathProjector.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "util/utParameterObject.h"
#include "util/utParameterRecord.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"

const wchar_t* const ProfilePassDepthError =
    L"ERROR: Invalid pass depth calculated for profile toolpath - please contact Bramlex";

// Gives 0 when the record can be built, else the message to show. Outside mode 2 the step sizes
// are zeroed, because MakeDepths takes any positive step depth as a request for a stepped cut. In
// mode 2 the step must be shallower than the whole cut, or nothing would be left for the second
// pass: cut 6 with step 2 and width 1 is accepted, cut 2 with step 2 is not.
unsigned SettleProfileInlayStep(mcProfileParameterData& record)
{
    if (record.m_profileMode != 2) {
        record.m_inlayStepDepth = record.m_inlayStepWidth = 0.0;
        return 0;
    }
    if (!(record.m_cutDepth > record.m_inlayStepDepth))
        return BuilderMessage::InlayStepTooDeep;
    if (record.m_inlayStepDepth <= 0.0)
        return BuilderMessage::InlayStepDepth;
    if (record.m_inlayStepWidth <= 0.0)
        return BuilderMessage::InlayStepWidth;
    return 0;
}

namespace {
// Slack for rounding in the pass depth check, used as the same number in millimetres and in
// inches.
constexpr double kPassDepthSlack = 0.0001;

using GroupPtr = std::unique_ptr<vdContourGroup>;

// The pass depths of one toolpath, or false after the pass-depth error.
bool MakeDepths(const mcProfileParameterData& record, const mcToolpathDepthData& given, const mcTool* tool,
                bool fluting, bool metric, mcToolpathDepths& depths, BuildNotices& notices)
{
    const double stepdown = tool ? tool->GetStepdown(metric) : 0.0;
    if (fluting) {
        // A stepdown smaller than the flute's depth is only reported; the flute is still cut in
        // one pass.
        if (stepdown > record.m_startDepth + record.m_cutDepth)
            notices.push_back(NoticeOf(BuilderMessage::FlutingStepdown, true));
        depths.Clear();
        depths.SetStartDepth(record.m_startDepth);
        depths.AddDepth(record.m_cutDepth);
        return true;
    }
    // This is the first cut of a stepped inlay, so the passes reach down only to the step. The
    // second cut has its step depth set to zero and takes the ordinary way below. If no passes
    // come out, one pass at the step depth stands in for them.
    if (record.m_inlayStepDepth > 0.0) {
        depths.Clear();
        depths.SetStartDepth(record.m_startDepth);
        mcCalculatePassDepths(depths, record, record.m_inlayStepDepth, tool, metric);
        if (depths.IsEmpty())
            depths.AddDepth(record.m_inlayStepDepth);
        return true;
    }
    // Works on a copy, since the list given belongs to the records that are later written onto the
    // toolpath.
    mcToolpathDepthData data(given);
    data.m_depths.SetStartDepth(record.m_startDepth);
    // An empty list (as stored by a form that never calculated) cannot be cut: calculate it.
    if (!data.m_calculated || data.m_depths.IsEmpty()) {
        // The tool's reach is asked about only when passes are calculated here; a stored list goes
        // straight to the depth check below.
        if (tool && !PassesWithinReach(record.m_cutDepth, tool, metric, notices))
            return false;
        data.CalculatePasses(record.m_cutDepth, stepdown);
    }
    depths = data.m_depths;
    depths.SetStartDepth(record.m_startDepth);
    // No pass may lie deeper than start plus cut depth. With start 1 and cut 5 the limit is
    // 6.0001: a pass at 6.00005 is accepted, one at 6.1 ends the build. This catches a stored list
    // that no longer fits the record's depths.
    const double deepest = record.m_cutDepth + kPassDepthSlack + record.m_startDepth;
    for (int i = 0; i < depths.GetCount(); ++i) {
        if (depths.GetDepth(i) > deepest) {
            // A plain box with an OK button.
            notices.push_back({ProfilePassDepthError, BuildNoticeKind::Information, true});
            return false;
        }
    }
    return true;
}

// The tabs' notices are told in silent builds too: the toolpath is built without them.
void AddTabs(const ProfileTabSource* tabs, vdContourGroup& work, const mcProfileParameterData& record, double offset,
             double radius, BuildNotices& notices)
{
    if (!tabs || !tabs->HasTabs()) {
        notices.push_back(NoticeOf(BuilderMessage::NoTabs, true));
        return;
    }
    if (!(record.m_tabLength > 0.0 && record.m_tabThickness > 0.0)) {
        notices.push_back(NoticeOf(BuilderMessage::TabsZeroSize, true));
        return;
    }
    const double distance = offset + (record.m_squareCorners ? record.m_allowance : 0.0);
    // The tool's radius is removed from both ends of a tab, so the length asked for is widened by
    // the tool's width: radius 3 and tab length 10 give 16 along the path, which leaves 10
    // standing.
    if (!tabs->RepositionTabs(&work, distance, 2.0 * radius + record.m_tabLength, record.m_tabThickness,
                              record.m_3dTabs))
        notices.push_back(NoticeOf(BuilderMessage::TabsNotTransferred, true));
}
}  // namespace

// Strips blanks, tabs and line ends from both ends; "  Profile 1 " gives the nine characters from
// index 2 to 10. A name of nothing but such characters gives an empty string, and must be caught
// before substr, which throws for a start of npos.
std::wstring TrimmedToolpathName(const mcToolpath& toolpath)
{
    const std::wstring& name = toolpath.GetName();
    const auto first = name.find_first_not_of(L" \t\r\n");
    const auto last = name.find_last_not_of(L" \t\r\n");
    return first == std::wstring::npos ? std::wstring() : name.substr(first, last - first + 1);
}

// Sharpening needs a side to work on and a positive depth, so a profile on the vector never
// qualifies, nor does a missing tool. Only the tool kinds listed here are accepted.
bool CanSharpenProfileCorners(const mcTool* tool, const mcProfileParameterData& record)
{
    if (!tool || record.m_type == mcProfileOnVector || !(record.m_cutDepth > 0.0))
        return false;
    const int kind = tool->GetKind();
    return kind == mcToolVBit || kind == mcToolEngraving || kind == mcToolRadiusedEngraving || kind == 10;
}

// Counterpart of ReadProfileLegacyParameters: a settings block added here needs its reading there,
// or it is lost when the toolpath is reopened. The filter is optional, and a null toolpath is
// ignored.
void WriteProfileToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath, const ProfileRecords& s,
                                    const utParameterRecord* filter)
{
    if (!toolpath)
        return;
    s.record.WriteParameters(toolpath);
    s.ramping.WriteParameters(toolpath);
    s.leads.WriteParameters(toolpath);
    s.sequencing.WriteParameters(toolpath);
    toolpath->SetString(mcFormNameKey, mcFormNameOf(mcOperationKind::Profile));
    toolpath->SetString(L"ToolpathType", typeString);
    toolpath->SetDouble(L"_2dToolpathTolerance", s.record.m_tolerance);
    s.tabs.WriteParameters(toolpath);
    if (filter)
        filter->WriteParameters(toolpath);
    s.depths.WriteParameters(toolpath);
}

// Makes a new toolpath and leaves the one given as it was. Null means that there was nothing to
// project or nothing came out; MakeProfileToolpath then keeps the flat toolpath.
std::unique_ptr<mcToolpath> ProjectProfileToolpathOntoModel(const MachiningContext& job, mcToolpath* toolpath,
                                                            cmMeshModel* model, double tolerance, vdProgress* progress)
{
    if (!toolpath || !model)
        return nullptr;
    mcToolpathProjector projector(toolpath->GetTool(), model, true, false, -model->m_originZ, job.metric, progress);
    std::unique_ptr<mcToolpath> projected(projector.ProjectToolpath(toolpath, tolerance, false, job.material));
    if (projected) {
        // The projector's result is a separate object, so what belongs to the source toolpath has
        // to be carried over to it.
        projected->CopyFrom(toolpath, true, true, true, true);
        // The colour the user gave the toolpath is one of its own attributes too.
        projected->SetUseOwnColour(toolpath->UsesOwnColour());
        projected->SetColour(toolpath->GetColour());
    }
    return projected;
}

namespace {
// A cancel is kept apart from a failed fit because only the cancel is reported to the caller as
// such.
enum class FitOutcome { Done, Failed, Cancelled };

// Contours whose curves one worker fits at a time.
constexpr size_t kFitBlock = 16;

// The curves of the group replaced by arcs and lines, contour by contour. The fit of a contour
// depends on nothing else of the group but the group's first tolerance: when every contour
// shares it, blocks of contours are fitted side by side (each block a group of its own), else
// the group is fitted whole. Messages come in the contours' order either way.
FitOutcome ReplaceCurvesSideBySide(vdContourGroup& group, double tolerance, vdProgress* progress)
{
    // The workers index this list, which is fixed before they start. The group must hold at least
    // one contour, since the first one's tolerance is read next; BuildProfilePass has turned empty
    // groups away by then.
    const std::vector<vdContour*> list(group.GetContours().begin(), group.GetContours().end());
    const double first = list.front()->GetTolerance();
    const bool shared = std::all_of(list.begin(), list.end(),
                                    [first](const vdContour* c) { return c->GetTolerance() == first; });
    // Rounds up, so the last block may be short: 40 contours give (40 + 15) / 16 = 3 blocks of 16,
    // 16 and 8. Up to 16 contours make a single block, which is fitted whole without workers.
    const int blocks = shared ? static_cast<int>((list.size() + kFitBlock - 1) / kFitBlock) : 1;
    if (blocks < 2)
        return vdReplaceBezierSpans(group, tolerance, true) ? FitOutcome::Done : FitOutcome::Failed;
    // One char per block rather than vector<bool>, whose packed bits would make workers writing
    // neighbouring results touch the same memory.
    std::vector<char> fitted(static_cast<size_t>(blocks), 0);
    const int reached = vdRunRegions(
        blocks,
        [&](int b) {
            // The part does not own its contours: they stay with the group when the part goes out
            // of scope at the end of the block.
            vdContourGroup part(false);
            const size_t end = std::min(list.size(), (static_cast<size_t>(b) + 1) * kFitBlock);
            // (A group drops an empty contour it is given, even one it does not own.)
            for (size_t i = static_cast<size_t>(b) * kFitBlock; i < end; ++i)
                if (!list[i]->IsEmpty())
                    part.AddContour(list[i]);
            // A block that fails does not stop the others: every contour is tried, as in one go.
            fitted[static_cast<size_t>(b)] = vdReplaceBezierSpans(part, tolerance, true);
            return true;
        },
        progress);
    // Fewer blocks than asked for means that the run was stopped. Some contours may be fitted and
    // others not, so the group must not be used after this; the caller drops it.
    if (reached < blocks)
        return FitOutcome::Cancelled;
    return std::all_of(fitted.begin(), fitted.end(), [](char ok) { return ok != 0; }) ? FitOutcome::Done
                                                                                       : FitOutcome::Failed;
}
}  // namespace

namespace {
// One pass of a profile from the contours (taken over and deleted on every path) with records;
// null when nothing came out. leadsTrimmed, preview (when asked for) and typeString are outputs;
// what the pass has to tell goes to notices, a cancel of its offsetting to cancelled, and a
// toolpath refused with its notice (more moves than it holds) to refused.
std::unique_ptr<mcToolpath> BuildProfilePass(const ProfileRequest& request, GroupPtr owned,
                                             const ProfileRecords& records, bool& leadsTrimmed,
                                             vdContourGroup** preview, std::wstring& typeString, BuildNotices& notices,
                                             bool& cancelled, bool& refused)
{
    const MachiningContext& job = request.job;
    const mcTool* tool = request.tool.get();
    vdProgress* progress = request.progress.get();
    if (!owned || owned->IsEmpty() || !tool)
        return nullptr;
    const mcProfileParameterData& record = records.record;
    const bool metric = job.metric;
    const double radius = ProfileToolRadius(*tool, record.m_cutDepth, metric);
    // Numbered while the contours still stand in the order they were handed over, before
    // offsetting, merging and sorting.
    owned->NumberContours();

    const bool sharpen = CanSharpenProfileCorners(tool, record) && record.m_cornerSharpen && record.m_profileMode == 0;
    // The same comparison as in SharpeningTooDeep, which MakeProfileToolpath makes beforehand and
    // answers with a notice. Here the pass just gives nothing.
    if (sharpen && radius < tool->GetRadiusAtHeight(static_cast<float>(std::fabs(record.m_cutDepth)), metric))
        return nullptr;

    // A copy, because fluting overrides the ramp settings. The toolpath is both cut with this copy
    // and has it written on it, so the stored settings match the moves.
    ProfileRecords written(records);
    mcRampingData& ramping = written.ramping;
    const bool fluting = record.m_doFluting && record.m_type == mcProfileOnVector && record.m_profileMode == 0;
    // Fluting ramps whatever the record says, with ramping type 2 replacing the one chosen.
    if (fluting) {
        ramping.m_doRamping = true;
        ramping.m_rampingType = 2;
    }

    // These values hold for a profile on the vector. The offsetting of the other types is handed
    // offset and orient to fill in; the tabs use the first and the toolpath data the second.
    double offset = 0.0;
    bool orient = true;
    bool sorted = true;
    GroupPtr work;
    if (record.m_type == mcProfileOnVector) {
        typeString = L"Profile On";
        // Curves reach the moves as arcs and lines, not as the chords of their flattening.
        if (owned->HasBezier()) {
            const FitOutcome fit = ReplaceCurvesSideBySide(*owned, record.m_tolerance, progress);
            if (fit == FitOutcome::Cancelled)
                cancelled = true;
            if (fit != FitOutcome::Done)
                return nullptr;
        }
        if (owned->CountOpen() == 0) {
            vdContourTree tree(owned.get(), false, true, true, job.VectorTolerance(), nullptr);
        } else {
            // One open contour is enough to bypass the contour sorter below. The order is then
            // settled on the finished toolpath by the optimiser near the end of the pass.
            sorted = false;
            if (record.m_cutDirection == 0)
                owned->Reverse();
        }
        work = std::move(owned);
    } else {
        typeString = record.m_type == mcProfileInside ? L"Profile Inside" : L"Profile Outside";
        // A progress of its own is made only when the caller lent none and the job allows one, so
        // bar can still be null.
        std::unique_ptr<vdProgress> ownProgress;
        if (!progress && job.ownProgress)
            ownProgress = std::make_unique<vdProgress>(utGetString(BuilderMessage::PreparingVectors));
        vdProgress* bar = progress ? progress : ownProgress.get();
        work.reset(OffsetProfileContours(owned.get(), record, sharpen, tool, &offset, &notices, &orient, metric,
                                         job.tiling, bar));
        // The cancel has to be read before the own progress is closed, and it outranks the result:
        // whatever was offset up to then is dropped.
        const bool stopped = bar && bar->IsCancelled();
        if (ownProgress)
            ownProgress->Close();
        owned.reset();
        if (stopped) {
            cancelled = true;
            return nullptr;
        }
    }
    if (!work || work->IsEmpty())
        return nullptr;
    if (records.sequencing.HasOption(kKeepSelectionOrder))
        work->SortByGroupIndex();
    // Merging is done only for a tolerance other than the default. When it gives no group, the
    // contours go on unmerged.
    if (mcIsNonDefaultTolerance(record.m_tolerance, metric, 1)) {
        if (vdContourGroup* merged = work->CreateMerged(record.m_tolerance))
            work.reset(merged);
    }
    if (sorted) {
        // The home position is the point handed to the sorter as the place the tool comes from.
        const mcToolpathPosData& pos = request.position;
        mcTPO_Point home;
        home.x = pos.m_homeX;
        home.y = pos.m_homeY;
        home.z = pos.m_homeZ;
        vdContourGroupSorter sorter;
        if (!sorter.SortBySequence(work.get(), job.VectorTolerance(), home, records.sequencing, nullptr))
            return nullptr;
    }
    // Tabs go on after merging and sorting, onto the contours that are really cut. Mode 2 is left
    // out here, but the second cut of a stepped inlay runs in mode 1 and so does get the tabs, in
    // the pass that reaches full depth.
    if (record.m_useTabs && !sharpen && !fluting && record.m_profileMode != 2)
        AddTabs(request.tabs.get(), *work, record, offset, radius, notices);

    mcProfileToolpathData data;
    data.m_profileType = record.m_type;
    data.m_cutDirection = record.m_cutDirection;
    data.m_orientContours = orient;
    mcToolpathDepths depths;
    if (!MakeDepths(record, records.depths, tool, fluting, metric, depths, notices))
        return nullptr;
    data.SetDepths(depths);

    // Optimising is given up when start points are to be kept, when there is a lead-in and when
    // fluting.
    const bool optimise = !record.m_keepStartPoints && !records.leads.m_doLeadIn && !fluting;
    // The toolpath takes over the clones of the vectors and of the tool, so the request's own stay
    // with the caller. The contours in work are only lent to the constructor and are freed right
    // after it.
    std::unique_ptr<veEntityGroup> group(request.vectors ? request.vectors->Clone() : nullptr);
    auto toolpath = std::make_unique<mcProfileToolpath>(
        record.m_toolpathName, tool->Clone(metric).release(), data, ramping, records.leads, request.position,
        work.get(), group.release(), optimise, job.VectorTolerance(), leadsTrimmed, fluting, preview);
    work.reset();
    if (!HoldsItsMoves(*toolpath, notices)) {
        refused = true;
        // The constructor may already have filled the preview. The caller takes ownership of
        // whatever this pointer holds, so it must be cleared after the delete, or the group would
        // be deleted twice.
        if (preview) {
            delete *preview;
            *preview = nullptr;
        }
        return nullptr;
    }
    if (toolpath->IsEmpty())
        return nullptr;
    if (record.m_type == mcProfileOnVector && !sorted) {
        mcTPO_ToolpathOptimiser optimiser(toolpath.get(), records.sequencing);
        optimiser.Apply(toolpath.get());
    }
    WriteProfileToolpathParameters(typeString, toolpath.get(), written, request.filter.get());
    return toolpath;
}
}  // namespace

namespace {
// Whether corner sharpening asks for a cut deeper than the tool's shaped part.
bool SharpeningTooDeep(const MachiningContext& job, const mcTool& tool, const mcProfileParameterData& record,
                       double radius)
{
    // True when the tool would be wider at the cut depth than the radius the profile reckons with.
    // With a radius of 5 and a width at depth of 8 to one side, the cut is too deep.
    return CanSharpenProfileCorners(&tool, record) && record.m_cornerSharpen &&
        radius < tool.GetRadiusAtHeight(static_cast<float>(std::fabs(record.m_cutDepth)), job.metric);
}
}  // namespace

// An empty text means that there is nothing to ask. That includes a cut too deep for sharpening,
// which MakeProfileToolpath refuses with its own notice, so the user is not asked about it first.
std::wstring ProfileMaterialQuestion(const MachiningContext& job, const mcTool& tool,
                                     const mcProfileParameterData& record)
{
    if (SharpeningTooDeep(job, tool, record, ProfileToolRadius(tool, record.m_cutDepth, job.metric)) ||
        tool.GetKind() == mcToolDiamondDrag || job.rotaryWrap)
        return {};
    // With start 2 and cut 10 the depth is 12, so material 10 thick raises the question and
    // material 12 thick does not. When engraving with a nose cone, that cone's depth counts
    // instead of the cut depth: 3 below the same start gives 5.
    const double depth = record.m_doEngraving && record.m_useNoseCone ? record.m_noseConeDepth + record.m_startDepth
                                                                      : record.m_startDepth + record.m_cutDepth;
    if (!(job.Thickness() < depth))
        return {};
    return MaterialTooThinQuestion(job, depth);
}

// The request comes by value because its contours are moved out and used up. Missing contours or a
// missing tool give an empty result without a notice and without the refused flag.
ProfileResult MakeProfileToolpath(ProfileRequest request)
{
    ProfileResult out;
    GroupPtr contours = std::move(request.contours);
    const mcTool* tool = request.tool.get();
    if (!contours || !tool)
        return out;
    const MachiningContext& job = request.job;
    const ProfileRecords& records = request.records;
    const mcProfileParameterData& record = records.record;
    const bool metric = job.metric;
    const double radius = ProfileToolRadius(*tool, record.m_cutDepth, metric);
    if (SharpeningTooDeep(job, *tool, record, radius)) {
        // The depth told to the user is taken slightly inside the full radius: for a radius of 10
        // it is the height at 9.9.
        const double deepest = tool->GetHeightAtRadius(static_cast<float>(0.99 * radius), metric);
        out.notices.push_back(
            {FormatTwoTexts(BuilderMessage::TooDeepForSharpening, FormatNumber(deepest), job.unitLabel),
             BuildNoticeKind::Information, false});
        out.refused = true;
        return out;
    }

    // Must be cloned before the first pass, which takes the contours over and deletes them.
    GroupPtr second(record.m_profileMode == 2 ? contours->Clone() : nullptr);
    vdContourGroup* preview = nullptr;
    std::wstring typeString;
    std::unique_ptr<mcToolpath> result =
        BuildProfilePass(request, std::move(contours), records, out.leadsTrimmed,
                         request.createPreview ? &preview : nullptr, typeString, out.notices, out.cancelled,
                         out.refused);
    GroupPtr& previews = out.preview;
    // Owned from here on, so every later return frees the preview or hands it out.
    previews.reset(preview);

    if (result && record.m_profileMode == 2) {
        // The stepped inlay is two cuts: without its second pass it is no inlay, so that fails the build.
        ProfileRecords secondRecords(records);
        // The second cut starts where the first one ended and goes on to the full depth. With
        // start 1, cut 10 and step 4 it starts at 5 and cuts 6, ending at 11 as the whole inlay
        // should. The zero step depth keeps MakeDepths from treating it as a first cut again.
        mcProfileParameterData& record2 = secondRecords.record;
        record2.m_profileMode = 1;
        record2.m_startDepth = record.m_startDepth + record.m_inlayStepDepth;
        record2.m_cutDepth = record.m_cutDepth - record.m_inlayStepDepth;
        record2.m_inlayStepDepth = 0.0;
        // The copied list belongs to the whole inlay, so the passes are worked out anew from the
        // new start and depth. Marking them calculated makes MakeDepths use this list.
        mcToolpathDepthData& depths2 = secondRecords.depths;
        depths2.m_depths.SetStartDepth(record2.m_startDepth);
        depths2.CalculatePasses(record2.m_cutDepth, tool->GetStepdown(metric));
        depths2.m_calculated = true;
        vdContourGroup* preview2 = nullptr;
        std::unique_ptr<mcToolpath> secondPath =
            BuildProfilePass(request, std::move(second), secondRecords, out.leadsTrimmed,
                             request.createPreview ? &preview2 : nullptr, typeString, out.notices, out.cancelled,
                             out.refused);
        if (secondPath) {
            if (previews && preview2)
                previews->TakeContours(preview2);
            else if (preview2)
                previews.reset(preview2);
            auto composite = std::make_unique<mcCompositeToolpath>(
                record.m_toolpathName, tool->Clone(metric).release(), request.position,
                request.vectors ? request.vectors->Clone() : nullptr);
            // The step is added first and the deeper cut after it, since the second starts at the
            // depth the first has reached.
            composite->AddToolpath(result.release());
            composite->AddToolpath(secondPath.release());
            // The composite carries the original records, still in mode 2 with the step sizes, so
            // that reading it back gives the whole stepped inlay and not one of its halves.
            WriteProfileToolpathParameters(typeString, composite.get(), records, request.filter.get());
            result = std::move(composite);
        } else {
            // A pass that fails can still have left a preview, which nobody else owns. The
            // finished first cut is thrown away with it.
            delete preview2;
            result.reset();
        }
    }

    if (result && record.m_projectToolpath && job.model) {
        // Draping comes after the two inlay cuts are joined, so both are projected together. It
        // uses the default 3D tolerance, not the record's.
        if (auto projected = ProjectProfileToolpathOntoModel(
                job, result.get(), job.model, mcGetDefaultTolerance(metric, mcTolerance3d), request.progress.get()))
            result = std::move(projected);
    }

    // A toolpath draped onto the model is made again from the projected moves: it is held to
    // the same limit.
    if (result && !HoldsItsMoves(*result, out.notices)) {
        out.refused = true;
        out.preview.reset();
        return out;
    }
    // Set last, because joining and draping each replace the toolpath object and the id has to end
    // up on the one returned. A nil id leaves the toolpath with its own.
    if (result && !utIsNilUuid(record.m_toolpathId))
        result->SetUUID(record.m_toolpathId);
    out.toolpath = std::move(result);
    return out;
}

// Reads either the current profile block or, without one, the older single keys. A key that is
// absent leaves the value already in the records, so the caller's settings serve as defaults. The
// result is always true.
bool ReadProfileLegacyParameters(utParameterObject* o, ProfileRecords& s, utParameterRecord* filter, bool metric)
{
    mcProfileParameterData& r = s.record;
    if (mcHasProfileParameters(o)) {
        r.ReadParameters(o);
    } else {
        r.m_startDepth = o->GetDouble(L"StartDepth", r.m_startDepth);
        r.m_cutDepth = o->GetDouble(L"CutDepth", r.m_cutDepth);
        r.m_allowance = o->GetDouble(L"Allowance", r.m_allowance);
        r.m_tolerance = o->GetDouble(L"Tolerance", r.m_tolerance);
        r.m_keepStartPoints = o->GetBool(L"KeepStartPoints", r.m_keepStartPoints);
        r.m_squareCorners = o->GetBool(L"SquareCorners", r.m_squareCorners);
        r.m_cornerSharpen = o->GetBool(L"CornerSharpen", r.m_cornerSharpen);
        r.m_useTabs = o->GetBool(L"UseTabs", r.m_useTabs);
        r.m_tabLength = o->GetDouble(L"TabLength", r.m_tabLength);
        r.m_tabThickness = o->GetDouble(L"TabThickness", r.m_tabThickness);
        r.m_3dTabs = o->GetBool(L"3dTabs", r.m_3dTabs);
        // Without a stored unit the lengths are taken to be in the job's units and stay as they
        // are. Otherwise the six lengths are converted: 12.7 mm becomes 0.5 inch in an inch job,
        // and 0.5 inch becomes 12.7 in a metric one.
        const bool storedMetric = o->GetBool(L"InMM", metric);
        if (storedMetric != metric) {
            const double factor = storedMetric ? 0.03937007874 : 25.4;
            for (double* v : {&r.m_startDepth, &r.m_cutDepth, &r.m_allowance, &r.m_tolerance, &r.m_tabLength,
                              &r.m_tabThickness})
                *v *= factor;
        }
        r.m_cutDirection = o->GetInt(L"CutDirection", r.m_cutDirection);
        r.m_type = o->GetInt(L"ProfileType", r.m_type);
    }
    s.tabs.ReadParameters(o);
    if (mcHasRampingParameters(o))
        s.ramping.ReadParameters(o);
    if (mcHasLeadParameters(o))
        s.leads.ReadParameters(o);
    if (mcHasSequencingParameters(o))
        s.sequencing.ReadParameters(o);
    // The filter reads nothing from a toolpath that holds none of its keys.
    if (filter)
        filter->ReadParameters(o);
    // When the toolpath stores no depths the list is left alone here;
    // ReadProfileParametersFromToolpath calculates it afterwards.
    if (mcToolpathDepthData::HasDepthParameters(o))
        s.depths.ReadParameters(o);
    return true;
}

// Needs a toolpath with a tool. On a toolpath without one the name has already been read, tool is
// null and the result is false, so the records should not be used as a full set.
bool ReadProfileParametersFromToolpath(mcToolpath* toolpath, ProfileRecords& s, utParameterRecord* filter,
                                       std::unique_ptr<mcTool>& tool, bool metric)
{
    if (!toolpath)
        return false;
    tool.reset();
    s.record.m_toolpathName = TrimmedToolpathName(*toolpath);
    if (!toolpath->GetTool())
        return false;
    s.record.m_toolpathId = toolpath->GetUUID();
    // The clone keeps the tool's own units, which may differ from the job's; metric applies to the
    // settings and to the stepdown asked for below.
    tool = toolpath->GetTool()->Clone(toolpath->GetTool()->IsMetric());
    ReadProfileLegacyParameters(toolpath, s, filter, metric);
    // Has to follow the reading above, as the passes are calculated from the cut depth just read
    // and the cloned tool's stepdown.
    if (!mcToolpathDepthData::HasDepthParameters(toolpath))
        s.depths.CalculatePasses(s.record.m_cutDepth, tool->GetStepdown(metric));
    return true;
}
