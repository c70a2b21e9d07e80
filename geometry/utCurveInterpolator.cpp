/*
 * Samples a flattened profile into an evenly spaced table and reads it back by linear
 * interpolation. Build runs the flattener twice, first for the bounds and then to fill the
 * samples. The samples sit in a vector shared between copies, so changes to existing ones go
 * through OwnSamples, which detaches first, and m_samples must be set again whenever the vector is
 * replaced or resized. Three repeats of the last sample follow the counted ones, so that Evaluate
 * can read the next sample at the very end.
 */
#include "geometry/utCurveInterpolator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "geometry/geSpanProfile.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(utCurveInterpolator, CObject, 1)

namespace {
// Rounds to the nearest whole number the way the table has always done: v + 0.5 truncated.
long long Nearest(double v)
{
    // Truncation goes towards zero, so 2.5 gives 3 but -2.7 gives -2. The negated range test also
    // catches NaN, which becomes 0, as do huge negative values; callers clamp the result to the
    // table.
    const double r = v + 0.5;
    if (!(r > -9.0e18 && r < 9.0e18)) return r > 0 ? std::numeric_limits<long long>::max() / 2 : 0;
    return static_cast<long long>(r);
}
}  // namespace

utCurveInterpolator::utCurveInterpolator(const Flattener& profile, bool axisSwap, double tolerance, bool keepMinimum)
{
    Build(profile, axisSwap, tolerance, keepMinimum);
}

utCurveInterpolator::utCurveInterpolator(const geSpanProfile& profile, bool axisSwap, double tolerance,
                                         bool keepMinimum)
{
    Build(profile.GetFlattener(), axisSwap, tolerance, keepMinimum);
}

void utCurveInterpolator::Build(const Flattener& profile, bool axisSwap, double tolerance, bool keepMinimum)
{
    // Written as a negation so that a NaN tolerance is refused too. Each early return here leaves
    // the defaults, an empty table.
    if (!profile || !(tolerance > 0.0)) return;

    // Bounds of the profile, flattened finer than the table will be.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    bool any = false;
    profile(tolerance / 4.0, [&](double x, double y, int) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        any = true;
        return true;
    });
    if (!any) return;

    // The radius-at-height table needs a profile that starts at height 0.
    if (axisSwap && std::fabs(minY) > 1e-14) return;
    // The extent is measured from 0, not from the profile's minimum: a profile from x = 2 to x =
    // 10 has extent 10.
    const double extent = axisSwap ? maxY : maxX;
    if (!(extent > 1e-8)) {
        // A vertical line at position 0 (a flat tool tip seen from the side) still has values.
        if (axisSwap || !(maxY > minY)) return;
        // One counted sample plus the three repeats, all equal, so every position gives the same
        // value.
        m_count = 1;
        m_extent = 1e-6f;
        m_step = 1e-6f;
        SetSamples(std::vector<float>(4, static_cast<float>(keepMinimum ? minY : maxY)));
        return;
    }

    // Counted in floating point, so that a tolerance tiny against the profile (or an endless
    // extent) cannot wrap the count; such a table would need more samples than memory holds.
    const double wanted = 4.0 * std::floor(extent / tolerance + 0.5);
    if (!(wanted <= 50'000'000.0)) return;
    // Extent 10 at tolerance 0.01 gives 4000 samples, a step of a quarter of the tolerance. Extent
    // 1 at tolerance 0.1 would give 40 and is raised to 100, a step of 0.01.
    const int count = std::max(static_cast<int>(wanted), 100);
    const double step = extent / count;
    std::vector<float> table(static_cast<size_t>(count) + 3, kUnset);

    auto combine = [&](long long index, double value) {
        // Sample i stands for position i * step, so the extent itself rounds to index count and is
        // folded into the last sample.
        const size_t i = static_cast<size_t>(std::clamp<long long>(index, 0, count - 1));
        const float v = static_cast<float>(value);
        if (table[i] == kUnset) table[i] = v;
        else table[i] = keepMinimum ? std::min(table[i], v) : std::max(table[i], v);
    };

    bool havePrevious = false;
    double prevP = 0, prevV = 0;
    // Flattened at a quarter of the step, as the bounds were.
    profile(tolerance / 4.0, [&](double x, double y, int code) {
        const double p = axisSwap ? y : x, v = axisSwap ? x : y;
        if (code == 0 && havePrevious) return true;  // a span's first point is the previous one's last
        if (havePrevious) {
            const double d = p - prevP;
            if (d >= step) {
                // Long segments fill every sample they cross: with step 0.01, going from (0, 0) to
                // (0.04, 8) gives l = 0, m = 4, slope 2 and the samples 0, 2, 4, 6, 8. Both ends
                // can clamp to the last sample, as 99 and 100 do with count 100, and slope 0 then
                // avoids a division by zero.
                const long long l = std::clamp<long long>(Nearest(prevP / step), 0, count - 1);
                const long long m = std::clamp<long long>(Nearest(p / step), 0, count - 1);
                const double slope = m == l ? 0.0 : (v - prevV) / static_cast<double>(m - l);
                for (long long k = 0; k <= m - l; ++k) combine(l + k, prevV + static_cast<double>(k) * slope);
            } else {
                // A short step forward, a vertical step or a step back: one value for both ends.
                const double value = d >= 0.00001 ? (prevV + v) / 2.0 : (keepMinimum ? std::min(prevV, v) : std::max(prevV, v));
                // Both ends may round to the same sample; the second call then changes nothing,
                // since combine keeps a minimum or maximum.
                combine(Nearest(prevP / step), value);
                combine(Nearest(p / step), value);
            }
        }
        prevP = p;
        prevV = v;
        havePrevious = true;
        return true;
    });

    // Samples past the last reached one continue its value.
    int j = 0;
    // Searches back for the last reached sample; only those after it are filled, and any unset
    // ones before it stay kUnset.
    for (int i = count - 1; i >= 1; --i) {
        if (table[static_cast<size_t>(i)] != kUnset) {
            j = i;
            break;
        }
    }
    for (int i = j + 1; i < count; ++i) table[static_cast<size_t>(i)] = table[static_cast<size_t>(j)];

    // The count must be set before RepeatLastSample, which sizes the table from it.
    m_count = count;
    m_extent = static_cast<float>(extent);
    m_step = static_cast<float>(step);
    SetSamples(std::move(table));
    RepeatLastSample();
}

