#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/rlfDrawableRelief.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dRecordingRenderer.h"
#include "geometry/b3dRecordingView.h"
#include "post/mcSimulationPostProcessor.h"
#include "post/mcSimulationProgressBar.h"
#include "post/mcSimulationProgressMonitor.h"
#include "tools/mcEndMillTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathInfo.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utProfile.h"

namespace mcSimulationPostProcessor_test {

namespace {
mcOutputMove OutputMove(int kind, double x, double y, double z)
{
    mcOutputMove m;
    m.kind = kind;
    m.x = x, m.y = y, m.z = z;
    return m;
}

// A relief that keeps its redraws instead of rendering them, with the clock time of each.
struct RecordingRelief : rlfDrawableRelief {
    RecordingRelief() : rlfDrawableRelief(101, 101, 100.0f, 100.0f)
    {
        for (float& h : m_heights) h = 0.0f;
        InvalidateHeightRange();
    }
    struct Draw {
        geBox3 box;
        int64_t time;
    };
    std::vector<Draw> boxes;
    int whole = 0;
    bool DrawBoxArea(const geBox3& box, b3dGraphicsView*, rlfPixelRect* drawn) override
    {
        boxes.push_back({box, mcSimulationProgressMonitor::Now()});
        if (drawn) *drawn = {10, 10, 20, 20};
        return true;
    }
    bool DrawAll(b3dGraphicsView*) override
    {
        ++whole;
        return true;
    }
    float At(double x, double y) const { return Height(static_cast<int>(x + 0.5), static_cast<int>(y + 0.5)); }
};

// A progress bar that keeps its positions and cancels once told to.
struct RecordingBar : mcSimulationProgressBar {
    std::vector<int> positions;
    int pumps = 0;
    int cancelAt = -1;
    void SetPos(int percent) override { positions.push_back(percent); }
    void PumpMessages() override { ++pumps; }
    bool IsCancelled() override { return cancelAt >= 0 && !positions.empty() && positions.back() >= cancelAt; }
};

// A 6 mm end mill toolpath of the given moves, homed at (0, 0, 20).
std::unique_ptr<mcToolpath> Toolpath(const std::vector<move_test::Rec>& recs)
{
    mcToolpathPosData pos;
    pos.m_homeX = 0, pos.m_homeY = 0, pos.m_homeZ = 20;
    auto tp = std::make_unique<mcToolpath>(L"Sim", new mcEndMillTool(tool_kit::Data(true, 6)), pos, nullptr);
    std::vector<move_test::Rec> all = {{mcMoveToolpathStart, {0, 0, 20, 0}, {0, 0, 20, 0}}};
    all.insert(all.end(), recs.begin(), recs.end());
    all.push_back({mcMoveToolpathEnd, {0, 0, 20, 0}, {0, 0, 20, 0}});
    tp->SetMoveBuffer(move_test::Buffer(all));
    return tp;
}

class SimulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        utWriteProfileBool(L"Shading", L"AnimateSimulation", false);
        wasMetric = GetJobMaterialBlock().IsMetric();
        GetJobMaterialBlock().SetMetric(true);
        mcSimulationProgressMonitor::SetClock([this] { return now; });
        view.SetRenderer(&renderer);
        view.OnSize(200, 200);
    }
    void TearDown() override
    {
        mcSimulationProgressMonitor::SetClock(nullptr);
        theDrawableList.SetView(nullptr);
        GetJobMaterialBlock().SetMetric(wasMetric);
    }
    mcToolpathInfo Header() const
    {
        mcToolpathInfo header;
        header.position.homeX = 0, header.position.homeY = 0, header.position.homeZ = 20;
        return header;
    }

    int64_t now = 1000;
    bool wasMetric = false;
    RecordingRelief relief;
    b3dRecordingRenderer renderer;
    b3dRecordingView view;
    RecordingBar bar;
};
}  // namespace

