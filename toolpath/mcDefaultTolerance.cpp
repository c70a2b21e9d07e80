#include "toolpath/mcDefaultTolerance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "util/utProfile.h"

namespace {
const wchar_t* const kSection = L"Toolpaths";
const wchar_t* const kEntries[3] = {L"DefaultInchTolerance3d", L"DefaultInchTolerance2d",
                                    L"DefaultInchToleranceTessak"};
constexpr double kMMToInch = 0.03937007874;

double g_tolerance[3] = {mcStandardTolerance, mcStandardTolerance, mcStandardTolerance};
// Builders read the tolerances from worker threads too: the first read loads them once.
std::atomic<bool> g_loaded{false};
std::mutex g_loadLock;

bool IsKnownKind(int kind)
{
    return kind >= mcTolerance3d && kind <= mcToleranceVCarve;
}

// A stored "nan" would slip past any comparison; it is treated as no usable value.
double Limit(double inches)
{
    if (std::isnan(inches))
        return mcStandardTolerance;
    return std::clamp(inches, mcMinTolerance, mcMaxTolerance);
}
}  // namespace

double mcGetDefaultTolerance(bool inMM, int kind)
{
    if (!g_loaded.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_loadLock);
        if (!g_loaded.load(std::memory_order_relaxed))
            mcLoadDefaultTolerances();
    }
    const double inches = IsKnownKind(kind) ? g_tolerance[kind] : mcStandardTolerance;
    return inMM ? inches * 25.4 : inches;
}

bool mcSetDefaultTolerance(double value, bool valueInMM, bool save, int kind)
{
    if (!IsKnownKind(kind) || std::isnan(value))
        return false;
    const double inches = valueInMM ? value * kMMToInch : value;
    const double limited = Limit(inches);
    g_tolerance[kind] = limited;
    if (save)
        utWriteProfileDouble(kSection, kEntries[kind], limited);
    return limited == inches;
}

void mcResetDefaultTolerances()
{
    for (int kind = 0; kind < 3; ++kind) {
        g_tolerance[kind] = Limit(mcStandardTolerance);
        utWriteProfileDouble(kSection, kEntries[kind], g_tolerance[kind]);
    }
}

void mcLoadDefaultTolerances()
{
    for (int kind = 0; kind < 3; ++kind) {
        // Only a stored value replaces the one in memory: a missing entry would come back rounded.
        if (utProfileStringExists(kSection, kEntries[kind]))
            g_tolerance[kind] = utGetProfileDouble(kSection, kEntries[kind], g_tolerance[kind]);
        g_tolerance[kind] = Limit(g_tolerance[kind]);
    }
    g_loaded.store(true, std::memory_order_release);
}

bool mcIsNonDefaultTolerance(double value, bool inMM, int /*kind*/)
{
    const double inches = inMM ? value * kMMToInch : value;
    return std::fabs(inches - mcStandardTolerance) > 0.01 * mcStandardTolerance;
}
