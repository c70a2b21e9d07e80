#include "forms/uiPreviewTrace.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "geometry/vdContourGroup.h"

namespace uiPreviewTrace_test {

// Specks of 2 x 2 pixels on a 4-pixel grid: (size / 4) squared outlines.
std::shared_ptr<const imgGreyPicture> Specks(int size)
{
    auto picture = std::make_shared<imgGreyPicture>();
    picture->width = picture->height = size;
    picture->grey.assign(static_cast<size_t>(size) * size, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (x % 4 < 2 && y % 4 < 2)
                picture->grey[static_cast<size_t>(y) * size + x] = 0;
    return picture;
}

// Settings that let a million specks through: seconds of fitting.
imgTraceSettings Patient()
{
    imgTraceSettings settings;
    settings.mostContours = 2000000;
    settings.mostSpans = 10000000;
    return settings;
}

// What the traces handed over, from their threads.
struct Handed {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<unsigned, std::shared_ptr<uiPreviewTrace::Result>>> results;

    uiPreviewTrace::Done Take()
    {
        return [this](unsigned ticket, std::shared_ptr<uiPreviewTrace::Result> result) {
            std::lock_guard lock(mutex);
            results.emplace_back(ticket, std::move(result));
            arrived.notify_all();
        };
    }
};

TEST(uiPreviewTrace, ANewerTraceCancelsTheOneUnderWayWhoseResultIsDropped)
{
    Handed handed;
    unsigned slow = 0, quick = 0;
    {
        uiPreviewTrace trace;
        // A quarter of a million outlines: seconds of work, cancelled at once by the next start.
        slow = trace.Start(Specks(2000), Patient(), handed.Take());
        quick = trace.Start(Specks(40), imgTraceSettings{}, handed.Take());
        EXPECT_NE(slow, quick);
        EXPECT_EQ(trace.LatestTicket(), quick);
        std::unique_lock lock(handed.mutex);
        ASSERT_TRUE(handed.arrived.wait_for(lock, std::chrono::seconds(30), [&] { return !handed.results.empty(); }));
    }
    // The destructor waited for both threads: nothing more comes.
    ASSERT_EQ(handed.results.size(), 1u);
    EXPECT_EQ(handed.results[0].first, quick);
    const uiPreviewTrace::Result& result = *handed.results[0].second;
    EXPECT_EQ(result.trace.outlines, 100);
    // The outlines come flattened for drawing: each square's points, closed.
    ASSERT_EQ(result.ends.size(), 100u);
    EXPECT_EQ(result.points.size(), 2u * result.ends.back());
    EXPECT_GE(result.ends.front(), 5u);
}

TEST(uiPreviewTrace, GoingAwayCancelsTheTraceUnderWayWithoutWaitingForIt)
{
    Handed handed;
    std::shared_ptr<const imgGreyPicture> specks = Specks(4000);
    const auto start = std::chrono::steady_clock::now();
    {
        uiPreviewTrace trace;
        trace.Start(specks, Patient(), handed.Take());
    }
    // A million specks take seconds to trace; the trace stops at its next step instead.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(handed.results.empty());
}

}  // namespace uiPreviewTrace_test
