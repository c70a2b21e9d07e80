/*
 * Edits a working copy of a profile's pass depths and answers what the dialog may offer. Depths
 * count from the surface at 0 down to the total depth, and the edits keep them in ascending order,
 * since the code takes the last entry as the full depth and the one before it as the start of the
 * last pass. The read-outs calculate on separate lists and leave the working copy alone. WriteBack
 * hands the copy to the caller. The static functions convert between depths and rows of the
 * diagram.
 */
#include "operations/uiPassDepthEditor.h"

#include <algorithm>
#include <cmath>

#include "machining/BuildRules.h"
#include "util/utAppServices.h"
#include "tools/mcTool.h"

namespace {
constexpr double kSame = mcToolpathDepths::SameDepth;  // 0.00001
// Coarser than kSame: with a pass at 5, a typed 5.00005 counts as the same depth, while AddPass
// would still take it as a new one.
constexpr double kTypedSame = 0.0001;
constexpr double kLastPassMatch = 0.001;
constexpr int kHitRows = 3;

bool HasNear(const std::vector<double>& passes, double value, double tolerance, int except = -1)
{
    for (size_t i = 0; i < passes.size(); ++i)
        if (static_cast<int>(i) != except && std::fabs(passes[i] - value) < tolerance)
            return true;
    return false;
}
}  // namespace

// m_lastApplied starts with the stored thickness, so the first ApplyLastPass can find the pass
// which that thickness placed.
uiPassDepthEditor::uiPassDepthEditor(double totalDepth, const mcToolpathDepthData& settings, double stepdown)
    : m_total(totalDepth), m_stepdown(stepdown), m_working(settings), m_lastApplied(settings.m_lastPassThickness)
{
    m_working.m_depths.SetStartDepth(0.0);
}

double uiPassDepthEditor::ToolStepdown(const mcTool* tool, bool metric)
{
    if (!tool)
        return 0.0;
    return static_cast<double>(tool->GetStepdown(metric));
}

void uiPassDepthEditor::Select(int index)
{
    if (index >= 0 && index < GetCount())
        m_selected = index;
}

// With a total of 10 a thickness of 2 applies, but 0 or 10 does not, as no room would be left for
// the last pass or for the others.
bool uiPassDepthEditor::LastPassRuleApplies() const
{
    const double t = m_working.m_lastPassThickness;
    return m_working.m_useLastPassThickness && t > 0.0 && t < m_total;
}

// The last pass lies at the full depth and is fixed. With a last pass thickness in use the one
// before it is fixed too: of 3, 6, 8 and 10 only 3 and 6 can be edited.
bool uiPassDepthEditor::CanEditPass(int index) const
{
    const int count = GetCount();
    if (index < 0 || index >= count - 1)
        return false;
    return !(m_working.m_useLastPassThickness && index == count - 2);
}

bool uiPassDepthEditor::CanMakeSinglePass() const
{
    // With a last pass thickness in use, two passes are already the fewest.
    return GetCount() > (m_working.m_useLastPassThickness ? 2 : 1);
}

std::vector<double> uiPassDepthEditor::EqualPasses(int count) const
{
    return EqualPassDepths(m_total, count, LastPassRuleApplies() ? m_working.m_lastPassThickness : 0.0);
}

// Replaces the whole list. The selection keeps its index where it can, moves to the last pass if
// the list got shorter, and is 0 for an empty list.
void uiPassDepthEditor::SetPasses(const std::vector<double>& passes)
{
    m_working.m_depths.Clear();
    for (double d : passes)
        m_working.m_depths.AddDepth(d);
    m_working.m_depths.Sort();
    m_working.m_calculated = true;
    if (m_selected >= GetCount())
        m_selected = std::max(0, GetCount() - 1);
}

void uiPassDepthEditor::SelectNearest(double depth)
{
    const int nearest = m_working.m_depths.FindNearest(depth);
    m_selected = nearest < 0 ? 0 : nearest;
}

void uiPassDepthEditor::MakeEqualPasses(int count)
{
    SetPasses(EqualPasses(count));
    m_selected = 0;
}

