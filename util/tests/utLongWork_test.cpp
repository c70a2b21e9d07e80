#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "util/utLongWork.h"

namespace utLongWork_test {

namespace {
using Clock = std::chrono::steady_clock;

// Ticks as a busy loop would for the given time, sleeping a little now and then.
void TickFor(std::chrono::milliseconds length)
{
    const auto end = Clock::now() + length;
    for (unsigned i = 0; Clock::now() < end; ++i) {
        utLongWorkTick();
        if (i % 64 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
}  // namespace

TEST(utLongWork, RepaintsAboutEveryTenthOfASecondOnlyWhileAScopeLives)
{
    int repaints = 0;
    TickFor(std::chrono::milliseconds(150));
    {
        utLongWorkScope scope([&] { ++repaints; });
        TickFor(std::chrono::milliseconds(350));
    }
    // Not more often than every 100 ms, but not starved either.
    EXPECT_GE(repaints, 2);
    EXPECT_LE(repaints, 3);
    const int before = repaints;
    TickFor(std::chrono::milliseconds(150));
    EXPECT_EQ(repaints, before);
}

TEST(utLongWork, TheInnermostScopeRepaintsAndARepaintThatTicksDoesNotRecurse)
{
    int outer = 0, inner = 0, depth = 0, deepest = 0;
    utLongWorkScope outerScope([&] { ++outer; });
    {
        utLongWorkScope innerScope([&] {
            ++inner;
            deepest = std::max(deepest, ++depth);
            for (int i = 0; i < 2000; ++i)
                utLongWorkTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            for (int i = 0; i < 2000; ++i)
                utLongWorkTick();
            --depth;
        });
        TickFor(std::chrono::milliseconds(250));
    }
    EXPECT_GE(inner, 1);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(deepest, 1);
}

TEST(utLongWork, ProgressFollowsTheCountOfTicksNotTheClock)
{
    // 250 items expected: a report at every hundredth, so the first after three ticks.
    std::vector<std::pair<int, int>> reports;  // (percent, ticks so far)
    int ticked = 0;
    {
        utLongWorkScope scope([] {}, 250, [&](int percent) { reports.emplace_back(percent, ticked); });
        for (; ticked < 2; ++ticked)
            utLongWorkTick();
        EXPECT_TRUE(reports.empty());
        while (ticked < 400) {
            ++ticked;
            utLongWorkTick();
        }
    }
    ASSERT_EQ(reports.size(), 99u);
    EXPECT_EQ(reports.front(), std::make_pair(1, 3));
    EXPECT_EQ(reports[49], std::make_pair(50, 125));
    // More work than expected stays at 99 until the work ends.
    EXPECT_EQ(reports.back(), std::make_pair(99, 248));

    // Fewer items than hundredths: each tick reports, jumping.
    reports.clear();
    ticked = 0;
    {
        utLongWorkScope scope([] {}, 4, [&](int percent) { reports.emplace_back(percent, ++ticked); });
        for (int i = 0; i < 4; ++i)
            utLongWorkTick();
    }
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{25, 1}, {50, 2}, {75, 3}, {99, 4}}));

    // An inner scope without a measure counts nothing for the outer one.
    reports.clear();
    utLongWorkScope outer([] {}, 100, [&](int percent) { reports.emplace_back(percent, 0); });
    {
        utLongWorkScope inner([] {});
        for (int i = 0; i < 50; ++i)
            utLongWorkTick();
    }
    EXPECT_TRUE(reports.empty());
    utLongWorkTick();
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 0}}));
}

// The work runs on a thread of its own while the caller keeps stepping; without a step it runs on
// the caller's thread; what it throws comes back to the caller.
TEST(utLongWork, WorkAsideRunsBesideTheStepsAndEndsBeforeItReturns)
{
    const std::thread::id here = std::this_thread::get_id();
    std::atomic<int> steps{0};
    std::thread::id worker;
    bool sawSteps = false;
    bool ended = false;
    utWorkAside(
        [&] {
            worker = std::this_thread::get_id();
            // Waits for the caller's steps (a stepping that waited for the work would fail here).
            const auto giveUp = Clock::now() + std::chrono::seconds(10);
            while (steps < 3 && Clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawSteps = steps >= 3;
            ended = true;
        },
        [&] { ++steps; }, std::chrono::milliseconds(5));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sawSteps);
    EXPECT_NE(worker, here);

    utWorkAside([&] { worker = std::this_thread::get_id(); }, {});
    EXPECT_EQ(worker, here);

    for (const bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "aside" : "here");
        EXPECT_THROW(utWorkAside([] { throw std::runtime_error("disk"); }, stepped ? std::function<void()>([] {}) : nullptr),
                     std::runtime_error);
    }
    // A step that throws still lets the work end before the throw comes back.
    ended = false;
    EXPECT_THROW(utWorkAside(
                     [&] {
                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                         ended = true;
                     },
                     [] { throw std::logic_error("step"); }, std::chrono::milliseconds(1)),
                 std::logic_error);
    EXPECT_TRUE(ended);
}

}  // namespace utLongWork_test
