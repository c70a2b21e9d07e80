/*
 * Paces repaints and progress reports from calls made inside long loops, and runs blocking work on
 * a second thread while the caller keeps stepping. Scopes form a stack per thread through
 * innermost and m_outer, so a tick serves the scope opened last and they must end in reverse
 * order. A tick counts progress first and looks at the clock afterwards.
 */
#include "util/utLongWork.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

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
    // A nested scope inherits the running interval; otherwise short inner scopes opened in a loop
    // would keep putting the repaint off.
    if (!m_outer)
        lastRepaint = Clock::now();
}

utLongWorkScope::utLongWorkScope(std::function<void()> repaint, uint64_t expectedTicks,
                                 std::function<void(int percent)> progress)
    : utLongWorkScope(std::move(repaint))
{
    m_progress = std::move(progress);
    m_expected = std::max<uint64_t>(expectedTicks, 1);
    // Rounded up to the first tick that makes a full percent: for 250 expected ticks it is 3, as 3
    // * 100 / 250 is 1 while 2 gives 0.
    m_nextReport = (m_expected + 99) / 100;
}

utLongWorkScope::~utLongWorkScope()
{
    innermost = m_outer;
}

void utLongWorkScope::Advance()
{
    if (!m_progress || ++m_done < m_nextReport || m_percent >= 99)
        return;
    m_percent = static_cast<int>(std::min<uint64_t>(99, m_done * 100 / m_expected));
    // The next hundredth: the tick that makes the percentage one more.
    m_nextReport = ((m_percent + 1) * m_expected + 99) / 100;
    m_progress(m_percent);
}

void utLongWorkTick()
{
    if (!innermost || repainting)
        return;
    innermost->Advance();
    if (++ticks % ticksPerClockRead != 0)
        return;
    const Clock::time_point now = Clock::now();
    if (now - lastRepaint < repaintInterval)
        return;
    // A repaint that itself ticks must not repaint again from inside.
    repainting = true;
    if (innermost->m_repaint)
        innermost->m_repaint();
    repainting = false;
    // Read again after the repaint, so the work gets a full interval even when painting was slow.
    lastRepaint = Clock::now();
}

void utWorkAside(const std::function<void()>& work, const std::function<void()>& step, std::chrono::milliseconds stepEvery)
{
    if (!step) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    std::thread aside([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is carried to
            // the calling thread.
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_one();
    });
    std::exception_ptr stepFailure;
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, stepEvery, [&] { return done; })) {
        // Released while step runs, so the work can set done without waiting for it.
        lock.unlock();
        try {
            step();
        } catch (...) {
            // The work is waited for all the same: it may use what the caller holds.
            stepFailure = std::current_exception();
            lock.lock();
            ended.wait(lock, [&] { return done; });
            break;
        }
        lock.lock();
    }
    lock.unlock();
    aside.join();
    if (failure)
        std::rethrow_exception(failure);
    if (stepFailure)
        std::rethrow_exception(stepFailure);
}
