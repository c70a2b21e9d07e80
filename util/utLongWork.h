// Long work on the main thread (the undo of a large import, ...) lets the window repaint now and
// then. The work calls utLongWorkTick() between items; while a utLongWorkScope lives, a tick at
// least a tenth of a second after the last repaint runs the scope's repaint. Without a scope a
// tick does nothing, so core code may tick freely.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

class utLongWorkScope {
public:
    explicit utLongWorkScope(std::function<void()> repaint);
    // With a measure of the work: progress(percent) runs each time the ticks pass a further
    // hundredth of expectedTicks, counted, not timed, so a bar moves with the work itself
    // (never beyond 99 while the scope lives; the estimate may fall short).
    utLongWorkScope(std::function<void()> repaint, uint64_t expectedTicks, std::function<void(int percent)> progress);
    ~utLongWorkScope();
    utLongWorkScope(const utLongWorkScope&) = delete;
    utLongWorkScope& operator=(const utLongWorkScope&) = delete;

private:
    void Advance();

    std::function<void()> m_repaint;
    std::function<void(int)> m_progress;
    uint64_t m_expected = 0;
    uint64_t m_done = 0;
    uint64_t m_nextReport = 0;
    int m_percent = 0;
    utLongWorkScope* m_outer;
    friend void utLongWorkTick();
};

void utLongWorkTick();

// Work that touches nothing of the window or of any job (a file synced to the disk, a file
// closed whose blocks the system frees) runs on a thread of its own while this thread calls
// step about every stepEvery, so the window can answer; it returns once the work has ended, and
// throws what the work threw (else what a step threw, after the work has ended: the work goes on
// with no more steps). Without a step the work runs here.
void utWorkAside(const std::function<void()>& work, const std::function<void()>& step,
                 std::chrono::milliseconds stepEvery = std::chrono::milliseconds(20));
