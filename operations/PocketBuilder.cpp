#include "operations/PocketBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/geBox3.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupList.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"
#include "geometry/vdVoronoiBridge.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "operations/TwoToolPocketBuilder.h"
#include "toolpath/mcRotaryWrap.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcCreatePocketToolpath.h"
#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcRampingData.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcTessakParameterData.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"

namespace {
constexpr unsigned kStyle = 0x80;
constexpr int kKeepSelectionOrder = 10;
// A cut this far below the material bottom is a through-cut stored in single precision.
constexpr double kDepthSlack = 0.00099;

using GroupPtr = std::unique_ptr<vdContourGroup>;

bool IsMetric() { return GetAppServices().IsJobMetric(); }

double TreeTolerance() { return 10.0 * (IsMetric() ? 0.001 : 0.00004); }

GroupPtr NonEmpty(vdContourGroup* group)
{
    GroupPtr owned(group);
    if (owned && owned->IsEmpty())
        owned.reset();
    return owned;
}

double ToolRadiusAtDepth(const mcTool& tool, double depth)
{
    const bool metric = IsMetric();
    return std::min<double>(tool.GetRadiusAtHeight(static_cast<float>(std::fabs(depth)), metric),
                            tool.GetRadius(metric));
}

std::wstring FormatNumber(double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.3f", value);
    return text;
}

std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return {};
    const auto last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A single offset of every contour, tied to its source, at Z 0.
GroupPtr OffsetOnce(vdContourGroup& group, double distance, bool* warning, vdProgress* progress)
{
    return NonEmpty(group.CreateOffsetContours(distance, 0.0, 1, true, true, warning, false, false, nullptr, progress));
}
}  // namespace

