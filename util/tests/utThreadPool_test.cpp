#include "util/utThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(utThreadPool, EveryPieceRunsOnceWhateverTheThreadCount)
{
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        utThreadPool pool(threads);
        std::vector<std::atomic<int>> runs(500);
        std::atomic<int> inside{0};
        EXPECT_TRUE(pool.Run(500, [&](int i) {
            runs[static_cast<size_t>(i)]++;
            if (utThreadPool::InTask())
                inside++;
        }));
        for (auto& r : runs)
            EXPECT_EQ(r.load(), 1);
        EXPECT_EQ(inside.load(), 500);
        EXPECT_FALSE(utThreadPool::InTask());
        EXPECT_TRUE(pool.Run(0, [](int) { FAIL(); }));
    }
}

TEST(utThreadPool, APollThatSaysStopEndsTheRunAtTheNextPiece)
{
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        utThreadPool pool(threads);
        std::atomic<int> started{0}, sawStop{0};
        const bool finished = pool.Run(
            1000,
            [&](int) {
                started++;
                // Each piece works until the run is stopped (or long enough on one thread).
                for (int k = 0; k < 200 && !utThreadPool::StopRequested(); ++k)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (utThreadPool::StopRequested())
                    sawStop++;
            },
            [&] { return started.load() < 3; }, 5);
        EXPECT_FALSE(finished);
        EXPECT_LT(started.load(), 1000);
        if (threads > 1) {
            EXPECT_GT(sawStop.load(), 0);
        }
        EXPECT_FALSE(utThreadPool::StopRequested());  // outside a piece
    }
}

TEST(utThreadPool, TheLowestFailingPieceExceptionReachesTheCaller)
{
    utThreadPool pool(4);
    try {
        pool.Run(64, [](int i) {
            if (i == 7 || i == 40)
                throw std::runtime_error(std::to_string(i));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "7");
    }
    // The pool still works afterwards, also for a run inside a piece (done on that thread).
    std::atomic<int> inner{0};
    EXPECT_TRUE(pool.Run(8, [&](int) {
        const auto self = std::this_thread::get_id();
        utThreadPool::Shared().Run(5, [&](int) {
            EXPECT_EQ(std::this_thread::get_id(), self);
            inner++;
        });
    }));
    EXPECT_EQ(inner.load(), 40);
}

TEST(utThreadPool, TheProgramsPoolTakesAnotherSize)
{
    utThreadPool::SetSharedThreadCount(3);
    EXPECT_EQ(utThreadPool::Shared().ThreadCount(), 3);
    utThreadPool::SetSharedThreadCount(utThreadCount());
    EXPECT_EQ(utThreadPool::Shared().ThreadCount(), utThreadCount());
    EXPECT_GE(utThreadCount(), 1);
}

// A return of the freed memory has each worker free a block of its own heap: idle workers all
// answer at once; one busy in a long piece leaves the ask waiting no longer than asked, answers
// once its piece ends, and the pool runs on as before.
TEST(utThreadPool, EveryIdleWorkerFreesABlockOfItsHeapWhenAskedAndABusyOneDoesNotHoldTheAsk)
{
    utThreadPool pool(4);
    EXPECT_EQ(pool.ReturnWorkerHeapTops(std::chrono::seconds(10)), 4);
    EXPECT_EQ(pool.ReturnWorkerHeapTops(std::chrono::seconds(10)), 4) << "a second ask";

    std::atomic<bool> release{false}, started{false};
    std::thread running([&] {
        pool.Run(1, [&](int) {
            started = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(pool.ReturnWorkerHeapTops(std::chrono::milliseconds(100)), 3);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    release = true;
    running.join();
    std::vector<std::atomic<int>> runs(100);
    EXPECT_TRUE(pool.Run(100, [&](int i) { runs[static_cast<size_t>(i)]++; }));
    for (auto& r : runs)
        EXPECT_EQ(r.load(), 1);
    EXPECT_EQ(pool.ReturnWorkerHeapTops(std::chrono::seconds(10)), 4) << "after the busy worker's piece";
    utThreadPool one(1);
    EXPECT_EQ(one.ReturnWorkerHeapTops(std::chrono::seconds(1)), 0) << "a pool of one runs its pieces on the caller";
}