TEST_F(SimulationTest, EachKindOfMoveCutsWhereTheToolMeetsTheMaterial)
{
    auto tp = Toolpath({{mcMoveTypeFeed, {0, 0, 0, 0}, {100, 0, 0, 0}}});
    mcSimulationPostProcessor sink(tp.get(), &relief, &view, nullptr, &bar, false);
    ASSERT_FALSE(sink.IsFailed());
    mcToolpathInfo header = Header();
    ASSERT_TRUE(sink.BeginOutput(&header, true, nullptr));

    // A rapid wholly above the material: nothing cut, the bar untouched.
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMoveRapid, 10, 10, 5), false));
    EXPECT_EQ(sink.GetLengthCut(), 0.0);
    EXPECT_TRUE(bar.positions.empty());

    // Plunge: cuts down to -1; a second plunge to the same point cuts nothing more.
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMovePlunge, 10, 10, -1), false));
    EXPECT_FLOAT_EQ(relief.At(10, 10), -1.0f);
    EXPECT_DOUBLE_EQ(sink.GetLengthCut(), 6.0);
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMovePlunge, 10, 10, -1), false));
    EXPECT_DOUBLE_EQ(sink.GetLengthCut(), 6.0);
    // A retract after a plunge cuts (and counts) the way up.
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMoveRetract, 10, 10, 5), false));
    EXPECT_DOUBLE_EQ(sink.GetLengthCut(), 12.0);

    // A slot: the feed cuts, the retract after it does not count again.
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMoveRapid, 30, 50, 5), false));
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMovePlunge, 30, 50, -2), false));
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMoveFeed, 60, 50, -2), false));
    const double afterFeed = sink.GetLengthCut();
    EXPECT_DOUBLE_EQ(afterFeed, 12.0 + 7.0 + 30.0);
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMoveRetract, 60, 50, 5), false));
    EXPECT_DOUBLE_EQ(sink.GetLengthCut(), afterFeed);
    EXPECT_FLOAT_EQ(relief.At(45, 50), -2.0f);
    EXPECT_FLOAT_EQ(relief.At(45, 52), -2.0f);  // within the radius
    EXPECT_FLOAT_EQ(relief.At(45, 54), 0.0f);   // beyond it
    EXPECT_FLOAT_EQ(relief.At(80, 80), 0.0f);
    EXPECT_EQ(sink.GetMoveCount(), 6);  // retracts are not counted

    // Arcs never come (no feature is supported), so one is refused.
    EXPECT_FALSE(sink.SupportsFeature(mcFeatureArcs));
    EXPECT_FALSE(sink.OutputMove(OutputMove(mcMoveCwArc, 0, 0, 0), false));
    EXPECT_TRUE(sink.EndOutput());
    // 49 of a feed length of 100.
    EXPECT_EQ(bar.positions, (std::vector<int>{6, 12, 19, 49}));
}

TEST_F(SimulationTest, ProgressCountsEveryCutButStopsAt100)
{
    // No feed moves: the total is 1, so the first plunge ends the bar at 100, never beyond.
    auto tp = Toolpath({{mcMoveTypePlunge, {5, 5, 5, 0}, {5, 5, -1, 0}}, {mcMoveTypeRetract, {5, 5, -1, 0}, {5, 5, 5, 0}}});
    mcSimulationPostProcessor sink(tp.get(), &relief, &view, nullptr, &bar, false);
    EXPECT_DOUBLE_EQ(sink.GetMonitor()->GetTotalLength(), 1.0);
    EXPECT_TRUE(tp->Simulate(&relief, 0, &sink, nullptr, 0, nullptr));
    EXPECT_EQ(bar.positions, std::vector<int>{100});
    EXPECT_FLOAT_EQ(relief.At(5, 5), -1.0f);
    EXPECT_TRUE(sink.EndOutput());
}

TEST_F(SimulationTest, ACancelStopsAfterTheMovesReportAndKeepsWhatWasCut)
{
    auto tp = Toolpath({{mcMoveTypeRapid, {0, 0, 20, 0}, {10, 20, 5, 0}},
                        {mcMoveTypePlunge, {10, 20, 5, 0}, {10, 20, -1, 0}},
                        {mcMoveTypeFeed, {10, 20, -1, 0}, {90, 20, -1, 0}},
                        {mcMoveTypeFeed, {90, 20, -1, 0}, {90, 80, -1, 0}},
                        {mcMoveTypeRetract, {90, 80, -1, 0}, {90, 80, 5, 0}}});
    bar.cancelAt = 50;
    mcSimulationPostProcessor sink(tp.get(), &relief, &view, nullptr, &bar, false);
    EXPECT_FALSE(tp->Simulate(&relief, 0, &sink, nullptr, 0, nullptr));
    // The long feed was cut whole, the next one not at all.
    EXPECT_FLOAT_EQ(relief.At(50, 20), -1.0f);
    EXPECT_FLOAT_EQ(relief.At(90, 20), -1.0f);
    EXPECT_FLOAT_EQ(relief.At(90, 50), 0.0f);
    EXPECT_EQ(bar.positions.back(), 61);  // (6 + 80) of 140
    EXPECT_TRUE(sink.EndOutput());
}

