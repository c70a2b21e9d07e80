#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "geometry/vdArcSpan.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathInfo.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathDrawCache.h"
#include "toolpath/mcToolpathDrawer.h"
#include "toolpath/mcToolpathManager.h"
#include "geometry/mcToolpathShowOptions.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"
#include "tools/mcEndMillTool.h"
#include "geometry/b3dRecordingView.h"
#include "util/utThreadPool.h"

namespace mcToolpathDraw_test {

using namespace move_test;

namespace {
class ToolpathDrawing : public ToolpathTestJob {
protected:
    void SetUp() override
    {
        ToolpathTestJob::SetUp();
        mcResetRotaryWrap();
        mcGetToolpathShowOptions() = mcToolpathShowOptions();
    }
    void TearDown() override
    {
        mcResetRotaryWrap();
        mcGetToolpathShowOptions() = mcToolpathShowOptions();
        if (mcDicedPanelManager* panels = theToolpathManager.GetPanelManager(false)) {
            panels->SetCurrentPanel(-1);
            panels->SetEnabled(false);
        }
        ToolpathTestJob::TearDown();
    }
};

mcToolpathPosData Pos(double safeGap, double startGap)
{
    mcToolpathPosData pos;
    pos.m_safeZGap = safeGap;
    pos.m_startZGap = startGap;
    return pos;
}

std::unique_ptr<mcToolpath> Make(std::vector<uint8_t> moves, const mcToolpathPosData& pos = Pos(5, 5))
{
    mcToolData data;
    data.SetInMM(true);
    auto tp = std::make_unique<mcToolpath>(L"T", new mcEndMillTool(data), pos, nullptr);
    tp->SetMoveBuffer(std::move(moves));
    return tp;
}

// Home, down at (10, 0), two feeds, up, and a second plunge and feed elsewhere.
std::vector<uint8_t> Square()
{
    const mcMovePoint home{0, 0, 20, 0}, top{10, 0, 5, 0}, a{10, 0, -2, 0}, b{20, 0, -2, 0}, c{20, 10, -2, 0},
        up{20, 10, 5, 0};
    return Buffer({{9, home, home}, {2, home, top}, {0, top, top}, {7, top, a}, {3, a, b}, {3, b, c}, {8, c, up},
                   {1, up, up}, {10, up, up}});
}

// A 40-byte record of the rotary family.
std::vector<uint8_t> Rotary(int32_t type, const mcMovePoint& from, const mcMovePoint& to)
{
    std::vector<uint8_t> r(40);
    const float values[] = {from.x, from.y, from.z, to.x, to.y, to.z};
    std::memcpy(r.data(), &type, 4);
    std::memcpy(r.data() + 4, values, sizeof values);
    const int32_t size = 40;
    std::memcpy(r.data() + 28, &size, 4);
    std::memcpy(r.data() + 32, &from.a, 4);
    std::memcpy(r.data() + 36, &to.a, 4);
    return r;
}

std::vector<uint32_t> Colours(const b3dRecordingView& view)
{
    std::vector<uint32_t> out;
    for (const auto& s : view.strips)
        out.push_back(s.colour);
    return out;
}
}  // namespace

TEST_F(ToolpathDrawing, MovesAreDrawnInTheColoursOfTheirKindsAsTheOptionsAllow)
{
    auto tp = Make(Square());
    b3dRecordingView all;
    ASSERT_TRUE(tp->Draw(&all));
    EXPECT_EQ(Colours(all), (std::vector<uint32_t>{mcRapidColour, mcPlungeColour, mcFeedColour, mcRetractColour}));
    ASSERT_EQ(all.strips[2].points.size(), 3u);  // one run of feeds, one strip
    EXPECT_EQ(all.strips[2].points[2], gePoint3(20, 10, -2));
    EXPECT_FALSE(all.strips[0].depthTest);

    mcGetToolpathShowOptions().showRapids = false;
    b3dRecordingView noRapids;
    tp->Draw(&noRapids);
    EXPECT_EQ(Colours(noRapids), (std::vector<uint32_t>{mcPlungeColour, mcFeedColour, mcRetractColour}));
    mcGetToolpathShowOptions() = {false, false, false};
    b3dRecordingView feedsOnly;
    tp->Draw(&feedsOnly);
    EXPECT_EQ(Colours(feedsOnly), (std::vector<uint32_t>{mcFeedColour}));

    tp->m_drawMoves = false;
    b3dRecordingView none;
    EXPECT_TRUE(tp->Draw(&none));
    EXPECT_TRUE(none.strips.empty());
}

TEST_F(ToolpathDrawing, AViewThatKeepsBatchesGetsTheMovesWalkedOnceUntilTheyOrTheOptionsChange)
{
    auto tp = Make(Square());
    b3dRecordingView direct;
    ASSERT_TRUE(tp->Draw(&direct));

    b3dRecordingView view;
    view.lineBatchTolerance = 1.0 / 1024;
    ASSERT_TRUE(tp->Draw(&view));
    ASSERT_EQ(view.batchesDrawn.size(), 1u);
    ASSERT_EQ(view.strips.size(), direct.strips.size());
    for (size_t i = 0; i < direct.strips.size(); ++i) {
        EXPECT_EQ(view.strips[i].colour, direct.strips[i].colour) << i;
        EXPECT_EQ(view.strips[i].points, direct.strips[i].points) << i;
        EXPECT_FALSE(view.strips[i].depthTest) << i;
    }
    // Drawn again: the same batch.
    ASSERT_TRUE(tp->Draw(&view));
    ASSERT_EQ(view.batchesDrawn.size(), 2u);
    EXPECT_EQ(view.batchesDrawn[1], view.batchesDrawn[0]);

    // Each change the picture hangs on makes a new batch that shows it.
    struct Change {
        const char* what;
        std::function<void()> make;
        size_t strips;
        gePoint3 lastFeedEnd;
        double plungeTop;
    };
    const std::vector<Change> changes = {
        {"rapids hidden", [] { mcGetToolpathShowOptions().showRapids = false; }, 3, {20, 10, -2}, 5},
        {"moves scaled", [&] { tp->ScaleMoves(2.0); }, 3, {40, 20, -4}, 10},
        {"a new buffer", [&] { tp->SetMoveBuffer(Square()); }, 3, {20, 10, -2}, 5},
        {"zoomed in past the batch's detail", [&] { view.lineBatchTolerance = 1.0 / 2048; }, 3, {20, 10, -2}, 5},
        // The plunge is fast (and hidden) down to the start height.
        {"the start height", [&] { tp->GetPosData().m_startZGap = 1; }, 3, {20, 10, -2}, 1},
    };
    for (const Change& change : changes) {
        change.make();
        view.strips.clear();
        const uint64_t before = view.batchesDrawn.back();
        ASSERT_TRUE(tp->Draw(&view)) << change.what;
        EXPECT_NE(view.batchesDrawn.back(), before) << change.what;
        ASSERT_EQ(view.strips.size(), change.strips) << change.what;
        const auto feed = std::find_if(view.strips.begin(), view.strips.end(),
                                       [](const auto& strip) { return strip.colour == mcFeedColour; });
        ASSERT_NE(feed, view.strips.end()) << change.what;
        EXPECT_EQ(feed->points.back(), change.lastFeedEnd) << change.what;
        EXPECT_EQ(view.strips[0].colour, mcPlungeColour) << change.what;
        EXPECT_EQ(view.strips[0].points.front().z, change.plungeTop) << change.what;
    }
}

TEST_F(ToolpathDrawing, AKeptBatchLeavesOutFeedPointsWithinTheViewsTolerance)
{
    // Home, down, then a feed run of 1,001 points 0.01 apart along X.
    const mcMovePoint home{0, 0, 20, 0}, top{0, 0, 5, 0}, down{0, 0, -1, 0};
    std::vector<Rec> moves = {{9, home, home}, {2, home, top}, {7, top, down}};
    mcMovePoint at = down;
    for (int i = 1; i <= 1000; ++i) {
        const mcMovePoint next{static_cast<float>(i * 0.01), 0, -1, 0};
        moves.push_back({3, at, next});
        at = next;
    }
    moves.push_back({10, at, at});
    auto tp = Make(Buffer(moves));
    b3dRecordingView view;
    view.lineBatchTolerance = 0.25;
    ASSERT_TRUE(tp->Draw(&view));
    const auto feed = std::find_if(view.strips.begin(), view.strips.end(),
                                   [](const auto& strip) { return strip.colour == mcFeedColour; });
    ASSERT_NE(feed, view.strips.end());
    // About one point a quarter, from the first to the very last.
    EXPECT_GE(feed->points.size(), 40u);
    EXPECT_LE(feed->points.size(), 42u);
    EXPECT_EQ(feed->points.front().x, 0.0);
    EXPECT_FLOAT_EQ(feed->points.back().x, 10.0f);
    for (size_t i = 1; i + 1 < feed->points.size(); ++i)
        EXPECT_GE(feed->points[i].x - feed->points[i - 1].x, 0.25 - 1e-6) << i;
}

TEST_F(ToolpathDrawing, APlungeFromAboveTheStartZIsDrawnFastDownToIt)
{
    // Safe Z 5, start Z 1: the plunge from 5 to -3 is red to 1 and cyan below.
    const mcMovePoint home{0, 0, 20, 0}, top{0, 0, 5, 0}, bottom{0, 0, -3, 0};
    auto tp = Make(Buffer({{9, home, home}, {2, home, top}, {7, top, bottom}, {10, bottom, bottom}}), Pos(5, 1));
    b3dRecordingView view;
    tp->Draw(&view);
    ASSERT_EQ(view.strips.size(), 3u);
    EXPECT_EQ(view.strips[1].colour, mcRapidColour);
    EXPECT_EQ(view.strips[1].points, (std::vector<gePoint3>{{0, 0, 5}, {0, 0, 1}}));
    EXPECT_EQ(view.strips[2].colour, mcPlungeColour);
    EXPECT_EQ(view.strips[2].points, (std::vector<gePoint3>{{0, 0, 1}, {0, 0, -3}}));

    // A start point replaces the home point.
    gePoint3 start(50, 60, 70);
    b3dRecordingView moved;
    tp->DrawMoves(&moved, start);
    EXPECT_EQ(moved.strips[0].points.front(), gePoint3(50, 60, 70));
}

TEST_F(ToolpathDrawing, RotaryMovesAreDrawnOnTheCylinderInHalfDegreeSteps)
{
    const mcMovePoint home{0, 0, 10, 0};
    std::vector<uint8_t> moves = Buffer({{9, home, home}});
    const std::vector<uint8_t> half = Rotary(mcMoveRotaryFeed, {0, 0, 10, 0}, {0, 0, 10, 180});
    const std::vector<uint8_t> end = Buffer({{10, home, home}});
    moves.insert(moves.end(), half.begin(), half.end());
    moves.insert(moves.end(), end.begin(), end.end());
    auto tp = Make(moves);
    b3dRecordingView view;
    tp->Draw(&view);
    ASSERT_EQ(view.strips.size(), 1u);
    const auto& points = view.strips[0].points;
    EXPECT_EQ(points.size(), 362u);  // the start and 361 steps
    EXPECT_NEAR(points.front().y, -10.0, 1e-9);
    EXPECT_NEAR(points[181].z, 10.0, 1e-3);  // about a quarter turn
    EXPECT_NEAR(points.back().y, 10.0, 1e-9);

    // Two turns: blocks of at most 1000 points, each starting where the one before ended.
    std::vector<uint8_t> longer = Buffer({{9, home, home}});
    const std::vector<uint8_t> turns = Rotary(mcMoveRotaryFeed, {0, 0, 10, 0}, {0, 0, 10, 720});
    longer.insert(longer.end(), turns.begin(), turns.end());
    longer.insert(longer.end(), end.begin(), end.end());
    b3dRecordingView blocks;
    Make(longer)->Draw(&blocks);
    ASSERT_EQ(blocks.strips.size(), 2u);
    EXPECT_EQ(blocks.strips[0].points.size(), 1001u);
    EXPECT_EQ(blocks.strips[1].points.front(), blocks.strips[0].points.back());
    EXPECT_EQ(blocks.strips[1].points.size(), 1442u - 1000u);

    // Wrapped round a cylinder along Y: a plain feed along X becomes a wrapped one.
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, 18.0, 0, 0.0));
    const float quarter = mcGetRotaryWrapCircumference() / 4;
    const mcMovePoint a{0, 5, -1, 0}, b{quarter, 5, -1, 0};
    b3dRecordingView wrapped;
    Make(Buffer({{9, home, home}, {2, home, a}, {3, a, b}, {10, b, b}}))->Draw(&wrapped);
    ASSERT_FALSE(wrapped.strips.empty());
    const auto& arc = wrapped.strips.back();
    EXPECT_EQ(arc.colour, mcFeedColour);
    EXPECT_EQ(arc.points.size(), 182u);
    for (const gePoint3& p : arc.points)
        EXPECT_NEAR(p.y, 5.0, 1e-5);
    EXPECT_NEAR(gePoint3(arc.points.front().x, 0, arc.points.front().z).Length(), 17.0, 1e-4);
}

