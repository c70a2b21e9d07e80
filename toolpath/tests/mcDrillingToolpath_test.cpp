#include "toolpath/mcDrillingToolpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcTPO_ToolpathOptimiser.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"

namespace mcDrillingToolpath_test {

using namespace archive_bytes;
using namespace move_test;

namespace {
class DrillingToolpath : public ToolpathTestJob {};

// Safe Z 5 in the fixture's job (Z zero on the surface); home at (0, 0, 20).
mcToolpathPosData Pos()
{
    mcToolpathPosData pos;
    pos.m_safeZGap = 5.0;
    return pos;
}

std::unique_ptr<mcDrillingToolpath> Drill(const std::vector<gePoint3>& holes, double peck, double retractZ = 1.0,
                                          double topZ = 0.0)
{
    return std::make_unique<mcDrillingToolpath>(L"D", nullptr, holes, Pos(), topZ, peck, retractZ, nullptr);
}

std::vector<mcMoveRecord> Records(const mcToolpath& tp)
{
    std::vector<mcMoveRecord> out;
    const uint8_t* data = tp.GetMoveBuffer();
    const int size = tp.GetMoveBufferSize();
    for (int off = 0; data && off + mcMoveHeadSize <= size;) {
        mcMoveRecord r;
        mcReadMoveRecord(data, size, off, r);
        out.push_back(r);
        off += r.size > 0 ? r.size : size;
    }
    return out;
}

std::vector<int32_t> TypesOf(const mcToolpath& tp)
{
    const uint8_t* data = tp.GetMoveBuffer();
    return Types(std::vector<uint8_t>(data, data + tp.GetMoveBufferSize()));
}

// The Z each record of a type goes to, in order.
std::vector<float> ZsOf(const mcToolpath& tp, int32_t type)
{
    std::vector<float> z;
    for (const auto& r : Records(tp))
        if (r.type == type)
            z.push_back(r.to.z);
    return z;
}

constexpr int32_t S = mcMoveToolpathStart, E = mcMoveToolpathEnd, R = mcMoveTypeRapid, CS = mcMoveContourStart,
                  CE = mcMoveContourEnd, P = mcMoveTypePlunge, U = mcMoveTypeRetract;
}  // namespace

TEST_F(DrillingToolpath, PecksSplitTheDepthEvenlyWithRetractsBetweenThem)
{
    struct Case {
        double step;
        std::vector<float> plunges;
    };
    const Case cases[] = {
        // 10 / 3 rounds to 3 but leaves 1 over, more than a hundredth of a step: four pecks.
        {3.0, {-2.5f, -5.0f, -7.5f, -10.0f}},
        // 10 / 4 = 2.5 rounds up to 3 and overshoots: three pecks of 3.3333.
        {4.0, {static_cast<float>(-10.0 / 3), static_cast<float>(-20.0 / 3), -10.0f}},
        // Plain drilling: one plunge.
        {mcDrillingToolpath::NoPecking, {-10.0f}},
    };
    for (const Case& c : cases) {
        auto tp = Drill({{30, 40, -10}}, c.step);
        const std::vector<float> plunges = ZsOf(*tp, P);
        ASSERT_EQ(plunges.size(), c.plunges.size()) << c.step;
        for (size_t i = 0; i < plunges.size(); ++i)
            EXPECT_NEAR(plunges[i], c.plunges[i], 1e-5) << c.step << " peck " << i;
        // A retract to the retract Z after every peck but the last, then one to safe Z.
        std::vector<float> retracts(c.plunges.size() - 1, 1.0f);
        retracts.push_back(5.0f);
        EXPECT_EQ(ZsOf(*tp, U), retracts) << c.step;
        // Every plunge starts where the previous move ended: the first at safe Z above the hole.
        const auto recs = Records(*tp);
        for (size_t i = 1; i < recs.size(); ++i)
            if (recs[i].type == P || recs[i].type == U) {
                EXPECT_EQ(recs[i].from.z, recs[i - 1].to.z);
                EXPECT_EQ(recs[i].to.x, 30.0f);
                EXPECT_EQ(recs[i].to.y, 40.0f);
            }
    }
    EXPECT_EQ(mcDrillingToolpath::PeckCount(10, 3), 4);
    EXPECT_EQ(mcDrillingToolpath::PeckCount(10, 4), 3);
    EXPECT_EQ(mcDrillingToolpath::PeckCount(10.02, 5), 2);  // 0.02 over: within a hundredth of the step
    EXPECT_EQ(mcDrillingToolpath::PeckCount(0.5, 3), 1);
}

TEST_F(DrillingToolpath, PlainDrillingOfTwoHolesHasOnePlungeAndRetractEach)
{
    auto tp = Drill({{10, 10, -6}, {50, 10, -6}}, mcDrillingToolpath::NoPecking);
    EXPECT_EQ(TypesOf(*tp), (std::vector<int32_t>{S, R, CS, P, U, CE, R, CS, P, U, CE, E}));
    const auto recs = Records(*tp);
    EXPECT_EQ(recs.front().to.z, 20.0f);  // home
    EXPECT_EQ(recs[1].to.x, 10.0f);
    EXPECT_EQ(recs[1].to.z, 5.0f);  // the link at safe Z
    EXPECT_EQ(recs[6].to.x, 50.0f);
    EXPECT_EQ(recs[6].from.z, 5.0f);
    EXPECT_EQ(recs.back().to.z, 20.0f);
    EXPECT_TRUE(mcIsMoveBufferSound(tp->GetMoveBuffer(), tp->GetMoveBufferSize()));

    // A step of 0 or less plunges through a link.
    auto linked = Drill({{10, 10, -6}}, 0.0);
    EXPECT_EQ(TypesOf(*linked), (std::vector<int32_t>{S, R, CS, P, U, CE, E}));
}

TEST_F(DrillingToolpath, RetractZIsNeverAboveTheSafeZ)
{
    auto tp = Drill({{0, 0, -10}}, 3.0, 12.0);
    EXPECT_EQ(tp->GetRetractZ(), 5.0);
    EXPECT_EQ(ZsOf(*tp, U), (std::vector<float>{5, 5, 5, 5}));
    EXPECT_EQ(Drill({}, 3.0, 2.0)->GetRetractZ(), 2.0);
}

TEST_F(DrillingToolpath, NoHolesGiveOnlyStartAndEnd)
{
    auto tp = Drill({}, 3.0);
    EXPECT_EQ(TypesOf(*tp), (std::vector<int32_t>{S, E}));
    const mcDrillingToolpath empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetTopZ(), 0.0);
    EXPECT_EQ(empty.GetPeckStep(), 0.0);
    EXPECT_EQ(empty.GetRetractZ(), 0.0);
}

