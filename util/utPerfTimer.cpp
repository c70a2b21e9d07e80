/*
 * Adds up steady-clock ticks over separate stretches, less the cost of reading the clock. Reset
 * measures that cost once per process, Start notes the beginning, Stop adds the stretch to the
 * total, and GetSeconds converts the total plus a running stretch.
 */
#include "util/utPerfTimer.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <ratio>

namespace {
using Clock = std::chrono::steady_clock;
// With a nanosecond clock the period is 1/1000000000, so 2,500,000 ticks make 0.0025 seconds.
constexpr double kSecondsPerTick = static_cast<double>(Clock::period::num) / Clock::period::den;

std::once_flag g_calibrated;
int64_t g_overhead = 0;  // ticks one pair of clock reads costs

void Calibrate()
{
    // The smallest of many back-to-back reads: never more than what a real stretch pays.
    int64_t best = INT64_MAX;
    for (int i = 0; i < 200; ++i) {
        const auto a = Clock::now();
        const auto b = Clock::now();
        best = std::min<int64_t>(best, (b - a).count());
    }
    g_overhead = std::max<int64_t>(best, 0);
}
}  // namespace

int64_t utPerfTimer::Now()
{
    return Clock::now().time_since_epoch().count();
}

int64_t utPerfTimer::Stretch(int64_t now) const
{
    // Clamped so that a tiny stretch never lowers the total: 30 ticks with an overhead of 40 count
    // as 0.
    return std::max<int64_t>(now - m_startedAt - g_overhead, 0);
}

void utPerfTimer::Reset(bool start)
{
    std::call_once(g_calibrated, Calibrate);
    m_elapsed = 0;
    m_running = false;
    if (start)
        Start();
}

void utPerfTimer::Start(bool restart)
{
    if (restart)
        m_elapsed = 0;
    else if (m_running)
        return;
    m_running = true;
    m_startedAt = Now();
}

void utPerfTimer::Stop()
{
    // Read before anything else, so the work of stopping is not timed.
    const int64_t now = Now();
    if (!m_running)
        return;
    m_elapsed += Stretch(now);
    m_running = false;
}

double utPerfTimer::GetSeconds() const
{
    const int64_t ticks = m_running ? m_elapsed + Stretch(Now()) : m_elapsed;
    return static_cast<double>(ticks) * kSecondsPerTick;
}