TEST_F(ToolpathDrawing, FeedPointsAreMarkedForClosedRunsOnly)
{
    const mcMovePoint home{0, 0, 20, 0}, a{0, 0, -1, 0}, b{10, 0, -1, 0}, c{20, 0, -1, 0}, d{30, 0, -1, 0};
    auto tp = Make(Buffer({{9, home, home}, {7, home, a}, {3, a, b}, {3, b, c}, {8, c, home}, {7, home, c},
                           {3, c, d}, {10, d, d}}));
    tp->m_drawMoves = false;
    tp->m_drawFeedPoints = true;
    b3dRecordingView view;
    view.OnSize(400, 300);
    tp->Draw(&view);
    // Three points, a plus sign of half size 2 pixels each; the last run is not closed by a
    // plunge or retract.
    ASSERT_EQ(view.pixelLines.size(), 6u);
    int x = 0, y = 0;
    ASSERT_TRUE(view.ProjectToPixel({0, 0, -1}, x, y));
    EXPECT_EQ(view.pixelLines[0].x0, x - 2);
    EXPECT_EQ(view.pixelLines[0].y0, y);
    ASSERT_TRUE(view.ProjectToPixel({20, 0, -1}, x, y));
    EXPECT_EQ(view.pixelLines[5].y1, y + 3);
    EXPECT_EQ(view.pixelLines[5].x0, x);
}

