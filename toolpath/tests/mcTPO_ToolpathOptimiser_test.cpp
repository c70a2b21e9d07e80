#include <gtest/gtest.h>

#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcTPO_ToolpathOptimiser.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/utMessagePresenter.h"

#include <memory>
#include <vector>

namespace mcTPO_ToolpathOptimiser_test {

using namespace move_test;

namespace {

const mcMovePoint kHome{0, 0, 20, 0};

// A square contour 2 wide with its lower left corner at (x, y), cut at depth z: start, plunge,
// four feeds, retract, end; the entry and exit lie above the corner at Z 5.
void AddContour(std::vector<Rec>& recs, float x, float y, float z = -1.0f)
{
    const mcMovePoint above{x, y, 5, 0}, down{x, y, z, 0};
    recs.push_back({mcMoveContourStart, above, above});
    recs.push_back({mcMoveTypePlunge, above, down});
    const mcMovePoint corners[] = {{x + 2, y, z, 0}, {x + 2, y + 2, z, 0}, {x, y + 2, z, 0}, down};
    mcMovePoint at = down;
    for (const mcMovePoint& c : corners) {
        recs.push_back({mcMoveTypeFeed, at, c});
        at = c;
    }
    recs.push_back({mcMoveTypeRetract, down, above});
    recs.push_back({mcMoveContourEnd, above, above});
}

// A toolpath that starts at home, cuts squares at the given x positions in that order with a
// retract-rapid-plunge link between each, and goes home.
std::unique_ptr<mcToolpath> Squares(const std::vector<float>& xs, const std::vector<float>& zs = {})
{
    std::vector<Rec> recs;
    recs.push_back({mcMoveToolpathStart, kHome, kHome});
    mcMovePoint at = kHome;
    for (size_t i = 0; i < xs.size(); ++i) {
        const mcMovePoint entry{xs[i], 0, 5, 0};
        recs.push_back({mcMoveTypeRapid, at, entry});
        AddContour(recs, xs[i], 0, zs.empty() ? -1.0f : zs[i]);
        at = entry;
    }
    recs.push_back({mcMoveTypeRapid, at, kHome});
    recs.push_back({mcMoveToolpathEnd, kHome, kHome});
    mcToolpathPosData pos;
    pos.m_homeX = kHome.x;
    pos.m_homeY = kHome.y;
    pos.m_homeZ = kHome.z;
    auto tp = std::make_unique<mcToolpath>(L"T", nullptr, pos, nullptr);
    tp->SetMoveBuffer(Buffer(recs));
    return tp;
}

std::vector<uint8_t> Moves(const mcToolpath& tp)
{
    return {tp.GetMoveBuffer(), tp.GetMoveBuffer() + tp.GetMoveBufferSize()};
}

// The x of each contour start, in buffer order.
std::vector<float> ContourOrder(const mcToolpath& tp)
{
    std::vector<float> xs;
    const uint8_t* d = tp.GetMoveBuffer();
    const int n = tp.GetMoveBufferSize();
    for (int off = mcFirstMoveRecord(d, n, false); off >= 0; off = mcNextMoveRecord(d, n, off, false)) {
        mcMoveRecord r;
        mcReadMoveRecord(d, n, off, r);
        if (r.type == mcMoveContourStart)
            xs.push_back(r.from.x);
    }
    return xs;
}

mcSequencingData Options(std::vector<int> options)
{
    mcSequencingData data;
    for (int o : options)
        data.SetOption(o, true);
    return data;
}

}  // namespace

TEST(ToolpathOptimiser, ReordersContoursNearestFirstAndJoinsThemWithSingleRapids)
{
    for (int option : {0, 2, 6, 8}) {
        auto tp = Squares({100, 0, 50, 150});
        mcTPO_ToolpathOptimiser optimiser(tp.get(), Options({option}));
        ASSERT_EQ(optimiser.GetSegments().size(), 4u);
        ASSERT_TRUE(optimiser.Apply(tp.get())) << option;
        const std::vector<float> order = ContourOrder(*tp);
        // From home at the origin the travel is shortest going out along the row (either way
        // round the closed tour is the same length, so accept both directions).
        const bool forward = order == std::vector<float>{0, 50, 100, 150};
        const bool backward = order == std::vector<float>{150, 100, 50, 0};
        EXPECT_TRUE(forward || backward) << option << ": " << testing::PrintToString(order);

        // Start, rapid, then contours joined by one rapid each, one rapid home and the end.
        std::vector<int32_t> expect{mcMoveToolpathStart, mcMoveTypeRapid};
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                expect.push_back(mcMoveTypeRapid);
            for (int32_t t : {0, 7, 3, 3, 3, 3, 8, 1})
                expect.push_back(t);
        }
        expect.push_back(mcMoveTypeRapid);
        expect.push_back(mcMoveToolpathEnd);
        EXPECT_EQ(Types(Moves(*tp)), expect) << option;
        EXPECT_TRUE(mcIsMoveBufferSound(tp->GetMoveBuffer(), tp->GetMoveBufferSize()));
        // A second Apply has nothing left to do.
        EXPECT_FALSE(optimiser.Apply(tp.get()));
    }
}

