// The trace form's preview traced on a thread of its own, so that the form answers while a large
// picture traces. One trace counts at a time: starting another cancels the one under way, whose
// result is dropped. The result is handed over on the worker thread to the function given (the
// window passes it on to its own thread); the worker never waits for the caller.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "import/trace/imgPictureTrace.h"

class uiPreviewTrace {
public:
    // A trace and its outlines flattened for drawing, both made on the worker: a window draws
    // two hundred thousand outlines from these in a blink, not from the curves.
    struct Result {
        imgPictureTraceResult trace;
        std::vector<float> points;  // x, y in the picture's pixels, outline after outline
        std::vector<uint32_t> ends;  // the number of points up to the end of each outline
    };
    using Done = std::function<void(unsigned ticket, std::shared_ptr<Result> result)>;

    uiPreviewTrace();
    // Cancels every trace and waits for their threads, which end at their next step.
    ~uiPreviewTrace();
    uiPreviewTrace(const uiPreviewTrace&) = delete;
    uiPreviewTrace& operator=(const uiPreviewTrace&) = delete;

    // Starts tracing the picture; answers the new trace's ticket (never 0). done gets the ticket
    // and the result when the trace ends, unless it was cancelled. The outlines are flattened
    // within tolerance pixels.
    unsigned Start(std::shared_ptr<const imgGreyPicture> picture, const imgTraceSettings& settings, Done done,
                   double tolerance = 0.25);
    // Cancels the trace under way.
    void Cancel();
    // How far the latest trace got (0 to 100).
    int Percent() const;
    unsigned LatestTicket() const { return m_ticket; }

private:
    struct Run;
    void JoinFinished();

    std::vector<std::unique_ptr<Run>> m_runs;  // the latest last
    unsigned m_ticket = 0;
};