TEST_F(ToolpathDrawing, TheDrawerDrawsEachMoveAsALineAndRefusesArcs)
{
    b3dRecordingView view;
    mcToolpathDrawer drawer(&view);
    EXPECT_FALSE(drawer.SupportsFeature(mcFeatureArcs));
    EXPECT_FALSE(drawer.SupportsFeature(mcFeatureRotary));
    mcToolpathInfo header;
    header.position.homeX = 1;
    header.position.homeZ = 20;
    ASSERT_TRUE(drawer.BeginOutput(&header, true, nullptr));
    EXPECT_EQ(drawer.GetLastKind(), 9);
    mcOutputMove m;
    const struct { int kind; double x, z; uint32_t colour; } moves[] = {
        {mcMoveRapid, 5, 5, mcRapidColour}, {mcMovePlunge, 5, -1, mcPlungeColour},
        {mcMoveFeed, 9, -1, mcFeedColour}, {mcMoveRetract, 9, 5, mcRetractColour}};
    for (const auto& mv : moves) {
        m.kind = mv.kind;
        m.x = mv.x;
        m.z = mv.z;
        EXPECT_TRUE(drawer.OutputMove(m, false));
    }
    ASSERT_EQ(view.strips.size(), 4u);
    EXPECT_EQ(view.strips[0].points, (std::vector<gePoint3>{{1, 0, 20}, {5, 0, 5}}));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(view.strips[i].colour, moves[i].colour);
    m.kind = mcMoveCwArc;
    EXPECT_FALSE(drawer.OutputMove(m, false));
    EXPECT_TRUE(drawer.EndOutput());

    // A toolpath with an arc record reaches the drawer as the arc's pieces.
    const mcMovePoint home{0, 0, 20, 0}, s{0, 0, -1, 0}, e{20, 0, -1, 0};
    std::vector<uint8_t> arc = Buffer({{9, home, home}, {2, home, s}});
    std::vector<gePoint3> scratch;
    const vdArcSpan span({0, 0, -1}, {20, 0, -1}, 1.0);
    const int n = mcWriteArcOrLineMoves(span, s, e, nullptr, 0, 0.01, scratch);
    mcMoveCursor cursor(n);
    mcWriteArcOrLineMoves(span, s, e, &cursor, 0, 0.01, scratch);
    arc.insert(arc.end(), cursor.Data().begin(), cursor.Data().end());
    const std::vector<uint8_t> end = Buffer({{10, e, e}});
    arc.insert(arc.end(), end.begin(), end.end());
    auto tp = Make(arc);
    b3dRecordingView pieces;
    mcToolpathDrawer second(&pieces);
    EXPECT_TRUE(tp->OutputMoves(&second, true, nullptr));
    EXPECT_GT(pieces.strips.size(), 3u);
    EXPECT_EQ(pieces.strips.back().colour, mcFeedColour);
}

