/*
 * Works out pass depths, record defaults, cut order and tool values from settings, writing them
 * into the caller's objects or returning them. The functions keep no state between calls and can
 * be used separately. Where a metric flag is taken it describes the job, not the tool, so it must
 * match the lengths passed with it.
 */
#include "machining/BuildRules.h"

#include "geometry/mcSequencingData.h"
#include "machining/BuilderShared.h"
#include "machining/ProfileBuilder.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcToolpathDepthData.h"
#include "tools/mcTool.h"
#include "tools/mcToolData.h"

namespace {
// The raster allowance follows the clearance tool's stepover.
constexpr double kRasterAllowanceShare = 0.2;
constexpr double kMmPerInch = 25.4;
// The sequencing defaults of the forms' toolpaths.
constexpr int kDefaultSequencingKind = 4;

// Millimetres per minute in one of a rate's units (mcRateUnits).
double MmPerMinute(int units)
{
    // A unit not listed counts as millimetres per minute, factor 1.
    switch (units) {
    case mcRateMmPerSec: return 60.0;
    case mcRateMPerMin: return 1000.0;
    case mcRateInchPerSec: return kMmPerInch * 60.0;
    case mcRateInchPerMin: return kMmPerInch;
    case mcRateFeetPerMin: return kMmPerInch * 12.0;
    default: return 1.0;
    }
}
}  // namespace

void ProfilePassDepths(mcToolpathDepthData& depths, const mcProfileParameterData& record, const mcTool* tool,
                       bool metric)
{
    depths.m_depths.SetStartDepth(record.m_startDepth);
    depths.CalculatePasses(record.m_cutDepth, tool ? static_cast<double>(tool->GetStepdown(metric)) : 0.0);
}

std::vector<double> EqualPassDepths(double total, int count, double lastPassThickness)
{
    if (count <= 0)
        count = 1;
    // A last pass as thick as the whole cut or thicker is ignored, leaving plain equal passes.
    const bool lastPass = lastPassThickness > 0.0 && lastPassThickness < total;
    double step = total / count;
    int steps = count;
    if (lastPass) {
        // The last pass uses up one of the count: 10 deep in 4 with a last pass of 1 gives step 3
        // and depths 3, 6, 9, 10. A count of 1 would divide by zero, so its step is 0 and the
        // result is 9, 10.
        steps = count - 1;
        step = count == 1 ? 0.0 : (total - lastPassThickness) / (count - 1);
    }
    std::vector<double> passes;
    for (int i = 1; i < steps; ++i)
        passes.push_back(step * i);
    if (lastPass)
        passes.push_back(total - lastPassThickness);
    // Pushed as given rather than as step times count, so rounding cannot shift the final depth.
    passes.push_back(total);
    return passes;
}

void NewProfileRules(ProfileRecords& records)
{
    mcProfileParameterData& r = records.record;
    r.m_allowance = 0.0;
    r.m_keepStartPoints = true;
    r.m_squareCorners = r.m_cornerSharpen = r.m_useTabs = false;
    records.leads.m_doLeadIn = false;
    records.ramping.m_doRamping = false;
}

void PocketRules(mcPocketParameterData& record, const mcTool& tool, const mcTool* secondTool, bool metric)
{
    const mcTool& clearing = secondTool ? *secondTool : tool;
    record.m_rasterAllowance = kRasterAllowanceShare * clearing.GetStepover(metric);
    // Without a second tool the record's own arc setting stands.
    if (secondTool)
        record.m_preserveArcs = false;
}

void DefaultSequencing(mcSequencingData& sequencing)
{
    sequencing.SetDefaultOptions(kDefaultSequencingKind);
}

void PocketSequencing(mcSequencingData& sequencing, mcPocketParameterData& record, bool keepSelectionOrder)
{
    sequencing.Clear();
    // Set for both choices; the record's flag and the three extra options below tell them apart.
    sequencing.SetOption(kKeepSelectionOrder, true);
    record.m_useSelectionOrder = keepSelectionOrder;
    if (!keepSelectionOrder)
        for (int option : {0, 2, 6})
            sequencing.SetOption(option, true);
}

void QuickEngraveRules(mcPocketParameterData& record, bool metric)
{
    record.m_useNoseCone = 0;
    record.m_noseConeDepth = metric ? 0.5 : 0.02;
    record.m_numNoseConePasses = 1;
    record.m_doEngraving = true;
    record.m_engravingStepover = 0.0;
    record.m_preserveArcs = false;
}

void SetToolValuesInJobUnits(mcToolData& tool, bool metric, double stepdown, double stepover, double feedRate,
                             double plungeRate)
{
    const double toTool = metric == tool.IsInMM() ? 1.0 : metric ? 1.0 / kMmPerInch : kMmPerInch;
    if (stepdown > 0.0)
        tool.SetStepdown(stepdown * toTool);
    if (stepover > 0.0)
        tool.SetStepover(stepover * toTool);
    // Goes through millimetres per minute, by the tool's rate units and not its length units: 60
    // inches per minute for a tool in mm per second gives 60 x 25.4 / 60 = 25.4.
    const double rate = (metric ? 1.0 : kMmPerInch) / MmPerMinute(tool.GetRateUnits());
    if (feedRate > 0.0)
        tool.SetFeedRate(feedRate * rate);
    if (plungeRate > 0.0)
        tool.SetPlungeRate(plungeRate * rate);
}
