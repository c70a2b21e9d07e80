/*
 * Checks a stopwatch that adds several running stretches into one total in seconds. Each test
 * makes its own timer and sleeps for known spans. A sleep may last longer than asked, so counted
 * time is checked against lower bounds, and exact equality is kept for moments when the timer is
 * stopped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "util/utPerfTimer.h"

using namespace std::chrono_literals;

TEST(utPerfTimer, AddsUpStretchesAndIgnoresTimeWhileStopped)
{
    utPerfTimer timer;
    EXPECT_EQ(timer.GetSeconds(), 0.0);
    EXPECT_FALSE(timer.IsRunning());

    timer.Start();
    std::this_thread::sleep_for(30ms);
    const double running = timer.GetSeconds();  // readable while it runs
    timer.Stop();
    const double first = timer.GetSeconds();
    // One millisecond below the sleep, so a small difference between clocks does not fail the
    // test.
    EXPECT_GE(running, 0.029);
    EXPECT_GE(first, running);

    std::this_thread::sleep_for(30ms);  // stopped: not counted
    EXPECT_EQ(timer.GetSeconds(), first);

    timer.Start();
    std::this_thread::sleep_for(30ms);
    timer.Stop();
    EXPECT_GE(timer.GetSeconds(), first + 0.029);
}

TEST(utPerfTimer, ResetClearsAndOptionallyStarts)
{
    utPerfTimer timer(true);
    std::this_thread::sleep_for(5ms);
    timer.Reset(false);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetSeconds(), 0.0);
    timer.Stop();  // stopping a stopped timer changes nothing
    EXPECT_EQ(timer.GetElapsedCount(), 0);

    timer.Reset(true);
    EXPECT_TRUE(timer.IsRunning());
    std::this_thread::sleep_for(5ms);
    timer.Stop();
    EXPECT_GE(timer.GetSeconds(), 0.004);
}

TEST(utPerfTimer, RestartDropsWhatWasCountedWhetherRunningOrStopped)
{
    utPerfTimer timer(true);
    std::this_thread::sleep_for(40ms);
    timer.Stop();
    timer.Start(true);  // stopped with 40 ms counted: starts from nothing
    timer.Stop();
    // The bound lies under the 40 ms slept before, so a total that kept the old stretch would
    // fail.
    EXPECT_LT(timer.GetSeconds(), 0.035);

    timer.Start();
    std::this_thread::sleep_for(40ms);
    timer.Start(true);  // running: the stretch so far is dropped too
    EXPECT_TRUE(timer.IsRunning());
    timer.Stop();
    EXPECT_LT(timer.GetSeconds(), 0.035);
}
