/*
 * Keeps a list of pass depths apart from their common start depth, fills it from a total and a
 * stepdown, and stores it as text or in an archive. AddDepth and SetDepth keep near-equal depths
 * out, and the calculation adds through AddDepth. The two readers push values straight in, so the
 * list grows by as many entries as were read.
 */
#include "toolpath/mcToolpathDepths.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcValueRanges.h"
#include "util/utNumberFormat.h"

namespace {
constexpr int32_t kDepthsVersion = 2;
}

// This is the depth added last, which is the deepest only while the list is in ascending order.
double mcToolpathDepths::GetLastDepth() const
{
    return m_depths.empty() ? 0.0 : m_depths.back() + m_startDepth;
}

bool mcToolpathDepths::HasDepth(double value, double tolerance) const
{
    return std::any_of(m_depths.begin(), m_depths.end(),
                       [&](double d) { return std::fabs(d - value) < tolerance; });
}

bool mcToolpathDepths::AddDepth(double value)
{
    if (HasDepth(value, SameDepth))
        return false;
    m_depths.push_back(value);
    return true;
}

bool mcToolpathDepths::SetDepth(int i, double value)
{
    if (i < 0 || i >= GetCount() || value < 0.0)
        return false;
    // Slot i itself is skipped, so a depth can be moved by less than SameDepth.
    for (int k = 0; k < GetCount(); ++k)
        if (k != i && std::fabs(m_depths[static_cast<size_t>(k)] - value) < SameDepth)
            return false;
    m_depths[static_cast<size_t>(i)] = value;
    return true;
}

void mcToolpathDepths::Sort()
{
    std::sort(m_depths.begin(), m_depths.end());
}

int mcToolpathDepths::FindNearest(double value) const
{
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < GetCount(); ++i) {
        const double d = std::fabs(m_depths[static_cast<size_t>(i)] - value);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Both refusals come before the clearing, so a false answer leaves the old list whole. The negated
// comparison also catches a NaN stepdown.
bool mcToolpathDepths::CalculateFromStepdown(double total, double stepdown, bool exactStepdown)
{
    if (!(stepdown > 0.0) || std::isnan(total))
        return false;
    // Counted in doubles: total / stepdown can be past any int (a stepdown of 1e-9), and a cut of
    // more passes than a machine runs is refused rather than listed.
    const double passes = total / stepdown;
    if (!mcValueRanges::WithinMostPasses(passes))
        return false;
    m_depths.clear();
    // Nothing to cut still gives one pass, at 0.
    if (total <= 0.0) {
        AddDepth(0.0);
        return true;
    }
    // An excess of up to 1% is taken in the one pass: with a stepdown of 3, a total of 3.02 is not
    // split.
    if (total <= 1.01 * stepdown) {
        AddDepth(total);
        return true;
    }
    int n = static_cast<int>(total / stepdown);
    const double remainder = total - n * stepdown;
    // A total of 7 with a stepdown of 3 gives 3, 6 and 7. A remainder of 1% or less gets no pass
    // of its own and falls through to the equal passes, so 6.02 becomes 3.01 and 6.02.
    if (exactStepdown && remainder > 0.01 * stepdown) {
        for (int i = 1; i * stepdown < total; ++i)
            AddDepth(i * stepdown);
        AddDepth(total);
        return true;
    }
    // Equal passes may run over the stepdown a little rather than add a pass: for a stepdown of 3,
    // a total of 6.2 stays at two passes of 3.1, while 7 leaves a remainder of 1, above 0.3, and
    // takes three.
    if (remainder > 0.1 * stepdown)
        ++n;
    n = std::max(n, 1);
    for (int i = 1; i <= n; ++i)
        AddDepth(total / n * i);
    return true;
}

// The last value gets its semicolon too, because ParseDepthValues skips an unended number: 1.5 and
// 3 give "1.5000;3.0000;". Digits past the fourth decimal are lost.
std::wstring mcToolpathDepths::FormatDepthValues() const
{
    std::wstring text;
    for (double d : m_depths) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed, 4);
        text.append(buffer, result.ptr);
        text += L';';
    }
    return text;
}

bool mcToolpathDepths::ParseDepthValues(int count, const std::wstring& text, double scale)
{
    if (count < 1)
        return true;
    int read = 0;
    size_t pos = 0;
    for (;;) {
        const size_t semicolon = text.find(L';', pos);
        // An empty piece ends the reading just as the end of the text does; the count then decides
        // whether it was complete.
        if (semicolon == std::wstring::npos || semicolon == pos)
            break;
        double value = 0.0;
        if (!utScanDouble(text.substr(pos, semicolon - pos), value) || !std::isfinite(value))
            return false;
        m_depths.push_back(value * scale);
        ++read;
        pos = semicolon + 1;
    }
    return read == count;
}

void mcToolpathDepths::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kDepthsVersion << static_cast<int32_t>(m_depths.size());
        for (double d : m_depths)
            ar << d;
        ar << m_startDepth;
        return;
    }
    int32_t version = 0, count = 0;
    ar >> version;
    if (version > kDepthsVersion)
        throw PersistError(L"mcToolpathDepths::Serialize - wrong version");
    ar >> count;
    // A negative count reads as a huge one and fails the check like any count the stream cannot hold.
    ar.CheckCount(static_cast<uint32_t>(count), sizeof(double));
    for (int32_t i = 0; i < count; ++i) {
        double d = 0.0;
        ar >> d;
        m_depths.push_back(d);
    }
    // Version 1 data holds no start depth, so the member keeps the value it had.
    if (version >= 2)
        ar >> m_startDepth;
}