TEST_F(ToolpathDrawing, ATiledJobShowsTheCurrentTileOnly)
{
    mcDicedPanelManager* panels = theToolpathManager.GetPanelManager(true);
    ASSERT_TRUE(panels->Rebuild(300, 400, 0, mcDicedBorders()));
    panels->SetEnabled(true);
    ASSERT_TRUE(panels->SetCurrentPanel(0));
    const mcMovePoint home{0, 0, 20, 0}, top{100, 50, 5, 0}, a{100, 50, -1, 0}, b{500, 50, -1, 0}, up{500, 50, 5, 0};
    auto tp = Make(Buffer({{9, home, home}, {2, home, top}, {7, top, a}, {3, a, b}, {8, b, up}, {10, up, up}}));
    b3dRecordingView view;
    ASSERT_TRUE(tp->Draw(&view));
    ASSERT_FALSE(view.strips.empty());
    double furthest = 0;
    for (const auto& s : view.strips) {
        EXPECT_EQ(s.points.size(), 2u);  // one line a move
        for (const gePoint3& p : s.points)
            furthest = std::max(furthest, p.x);
    }
    EXPECT_EQ(furthest, 300.0);

    // A composite carries the last point drawn from child to child.
    mcCompositeToolpath composite(L"C", nullptr, Pos(5, 5), nullptr);
    composite.AddToolpath(Make(Square()).release());
    composite.AddToolpath(Make(Square()).release());
    b3dRecordingView both;
    ASSERT_TRUE(composite.Draw(&both));
    EXPECT_EQ(both.strips.size(), 2 * 5u);
}

