// A stopwatch over the steady clock for timing long operations. It keeps a 64-bit elapsed count in
// clock ticks and can be started and stopped repeatedly to add up several stretches.
#pragma once
#include <cstdint>

class utPerfTimer {
public:
    explicit utPerfTimer(bool start = false) { Reset(start); }

    // Clears the elapsed count; timing starts when start is set. The first reset in the process
    // also measures what reading the clock costs, which Stop then leaves out.
    void Reset(bool start);
    // Starts timing on top of the elapsed count (nothing happens while it runs). With restart the
    // elapsed count is dropped and timing starts afresh from now, running or not.
    void Start(bool restart = false);
    // Stops timing and adds the stretch since Start, less the clock overhead.
    void Stop();
    bool IsRunning() const { return m_running; }
    // Elapsed seconds, including the running stretch while the timer runs.
    double GetSeconds() const;
    int64_t GetElapsedCount() const { return m_elapsed; }

private:
    static int64_t Now();
    int64_t Stretch(int64_t now) const;

    int64_t m_elapsed = 0;
    int64_t m_startedAt = 0;
    bool m_running = false;
};
