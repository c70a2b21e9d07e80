/*
 * Traces a picture on a worker thread and flattens the outlines into plain arrays of points before
 * handing them over. Start cancels the earlier runs, joins those that have ended and adds a new
 * one. Worker and owner talk through the run's atomics, and a run stays in the list until its
 * thread is joined.
 */
#include "forms/uiPreviewTrace.h"

#include <algorithm>
#include <utility>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/utProgressBar.h"

struct uiPreviewTrace::Run : public utProgressBar {
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::atomic<int> percent{0};
    std::thread thread;

    // The trace takes the bar up to TraceShare; flattening its outlines for drawing, the rest.
    static constexpr int TraceShare = 90;
    bool SetPercent(int value) override
    {
        // The tracer's own 0 to 100 is squeezed into 0 to TraceShare: 50 is stored as 45. The
        // answer turns false once the run is cancelled.
        percent.store(std::clamp(value, 0, 100) * TraceShare / 100, std::memory_order_relaxed);
        return !cancel.load(std::memory_order_relaxed);
    }
    bool Update() override { return !cancel.load(std::memory_order_relaxed); }
    bool IsCancelled() override { return cancel.load(std::memory_order_relaxed); }
    bool SetText(const std::wstring&, bool) override { return true; }
};

uiPreviewTrace::uiPreviewTrace() = default;

uiPreviewTrace::~uiPreviewTrace()
{
    // Every flag is set before the first join, so the runs wind down side by side instead of one
    // after another.
    for (auto& run : m_runs)
        run->cancel = true;
    for (auto& run : m_runs)
        if (run->thread.joinable())
            run->thread.join();
}

unsigned uiPreviewTrace::Start(std::shared_ptr<const imgGreyPicture> picture, const imgTraceSettings& settings,
                               Done done, double tolerance)
{
    Cancel();
    JoinFinished();
    if (++m_ticket == 0)
        ++m_ticket;
    auto run = std::make_unique<Run>();
    Run* r = run.get();
    const unsigned ticket = m_ticket;
    // The run lives until its thread is joined, here or in the destructor.
    r->thread = std::thread([r, ticket, picture = std::move(picture), settings, done = std::move(done), tolerance] {
        auto result = std::make_shared<Result>();
        result->trace = imgTracePicture(*picture, settings, r);
        if (result->trace.contours) {
            std::vector<gePoint2> points;
            const auto& contours = result->trace.contours->GetContours();
            const size_t count = contours.size();
            size_t done = 0;
            for (const vdContour* contour : contours) {
                if (r->cancel)
                    break;
                // For 4096 outlines the first update comes at the 1024th: 90 + 1024 * 10 / 4096
                // gives 92.
                if (++done % 1024 == 0)
                    r->percent.store(Run::TraceShare + static_cast<int>(done * (100 - Run::TraceShare) / count),
                                     std::memory_order_relaxed);
                points.clear();
                contour->GetPoints(points, tolerance);
                for (const gePoint2& p : points) {
                    result->points.push_back(static_cast<float>(p.x));
                    result->points.push_back(static_cast<float>(p.y));
                }
                // Counts points, not floats: outlines of 4 and 3 points give ends of 4 and 7.
                result->ends.push_back(static_cast<uint32_t>(result->points.size() / 2));
            }
        }
        r->percent = 100;
        const bool cancelled = r->cancel.load() || result->trace.cancelled;
        if (!cancelled && done)
            done(ticket, std::move(result));
        // Has to stay the last step: set before done, it would let JoinFinished hold up the caller
        // of Start until the callback returned.
        r->finished = true;
    });
    m_runs.push_back(std::move(run));
    return ticket;
}

void uiPreviewTrace::Cancel()
{
    for (auto& run : m_runs)
        run->cancel = true;
}

int uiPreviewTrace::Percent() const
{
    return m_runs.empty() ? 0 : m_runs.back()->percent.load(std::memory_order_relaxed);
}

void uiPreviewTrace::JoinFinished()
{
    // A finished run's thread has nothing left but to return: joining it does not wait.
    std::erase_if(m_runs, [](std::unique_ptr<Run>& run) {
        if (!run->finished)
            return false;
        run->thread.join();
        return true;
    });
}