std::wstring FormatPocketText(unsigned id, const std::wstring& first, const std::wstring& second)
{
    std::wstring format;
    if (!utLoadFormatString(id, "%ls%ls", format))
        return utGetString(id);
    std::wstring out(format.size() + first.size() + second.size() + 16, L'\0');
    const int n = std::swprintf(out.data(), out.size(), format.c_str(), first.c_str(), second.c_str());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

mcRampingData PocketRamping(const mcPocketParameterData& record)
{
    mcRampingData ramping;
    if (record.m_doRamping && record.m_rampDistance > 0.0) {
        ramping.m_doRamping = true;
        ramping.m_rampingType = mcRampZigZag;
        ramping.m_rampingConstraint = 0;
        ramping.m_rampingDistance = record.m_rampDistance;
    }
    return ramping;
}

double PocketCutDepthBelowSurface(const geBox3& box)
{
    return GetJobMaterialBlock().OriginZToDepth(box.minZ);
}

bool ConfirmPocketDepth(bool interactive, const geBox3& box, const mcPocketParameterData& record, const mcTool* tool)
{
    if (!interactive || box.IsEmpty() || mcIsRotaryWrapActive())
        return true;
    if (tool && tool->GetKind() == mcToolDiamondDrag)
        return true;
    double depth = PocketCutDepthBelowSurface(box);
    if (record.m_doEngraving && record.m_useNoseCone)
        depth = record.m_noseConeDepth + record.m_startDepth;
    const double thickness = GetMaterialThickness();
    if (!(depth - thickness > kDepthSlack))
        return true;
    const std::wstring text = FormatPocketText(IdsPocketMaterialTooThin, FormatNumber(thickness), FormatNumber(depth));
    return utMessageBox(text, MB_OKCANCEL | MB_USERICON | MB_DEFBUTTON2) == IDOK;
}

vdContourGroup* OffsetInlayPocketRegion(vdContourGroup* region, double radius, double allowance, bool& warning,
                                        vdProgress* progress)
{
    if (!region || region->IsEmpty() || !(radius > 0.0))
        return nullptr;
    GroupPtr grown = OffsetOnce(*region, radius, &warning, progress);
    if (!grown)
        return nullptr;
    GroupPtr shrunk = OffsetOnce(*grown, -2.0 * radius, &warning, progress);
    if (!shrunk)
        return nullptr;
    GroupPtr result = OffsetOnce(*shrunk, radius + allowance, &warning, progress);
    if (!result)
        return nullptr;
    result->SetZ(0.0);
    return result.release();
}

vdContourGroup* OffsetInlayPocketBoundaries(vdContourGroup* contours, double radius, double allowance,
                                            bool& warning, vdProgress* progress)
{
    if (!contours || contours->IsEmpty() || !(radius > 0.0))
        return nullptr;
    GroupPtr copy(contours->Clone());
    if (!copy)
        return nullptr;
    vdContourTree tree(copy.get(), false, true, true, TreeTolerance(), nullptr);
    if (tree.IsError())
        return nullptr;
    std::unique_ptr<vdContourGroupList> regions = tree.CreateContourGroupList();
    if (!regions)
        return nullptr;
    if (tree.GetTopLevelCount() < 2)
        return OffsetInlayPocketRegion(copy.get(), radius, allowance, warning, progress);
    // The regions are offset side by side and joined in their order.
    const std::vector<vdContourGroup*> list(regions->begin(), regions->end());
    std::vector<char> warned(list.size(), 0);
    GroupPtr result = vdJoinRegions(
        static_cast<int>(list.size()),
        [&](int i) {
            const size_t k = static_cast<size_t>(i);
            bool flag = false;
            vdContourGroup* part = OffsetInlayPocketRegion(list[k], radius, allowance, flag, progress);
            warned[k] = flag;
            return part;
        },
        progress);
    for (char flag : warned)
        warning = warning || flag;
    return result.release();
}

vdContourGroup* OffsetPocketAllowance(vdContourGroup* contours, double allowance, const mcTool* tool,
                                      vdProgress* progress)
{
    if (!contours || contours->IsEmpty())
        return nullptr;
    contours->NumberContours();
    GroupPtr boundary = NonEmpty(
        contours->CreateOffsetContours(-allowance, 0.0, 1, true, true, nullptr, false, false, tool, progress));
    if (!boundary)
        return nullptr;
    boundary->SortByGroupIndex();
    boundary->SetZ(0.0);
    return boundary.release();
}

void WritePocketToolpathParameters(const std::wstring& typeString, mcToolpath* toolpath, const PocketBuildSettings& s)
{
    if (!toolpath)
        return;
    s.record->WriteParameters(toolpath);
    s.sequencing->WriteParameters(toolpath);
    if (s.filter)
        s.filter->WriteParameters(toolpath);
    toolpath->SetString(L"EditingDialog", L"uiPocketMachineForm");
    toolpath->SetString(L"ToolpathType", typeString);
    toolpath->SetSourceUUID(s.record->m_groupId);
    toolpath->SetDouble(L"_2dToolpathTolerance", s.record->m_tolerance);
}

std::unique_ptr<mcToolpath> ProjectPocketToolpathOntoModel(mcToolpath* toolpath, cmMeshModel* model, double tolerance,
                                                           vdProgress* progress)
{
    return ProjectProfileToolpathOntoModel(toolpath, model, tolerance, progress);
}

mcToolpath* BuildSingleToolPocket(bool interactive, vdContourGroup* contours, const veEntityGroup* vectors,
                                  const mcTool* tool, const PocketBuildSettings& s, vdProgress* progress,
                                  bool createPreview)
{
    if (!contours || contours->IsEmpty() || !tool)
        return nullptr;
    const mcPocketParameterData& record = *s.record;
    const bool metric = IsMetric();
    contours->NumberContours();
    const mcRampingData ramping = PocketRamping(record);
    vdContourTree tree(contours, false, true, true, record.m_tolerance, nullptr);
    if (tree.IsError())
        return nullptr;
    std::unique_ptr<vdContourGroupList> regions = tree.CreateContourGroupList();
    if (!regions)
        return nullptr;
    const bool keepOrder = s.sequencing->HasOption(kKeepSelectionOrder);
    if (keepOrder)
        regions->SortByGroupIndex();

    auto composite = std::make_unique<mcCompositeToolpath>(record.m_toolpathName, tool->Clone(metric).release(),
                                                           *s.position, vectors ? vectors->Clone() : nullptr);
    // One region's clearance: its child toolpath and its preview rings, or why there is none.
    struct Cleared {
        std::unique_ptr<mcContourGroupToolpath> child;
        vdContourGroup* preview = nullptr;
        bool incomplete = false;
    };
    auto clear = [&](vdContourGroup* region, Cleared& out) -> bool {
        vdVoronoiBridge bridge;
        if (!bridge.Build(region, true, metric, record.m_preserveArcs, true, true, false, nullptr))
            return false;
        out.child.reset(mcCreatePocketToolpath(&bridge, tool, nullptr, record, &ramping, *s.sequencing, *s.position,
                                               createPreview ? &out.preview : nullptr, &out.incomplete));
        bridge.Release();
        // A region that cannot be cleared whole fails the pocket; one too small for the tool is
        // only left out.
        return out.child || (!out.incomplete && !(progress && progress->IsCancelled()));
    };
    vdContourGroup* collected = nullptr;
    auto merge = [&](Cleared& c) -> bool {
        mcTakeCollected(std::exchange(c.preview, nullptr), &collected);
        return !c.child || composite->AddToolpath(c.child.release());
    };
    const bool perRegion = tree.GetTopLevelCount() > 1 || keepOrder;
    bool ok = true;
    if (perRegion) {
        // The regions are cleared side by side and taken in their order.
        const std::vector<vdContourGroup*> list(regions->begin(), regions->end());
        const int count = static_cast<int>(list.size());
        std::vector<Cleared> cleared(list.size());
        const int reached = vdRunRegions(
            count, [&](int i) { return clear(list[static_cast<size_t>(i)], cleared[static_cast<size_t>(i)]); },
            progress);
        ok = reached == count;
        for (int i = 0; i < count && ok; ++i)
            ok = merge(cleared[static_cast<size_t>(i)]);
        for (Cleared& c : cleared)
            delete c.preview;
        if (ok)
            composite->OptimiseChildOrder(*s.sequencing, mcMovePoint{0, 0, 0, 0}, false, false);
    } else {
        Cleared whole;
        ok = clear(contours, whole) && merge(whole);
        delete whole.preview;
    }
    GroupPtr previews(collected);
    if (!ok || composite->HasNoChildren())
        return nullptr;
    if (!ConfirmPocketDepth(interactive, composite->GetBoundingBox(), record, tool))
        return nullptr;

    if (!utIsNilUuid(record.m_toolpathId))
        composite->SetUUID(record.m_toolpathId);
    WritePocketToolpathParameters(L"Pocket", composite.get(), s);
    std::unique_ptr<mcToolpath> result = std::move(composite);
    if (record.m_projectToolpath && s.model) {
        if (auto projected = ProjectPocketToolpathOntoModel(result.get(), s.model,
                                                            mcGetDefaultTolerance(metric, mcTolerance3d), progress))
            result = std::move(projected);
    }

    BramlexCadDoc* doc = GetActiveCadDoc();
    mcToolpath* held = result.get();
    if (utIsNilUuid(record.m_toolpathId)) {
        if (!theToolpathManager.AddToolpath(held))
            return nullptr;
    } else if (!theToolpathManager.AddOrReplaceToolpath(held, true)) {
        return nullptr;
    }
    result.release();  // the manager holds it now
    if (previews && doc) {
        const double width = 2.0 * ToolRadiusAtDepth(*tool, record.m_cutDepth);
        doc->RemoveToolpathPreview(held->GetUUID(), false);
        doc->AddToolpathPreview(previews.release(), held->GetUUID(), 0, width, metric, false);
    } else if (!createPreview) {
        // Without a 2D preview the toolpath is seen in the 3D view, over the simulation block.
        if (doc && !doc->HasSimulation())
            doc->SimulateToolpath();
        BramlexCadDoc::GetShell().Show3dView();
    }
    return held;
}

mcToolpath* PrepareTwoToolPocket(bool interactive, vdContourGroup* contours, const veEntityGroup* vectors,
                                 const mcTool* tool, const mcTool* secondTool, const PocketBuildSettings& given,
                                 vdProgress* progress, bool createPreview)
{
    if (!tool || !secondTool || !contours)
        return nullptr;
    // The two toolpaths are one pocket only through their group: a record without one gets one.
    mcPocketParameterData record = *given.record;
    if (utIsNilUuid(record.m_groupId))
        utCreateUuid(record.m_groupId);
    PocketBuildSettings s = given;
    s.record = &record;
    mcTessakParameterData carving;
    carving.m_toolpathName = record.m_toolpathName;
    carving.m_flatDepth = record.m_cutDepth;
    carving.m_tolerance = record.m_tolerance;
    carving.m_startDepth = record.m_startDepth;
    carving.m_preserveArcs = record.m_preserveArcs;
    carving.m_projectToolpath = record.m_projectToolpath;
    carving.m_doFlatBottom = true;
    carving.m_useAreaClearTool = true;
    carving.m_toolpathId = record.m_toolpathId;
    carving.m_secondToolpathId = record.m_groupId;

    vdContourTree tree(contours, false, true, true, record.m_tolerance, progress);
    if (tree.IsError())
        return nullptr;
    std::unique_ptr<vdContourGroupList> regions = tree.CreateContourGroupList();
    if (!regions)
        return nullptr;
    TwoToolPocketRequest request;
    request.regions = regions.get();
    request.topLevelCount = tree.GetTopLevelCount();
    request.contours = contours;
    request.vectors = vectors;
    request.carving = &carving;
    request.settings = s;
    request.tool = tool;
    request.secondTool = secondTool;
    request.progress = progress;
    request.createPreview = createPreview;
    request.interactive = interactive;
    request.suffixId = IdsPocketClearanceSuffix;
    mcToolpath* result = BuildTwoToolPocket(request);
    regions.reset();
    if (!result || !result->HasSourceUUID())
        return result;
    const UUID group = result->GetSourceUUID();
    const int count = theToolpathManager.CountToolpathsUsing(group);
    if (count < 1 || count > 2)
        return result;
    const bool known = !utIsNilUuid(record.m_toolpathId);
    for (int i = 0; i < count; ++i) {
        mcToolpath* member = theToolpathManager.GetToolpathUsing(group, i);
        if (!member)
            continue;
        if (member->GetTool() && member->GetTool()->IsSameTool(tool)) {
            if (known) {
                member->SetUseOwnColour(record.m_simColourMode != 0);
                member->SetColour(static_cast<uint32_t>(record.m_simColour));
            }
            WritePocketToolpathParameters(L"Pocket", member, s);
        } else {
            WritePocketToolpathParameters(L"AreaClearToolpath", member, s);
            if (known) {
                member->SetUseOwnColour(record.m_2ndSimColourMode != 0);
                member->SetColour(static_cast<uint32_t>(record.m_2ndSimColour));
            }
            member->SetString(L"ToolpathNotes", record.m_secondName);
        }
    }
    return result;
}

mcToolpath* BuildPocketToolpath(bool interactive, const PocketBuildSettings& s, const mcTool* tool,
                                const mcTool* secondTool, vdProgress* progress, bool createPreview)
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!tool || !doc)
        return nullptr;
    const mcPocketParameterData& record = *s.record;
    auto vectors = veGroupFromSelection(&doc->GetSelectionList(), false);
    if (vectors->GetCount() == 0) {
        if (interactive)
            utMessageBoxId(IdsPocketNothingSelected, kStyle);
        return nullptr;
    }
    GroupPtr contours(doc->ContoursFromEntityGroup(vectors.get(), nullptr, interactive, true, true));
    if (!contours)
        return nullptr;
    contours->SetZ(0.0);

    if (record.m_pocketMode == 1) {
        bool warning = false;
        GroupPtr boundary(OffsetInlayPocketBoundaries(contours.get(), ToolRadiusAtDepth(*tool, record.m_cutDepth),
                                                      std::fabs(record.m_allowance), warning, progress));
        if (!boundary || boundary->IsEmpty()) {
            if (interactive)
                utMessageBoxId(IdsPocketNoInlayBoundary, kStyle);
            return nullptr;
        }
        if (warning && interactive)
            utMessageBoxId(IdsPocketInlayWarning, kStyle);
        contours = std::move(boundary);
    } else if (record.m_allowance != 0.0) {
        GroupPtr boundary(OffsetPocketAllowance(contours.get(), record.m_allowance, tool, progress));
        if (!boundary) {
            if (interactive)
                utMessageBoxId(IdsPocketNoAllowanceBoundary, kStyle);
            return nullptr;
        }
        contours = std::move(boundary);
    }

    mcToolpath* result = secondTool ? PrepareTwoToolPocket(interactive, contours.get(), vectors.get(), tool, secondTool,
                                                           s, progress, createPreview)
                                    : BuildSingleToolPocket(interactive, contours.get(), vectors.get(), tool, s,
                                                            progress, createPreview);
    // A cancel is the user's own choice: the earlier toolpath stays and nothing more is said.
    if (!result && progress && progress->IsCancelled())
        return nullptr;
    if (!result && !utIsNilUuid(record.m_toolpathId)) {
        if (!interactive)
            return nullptr;
        theToolpathManager.DeleteToolpath(record.m_toolpathId);
    }
    if (!result && interactive)
        utMessageBoxId(IdsPocketNoToolpath, kStyle);
    return result;
}