TEST_F(DrillingToolpath, AHoleAtTheSafeZIsClosedAndTheHolesCanStillBeOrdered)
{
    // The middle hole's bottom is the safe Z: nothing to drill, but its contour is closed so the
    // buffer cuts into one segment per hole.
    auto tp = Drill({{100, 0, -6}, {0, 0, 5}, {50, 0, -6}}, mcDrillingToolpath::NoPecking);
    EXPECT_EQ(TypesOf(*tp), (std::vector<int32_t>{S, R, CS, P, U, CE, R, CS, CE, R, CS, P, U, CE, E}));

    mcSequencingData nearest;
    nearest.SetOption(6, true);
    mcTPO_ToolpathOptimiser optimiser(tp.get(), nearest);
    ASSERT_EQ(optimiser.GetSegments().size(), 3u);
    ASSERT_TRUE(optimiser.Apply(tp.get()));
    std::vector<float> order;
    for (const auto& r : Records(*tp))
        if (r.type == CS)
            order.push_back(r.to.x);
    EXPECT_TRUE(order == (std::vector<float>{0, 50, 100}) || order == (std::vector<float>{100, 50, 0}))
        << testing::PrintToString(order);
}

TEST_F(DrillingToolpath, WalksAsPlungesToTheHoleBottom)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(6.0);
    auto tp = std::make_unique<mcDrillingToolpath>(L"D", new mcEndMillTool(data), std::vector<gePoint3>{{10, 20, -8}},
                                                   Pos(), 0.0, 4.0, 1.0, nullptr);
    RecordingSink sink;
    ASSERT_TRUE(tp->OutputMoves(&sink, true, nullptr));
    std::vector<double> plungeZ;
    for (const auto& m : sink.moves)
        if (m.kind == 4)
            plungeZ.push_back(m.z);
    ASSERT_EQ(plungeZ.size(), 2u);
    EXPECT_NEAR(plungeZ[0], -4.0, 1e-6);
    EXPECT_NEAR(plungeZ[1], -8.0, 1e-6);
    EXPECT_EQ(std::count_if(sink.moves.begin(), sink.moves.end(), [](const auto& m) { return m.kind == 5; }), 2);
}

