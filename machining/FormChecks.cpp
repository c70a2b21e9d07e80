#include "machining/FormChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "machining/BuilderMessages.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/ProfileBuilder.h"
#include "toolpath/mcCreatePocketToolpath.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileParameterData.h"
#include "toolpath/mcTabsData.h"
#include "toolpath/mcToolpath.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "tools/mcValueRanges.h"
#include "util/utStringTable.h"

namespace {
constexpr int kCarvingKinds[] = {mcToolEndMill,   mcToolRadiusedEndMill,   mcToolVBit, mcToolBallNose,
                                 mcToolEngraving, mcToolRadiusedEngraving};
// An inlay's two parts must fit each other: only a flat end mill cuts walls both can follow.
constexpr int kInlayKinds[] = {mcToolEndMill};
constexpr int kClearanceKinds[] = {mcToolEndMill, mcToolEngraving};
constexpr int kDrillingKinds[] = {mcToolEndMill,   mcToolRadiusedEndMill,   mcToolVBit, mcToolBallNose,
                                  mcToolEngraving, mcToolRadiusedEngraving, mcToolDrill};
constexpr int kQuickEngraveKinds[] = {mcToolEndMill,   mcToolRadiusedEndMill,   mcToolVBit,       mcToolBallNose,
                                      mcToolEngraving, mcToolRadiusedEngraving, mcToolDiamondDrag};

// The names the profile form proposes, by profile mode.
constexpr unsigned kProfileNames[] = {BuilderMessage::ProfileName, BuilderMessage::InlayProfileName,
                                      BuilderMessage::SteppedInlayProfileName, BuilderMessage::InlayPocketProfileName};

std::wstring NameOf(unsigned patternId, int number)
{
    std::wstring format;
    if (!utLoadFormatString(patternId, "%d", format))
        return {};
    wchar_t text[256];
    const int n = std::swprintf(text, 256, format.c_str(), number);
    return n > 0 ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

// A tool of the kinds whose cutting data the tool form would take (stepover checked, the
// clearance stepover not), and whose shape the program can model.
FormRefusal CheckTool(const mcTool* tool, std::span<const int> kinds, bool clearance = false)
{
    FormRefusal refusal;
    refusal.clearanceTool = clearance;
    refusal.tool = tool;
    if (!tool)
        refusal.kind = FormRefusalKind::NoTool;
    else if (!IsToolKindOffered(kinds, *tool))
        refusal.kind = FormRefusalKind::ToolKind;
    else if (!tool->GetToolData().Validate(false, true, false, &refusal.text))
        refusal.kind = FormRefusalKind::ToolValues;
    else if (!tool->CanBeModelled()) {
        refusal.kind = FormRefusalKind::ToolTooLarge;
        refusal.stringId = mcTool::kTooLargeToModelId;
        refusal.text = tool->TooLargeToModelText();
    } else
        return {};
    return refusal;
}

FormRefusal LimitRefusal(unsigned id, FormField field)
{
    FormRefusal refusal;
    refusal.kind = FormRefusalKind::Setting;
    refusal.field = field;
    refusal.stringId = id;
    refusal.text = utGetString(id);
    return refusal;
}

// Counted in doubles, so that a stepdown of 1e-9 cannot overflow the count; a stepdown not above 0
// is the tool form's to refuse.
bool PassesWithin(double cutDepth, const mcTool* tool, bool metric)
{
    if (!tool || tool->GetKind() == mcToolDiamondDrag)
        return true;
    const double stepdown = tool->GetStepdown(metric);
    return !(stepdown > 0.0) || mcValueRanges::WithinMostPasses(cutDepth / stepdown);
}

// Whether across (half a box's narrower side) takes no more offsets or raster lines at stepover than
// a machine can run (raster lines are cheaper to make, but no finer a step is sound for them); a
// stepover not above 0 is the tool form's to refuse.
bool StepsWithin(double across, double stepover)
{
    return !(stepover > 0.0) || across / stepover <= mcValueRanges::kMostClearanceSteps;
}
}  // namespace

std::span<const int> ProfileToolKinds(int profileMode)
{
    if (profileMode == 0)
        return kCarvingKinds;
    return kInlayKinds;
}

std::span<const int> PocketToolKinds()
{
    return kCarvingKinds;
}

std::span<const int> ClearanceToolKinds()
{
    return kClearanceKinds;
}

std::span<const int> DrillingToolKinds()
{
    return kDrillingKinds;
}

std::span<const int> QuickEngraveToolKinds()
{
    return kQuickEngraveKinds;
}

bool IsToolKindOffered(std::span<const int> kinds, const mcTool& tool)
{
    return std::find(kinds.begin(), kinds.end(), static_cast<int>(tool.GetKind())) != kinds.end();
}

int ProfileModeSide(int profileMode)
{
    switch (profileMode) {
    case 1:
    case 2: return 0;
    case 3: return 1;
    default: return -1;
    }
}

void ApplyProfileModeRules(mcProfileParameterData& record)
{
    const int side = ProfileModeSide(record.m_profileMode);
    if (side < 0)
        return;
    record.m_type = side;
    record.m_squareCorners = record.m_cornerSharpen = false;
}

unsigned ProfileNamePattern(int profileMode)
{
    return kProfileNames[profileMode >= 0 && profileMode <= kMostProfileMode ? profileMode : 0];
}

unsigned PocketNamePattern(int pocketMode)
{
    return pocketMode == 1 ? BuilderMessage::InlayPocketName : BuilderMessage::PocketName;
}

std::wstring ToolpathNameCounters::Propose(ToolpathNameKind kind, unsigned patternId,
                                           const std::function<bool(const std::wstring&)>& used)
{
    int& counter = m_counters[static_cast<size_t>(kind)];
    if (counter < 1)
        counter = 1;
    // A job holds finitely many names, so a free number comes; a job of more than 98 toolpaths of a
    // kind goes on past 98 rather than proposing a taken name or none.
    for (;; ++counter) {
        std::wstring name = NameOf(patternId, counter);
        if (name.empty() || !used || !used(name))
            return name;
        if (counter == std::numeric_limits<int>::max())
            return name;
    }
}

void ToolpathNameCounters::Reset(ToolpathNameKind kind)
{
    m_counters[static_cast<size_t>(kind)] = 1;
}

void ToolpathNameCounters::ResetAll()
{
    m_counters.fill(1);
}

double SteppedInlayRings(const mcProfileParameterData& record, const mcTool& tool, bool metric)
{
    const double width = record.m_inlayStepWidth + std::fabs(record.m_allowance);
    const double stepover = tool.GetStepover(metric);
    if (!(stepover > 0.0))
        return 1.0;
    double rings = std::floor(width / stepover);
    if (width - rings * stepover > 0.2 * stepover)
        rings += 1.0;
    return std::max(rings, 1.0);
}

FormRefusal CheckProfileForm(mcProfileParameterData& record, const mcTool* tool, bool metric)
{
    if (FormRefusal refusal = CheckTool(tool, ProfileToolKinds(record.m_profileMode)))
        return refusal;
    if (const unsigned problem = SettleProfileInlayStep(record)) {
        FormRefusal refusal;
        refusal.kind = FormRefusalKind::Setting;
        refusal.stringId = problem;
        refusal.text = utGetString(problem);
        return refusal;
    }
    if (record.m_profileMode == 2 && !(SteppedInlayRings(record, *tool, metric) <= mcValueRanges::kMostClearanceSteps))
        return LimitRefusal(BuilderMessage::InlayStepTooManyRings, FormField::InlayStepWidth);
    return {};
}

FormRefusal CheckPocketForm(const mcPocketParameterData& record, const mcTool* tool, const mcTool* clearanceTool,
                            std::wstring& warning)
{
    warning.clear();
    if (FormRefusal refusal = CheckTool(tool, PocketToolKinds()))
        return refusal;
    if (!record.m_useAreaClearTool)
        return {};
    if (FormRefusal refusal = CheckTool(clearanceTool, ClearanceToolKinds(), true))
        return refusal;
    const double carving = tool->GetIncludedAngle(), clearing = clearanceTool->GetIncludedAngle();
    if (carving > 0.0 && clearing > carving) {
        std::wstring format;
        if (utLoadFormatString(BuilderMessage::ClearanceMorePointed, "%f%f", format)) {
            wchar_t text[512];
            const int n = std::swprintf(text, 512, format.c_str(), clearing, carving);
            warning = n > 0 ? std::wstring(text, static_cast<size_t>(n)) : utGetString(BuilderMessage::ClearanceMorePointed);
        } else {
            warning = utGetString(BuilderMessage::ClearanceMorePointed);
        }
    }
    return {};
}

FormRefusal CheckDrillingForm(const mcTool* tool)
{
    return CheckTool(tool, DrillingToolKinds());
}

FormRefusal CheckPassLimits(double cutDepth, const mcTool* tool, const mcTool* clearanceTool, bool metric)
{
    if (!PassesWithin(cutDepth, tool, metric))
        return LimitRefusal(BuilderMessage::TooManyPasses, FormField::Stepdown);
    if (!PassesWithin(cutDepth, clearanceTool, metric))
        return LimitRefusal(BuilderMessage::TooManyClearancePasses, FormField::ClearanceStepdown);
    return {};
}

FormRefusal CheckPocketLimits(const vdContourGroup& contours, const mcPocketParameterData& record, const mcTool* tool,
                              const mcTool* clearanceTool, bool metric)
{
    // An engraving with a nose cone cuts in its own count of passes (at most
    // mcValueRanges::kMostNoseConePasses), whatever the tool's stepdown.
    const bool noseCone = record.m_doEngraving && record.m_useNoseCone;
    if (FormRefusal refusal = CheckPassLimits(record.m_cutDepth, noseCone ? nullptr : tool, clearanceTool, metric))
        return refusal;
    const double allowance = std::isfinite(record.m_allowance) ? record.m_allowance : 0.0;
    // An outward offset grows a box by its distance on every side; an inward one never grows it.
    const double grow = record.m_pocketMode == 1 ? std::fabs(allowance) : std::max(-allowance, 0.0);
    const struct {
        const mcTool* tool;
        FormField field;
    } clearing[] = {{tool, FormField::Stepover}, {clearanceTool, FormField::ClearanceStepover}};
    double widest = 0.0;  // the largest half of a contour's narrower side
    for (const vdContour* contour : contours.GetContours()) {
        const geBox2& box = contour->GetExtents();
        if (box.IsEmpty())
            continue;
        const double across = std::min(box.GetWidth(), box.GetHeight()) / 2.0;
        widest = std::max(widest, across);
        for (const auto& [each, field] : clearing) {
            const double stepover = each ? mcPocketStepover(*each, record, metric) : 0.0;
            if (StepsWithin(across + grow, stepover))
                continue;
            if (StepsWithin(across, stepover))
                return LimitRefusal(BuilderMessage::AllowanceTooManySteps, FormField::Allowance);
            return LimitRefusal(BuilderMessage::TooManyClearanceSteps, field);
        }
    }
    // An inward offset of half the narrower side leaves nothing of a contour (its inscribed circle
    // is no larger), so a boundary none of whose contours is wider gives no pocket.
    if (record.m_pocketMode != 1 && allowance > 0.0 && widest > 0.0 && allowance >= widest)
        return LimitRefusal(BuilderMessage::NoAllowanceBoundary, FormField::Allowance);
    return {};
}

FormRefusal CheckQuickEngraveForm(const mcTool* tool)
{
    return CheckTool(tool, QuickEngraveToolKinds());
}

FormRefusal CheckToolpathMoves(const mcToolpath& toolpath)
{
    if (!toolpath.HasTooManyMoves())
        return {};
    return LimitRefusal(BuilderMessage::TooManyMoves, FormField::None);
}

TabPlacement SettleTabPlacement(const mcTabsData& tabs)
{
    constexpr int most = mcValueRanges::kMostTabsPerVector;
    TabPlacement placement;
    placement.firstAtStart = tabs.m_tabAtStart;
    if (tabs.m_autoType == 0 || !(tabs.m_tabDistance > 0.0)) {
        placement.fewest = placement.most = std::clamp(tabs.m_numTabs, 1, most);
        return placement;
    }
    placement.spacing = tabs.m_tabDistance;
    placement.fewest = std::max(tabs.m_minNumTabs, 0);
    placement.most = std::max(std::min(tabs.m_maxNumTabs, most), placement.fewest);
    if (placement.most <= 0)
        placement.most = 1;
    return placement;
}
