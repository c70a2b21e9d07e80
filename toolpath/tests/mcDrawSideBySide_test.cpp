/*
 * Checks that toolpaths walked in blocks on several threads give exactly the strips and bounding
 * boxes of a walk in one piece. Small builders make profiles, drillings, pockets and hand-made
 * move buffers; Split switches between the two ways of walking, and each result is compared with
 * the one made in one piece. The walk sizes, the show options, the point limit and the thread
 * count are global, so the fixture sets them up and puts them back. Cached batches and boxes must
 * be dropped between two runs, or the second would not walk at all.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/b3dRecordingView.h"
#include "geometry/mcSequencingData.h"
#include "geometry/mcToolpathShowOptions.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"
#include "geometry/vdVoronoiBridge.h"
#include "tools/mcEndMillTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcCreatePocketToolpath.h"
#include "toolpath/mcDrillingToolpath.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcMoveWalkBlocks.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcToolpathDrawCache.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"
#include "util/utThreadPool.h"

namespace mcDrawSideBySide_test {

using namespace move_test;

namespace {
// Walks in one (the sizes as shipped, nothing this small is split) or side by side in blocks of a
// few records, on four threads whatever the machine has.
class SideBySide : public ToolpathTestJob {
protected:
    void SetUp() override
    {
        ToolpathTestJob::SetUp();
        mcGetToolpathShowOptions() = mcToolpathShowOptions();
        utThreadPool::SetSharedThreadCount(4);
    }
    // The limits and options are global, so without this the last case of one test would decide
    // how later tests draw.
    void TearDown() override
    {
        Split(false);
        mcToolpathDrawCache::maxInnerPoints = m_limit;
        mcGetToolpathShowOptions() = mcToolpathShowOptions();
        utThreadPool::SetSharedThreadCount(utThreadCount());
        ToolpathTestJob::TearDown();
    }
    static void Split(bool on, size_t records = 5)
    {
        // No buffer reaches INT_MAX bytes, so that value keeps walks in one piece, while 0 lets
        // even the smallest buffer be split.
        mcMoveWalkSizes::leastBytes = on ? 0 : INT_MAX;
        mcMoveWalkSizes::blockRecords = on ? records : 16384;
    }

private:
    // Read when the fixture is constructed, which is before the test body changes the limit.
    size_t m_limit = mcToolpathDrawCache::maxInnerPoints;
};

// Closes itself: the span from the last corner goes back to corner 0 through the modulo. The
// contour is made with new and handed on to a group by the caller.
vdContour* Polygon(const std::vector<gePoint3>& corners)
{
    auto* c = new vdContour(1, 0.001);
    for (size_t i = 0; i < corners.size(); ++i)
        EXPECT_TRUE(c->AddSpan(new vdLineSpan(corners[i], corners[(i + 1) % corners.size()])));
    return c;
}

// A square of side 40 at (x, y) with a holding tab on its first side.
vdContour* SquareWithTab(double x, double y)
{
    auto* c = new vdContour(1, 0.001);
    auto line = [&](gePoint3 a, gePoint3 b) { EXPECT_TRUE(c->AddSpan(new vdLineSpan(a, b))); };
    auto tab = [&](gePoint3 a, gePoint3 b) { EXPECT_TRUE(c->AddSpan(new vdTabLineSpan(a, b, 3))); };
    line({x, y, 0}, {x + 10, y, 0});
    // Three spans form the tab: up 3 at x + 10, along for 10, and down again at x + 20. Each span
    // starts where the one before ended, so the contour stays closed.
    tab({x + 10, y, 0}, {x + 10, y, 3});
    tab({x + 10, y, 3}, {x + 20, y, 3});
    tab({x + 20, y, 3}, {x + 20, y, 0});
    line({x + 20, y, 0}, {x + 40, y, 0});
    line({x + 40, y, 0}, {x + 40, y + 40, 0});
    line({x + 40, y + 40, 0}, {x, y + 40, 0});
    line({x, y + 40, 0}, {x, y, 0});
    return c;
}

// A circle of two half arcs: the records hold arcs with their pieces.
vdContour* Circle(double x, double y, double r)
{
    auto* c = new vdContour(1, 0.001);
    // Split in two because a single arc round the whole circle would start and end at the same
    // point. Each half spans the diameter: with x 20 and r 12 the first runs from 32 to 8 and the
    // second back.
    EXPECT_TRUE(c->AddSpan(new vdArcSpan({x + r, y, 0}, {x - r, y, 0}, 1.0)));
    EXPECT_TRUE(c->AddSpan(new vdArcSpan({x - r, y, 0}, {x + r, y, 0}, 1.0)));
    return c;
}

// Three passes round tabbed squares and circles, ramped, arcs kept as arcs.
std::unique_ptr<mcToolpath> Profile(int ramp)
{
    vdContourGroup group;
    // Squares of side 40 stand 60 apart, and the circles reach down to y 68, so no two contours
    // touch.
    for (int i = 0; i < 3; ++i) {
        group.AddContour(SquareWithTab(60.0 * i, 0));
        group.AddContour(Circle(60.0 * i + 20, 80, 12));
    }
    mcProfileToolpathData data;
    data.m_profileType = mcProfileOnVector;
    data.m_cutDirection = 1;
    data.m_passDepths = {2, 5, 8};
    mcRampingData ramping;
    ramping.m_doRamping = true;
    ramping.m_rampingType = ramp;
    ramping.m_rampingDistance = 15.0;
    mcToolpathPosData pos;
    pos.m_safeZGap = 5;
    pos.m_startZGap = 2;
    bool trimmed = false;
    return std::make_unique<mcProfileToolpath>(L"P", nullptr, data, ramping, mcLeadData(), pos, &group, nullptr,
                                               false, 0.01, trimmed, false);
}

std::unique_ptr<mcToolpath> Drilling()
{
    std::vector<gePoint3> holes;
    // Twelve holes, 10 apart in x, with y going through 0, 5 and 10.
    for (int i = 0; i < 12; ++i)
        holes.push_back({10.0 * i, 5.0 * (i % 3), -6});
    mcToolpathPosData pos;
    pos.m_safeZGap = 5;
    return std::make_unique<mcDrillingToolpath>(L"D", nullptr, holes, pos, 0.0, 2.0, 1.0, nullptr);
}

// A pocket of offset rings in each of a few regions, the regions children of one composite, with a
// composite of a profile and a drilling among them.
std::unique_ptr<mcToolpath> Pocket()
{
    auto composite = std::make_unique<mcCompositeToolpath>(L"C", nullptr, mcToolpathPosData(), nullptr);
    mcEndMillTool tool{tool_kit::Data(true, 6.0)};
    mcPocketParameterData record;
    record.m_cutDepth = 3.0;
    record.m_tolerance = 0.001;
    for (int i = 0; i < 4; ++i) {
        // Regions are 50 wide at a pitch of 70, which leaves 20 between them.
        const double x = 70.0 * i;
        vdContourGroup group(true);
        // The right side grows with i, from 30 for the first region to 45 for the last, so the
        // regions differ in shape and not only in place.
        group.AddContour(Polygon({{x, 0, 0}, {x + 50, 0, 0}, {x + 50, 30 + 5.0 * i, 0}, {x, 30, 0}}));
        vdVoronoiBridge bridge;
        EXPECT_TRUE(bridge.Build(&group, true, true, true, true, true, false, nullptr));
        mcContourGroupToolpath* region =
            mcCreatePocketToolpath(&bridge, &tool, nullptr, record, nullptr, mcSequencingData(), mcToolpathPosData(),
                                   nullptr);
        EXPECT_NE(region, nullptr);
        // The check above does not end the function, so a failed region is kept out of the
        // composite here.
        if (region) {
            EXPECT_TRUE(composite->AddToolpath(region));
        }
        // Added after the second region, so the nested composite is child 2 of 5, with pockets
        // before and behind it.
        if (i == 1) {
            auto nested = std::make_unique<mcCompositeToolpath>(L"N", nullptr, mcToolpathPosData(), nullptr);
            EXPECT_TRUE(nested->AddToolpath(Profile(mcRampSpiral).release()));
            EXPECT_TRUE(nested->AddToolpath(Drilling().release()));
            EXPECT_TRUE(composite->AddToolpath(nested.release()));
        }
    }
    return composite;
}

// A composite child that draws nothing leaves its place empty.
std::unique_ptr<mcToolpath> PocketWithHiddenPart()
{
    auto composite = Pocket();
    // Pocket returns a mcCompositeToolpath under its base type, which is what allows the static
    // cast.
    auto* c = static_cast<mcCompositeToolpath*>(composite.get());
    for (int i = 0; i < c->GetChildCount(); ++i)
        if (auto* nested = dynamic_cast<mcCompositeToolpath*>(c->GetChild(i)))
            nested->m_drawMoves = false;
    return composite;
}

// A dense child before sparse ones: a walk stopped after the first takes a coarser tolerance than
// the whole would.
std::unique_ptr<mcToolpath> DenseFirst()
{
    auto composite = std::make_unique<mcCompositeToolpath>(L"C", nullptr, mcToolpathPosData(), nullptr);
    EXPECT_TRUE(composite->AddToolpath(Profile(mcRampSpiral).release()));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(composite->AddToolpath(Drilling().release()));
    return composite;
}

// Rotary records among plain ones, and a feed run that ends on a record that draws nothing.
std::unique_ptr<mcToolpath> Odd()
{
    const mcMovePoint home{0, 0, 20, 0}, a{5, 0, 2, 0}, b{5, 0, -1, 0}, c{15, 0, -1, 0}, d{15, 9, -1, 0};
    std::vector<Rec> recs = {{9, home, home}, {2, home, a}, {0, a, a}, {7, a, b}};
    // The feeds run to and fro between b and c. Their number is even, so the last one ends at b,
    // where the next record starts.
    for (int i = 0; i < 30; ++i)
        recs.push_back({3, i % 2 ? c : b, i % 2 ? b : c});
    recs.insert(recs.end(), {{8, b, a}, {1, a, a}, {2, a, d}, {7, d, d}, {3, d, c}, {6, c, c}, {10, c, c}});
    std::vector<uint8_t> moves = Buffer(recs);
    // The 40 bytes of the rotary record are laid out by hand: the type at 0, six floats from 4,
    // the size at 28, and the last two floats from 32.
    std::vector<uint8_t> rotary(40);
    const int32_t type = mcMoveRotaryFeed, size = 40;
    const float values[] = {15, 9, -1, 15, 9, -1, 0, 30};
    std::memcpy(rotary.data(), &type, 4);
    std::memcpy(rotary.data() + 4, values, 24);
    std::memcpy(rotary.data() + 28, &size, 4);
    std::memcpy(rotary.data() + 32, values + 6, 8);
    // Four heads in, behind the opening records 9, 2, 0 and 7 and before the first feed, so the
    // rotary record has plain ones on both sides.
    moves.insert(moves.begin() + 4 * mcMoveHeadSize, rotary.begin(), rotary.end());
    mcToolpathPosData pos;
    pos.m_safeZGap = 5;
    auto tp = std::make_unique<mcToolpath>(L"O", nullptr, pos, nullptr);
    tp->SetMoveBuffer(std::move(moves));
    return tp;
}

// What the view showed of the batch: every strip's colour and points.
std::vector<b3dRecordingView::Strip> Drawn(mcToolpath& tp, double tolerance, const gePoint3* start = nullptr)
{
    b3dRecordingView view;
    view.lineBatchTolerance = tolerance;
    if (start) {
        // DrawMoves gets a copy, so the caller's point is the same for each run that is compared.
        gePoint3 from = *start;
        EXPECT_TRUE(tp.DrawMoves(&view, from));
    } else {
        EXPECT_TRUE(tp.Draw(&view));
    }
    // Exactly one batch, so the strips returned belong to a single walk.
    EXPECT_EQ(view.batchesDrawn.size(), 1u);
    // Without this the next call could show the batch kept from this one, and the comparison would
    // hold without any walk in blocks.
    tp.DropDrawCache();
    return view.strips;
}
}  // namespace

TEST_F(SideBySide, ABatchWalkedInBlocksIsTheBatchOfTheWalkInOne)
{
    const gePoint3 start(-5, -5, 30);
    struct Case {
        std::string name;
        std::function<std::unique_ptr<mcToolpath>()> make;
        double tolerance;
        mcToolpathShowOptions show;
        size_t limit;  // points between strip ends a batch may keep
        const gePoint3* start;
    };
    const mcToolpathShowOptions shown, hidden{false, false, false};
    const double fine = 1.0 / 1024;
    // 4194304 points, in contrast to the limits of 60 to 400 in the cases that are to be made
    // coarser.
    const size_t big = size_t{4} << 20;
    const std::vector<Case> cases = {
        {"profile, spiral ramps and tabs", [] { return Profile(mcRampSpiral); }, fine, shown, big, nullptr},
        {"profile, straight ramps, coarse", [] { return Profile(mcRampStraight); }, 2.0, shown, big, nullptr},
        {"profile from a start point", [] { return Profile(mcRampStraight); }, 1.0 / 64, shown, big, &start},
        {"profile, moves hidden", [] { return Profile(mcRampZigZag); }, fine, hidden, big, nullptr},
        {"profile made coarser for its size", [] { return Profile(mcRampSpiral); }, fine, shown, 300, nullptr},
        {"drilling", Drilling, fine, shown, big, nullptr},
        {"drilling, rapids and retracts hidden", Drilling, fine, {false, true, false}, big, nullptr},
        {"odd records", Odd, fine, shown, big, nullptr},
        {"pocket", Pocket, fine, shown, big, nullptr},
        {"pocket, moves hidden", Pocket, 1.0 / 64, hidden, big, nullptr},
        {"pocket with a child that draws nothing", PocketWithHiddenPart, fine, shown, big, nullptr},
        {"pocket made coarser for its size", Pocket, fine, shown, 400, nullptr},
        {"pocket stopped early and made coarser", Pocket, fine, shown, 60, nullptr},
        {"dense child first, stopped after it", DenseFirst, fine, shown, 100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mcGetToolpathShowOptions() = c.show;
        // Set before the reference is drawn too, so both ways of walking have to arrive at the
        // same coarser batch.
        mcToolpathDrawCache::maxInnerPoints = c.limit;
        auto tp = c.make();
        Split(false);
        const auto inOne = Drawn(*tp, c.tolerance, c.start);
        // Two empty results would compare equal, so even the cases with hidden moves must draw
        // something.
        ASSERT_FALSE(inOne.empty());
        // One record to a block gives the most joins, 3 makes them fall elsewhere, and 64 gives
        // few and long blocks.
        for (size_t records : {1, 3, 64}) {
            SCOPED_TRACE(records);
            Split(true, records);
            const auto inBlocks = Drawn(*tp, c.tolerance, c.start);
            // Stops the test on a different count, since the loop below indexes both lists by the
            // same i.
            ASSERT_EQ(inBlocks.size(), inOne.size());
            for (size_t i = 0; i < inOne.size(); ++i) {
                EXPECT_EQ(inBlocks[i].colour, inOne[i].colour) << i;
                // Points are compared exactly: the joins between blocks may neither move, add nor
                // lose one.
                ASSERT_EQ(inBlocks[i].points, inOne[i].points) << i;
            }
        }
    }
}

TEST_F(SideBySide, ALargeBufferIsSplitAtTheMovesThatEndAFeedRun)
{
    auto tp = Profile(mcRampSpiral);
    const uint8_t* data = tp->GetMoveBuffer();
    const int size = tp->GetMoveBufferSize();
    // The last argument restricts the cuts to retract records, and 3 is the block size in records.
    const auto blocks = mcSplitMoveWalk(data, size, 3, [](int32_t type) { return type == mcMoveTypeRetract; });
    ASSERT_GT(blocks.size(), 3u);
    // The blocks walked one after the other are the walk; each starts at a retract and knows the
    // record the walk before it placed the tool with.
    std::vector<int> walked, inBlocks;
    for (int off = mcFirstMoveRecord(data, size, false); off >= 0; off = mcNextMoveRecord(data, size, off, false))
        walked.push_back(off);
    for (size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(b);
        // The number of records walked by the earlier blocks, which is also the index in walked
        // where this block starts. If block 0 walked 5 records, block 1 must name walked[4] as the
        // record that placed the tool.
        const size_t before = inBlocks.size();
        mcWalkMoveBlock(data, size, blocks[b], [&](const mcMoveRecord& r) { inBlocks.push_back(r.offset); });
        ASSERT_GT(inBlocks.size(), before);
        if (b == 0)
            continue;
        mcMoveRecord first, placed;
        ASSERT_TRUE(mcReadMoveRecord(data, size, blocks[b].begin, first));
        EXPECT_EQ(first.type, mcMoveTypeRetract);
        ASSERT_TRUE(mcReadMoveRecord(data, size, blocks[b].placed, placed));
        EXPECT_EQ(placed.offset, walked[before - 1]);
    }
    // Same offsets in the same order, so no record is skipped or visited twice at a cut.
    EXPECT_EQ(inBlocks, walked);
    EXPECT_TRUE(mcSplitMoveWalk(nullptr, 0, 3).empty());

    // A piece of the last arc that the walk would not step onto and off again by its own 32 bytes
    // leaves the walk whole.
    std::vector<uint8_t> odd(data, data + size);
    // The loop overwrites this with each arc it meets and so ends with the last one. The offset is
    // checked afterwards, in case there was none.
    mcMoveRecord arc;
    for (int off = mcFirstMoveRecord(odd.data(), size, true); off >= 0;
         off = mcNextMoveRecord(odd.data(), size, off, true)) {
        mcMoveRecord r;
        if (mcReadMoveRecord(odd.data(), size, off, r) && r.type == mcMoveTypeArc)
            arc = r;
    }
    ASSERT_GE(arc.offset, 0);
    mcArcHead head;
    ASSERT_TRUE(mcReadArcHead(odd.data(), size, arc.offset, head));
    // The piece changed below is the second one, so the arc needs at least two.
    ASSERT_GT(head.pieces, 1);
    // The pieces follow the arc's record: the first at arc.offset + arc.size, the second one head
    // further. Its type is changed in the copy, not in the toolpath's own buffer.
    mcStoreMoveType(odd.data(), arc.offset + arc.size + mcMoveHeadSize, mcMoveBlock64);
    // One such piece near the end refuses the whole split, not just the blocks around it.
    EXPECT_TRUE(mcSplitMoveWalk(odd.data(), size, 3).empty());
}

TEST_F(SideBySide, BoundsWalkedInBlocksAreTheBoundsOfTheWalkInOne)
{
    // A coordinate that is not a number counts only as the first point: one later in the moves
    // leaves a block's box without a number, and the walk is made in one.
    const mcMovePoint home{0, 0, 20, 0}, a{-3, 7, 2, 0}, b{40, -2, -6, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const mcMovePoint odd{nan, 5, -1, 0};
    // Builds the moves with or without the NaN point. The 40 alternating records end at b, where
    // the last feed starts in the plain version.
    auto buffer = [&](bool withNan) {
        std::vector<Rec> recs = {{9, home, home}};
        for (int i = 0; i < 40; ++i)
            recs.push_back({i % 2 ? 3 : 2, i % 2 ? a : b, i % 2 ? b : a});
        const mcMovePoint from = withNan ? odd : b;
        if (withNan)
            recs.push_back({3, odd, odd});
        // Its end (99, 55) lies well outside the other points, which reach 40 in x and 7 in y. A
        // box that loses this last stretch is therefore visibly too small.
        recs.push_back({3, from, {99, 55, -1, 0}});
        recs.push_back({10, b, b});
        return Buffer(recs);
    };
    std::vector<std::unique_ptr<mcToolpath>> toolpaths;
    toolpaths.push_back(Profile(mcRampSpiral));
    toolpaths.push_back(Drilling());
    for (bool withNan : {false, true}) {
        toolpaths.push_back(std::make_unique<mcToolpath>(L"B", nullptr, mcToolpathPosData(), nullptr));
        toolpaths.back()->SetMoveBuffer(buffer(withNan));
    }
    // Indices 2 and 3 in the trace are the hand-made buffers, without and with the NaN.
    for (size_t t = 0; t < toolpaths.size(); ++t) {
        SCOPED_TRACE(t);
        mcToolpath& tp = *toolpaths[t];
        Split(false);
        tp.InvalidateBoundingBox();
        const geBox3 inOne = tp.GetBoundingBox();
        ASSERT_FALSE(inOne.IsEmpty());
        for (size_t records : {1, 4}) {
            Split(true, records);
            // The box is kept once it is computed, so it has to be dropped before each run, or the
            // first result would be compared with itself.
            tp.InvalidateBoundingBox();
            const geBox3 inBlocks = tp.GetBoundingBox();
            // Compares the bytes, which is stricter than comparing numbers: 0.0 and -0.0 would
            // count as different.
            EXPECT_EQ(std::memcmp(&inBlocks, &inOne, sizeof inOne), 0)
                << records << ": " << inBlocks.maxX << " " << inBlocks.maxY << " / " << inOne.maxX << " " << inOne.maxY;
        }
    }
}

}  // namespace mcDrawSideBySide_test