TEST_F(SimulationTest, AnimatedRunsRedrawOnlyTheChangedBoxAtMostEvery100ms)
{
    utWriteProfileBool(L"Shading", L"AnimateSimulation", true);
    std::vector<move_test::Rec> recs = {{mcMoveTypeRapid, {0, 0, 20, 0}, {5, 10, 5, 0}},
                                        {mcMoveTypePlunge, {5, 10, 5, 0}, {5, 10, -1, 0}}};
    for (int i = 0; i < 18; ++i)
        recs.push_back({mcMoveTypeFeed, {5.0f + 5 * i, 10, -1, 0}, {10.0f + 5 * i, 10, -1, 0}});
    recs.push_back({mcMoveTypeRetract, {95, 10, -1, 0}, {95, 10, 5, 0}});
    auto tp = Toolpath(recs);
    mcSimulationPostProcessor sink(tp.get(), &relief, &view, nullptr, &bar, true);
    mcToolpathInfo header = Header();
    ASSERT_TRUE(sink.BeginOutput(&header, true, nullptr));
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMoveRapid, 5, 10, 5), false));
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMovePlunge, 5, 10, -1), false));
    for (int i = 0; i < 18; ++i) {
        now += 30;
        ASSERT_TRUE(sink.OutputMove(OutputMove(mcMoveFeed, 10.0 + 5 * i, 10, -1), false));
    }
    // The first change prepared the whole picture once.
    EXPECT_EQ(relief.whole, 1);
    ASSERT_GE(relief.boxes.size(), 4u);
    for (size_t i = 1; i < relief.boxes.size(); ++i) {
        EXPECT_GE(relief.boxes[i].time - relief.boxes[i - 1].time, 100) << i;
        // Only the stretch cut since the last redraw: under 5 moves of 5 mm and the tool each side.
        EXPECT_LE(relief.boxes[i].box.GetWidth(), 4 * 5 + 6 + 1e-6) << i;
        EXPECT_LE(relief.boxes[i].box.GetHeight(), 6 + 1e-6) << i;
    }
    // The tool was drawn as it went, in the drag colour.
    EXPECT_FALSE(view.strips.empty());
    EXPECT_EQ(view.strips.back().colour, 0x666666u);
    // The retract flushes what is pending and takes the tool off the picture.
    const size_t before = relief.boxes.size();
    const int redraws = view.redraws;
    ASSERT_TRUE(sink.OutputMove(OutputMove(mcMoveRetract, 95, 10, 5), false));
    EXPECT_EQ(relief.boxes.size(), before + 1);
    EXPECT_TRUE(sink.EndOutput());
    EXPECT_EQ(view.redraws, redraws + 1);  // the monitor's end repaints the view once
}

TEST_F(SimulationTest, WithoutAnimationNothingIsDrawnUntilOneSceneRedrawAtTheEnd)
{
    theDrawableList.SetView(&view);
    auto tp = Toolpath({{mcMoveTypePlunge, {5, 5, 5, 0}, {5, 5, -1, 0}}, {mcMoveTypeFeed, {5, 5, -1, 0}, {50, 5, -1, 0}}});
    mcSimulationPostProcessor sink(tp.get(), &relief, &view, nullptr, &bar, true);
    mcToolpathInfo header = Header();
    ASSERT_TRUE(sink.BeginOutput(&header, true, nullptr));
    const int redraws = view.redraws;
    for (const mcOutputMove& m : {OutputMove(mcMoveRapid, 5, 5, 5), OutputMove(mcMovePlunge, 5, 5, -1), OutputMove(mcMoveFeed, 50, 5, -1),
                                  OutputMove(mcMoveRetract, 50, 5, 5)}) {
        now += 300;
        ASSERT_TRUE(sink.OutputMove(m, false));
    }
    EXPECT_EQ(relief.whole, 0);
    EXPECT_TRUE(relief.boxes.empty());
    EXPECT_TRUE(view.strips.empty());
    EXPECT_EQ(view.redraws, redraws);
    EXPECT_FLOAT_EQ(relief.At(30, 5), -1.0f);
    EXPECT_TRUE(sink.EndOutput());
    EXPECT_GT(view.redraws, redraws);
    EXPECT_TRUE(relief.boxes.empty());
}

TEST_F(SimulationTest, TheToolpathMakesThisSinkWhenSimulatedWithoutOne)
{
    mcSimulationPostProcessor::Install();
    auto tp = Toolpath({{mcMoveTypePlunge, {20, 20, 5, 0}, {20, 20, -3, 0}}, {mcMoveTypeRetract, {20, 20, -3, 0}, {20, 20, 5, 0}}});
    EXPECT_TRUE(tp->Simulate(&relief, 0, nullptr, nullptr, 0, nullptr));
    EXPECT_FLOAT_EQ(relief.At(20, 20), -3.0f);
    mcToolpath::SetSimulationSinkMaker(nullptr);

    // A sink without a relief refuses to begin; one without a tool is failed.
    mcSimulationPostProcessor none(tp.get(), nullptr, nullptr, nullptr, &bar, false);
    mcToolpathInfo header = Header();
    EXPECT_FALSE(none.BeginOutput(&header, true, nullptr));
    mcToolpath bare;
    EXPECT_TRUE(mcSimulationPostProcessor(&bare, &relief, nullptr, nullptr, &bar, false).IsFailed());
}

}  // namespace mcSimulationPostProcessor_test
