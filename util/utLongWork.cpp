#include "util/utLongWork.h"

#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto repaintInterval = std::chrono::milliseconds(100);
// The clock is read once per so many ticks: a tick must stay cheap in tight loops.
constexpr unsigned ticksPerClockRead = 256;

thread_local utLongWorkScope* innermost = nullptr;
thread_local Clock::time_point lastRepaint;
thread_local unsigned ticks = 0;
thread_local bool repainting = false;
}  // namespace

utLongWorkScope::utLongWorkScope(std::function<void()> repaint) : m_repaint(std::move(repaint)), m_outer(innermost)
{
    innermost = this;
    if (!m_outer)
        lastRepaint = Clock::now();
}

utLongWorkScope::~utLongWorkScope()
{
    innermost = m_outer;
}

void utLongWorkTick()
{
    if (!innermost || repainting || ++ticks % ticksPerClockRead != 0)
        return;
    const Clock::time_point now = Clock::now();
    if (now - lastRepaint < repaintInterval)
        return;
    // A repaint that itself ticks must not repaint again from inside.
    repainting = true;
    if (innermost->m_repaint)
        innermost->m_repaint();
    repainting = false;
    lastRepaint = Clock::now();
}