// A zoom walked every move again for a batch of its own level: zoomed out, the finer batch kept
// serves (up to a few levels), and only a zoom in past its detail walks the moves again.
TEST_F(ToolpathDrawing, AZoomOutDrawsTheFinerBatchKeptAndAZoomInPastItsDetailWalksAgain)
{
    auto tp = Make(Square());
    b3dRecordingView view;
    view.lineBatchTolerance = 1.0 / 64;
    ASSERT_TRUE(tp->Draw(&view));
    const uint64_t first = view.batchesDrawn.back();
    for (double tolerance : {1.0 / 32, 1.0 / 8, 1.0 / 4, 1.0 / 64}) {
        view.lineBatchTolerance = tolerance;
        ASSERT_TRUE(tp->Draw(&view));
        EXPECT_EQ(view.batchesDrawn.back(), first) << tolerance;
    }
    for (double tolerance : {1.0 / 2, 1.0 / 128}) {
        view.lineBatchTolerance = tolerance;
        const uint64_t before = view.batchesDrawn.back();
        ASSERT_TRUE(tp->Draw(&view));
        EXPECT_NE(view.batchesDrawn.back(), before) << tolerance;
    }
}

// A composite over the points a batch may keep: its walk stops early and goes again at the
// tolerance the whole needs, and the batch made coarser serves a zoom in too (a walk for it would
// be made as coarse again) until the zoom out passes its detail.
TEST_F(ToolpathDrawing, ABatchMadeCoarserForItsSizeServesAZoomInWithoutAnotherWalk)
{
    // Fifty children each with a feed run of 101 points 0.01 apart.
    mcCompositeToolpath composite(L"C", nullptr, Pos(5, 5), nullptr);
    for (int c = 0; c < 50; ++c) {
        const float y = static_cast<float>(c);
        const mcMovePoint home{0, 0, 20, 0}, top{0, y, 5, 0}, down{0, y, -1, 0};
        std::vector<Rec> moves = {{9, home, home}, {2, home, top}, {7, top, down}};
        mcMovePoint at = down;
        for (int i = 1; i <= 100; ++i) {
            const mcMovePoint next{static_cast<float>(i * 0.01), y, -1, 0};
            moves.push_back({3, at, next});
            at = next;
        }
        moves.push_back({10, at, at});
        ASSERT_TRUE(composite.AddToolpath(Make(Buffer(moves)).release()));
    }
    const size_t limit = mcToolpathDrawCache::maxInnerPoints;
    mcToolpathDrawCache::maxInnerPoints = 1000;  // about a fifth of the feed points
    struct Restore {
        size_t limit;
        ~Restore() { mcToolpathDrawCache::maxInnerPoints = limit; }
    } restore{limit};
    b3dRecordingView view;
    view.lineBatchTolerance = 1.0 / 1024;
    ASSERT_TRUE(composite.Draw(&view));
    ASSERT_EQ(view.batchesDrawn.size(), 1u);
    size_t inner = 0;
    for (const auto& strip : view.strips)
        inner += strip.points.size() - 2;
    EXPECT_LE(inner, 1000u);
    // Still every child's run, from its start to its end.
    const auto feeds = std::count_if(view.strips.begin(), view.strips.end(), [](const auto& strip) {
        return strip.colour == mcFeedColour && strip.points.front().x == 0.0f && strip.points.back().x == 1.0f;
    });
    EXPECT_EQ(feeds, 50);
    const uint64_t first = view.batchesDrawn.back();
    for (double tolerance : {1.0 / 4096, 1.0 / 1024, 1.0 / 128}) {
        view.lineBatchTolerance = tolerance;
        ASSERT_TRUE(composite.Draw(&view));
        EXPECT_EQ(view.batchesDrawn.back(), first) << tolerance;
    }
    view.lineBatchTolerance = 1.0 / 32;
    ASSERT_TRUE(composite.Draw(&view));
    EXPECT_NE(view.batchesDrawn.back(), first);
}

