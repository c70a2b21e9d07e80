/*
 * Builds the information areas' texts and positions from plain values, with no window or document
 * involved. Lengths pass through utFormatDouble with the decimals Decimals picks for the job's
 * units. ModelSizeLines expects labels that PadLabels has already widened, while ToolpathLines
 * returns its lines in display order, with string ids left for the caller to resolve.
 */
#include "app/BramlexInfoArea.h"

#include <algorithm>

#include "toolpath/mcDefaultTolerance.h"
#include "util/utNumberFormat.h"

namespace BramlexInfoArea {
namespace {
int Decimals(bool metric)
{
    return metric ? utMetricDecimals : utInchDecimals;
}

// The callers pass 0 for minDecimals with the tool number, spindle speed and home position; other
// values keep at least one decimal.
std::wstring Number(double value, bool metric, int minDecimals = 1)
{
    return utFormatDouble(value, 1, Decimals(metric), minDecimals);
}
}  // namespace

std::array<std::wstring, 3> PadLabels(const std::array<std::wstring, 3>& labels)
{
    // Labels of 5, 6 and 5 characters all come out 7 long, so the axis marks start at the same
    // character.
    size_t longest = 0;
    for (const auto& label : labels)
        longest = std::max(longest, label.size());
    std::array<std::wstring, 3> padded = labels;
    for (auto& label : padded)
        label.resize(longest + 1, L' ');
    return padded;
}

std::array<std::wstring, 3> ModelSizeLines(const std::array<std::wstring, 3>& paddedLabels, double width,
                                           double height, double thickness, bool metric, const std::wstring& unit)
{
    const wchar_t* axes[] = {L"(X): ", L"(Y): ", L"(Z): "};
    const double sizes[] = {width, height, thickness};
    std::array<std::wstring, 3> lines;
    for (size_t i = 0; i < 3; ++i)
        lines[i] = paddedLabels[i] + axes[i] + utFormatDouble(sizes[i], 3, Decimals(metric), 1) + L" " + unit;
    return lines;
}

std::optional<int> ModelSizeTitleY(int panelHeight, int e, int offset)
{
    // With e = 10 and offset 460, a panel of 550 gives y = 550 - 90 = 460, which is shown; 549
    // gives 459 and no title. With e = 20 both sides double, and the limit becomes a panel of
    // 1100.
    const int y = panelHeight - 9 * e;
    if (y < offset * e / 10)
        return std::nullopt;
    return y;
}

double CutDepth(bool zOnSurface, double thickness, double lowestZ)
{
    // In material 18 thick, a cut 5 deep has lowestZ -5 with zero on the surface (5), or 13 with
    // zero at the bottom (18 - 13 = 5).
    return zOnSurface ? -lowestZ : thickness - lowestZ;
}

std::vector<Line> ToolpathLines(const Toolpath& t, bool metric, const std::wstring& unit, const std::wstring& toolLabel,
                                const std::wstring& rpm)
{
    // Eleven lines are pushed whatever the values, then up to two for the tolerances. An entry
    // with label 0 carries its own text; the others pair a string id with a value.
    std::vector<Line> lines;
    lines.push_back({169, L"", 0, Line::Normal});
    lines.push_back({0, t.name, 0, Line::Normal});
    lines.push_back({0, toolLabel + L" " + t.toolName, 0, Line::Normal});
    lines.push_back({181, Number(t.toolNumber, metric, 0), 0, Line::Normal});
    lines.push_back({171, Number(t.feedRate, metric) + L" " + t.rateUnits, 0, Line::Normal});
    lines.push_back({172, Number(t.plungeRate, metric) + L" " + t.rateUnits, 0, Line::Normal});
    lines.push_back({173, Number(t.spindleSpeed, metric, 0) + L" " + rpm, 0, Line::Normal});
    // The three coordinates share one line, without a unit.
    lines.push_back({215,
                     std::wstring(Number(t.homeX, metric, 0)) + L"," + Number(t.homeY, metric, 0) + L"," +
                         Number(t.homeZ, metric, 0),
                     1, Line::Normal});
    lines.push_back({216, Number(t.safeZ, metric) + L" " + unit, 0, Line::Normal});
    lines.push_back({271, Number(t.lowestZ, metric) + L" " + unit, 0, Line::Normal});
    lines.push_back({170, Number(CutDepth(t.zOnSurface, t.thickness, t.lowestZ), metric) + L" " + unit, 2, Line::Depth});
    // A tolerance line only where the toolpath's tolerance is not the standard one, with one more
    // decimal than the lengths.
    const auto tolerance = [&](unsigned label, const std::optional<double>& value, int kind) {
        if (value && mcIsNonDefaultTolerance(*value, metric, kind))
            lines.push_back({label, std::wstring(utFormatDouble(*value, 1, Decimals(metric) + 1, 1)) + L" " + unit, 0,
                             Line::Tolerance});
    };
    tolerance(764, t.tolerance2d, mcTolerance2d);
    tolerance(763, t.tolerance3d, mcTolerance3d);
    return lines;
}
}  // namespace BramlexInfoArea
