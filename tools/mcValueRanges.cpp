/*
 * Holds the limits of the named job values in one table and tests values against them. A caller
 * looks up a row with Find, then hands it to Check with the value and the job's units. The table
 * is kept in millimetres, and Check converts the limits, not the value, so its message quotes
 * numbers in the units the person typed.
 */
#include "tools/mcValueRanges.h"

#include <cmath>

#include "util/utNumberFormat.h"

namespace {

constexpr double kMmPerInch = 25.4;

// Folds just A to Z, so the result does not depend on the locale. The sizes are compared first,
// which keeps b[i] in bounds.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}


}  // namespace

const std::vector<mcValueRange>& mcValueRanges::All()
{
    using R = mcValueRange;
    constexpr double size = kLargestSizeMm;
    // Built once, on the first call, and constant from then on, so the row pointers Find returns
    // stay valid. Rows follow the field order of mcValueRange: least, most, leastIncluded, then
    // zeroTaken where it is given. An allowance may be negative, so its range runs both ways from
    // 0.
    static const std::vector<mcValueRange> ranges = {
        {"material", R::Length, kFinestStepMm, size, true},
        {"cut depth", R::Length, kFinestStepMm, size, true},
        {"start depth", R::Length, 0.0, size, true},
        {"allowance", R::Length, -size, size, true},
        {"tab length", R::Length, 0.0, size, true},
        {"tab thickness", R::Length, 0.0, size, true},
        {"retract gap", R::Length, 0.0, size, true},
        {"raster angle", R::Angle, -360.0, 360.0, true},
        {"diameter", R::Length, kFinestStepMm, size, true},
        {"stepdown", R::Length, kFinestStepMm, size, true},
        {"stepover", R::Length, kFinestStepMm, size, true},
        {"feed rate", R::Rate, kSlowestRateMm, kFastestRateMm, true},
        {"plunge rate", R::Rate, kSlowestRateMm, kFastestRateMm, true},
        {"tabs per vector", R::Count, 1.0, kMostTabsPerVector, true},
        {"nose cone passes", R::Count, 1.0, kMostNoseConePasses, true},
        {"nose cone depth", R::Length, 0.0, size, true},
        {"ramp distance", R::Length, 0.0, size, true},
        {"inlay step depth", R::Length, kFinestStepMm, size, true},
        {"inlay step width", R::Length, kFinestStepMm, size, true},
        {"fill stepover", R::Length, kFinestStepMm, size, true, true},
        {"tab spacing", R::Length, kFinestStepMm, size, true},
        {"passes", R::Count, 1.0, kMostEqualPasses, true},
        {"last pass thickness", R::Length, kFinestStepMm, size, true},
        {"fewest tabs", R::Count, 0.0, kMostTabsPerVector, true},
        {"most tabs", R::Count, 0.0, kMostTabsPerVector, true},
    };
    return ranges;
}

const mcValueRange* mcValueRanges::Find(std::string_view name)
{
    for (const mcValueRange& range : All())
        if (SameName(range.name, name))
            return &range;
    return nullptr;
}

bool mcValueRanges::Check(const mcValueRange& range, double value, bool metric, std::string& reason)
{
    // Counts and angles read the same in both unit systems, so their limits are not converted.
    const bool inches = !metric && (range.kind == mcValueRange::Length || range.kind == mcValueRange::Rate);
    // In an inch job the slowest rate of 2.54 becomes 0.1 inch a minute, and the largest size of
    // 100000 becomes about 3937 inches.
    const double least = inches ? range.least / kMmPerInch : range.least;
    const double most = inches ? range.most / kMmPerInch : range.most;
    const bool whole = range.kind == mcValueRange::Count;
    // Zero is tested first because it lies below the row's least: a fill stepover of 0 passes
    // although the range starts at 0.001. A count must equal its floor, so 2.5 passes are refused.
    const bool fits = (range.zeroTaken && value == 0.0) ||
        (std::isfinite(value) && (range.leastIncluded ? value >= least : value > least) && value <= most &&
         (!whole || value == std::floor(value)));
    // On success reason is left as the caller had it.
    if (fits)
        return true;
    // The unit text starts with its own space, so a count, which has none, leaves no trailing
    // blank.
    const char* unit = range.kind == mcValueRange::Length ? (metric ? " mm" : " inch")
        : range.kind == mcValueRange::Rate                ? (metric ? " mm/min" : " inch/min")
        : range.kind == mcValueRange::Angle               ? " degrees"
                                                          : "";
    // Counts are worded first, so their message mentions neither zeroTaken nor an excluded least.
    if (whole)
        reason = "takes a whole number from " + utReadableNumber(least) + " to " + utReadableNumber(most);
    else if (range.zeroTaken)
        reason = "takes 0 or a number from " + utReadableNumber(least) + " to " + utReadableNumber(most) + unit;
    else if (range.leastIncluded)
        reason = "takes a number from " + utReadableNumber(least) + " to " + utReadableNumber(most) + unit;
    else
        reason = "takes a number above " + utReadableNumber(least) + " up to " + utReadableNumber(most) + unit;
    return false;
}