// A composite drew a batch per child, and each batch cost the window a look through all those it
// kept: it now draws its children as one batch, kept until a child changes.
TEST_F(ToolpathDrawing, ACompositeDrawsItsChildrenAsOneBatchKeptUntilAChildChanges)
{
    mcCompositeToolpath composite(L"C", nullptr, Pos(5, 5), nullptr);
    std::vector<mcToolpath*> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(Make(Square()).release());
        ASSERT_TRUE(composite.AddToolpath(children.back()));
    }
    b3dRecordingView direct;
    ASSERT_TRUE(composite.Draw(&direct));

    b3dRecordingView view;
    view.lineBatchTolerance = 1.0 / 1024;
    ASSERT_TRUE(composite.Draw(&view));
    ASSERT_EQ(view.batchesDrawn.size(), 1u);
    ASSERT_EQ(view.strips.size(), direct.strips.size());
    for (size_t i = 0; i < direct.strips.size(); ++i) {
        EXPECT_EQ(view.strips[i].colour, direct.strips[i].colour) << i;
        EXPECT_EQ(view.strips[i].points, direct.strips[i].points) << i;
    }
    ASSERT_TRUE(composite.Draw(&view));
    ASSERT_EQ(view.batchesDrawn.size(), 2u);
    EXPECT_EQ(view.batchesDrawn[1], view.batchesDrawn[0]);

    // One child's moves change: the batch is made again and shows them.
    children[1]->ScaleMoves(2.0);
    view.strips.clear();
    ASSERT_TRUE(composite.Draw(&view));
    ASSERT_EQ(view.batchesDrawn.size(), 3u);
    EXPECT_NE(view.batchesDrawn[2], view.batchesDrawn[1]);
    const bool scaled = std::any_of(view.strips.begin(), view.strips.end(), [](const auto& strip) {
        return strip.colour == mcFeedColour && strip.points.back() == gePoint3(40, 20, -4);
    });
    EXPECT_TRUE(scaled);

    // A child's start height changes what its plunges show.
    children[2]->GetPosData().m_startZGap = 1;
    ASSERT_TRUE(composite.Draw(&view));
    ASSERT_EQ(view.batchesDrawn.size(), 4u);
    EXPECT_NE(view.batchesDrawn[3], view.batchesDrawn[2]);
}