bool uiPassDepthEditor::MakeEqualPassesFromCount(int count)
{
    if (count < 1 || count > MaxEqualPasses)
        return false;
    // A chosen count takes precedence over the tool's stepdown. The range is checked first, so a
    // refused count changes nothing.
    m_working.m_keepToolStepdown = false;
    MakeEqualPasses(count);
    return true;
}

void uiPassDepthEditor::MakePassesFromStepdown()
{
    m_working.CalculatePasses(m_total, m_stepdown);
    m_working.m_depths.SetStartDepth(0.0);
    m_selected = 0;
}

bool uiPassDepthEditor::DeleteSelected()
{
    // The last pass cannot be deleted, so the index stays valid afterwards and selects the next
    // deeper pass.
    if (m_selected < 0 || m_selected >= GetCount() - 1)
        return false;
    std::vector<double> passes = GetPasses();
    passes.erase(passes.begin() + m_selected);
    SetPasses(passes);
    return true;
}

// The deepest position a pass may be moved to: 8 for a total of 10 and a last pass of 2.
double uiPassDepthEditor::EditLimit() const
{
    if (m_working.m_useLastPassThickness && m_working.m_lastPassThickness > 0.0)
        return m_total - m_working.m_lastPassThickness;
    return m_total;
}

bool uiPassDepthEditor::CanSetDepth(double value) const
{
    return value > 0.0 && value < EditLimit() && !HasNear(GetPasses(), value, kTypedSame);
}

bool uiPassDepthEditor::SetSelectedDepth(double value)
{
    if (!CanEditPass(m_selected) || value < 0.0 || value > EditLimit())
        return false;
    if (!m_working.m_depths.SetDepth(m_selected, value))
        return false;
    m_working.m_depths.Sort();
    // Sorting may have moved the pass, so it is found again by depth: setting the first of 3, 6,
    // 10 to 7 gives 6, 7, 10 with the second selected.
    SelectNearest(value);
    return true;
}

bool uiPassDepthEditor::AddPass(double depth)
{
    if (HasNear(GetPasses(), depth, kSame))
        return false;
    if (!m_working.m_depths.AddDepth(depth))
        return false;
    m_working.m_depths.Sort();
    SelectNearest(depth);
    return true;
}

void uiPassDepthEditor::DoubleClick(int y, int height)
{
    const int hit = HitTestPass(y, GetPasses(), m_total, height);
    // A hit on the last pass deletes nothing, and adds nothing either.
    if (hit >= 0) {
        Select(hit);
        DeleteSelected();
        return;
    }
    AddPass(DepthAtY(y, m_total, height));
}

int uiPassDepthEditor::SpinCount(int count, int delta)
{
    const int next = delta <= 0 ? count + 1 : count - 1;
    // Zero tells the caller that the step is not allowed, as when counting down from 1.
    return next < 1 || next > MaxSpinCount ? 0 : next;
}

bool uiPassDepthEditor::CanApplyLastPass(double thickness) const
{
    if (!m_working.m_useLastPassThickness || !(thickness > 0.0))
        return false;
    const std::vector<double> passes = GetPasses();
    // Nothing to apply when the second-to-last pass already lies there, at 8 for a total of 10 and
    // a thickness of 2.
    if (passes.size() >= 2 && std::fabs(passes[passes.size() - 2] - (m_total - thickness)) < kLastPassMatch)
        return false;
    return true;
}