const std::vector<float>& utCurveInterpolator::Samples() const
{
    static const std::vector<float> none;
    return m_table ? *m_table : none;
}

std::vector<float>& utCurveInterpolator::OwnSamples()
{
    // Makes an empty vector when there is none, copies it when another copy also holds it, and
    // otherwise hands out the existing one to change in place.
    if (!m_table)
        SetSamples({});
    else if (m_table.use_count() > 1)
        SetSamples(*m_table);
    return *m_table;
}

void utCurveInterpolator::SetSamples(std::vector<float> samples)
{
    m_table = std::make_shared<std::vector<float>>(std::move(samples));
    m_samples = m_table->data();
}

void utCurveInterpolator::RepeatLastSample()
{
    std::vector<float>& table = OwnSamples();
    // Needs m_count of at least 1. The resize may move the data, hence the new m_samples below.
    table.resize(static_cast<size_t>(m_count) + 3);
    for (int i = m_count; i < m_count + 3; ++i) table[static_cast<size_t>(i)] = table[static_cast<size_t>(m_count - 1)];
    m_samples = table.data();
}

float utCurveInterpolator::Evaluate(float position) const
{
    if (m_count <= 0) return kUnset;
    // Clamped, so that a position off the table (or a damaged step) never reads outside it.
    float a = position / m_step;
    // The negated test sends NaN to 0 as well as negative positions. With step 0.5, position 1.25
    // gives a = 2.5, halfway between samples 2 and 3.
    if (!(a > 0.0f)) a = 0.0f;
    if (a > static_cast<float>(m_count)) a = static_cast<float>(m_count);
    const int i = static_cast<int>(a);
    const float t0 = m_samples[i], t1 = m_samples[i + 1];
    return t0 + (t1 - t0) * (a - static_cast<float>(i));
}

bool utCurveInterpolator::GetValueRange(float& minimum, float& maximum) const
{
    if (m_count <= 0) return false;
    // The three extra samples are left out, being repeats of the last one.
    auto [lo, hi] = std::minmax_element(m_samples, m_samples + m_count);
    minimum = *lo;
    maximum = *hi;
    return true;
}

void utCurveInterpolator::Scale(double factor)
{
    m_extent = static_cast<float>(m_extent * factor);
    m_step = static_cast<float>(m_step * factor);
    if (!m_table) return;
    // Detaching first keeps the other copies in their old unit. The count stays, since positions
    // and step scale together.
    for (float& v : OwnSamples()) v = static_cast<float>(v * factor);
}

std::unique_ptr<utCurveInterpolator> utCurveInterpolator::Clone() const
{
    try {
        return std::make_unique<utCurveInterpolator>(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void utCurveInterpolator::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Only the counted samples are written; loading restores the three repeats through
        // RepeatLastSample.
        ar << int32_t(1) << m_extent << m_step << int32_t(m_count);
        for (int i = 0; i < m_count; ++i) ar << m_samples[i];
        return;
    }
    int32_t version = 0, count = 0;
    ar >> version;
    if (version != 1) throw PersistError(L"utCurveInterpolator::Serialize - wrong version");
    float extent = 0, step = 0;
    ar >> extent >> step >> count;
    std::vector<float> table;
    if (count > 0) {
        ar.CheckCount(static_cast<uint64_t>(count), 4);
        try {
            table.resize(static_cast<size_t>(count) + 3);
        } catch (const std::bad_alloc&) {
            throw PersistError(L"utCurveInterpolator::Serialize - out of memory");
        }
        for (int i = 0; i < count; ++i) ar >> table[static_cast<size_t>(i)];
    }
    // Members change only after every read has succeeded, so an exception while reading leaves the
    // old table in place.
    m_extent = extent;
    m_step = step;
    m_count = count > 0 ? count : 0;
    if (m_count > 0) {
        SetSamples(std::move(table));
        RepeatLastSample();
    } else {
        m_table.reset();
        m_samples = nullptr;
    }
}

utCurveInterpolator::Flattener utCurveInterpolator::PolylineFlattener(std::vector<std::pair<double, double>> points)
{
    // The tolerance is ignored because straight lines need no subdivision. Points A, B, C are sent
    // as A0, B2, B0, C2; fewer than two points send nothing and return false.
    return [points = std::move(points)](double, const PointSink& sink) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            if (!sink(points[i].first, points[i].second, 0)) return false;
            if (!sink(points[i + 1].first, points[i + 1].second, 2)) return false;
        }
        return points.size() >= 2;
    };
}
