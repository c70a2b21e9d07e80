#include "geometry/vdRegionRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "externallibs/voronoi/vdProgressHook.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utThreadPool.h"

namespace vdRegionRunner_test {

namespace {
using offset_shapes::Box;

struct PoolSize {
    explicit PoolSize(int threads) { utThreadPool::SetSharedThreadCount(threads); }
    ~PoolSize() { utThreadPool::SetSharedThreadCount(utThreadCount()); }
};

// The clusters as lists of the contours' places in the group.
std::vector<std::vector<int>> Clusters(const vdContourGroup& group, double reach)
{
    std::vector<const vdContour*> all(group.GetContours().begin(), group.GetContours().end());
    std::vector<std::vector<int>> out;
    for (const auto& cluster : vdSplitByReach(group, reach)) {
        EXPECT_FALSE(cluster->OwnsContours());
        out.emplace_back();
        for (const vdContour* c : cluster->GetContours())
            out.back().push_back(static_cast<int>(std::find(all.begin(), all.end(), c) - all.begin()));
    }
    return out;
}
}  // namespace

TEST(vdRegionRunner, ContoursWhoseOffsetsCouldMeetShareACluster)
{
    vdContourGroup group;
    group.AddContour(Box(100, 0, 110, 10));  // 0
    group.AddContour(Box(0, 0, 10, 10));     // 1
    group.AddContour(Box(2, 2, 8, 8));       // 2: inside 1
    group.AddContour(Box(113, 0, 120, 10));  // 3: 3 from 0
    group.AddContour(Box(0, 50, 10, 60));    // 4: alone above 1
    // Reach 2: a gap of 3 is crossed (the offsets meet), one of 40 is not.
    EXPECT_EQ(Clusters(group, 2.0), (std::vector<std::vector<int>>{{0, 3}, {1, 2}, {4}}));
    EXPECT_EQ(Clusters(group, 1.0), (std::vector<std::vector<int>>{{0}, {1, 2}, {3}, {4}}));
    EXPECT_EQ(Clusters(group, 30.0), (std::vector<std::vector<int>>{{0, 3}, {1, 2, 4}}));
    EXPECT_TRUE(Clusters(vdContourGroup(), 1.0).empty());
}

// A big group's meeting boxes are found in blocks side by side: the clusters are those of one
// thread: pairs of boxes 3 apart, 7 from the next pair, in rows 4 apart.
TEST(vdRegionRunner, ABigGroupSplitsSideBySideAsOnOneThread)
{
    vdContourGroup group;
    for (int i = 0; i < 12000; ++i) {
        const double x = 30.0 * (i % 20 / 2) + 13.0 * (i % 2), y = 14.0 * (i / 20);
        group.AddContour(Box(x, y, x + 10, y + 10));
    }
    std::vector<std::vector<int>> alone, sideBySide;
    {
        PoolSize one(1);
        alone = Clusters(group, 1.6);
    }
    {
        PoolSize four(4);
        sideBySide = Clusters(group, 1.6);
    }
    EXPECT_EQ(alone.size(), 6000u);
    EXPECT_TRUE(alone == sideBySide);
}

// Copies pasted on one another meet every other copy: the blocks keep one pair per copy, not one
// per pair of copies (20,000 copies would make 200 million), also when the sweep meets them from
// the last copy to the first.
TEST(vdRegionRunner, CopiesPiledInOnePlaceMakeOneCluster)
{
    vdContourGroup group;
    for (int i = 0; i < 20000; ++i) {
        const double x = -0.0001 * i;
        group.AddContour(Box(x, 0, x + 10, 10));
    }
    group.AddContour(Box(100, 0, 110, 10));
    PoolSize four(4);
    const std::vector<std::vector<int>> clusters = Clusters(group, 1.0);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].size(), 20000u);
    EXPECT_EQ(clusters[1], std::vector<int>{20000});
}

TEST(vdRegionRunner, MessagesComeInOrderUpToTheFirstFailedPiece)
{
    utScopedMessageResponder responder;
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        PoolSize pool(threads);
        responder.Clear();
        std::atomic<int> ran{0};
        const int first = vdRunRegions(
            12,
            [&](int i) {
                ++ran;
                utMessageBox(L"piece " + std::to_wstring(i), MB_OK);
                return i != 5 && i != 9;
            },
            nullptr);
        EXPECT_EQ(first, 5);
        EXPECT_GE(ran.load(), 6);
        std::vector<std::wstring> shown;
        for (const utMessageRecord& r : responder.Shown())
            shown.push_back(r.text);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"piece 0", L"piece 1", L"piece 2", L"piece 3", L"piece 4",
                                                    L"piece 5"}));
        EXPECT_EQ(vdRunRegions(3, [](int) { return true; }, nullptr), 3);
    }
}

TEST(vdRegionRunner, ALonePieceRunsOnTheCallingThread)
{
    // Handing one piece to a worker would only add the wait for it.
    PoolSize pool(8);
    std::thread::id ranOn;
    EXPECT_EQ(vdRunRegions(1, [&](int) { ranOn = std::this_thread::get_id(); return true; }, nullptr), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    std::atomic<int> elsewhere{0};
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_EQ(vdRunRegions(
                  16,
                  [&](int) {
                      elsewhere += std::this_thread::get_id() != caller;
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                      return true;
                  },
                  nullptr),
              16);
    EXPECT_EQ(elsewhere.load(), 16);  // many pieces go to the workers
}

namespace {
// Its cancel button is pressed once `after` pieces have started.
struct CancelBar : utProgressBar {
    static inline std::atomic<int> started{0};
    static inline int after = 0;
    bool SetPercent(int) override { return !IsCancelled(); }
    bool Update() override { return !IsCancelled(); }
    bool IsCancelled() override { return started.load() >= after; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring&) { return std::make_unique<CancelBar>(); }
};
}  // namespace

TEST(vdRegionRunner, ACancelStopsTheRunningPiecesAtTheirNextStep)
{
    utScopedStrings strings({{116, L"Computing"}});
    vdProgress::SetBarMaker(&CancelBar::Make);
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        PoolSize pool(threads);
        for (int after : {0, 2}) {
            CancelBar::started = 0;
            CancelBar::after = after;
            std::atomic<int> stoppedInside{0};
            vdProgress progress(L"Working");
            const int first = vdRunRegions(
                40,
                [&](int) {
                    ++CancelBar::started;
                    // A long loop that steps the hook, as the Voronoi toolkit does.
                    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                    while (std::chrono::steady_clock::now() < end)
                        if (!vdProgressHook::Global().Step()) {
                            ++stoppedInside;
                            return false;
                        }
                    return true;
                },
                &progress);
            progress.Close();
            EXPECT_LT(first, 40);
            if (after == 0) {
                EXPECT_EQ(first, 0);
                EXPECT_EQ(CancelBar::started.load(), 0);  // nothing starts after a cancel
            } else {
                EXPECT_GT(stoppedInside.load(), 0);
            }
        }
    }
    vdProgress::SetBarMaker(nullptr);
}

}  // namespace vdRegionRunner_test
