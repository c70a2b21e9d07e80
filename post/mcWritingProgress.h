// The bar of a machine file being written: the moves counted up front and then stepped as they
// go out, through two sinks that stand in a toolpath's walk.
#pragma once
#include <algorithm>
#include <cstdint>

#include "toolpath/mcToolpathOutput.h"
#include "util/utProgressBar.h"

// Counts the moves a walk hands to its sink, against a total counted up front, and moves the bar
// on: at each new percentage, and every few hundred moves in any case so that the bar pumps the
// window and sees Cancel however long one percent takes.
class mcWritingProgress {
public:
    explicit mcWritingProgress(utProgressBar* bar) : m_bar(bar) {}

    bool IsCancelled() const { return m_cancelled; }
    void SetTotal(uint64_t total) { m_total = std::max<uint64_t>(total, 1); }
    // One move walked while counting: the bar is moved on without a percentage.
    bool Counted()
    {
        if (m_bar && ++m_counted % kPeriod == 0 && !m_bar->Update())
            m_cancelled = true;
        return !m_cancelled;
    }
    // One move written (or walked by a tile's own counting pass).
    bool Step()
    {
        ++m_done;
        const int percent = static_cast<int>(std::min<uint64_t>(100, m_done * 100 / m_total));
        if (percent != m_shown || m_done - m_reported >= kPeriod)
            Show(percent);
        return !m_cancelled;
    }
    void Show(int percent)
    {
        m_shown = percent;
        m_reported = m_done;
        if (m_bar && !m_cancelled && !m_bar->SetPercent(percent))
            m_cancelled = true;
    }

private:
    static constexpr uint64_t kPeriod = 256;
    utProgressBar* m_bar;
    uint64_t m_total = 1, m_done = 0, m_reported = 0, m_counted = 0;
    int m_shown = -1;
    bool m_cancelled = false;
};

// Stands between a toolpath's walk and the sink it writes to: every move goes on to the sink and
// counts a step; a Cancel answers false, which ends the walk as a failing sink would.
class mcProgressOutput : public mcToolpathOutput {
public:
    mcProgressOutput(mcToolpathOutput& target, mcWritingProgress& progress) : m_target(target), m_progress(progress) {}
    bool SupportsFeature(int feature) const override { return m_target.SupportsFeature(feature); }
    bool BeginOutput(mcToolpathInfo* header, bool first, utParameterList* list) override
    {
        return m_target.BeginOutput(header, first, list);
    }
    bool BeginToolpath(mcToolpathInfo* header) override { return m_target.BeginToolpath(header); }
    bool OutputMove(const mcOutputMove& move, bool first) override
    {
        return m_target.OutputMove(move, first) && m_progress.Step();
    }
    bool EndOutput() override { return m_target.EndOutput(); }

private:
    mcToolpathOutput& m_target;
    mcWritingProgress& m_progress;
};

// Walks the moves as the sink would receive them (the same features asked) without writing any.
class mcCountingOutput : public mcToolpathOutput {
public:
    mcCountingOutput(const mcToolpathOutput& features, mcWritingProgress& progress) : m_features(features), m_progress(progress) {}
    bool SupportsFeature(int feature) const override { return m_features.SupportsFeature(feature); }
    bool BeginOutput(mcToolpathInfo*, bool, utParameterList*) override { return true; }
    bool BeginToolpath(mcToolpathInfo*) override { return true; }
    bool OutputMove(const mcOutputMove&, bool) override
    {
        ++moves;
        return m_progress.Counted();
    }
    bool EndOutput() override { return true; }

    uint64_t moves = 0;

private:
    const mcToolpathOutput& m_features;
    mcWritingProgress& m_progress;
};