void ReadPocketToolpathKeys(mcToolpath* toolpath, PocketSettings& s)
{
    mcPocketParameterData& r = s.record;
    if (mcHasPocketParameters(toolpath)) {
        r.ReadParameters(toolpath);
        const bool clearance = toolpath->GetString(L"ToolpathType", L"Undefined") == L"AreaClearToolpath";
        int32_t& mode = clearance ? r.m_2ndSimColourMode : r.m_simColourMode;
        int32_t& colour = clearance ? r.m_2ndSimColour : r.m_simColour;
        mode = toolpath->UsesOwnColour() ? 1 : 0;
        colour = static_cast<int32_t>(toolpath->GetColour());
    } else {
        const bool metric = IsMetric();
        r.m_startDepth = toolpath->GetDouble(L"StartDepth", r.m_startDepth);
        r.m_cutDepth = toolpath->GetDouble(L"CutDepth", r.m_cutDepth);
        r.m_allowance = toolpath->GetDouble(L"Allowance", r.m_allowance);
        r.m_tolerance = toolpath->GetDouble(L"Tolerance", r.m_tolerance);
        const bool storedMetric = toolpath->GetBool(L"InMM", metric);
        if (storedMetric != metric) {
            const double factor = storedMetric ? 0.03937007874 : 25.4;
            for (double* v : {&r.m_startDepth, &r.m_cutDepth, &r.m_allowance, &r.m_tolerance})
                *v *= factor;
        }
        r.m_cutDirection = toolpath->GetInt(L"CutDirection", r.m_cutDirection);
    }
    if (HasStoredGeometryFilter(toolpath))
        s.filter.ReadParameters(toolpath);
    if (mcHasSequencingParameters(toolpath))
        s.sequencing.ReadParameters(toolpath);
}