TEST(ToolpathOptimiser, KeepingTheOrderOrASingleContourReproducesTheMoves)
{
    auto single = Squares({30});
    const std::vector<uint8_t> before = Moves(*single);
    mcTPO_ToolpathOptimiser one(single.get(), Options({}));
    ASSERT_TRUE(one.Apply(single.get()));
    EXPECT_EQ(Moves(*single), before);

    auto row = Squares({100, 0, 50});
    const std::vector<uint8_t> rowBefore = Moves(*row);
    mcTPO_ToolpathOptimiser keep(row.get(), Options({10}));
    ASSERT_TRUE(keep.Apply(row.get()));
    EXPECT_EQ(ContourOrder(*row), (std::vector<float>{100, 0, 50}));
    EXPECT_EQ(Moves(*row), rowBefore);
}

TEST(ToolpathOptimiser, EveryFailureLeavesTheMovesAsTheyWere)
{
    utScopedMessageResponder boxes;

    // An option no orderer knows.
    auto unknown = Squares({100, 0, 50});
    const std::vector<uint8_t> unknownBefore = Moves(*unknown);
    mcTPO_ToolpathOptimiser bad(unknown.get(), Options({4}));
    EXPECT_FALSE(bad.Apply(unknown.get()));
    EXPECT_EQ(Moves(*unknown), unknownBefore);
    EXPECT_TRUE(boxes.Shown().empty());

    // Contours entered at different levels: the internal-error message and no reordering.
    auto levels = Squares({100, 0, 50}, {-1, -1, -1});
    {
        // Lift the second contour's entry by more than the level tolerance.
        std::vector<uint8_t> moves = Moves(*levels);
        const uint8_t* d = moves.data();
        const int n = static_cast<int>(moves.size());
        int seen = 0;
        for (int off = mcFirstMoveRecord(d, n, false); off >= 0; off = mcNextMoveRecord(d, n, off, false))
            if (mc_detail::Get<int32_t>(d, off) == mcMoveContourStart && ++seen == 2)
                mc_detail::Put(moves.data(), off + 12, 5.002f);
        levels->SetMoveBuffer(moves);
    }
    const std::vector<uint8_t> levelsBefore = Moves(*levels);
    mcTPO_ToolpathOptimiser split(levels.get(), Options({8}));
    EXPECT_FALSE(split.Apply(levels.get()));
    EXPECT_EQ(Moves(*levels), levelsBefore);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, mcTPO_DifferentLevelsMessage);

    // A missing toolpath, and a buffer changed after the optimisation.
    mcTPO_ToolpathOptimiser none(nullptr, Options({8}));
    EXPECT_FALSE(none.Apply(unknown.get()));
    EXPECT_EQ(Moves(*unknown), unknownBefore);
    auto changed = Squares({100, 0, 50});
    mcTPO_ToolpathOptimiser stale(changed.get(), Options({8}));
    changed->SetMoveBuffer(unknownBefore);
    EXPECT_FALSE(stale.Apply(changed.get()));
    EXPECT_EQ(Moves(*changed), unknownBefore);
}

TEST(ToolpathOptimiser, UnbalancedContourRecordsCannotBeCut)
{
    const mcMovePoint p{1, 1, 5, 0};
    struct Case {
        const char* name;
        std::vector<int32_t> types;
    } cases[] = {
        {"start inside an open contour", {mcMoveContourStart, mcMoveContourStart, mcMoveContourEnd}},
        {"end with none open", {mcMoveContourEnd}},
        {"left open at the end", {mcMoveContourStart, mcMoveTypeFeed}},
        {"no contour at all", {mcMoveTypeRapid, mcMoveTypeFeed}},
    };
    for (const Case& c : cases) {
        std::vector<Rec> recs{{mcMoveToolpathStart, kHome, kHome}};
        for (int32_t t : c.types)
            recs.push_back({t, p, p});
        recs.push_back({mcMoveToolpathEnd, kHome, kHome});
        const std::vector<uint8_t> moves = Buffer(recs);
        std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>> segments;
        EXPECT_FALSE(mcTPO_ToolpathOptimiser::BuildSegments(moves.data(), static_cast<int>(moves.size()), segments))
            << c.name;
        EXPECT_TRUE(segments.empty()) << c.name;
    }
}

TEST(ToolpathOptimiser, SegmentsCarryEntryExitAndExtentsOfTheirRecords)
{
    auto tp = Squares({10, 40});
    std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>> segments;
    ASSERT_TRUE(mcTPO_ToolpathOptimiser::BuildSegments(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), segments));
    ASSERT_EQ(segments.size(), 2u);
    const mcTPO_SegmentMcToolpath& s = *segments[1];
    EXPECT_EQ(s.m_start, (mcTPO_Point{40, 0, 5, 0}));
    EXPECT_EQ(s.m_end, (mcTPO_Point{40, 0, 5, 0}));
    EXPECT_DOUBLE_EQ(s.m_extents.minX, 40.0);
    EXPECT_DOUBLE_EQ(s.m_extents.maxX, 42.0);
    EXPECT_DOUBLE_EQ(s.m_extents.maxY, 2.0);
    EXPECT_EQ(mcMoveRecordGetEndPoint(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), s.GetEndRecord()),
              (mcMovePoint{40, 0, 5, 0}));
}

}  // namespace mcTPO_ToolpathOptimiser_test
