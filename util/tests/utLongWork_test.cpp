#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "util/utLongWork.h"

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
