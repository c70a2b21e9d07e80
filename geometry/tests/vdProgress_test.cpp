#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "externallibs/voronoi/vdVoronoiAbort.h"
#include "externallibs/voronoi/vdVoronoiKit.h"

#include "util/utAppServices.h"
#include "util/utThreadPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vdProgress_test {

namespace {

// A bar without a window: counts what the progress object asks of it; a test "presses" cancel.
struct FakeBar : utProgressBar {
    static inline FakeBar* last = nullptr;
    std::vector<int> percents;
    int updates = 0;
    bool cancelled = false;
    std::wstring text;

    FakeBar() { last = this; }
    ~FakeBar() override
    {
        if (last == this)
            last = nullptr;
    }
    bool SetPercent(int p) override
    {
        percents.push_back(p);
        return !cancelled;
    }
    bool Update() override
    {
        ++updates;
        return !cancelled;
    }
    bool IsCancelled() override { return cancelled; }
    bool SetText(const std::wstring&, bool) override { return true; }

    static std::unique_ptr<utProgressBar> Make(const std::wstring& text)
    {
        auto bar = std::make_unique<FakeBar>();
        bar->text = text;
        return bar;
    }
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { vdProgress::SetBarMaker(&FakeBar::Make); }
    void TearDown() override { vdProgress::SetBarMaker(nullptr); }
};

TEST_F(ProgressTest, LivesWithTheBarAndTheHookAndReportsCancel)
{
    auto progress = std::make_unique<vdProgress>(L"Computing");
    ASSERT_NE(FakeBar::last, nullptr);
    EXPECT_EQ(FakeBar::last->text, L"Computing");
    EXPECT_EQ(vdProgress::ActiveCount(), 1);
    EXPECT_TRUE(IsAppWorking());
    EXPECT_FALSE(vdProgress::CancelRequested());
    EXPECT_TRUE(progress->Poll());
    EXPECT_TRUE(progress->SetPercent(40));
    EXPECT_EQ(FakeBar::last->percents, (std::vector<int>{0, 40}));

    FakeBar::last->cancelled = true; // the user presses the cancel button
    vdProgressHook::Global().m_countdown = 0;
    EXPECT_FALSE(vdProgressHook::Global().Step());
    EXPECT_TRUE(vdProgress::CancelRequested());
    EXPECT_TRUE(progress->IsCancelled());

    progress->Close();
    progress.reset();
    EXPECT_EQ(vdProgress::ActiveCount(), 0);
    EXPECT_EQ(FakeBar::last, nullptr) << "the bar is gone";
    EXPECT_EQ(vdProgressHook::Global().m_callback, nullptr);
    EXPECT_FALSE(vdProgress::CancelRequested());
    EXPECT_FALSE(IsAppWorking());
}

TEST_F(ProgressTest, LongLoopCallsTheBarEveryThreeHundredAndOneSteps)
{
    vdProgress progress(L"Loop");
    std::vector<int> at;
    for (int step = 1; step <= 1000; ++step) {
        const int before = FakeBar::last->updates;
        ASSERT_TRUE(vdProgressHook::Global().Step());
        if (FakeBar::last->updates != before)
            at.push_back(step);
    }
    EXPECT_EQ(at, (std::vector<int>{1, 302, 603, 904}));
}

// A wait on work side by side moves the bar at every beat, on the thread that shows it only, and
// a cancel pressed meanwhile stays for the operation's next check.
TEST_F(ProgressTest, ABeatMovesTheBarOnTheWindowsThreadAndKeepsTheCancel)
{
    vdProgress::Beat();  // no operation running: nothing to move
    vdProgress progress(L"Waiting");
    const int before = FakeBar::last->updates;
    vdProgress::Beat();
    vdProgress::Beat();
    EXPECT_EQ(FakeBar::last->updates, before + 2);
    utThreadPool::Shared().Run(8, [](int) { vdProgress::Beat(); });
    EXPECT_EQ(FakeBar::last->updates, before + 2) << "no beat from the pieces of a run";
    FakeBar::last->cancelled = true;
    vdProgress::Beat();
    EXPECT_TRUE(vdProgress::CancelRequested());
}

TEST_F(ProgressTest, WithoutAStatusBarNothingIsCancelled)
{
    vdProgress::SetBarMaker(nullptr);
    vdProgress progress(L"Headless");
    EXPECT_TRUE(progress.Poll());
    EXPECT_TRUE(vdProgressHook::Global().Step());
    EXPECT_FALSE(progress.IsCancelled());
}

// An operation that runs another one inside it (a recalculation rebuilding a toolpath, a form's
// computation under a running job) opens and closes the inner progress while its own goes on:
// the outer one keeps its bar, moves it, still answers "go on" and still sees a cancel, and its
// pieces side by side all run.
TEST_F(ProgressTest, AnInnerProgressClosedLeavesTheOuterOneGoingOn)
{
    struct Threads {
        Threads() { utThreadPool::SetSharedThreadCount(4); }
        ~Threads() { utThreadPool::SetSharedThreadCount(utThreadCount()); }
    } threads;
    vdProgress outer(L"Pocket");
    FakeBar* const bar = FakeBar::last;
    ASSERT_NE(bar, nullptr);
    {
        vdProgress inner(L"Computing");
        EXPECT_EQ(vdProgress::ActiveCount(), 2);
        EXPECT_TRUE(inner.Poll());
        EXPECT_TRUE(vdProgressHook::Global().Step());
        inner.Close();
    }
    ASSERT_EQ(FakeBar::last, bar) << "the outer operation's bar is still shown";
    EXPECT_EQ(bar->text, L"Pocket");
    EXPECT_TRUE(IsAppWorking());
    const int before = bar->updates;
    EXPECT_TRUE(outer.Poll());
    EXPECT_TRUE(outer.SetPercent(50));
    vdProgressHook::Global().m_countdown = 0;
    EXPECT_TRUE(vdProgressHook::Global().Step());
    EXPECT_EQ(bar->updates, before + 2);
    EXPECT_EQ(bar->percents.back(), 50);

    // Pieces that outlast the first look at the bar: a stop there leaves the rest not run.
    const int reached = vdRunRegions(
        64,
        [](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        },
        &outer);
    EXPECT_EQ(reached, 64);

    bar->cancelled = true;
    EXPECT_FALSE(outer.Poll());
    EXPECT_TRUE(outer.IsCancelled());
}

TEST_F(ProgressTest, CancelStopsTheVoronoiComputation)
{
    vdProgress progress(L"Voronoi");
    FakeBar::last->cancelled = true;
    vdVoronoiKit kit;
    kit.SetQuiet(true);
    const int a = kit.AddPoint(0, 0);
    const int b = kit.AddPointSegment(10, 0, a);
    kit.AddSegment(kit.AddPointSegment(5, 8, b), a);
    EXPECT_THROW(kit.ComputeVD(), vdVoronoiAbort);
    EXPECT_FALSE(kit.HasDiagram());
}

} // namespace

}  // namespace vdProgress_test