bool uiPassDepthEditor::ApplyLastPass(double thickness)
{
    if (!(thickness > 0.0 && thickness < m_total))
        return false;
    const double rest = m_total - thickness;
    if (m_lastApplied > 0.0 && GetCount() > 0) {
        const double earlier = m_total - m_lastApplied;
        const int nearest = m_working.m_depths.FindNearest(earlier);
        if (nearest >= 0 && std::fabs(m_working.m_depths.GetPassDepth(nearest) - earlier) < kLastPassMatch) {
            std::vector<double> passes = GetPasses();
            // Put just below the new start, so the loop that follows stops there and drops it in
            // favour of the exact depth.
            passes[static_cast<size_t>(nearest)] = rest + kSame;
            std::sort(passes.begin(), passes.end());
            m_working.m_depths.Clear();
            for (double d : passes)
                m_working.m_depths.AddDepth(d);
        }
    }
    std::vector<double> rebuilt;
    for (double d : GetPasses()) {
        // Relies on ascending order: every pass from the new start downwards is left out, and the
        // start and the total are added afterwards.
        if (!(d < rest))
            break;
        if (!HasNear(rebuilt, d, kSame))
            rebuilt.push_back(d);
    }
    for (double d : {rest, m_total})
        if (!HasNear(rebuilt, d, kSame))
            rebuilt.push_back(d);
    m_working.m_depths.Clear();
    for (double d : rebuilt)
        m_working.m_depths.AddDepth(d);
    m_working.m_calculated = true;
    m_working.m_lastPassThickness = thickness;
    m_lastApplied = thickness;
    m_selected = std::min(m_selected, GetCount() - 1);
    return true;
}

// Sums up a list for display. For 4, 8, 10 the last pass is 2 thick and the one before it 4, so
// the result is 2 passes of 4 and a last one of 2. Differences up to a hundredth of the stepdown
// count as equal, and the step is then the total divided by the count.
uiPassDepthReadout uiPassDepthEditor::ReadoutOf(const std::vector<double>& passes, int count) const
{
    uiPassDepthReadout out;
    out.shown = true;
    out.count = count;
    out.step = count > 0 ? m_total / count : 0.0;
    if (count >= 2 && passes.size() >= 2) {
        const size_t n = passes.size();
        const double a = passes[n - 1], b = passes[n - 2], c = n >= 3 ? passes[n - 3] : 0.0;
        if (std::fabs((a - b) - (b - c)) > 0.01 * m_stepdown) {
            out.lastDifferent = true;
            out.lastThickness = a - b;
            out.step = b - c;
            out.count = count - 1;
        }
    }
    return out;
}

uiPassDepthReadout uiPassDepthEditor::StepdownReadout() const
{
    // Works on a copy, with the last pass option on only where the thickness fits the total.
    mcToolpathDepthData trial(m_working);
    trial.m_useLastPassThickness = LastPassRuleApplies();
    if (trial.m_useLastPassThickness)
        trial.m_keepToolStepdown = false;
    trial.CalculatePasses(m_total, m_stepdown);
    const std::vector<double>& passes = trial.m_depths.GetPassDepths();
    return ReadoutOf(passes, static_cast<int>(passes.size()));
}

uiPassDepthReadout uiPassDepthEditor::CountReadout(int count) const
{
    if (count < 1 || count > MaxSpinCount)
        return {};
    const std::vector<double> passes = EqualPasses(count);
    return ReadoutOf(passes, static_cast<int>(passes.size()));
}

void uiPassDepthEditor::WriteBack(mcToolpathDepthData& target) const
{
    target = m_working;
    target.m_depths.SetStartDepth(0.0);
}

int uiPassDepthEditor::YAtDepth(double depth, double total, int top, int bottom)
{
    if (total <= 0.0)
        return 0;
    // Depths outside the block are drawn at its edge. With a total of 20, depth 5 lies a quarter
    // of the way down.
    const double f = std::clamp(depth / total, 0.0, 1.0);
    return static_cast<int>(top + f * (bottom - top));
}

// Finds the first pass less than three rows from y: with a total of 20 and a height of 100, a pass
// at 5 lies on row 25 and is hit from 23 to 27.
int uiPassDepthEditor::HitTestPass(int y, const std::vector<double>& passes, double total, int height)
{
    if (passes.empty() || total <= 0.0)
        return -1;
    for (size_t i = 0; i < passes.size(); ++i)
        if (std::fabs(y - passes[i] / total * height) < kHitRows)
            return static_cast<int>(i);
    return -1;
}

double uiPassDepthEditor::DepthAtY(int y, double total, int height)
{
    if (height <= 1)
        return 0.0;
    // Rows outside the diagram count as its first or last row, so the result stays between 0 and
    // the total. The last row, height - 1, gives exactly the total.
    const int row = std::clamp(y, 0, height - 1);
    return static_cast<double>(row) / (height - 1) * total;
}