TEST_F(DrillingToolpath, StoredFormRoundTripsAndReadsVersionOne)
{
    auto tp = Drill({{10, 20, -8}}, 4.0, 1.5, -0.5);
    const Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); });
    const Bytes tail = Cat({Le32(2), F64(-0.5), F64(4.0), F64(1.5)});
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<long>(tail.size())));

    mcDrillingToolpath* back = nullptr;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    std::unique_ptr<mcDrillingToolpath> owned(back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTopZ(), -0.5);
    EXPECT_EQ(back->GetPeckStep(), 4.0);
    EXPECT_EQ(back->GetRetractZ(), 1.5);
    EXPECT_EQ(TypesOf(*back), TypesOf(*tp));
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(back); }), bytes);

    const Bytes head(bytes.begin(), bytes.end() - static_cast<long>(tail.size()));
    Load(Cat({head, Le32(1), F64(-0.5), F64(4.0)}), [&](CArchive& ar) { ar >> back; });
    owned.reset(back);
    EXPECT_EQ(back->GetPeckStep(), 4.0);
    EXPECT_EQ(back->GetRetractZ(), 0.0);

    try {
        Load(Cat({head, Le32(3), F64(-0.5), F64(4.0), F64(1.5)}), [&](CArchive& ar) { ar >> back; });
        delete back;
        ADD_FAILURE() << "version 3 read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"mcDrillingToolpath::Serialize - wrong version");
    }

    // Through the toolpath list's stream: the class is found by its stored name.
    mcToolpathManager manager;
    manager.AddToolpath(tp.release());
    const Bytes stream = Store([&](CArchive& ar) { manager.Serialize(ar); });
    mcToolpathManager other;
    Load(stream, [&](CArchive& ar) { other.Serialize(ar); });
    ASSERT_EQ(other.GetCount(), 1);
    EXPECT_NE(dynamic_cast<mcDrillingToolpath*>(other.GetToolpath(0)), nullptr);
}

// Holes of many pecks whose moves would pass what one toolpath holds say so and hold none, where
// the count in an int wrapped and the drilling came out empty; a composite holding such a part says
// so too. Only measured: nothing near 2 GB is asked for.
TEST_F(DrillingToolpath, MovesBeyondWhatAToolpathHoldsAreRefusedNotWrapped)
{
    // 17 million pecks of a plunge and a retract each, in each of two holes: 2.2 GB.
    auto many = Drill({{0, 0, -17}, {10, 0, -17}}, 0.000001);
    EXPECT_TRUE(many->HasTooManyMoves());
    EXPECT_EQ(many->GetMoveBufferSize(), 0);

    auto few = Drill({{0, 0, -17}, {10, 0, -17}}, 1.0);
    EXPECT_FALSE(few->HasTooManyMoves());
    EXPECT_GT(few->GetMoveBufferSize(), 0);

    mcCompositeToolpath whole(L"C", nullptr, Pos(), nullptr);
    ASSERT_TRUE(whole.AddToolpath(few.release()));
    EXPECT_FALSE(whole.HasTooManyMoves());
    ASSERT_TRUE(whole.AddToolpath(many.release()));
    EXPECT_TRUE(whole.HasTooManyMoves());
}

}  // namespace mcDrillingToolpath_test