bool ReadPocketParametersFromToolpath(mcToolpath* toolpath, PocketSettings& s, std::unique_ptr<mcTool>& tool,
                                      std::unique_ptr<mcTool>& secondTool)
{
    tool.reset();
    secondTool.reset();
    if (!toolpath)
        return false;
    std::wstring name = Trimmed(toolpath->GetName());
    const std::wstring suffix = utGetString(IdsPocketClearanceSuffix);
    if (!suffix.empty() && name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name = Trimmed(name.substr(0, name.size() - suffix.size()));
    s.record.m_toolpathName = name;
    s.record.m_toolpathId = toolpath->GetUUID();
    s.record.m_groupId = toolpath->GetSourceUUID();
    const UUID group = s.record.m_groupId;
    const int n = utIsNilUuid(group) ? 0 : theToolpathManager.CountToolpathsUsing(group);
    auto cloneOf = [](const mcToolpath& t) { return t.GetTool()->Clone(t.GetTool()->IsMetric()); };
    if (n != 1 && n != 2) {
        if (!toolpath->GetTool())
            return false;
        tool = cloneOf(*toolpath);
        ReadPocketToolpathKeys(toolpath, s);
    }
    // A pocket of two toolpaths is replaced through its carving toolpath, whichever of the two was
    // opened, so that the carving keeps its UUID from one calculation to the next.
    UUID target = toolpath->GetUUID();
    for (int i = 0; i < n; ++i) {
        mcToolpath* member = theToolpathManager.GetToolpathUsing(group, i);
        if (!member || !member->HasParameter(L"ToolpathType", utParamString) || !member->GetTool())
            return false;
        if (member->GetString(L"ToolpathType", L"Undefined") == L"AreaClearToolpath") {
            secondTool = cloneOf(*member);
            if (member->HasParameter(L"ToolpathNotes", utParamString))
                s.record.m_secondName = member->GetString(L"ToolpathNotes", L"");
        } else {
            tool = cloneOf(*member);
            if (n == 2)
                target = member->GetUUID();
        }
        ReadPocketToolpathKeys(member, s);
    }
    s.record.m_toolpathId = target;
    SelectToolpathVectors(s.filter, toolpath);
    return true;
}

bool RebuildPocketToolpath(mcToolpath* toolpath, vdProgress* progress)
{
    PocketSettings settings;
    std::unique_ptr<mcTool> tool, secondTool;
    if (!ReadPocketParametersFromToolpath(toolpath, settings, tool, secondTool))
        return false;
    mcToolpathPosData position;
    GetGlobalToolpathPosData(position);
    const mcTool* second = settings.record.m_useAreaClearTool ? secondTool.get() : nullptr;
    return BuildPocketToolpath(false, settings.View(position, bcdGetProjectionModel(GetActiveCadDoc())), tool.get(),
                               second, progress, true) != nullptr;
}

namespace {
// The toolpath manager recalculates pocket toolpaths through the builder.
const bool s_pocketRebuilder = [] {
    mcToolpathManager::RegisterRebuilder(L"uiPocketMachineForm", &RebuildPocketToolpath);
    return true;
}();
}  // namespace