// A view that takes batches made on a worker: the paint that asks for a toolpath's batch draws
// nothing of it, the worker tells the view once the batch is made, and the paint after draws the
// batch a paint making it draws, without walking again. A toolpath whose moves change or that goes
// while its batch is made stops the worker, which is waited for (the pool's threads all busy
// elsewhere meanwhile), and no batch arrives; the next paint asks for one of the new moves.
TEST_F(ToolpathDrawing, ABatchMadeOnAWorkerArrivesForTheNextPaintAndStopsWhenItsToolpathChangesOrGoes)
{
    struct Restore {
        size_t bytes = mcToolpathDrawCache::asideBytes;
        int threads = utThreadPool::Shared().ThreadCount();
        ~Restore()
        {
            mcToolpathDrawCache::asideBytes = bytes;
            utThreadPool::SetSharedThreadCount(threads);
        }
    } restore;
    mcToolpathDrawCache::asideBytes = 0;
    // Threads the test can hold while the worker's walk waits for them.
    utThreadPool::SetSharedThreadCount(3);
    struct Arrivals {
        std::mutex lock;
        std::condition_variable came;
        int count = 0;
        std::thread::id thread;
    };
    auto arrivals = std::make_shared<Arrivals>();
    const auto arrivedCount = [&] {
        std::lock_guard<std::mutex> hold(arrivals->lock);
        return arrivals->count;
    };
    const auto waitArrivals = [&](int count) {
        std::unique_lock<std::mutex> hold(arrivals->lock);
        return arrivals->came.wait_for(hold, std::chrono::seconds(60), [&] { return arrivals->count >= count; });
    };
    b3dRecordingView view;
    view.lineBatchTolerance = 1.0 / 1024;
    view.batchArrival = [arrivals] {
        std::lock_guard<std::mutex> hold(arrivals->lock);
        ++arrivals->count;
        arrivals->thread = std::this_thread::get_id();
        arrivals->came.notify_all();
    };
    const auto sameStrips = [](const b3dRecordingView& a, const b3dRecordingView& b) {
        if (a.strips.size() != b.strips.size())
            return false;
        for (size_t i = 0; i < a.strips.size(); ++i)
            if (a.strips[i].colour != b.strips[i].colour || a.strips[i].points != b.strips[i].points)
                return false;
        return !a.strips.empty();
    };

    auto tp = Make(Square());
    b3dRecordingView inPaint;
    inPaint.lineBatchTolerance = view.lineBatchTolerance;
    ASSERT_TRUE(Make(Square())->Draw(&inPaint));
    ASSERT_TRUE(tp->Draw(&view));
    EXPECT_TRUE(view.strips.empty());
    ASSERT_TRUE(waitArrivals(1));
    EXPECT_NE(arrivals->thread, std::this_thread::get_id());
    ASSERT_TRUE(tp->Draw(&view));
    EXPECT_TRUE(sameStrips(view, inPaint));
    ASSERT_EQ(view.batchesDrawn.size(), 1u);
    ASSERT_TRUE(tp->Draw(&view));
    EXPECT_EQ(view.batchesDrawn.size(), 2u);
    EXPECT_EQ(mcDrawBuildsRunning(), 0u);
    EXPECT_EQ(arrivedCount(), 1);

    // The pool's threads held: a walk on the worker waits for them until stopped.
    struct PoolHold {
        std::mutex lock;
        std::condition_variable released;
        bool release = false;
        std::atomic<int> held{0};
        std::thread runner;
        PoolHold()
        {
            const int threads = utThreadPool::Shared().ThreadCount();
            runner = std::thread([this, threads] {
                utThreadPool::Shared().Run(threads, [this](int) {
                    ++held;
                    std::unique_lock<std::mutex> hold(lock);
                    released.wait(hold, [this] { return release; });
                });
            });
            while (held < threads)
                std::this_thread::yield();
        }
        ~PoolHold()
        {
            {
                std::lock_guard<std::mutex> hold(lock);
                release = true;
            }
            released.notify_all();
            runner.join();
        }
    };
    auto composite = std::make_unique<mcCompositeToolpath>(L"C", nullptr, Pos(5, 5), nullptr);
    ASSERT_TRUE(composite->AddToolpath(Make(Square()).release()));
    auto other = Make(Square());
    struct Case {
        const char* what;
        std::function<bool()> draw;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"its moves change", [&] { return tp->Draw(&view); }, [&] { tp->SetMoveBuffer(Square()); }},
        {"it goes", [&] { return other->Draw(&view); }, [&] { other.reset(); }},
        {"a composite goes with its child", [&] { return composite->Draw(&view); }, [&] { composite.reset(); }},
    };
    for (const Case& c : cases) {
        // Finer than the batch tp keeps, which is drawn meanwhile.
        view.lineBatchTolerance /= 4;
        {
            PoolHold hold;
            view.strips.clear();
            ASSERT_TRUE(c.draw()) << c.what;
            EXPECT_EQ(view.strips.empty(), &c != &cases[0]) << c.what;
            EXPECT_EQ(mcDrawBuildsRunning(), 1u) << c.what;
            c.change();
            EXPECT_EQ(mcDrawBuildsRunning(), 0u) << c.what;
        }
        EXPECT_EQ(arrivedCount(), 1) << c.what;
    }
    // The changed toolpath's new moves arrive for a later paint.
    ASSERT_TRUE(tp->Draw(&view));
    ASSERT_TRUE(waitArrivals(2));
    view.strips.clear();
    ASSERT_TRUE(tp->Draw(&view));
    b3dRecordingView again;
    again.lineBatchTolerance = view.lineBatchTolerance;
    ASSERT_TRUE(Make(Square())->Draw(&again));
    EXPECT_TRUE(sameStrips(view, again));
}

}  // namespace mcToolpathDraw_test
