/*
 * Checks the tiling of a material block into panels and the clipping of a toolpath's moves to one
 * panel. A manager lays out the grid from the block, the panel size and the overlaps, and tells
 * its monitors. A panel gets its sink from SetOutput, is started with BeginOutput, and then takes
 * the moves one by one through OutputMove, passing on the parts inside its box with linking moves
 * of its own. After ResetCounts(true) it only notes whether moves fall inside.
 */
#include "toolpath/mcDicedPanel.h"

#include <gtest/gtest.h>

#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/mcDicedPanelMonitor.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"

using namespace archive_bytes;
using namespace move_test;

namespace {
// Job has to define the block before a manager is built on it, because the manager makes its
// panels in the constructor. Tests that build a panel directly need no block.
class Tiling : public ToolpathTestJob {
protected:
    void Job(double width, double height) { ASSERT_TRUE(block.Define(true, width, height, 18, 0, {0, 0}, 0)); }
    mcMaterialBlock block;  // the panels are cut from it
};

mcOutputMove Move(int kind, double x, double y, double z)
{
    mcOutputMove m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.z = z;
    return m;
}

// Safe Z 5, home (0, 0, 20).
mcToolpathInfo Info()
{
    mcToolpathInfo info;
    info.position.safeZ = 5.0;
    info.position.homeZ = 20.0f;
    return info;
}

// The part of a move the tests compare. The comparison of doubles is exact, so expected positions
// must be numbers the clipping reaches without rounding, such as -4.5.
struct Emitted {
    int kind;
    double x, y, z;
    bool operator==(const Emitted&) const = default;
};

std::vector<Emitted> Out(const RecordingSink& sink)
{
    std::vector<Emitted> e;
    for (const auto& m : sink.moves)
        e.push_back({m.kind, m.x, m.y, m.z});
    return e;
}

// Writes its name and the event to a shared log, so the order of the calls shows. The log is not
// owned and must outlive the monitor. No call registers the monitor with a manager; one built
// afterwards still reaches it.
class PanelLog : public mcDicedPanelMonitor {
public:
    explicit PanelLog(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnCurrentPanelChanged(mcDicedPanelManager*) override { m_log->push_back(m_name + " current"); }
    void OnPanelsRebuilt(mcDicedPanelManager*) override { m_log->push_back(m_name + " rebuilt"); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};
}  // namespace

TEST_F(Tiling, SplitsFallAtWholePanelsAndARemainderMakesOneMore)
{
    struct Case {
        double width;
        int columns;
        // 1000 holds two whole panels and leaves 200, which becomes a third column. 800 divides
        // evenly, so its far edge is no split, and a remainder of 0.000001 is too small for a
        // column. 399 is less than one panel and still gives one column.
        std::vector<double> splits;
    } cases[] = {{1000, 3, {400, 800}}, {800, 2, {400}}, {800.000001, 2, {400}}, {399, 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Job(c.width, 300);
        mcDicedPanelManager m(&block, 400, 400, 0, mcDicedBorders());
        EXPECT_EQ(m.GetColumns(), c.columns);
        EXPECT_EQ(m.GetColumnSplits(), c.splits);
        EXPECT_EQ(m.GetRows(), 1);
        EXPECT_EQ(m.GetPanelCount(), c.columns);
        EXPECT_EQ(m.GetCurrentPanel(), 0);
    }
    // Three columns and three rows, the last row 100 high. The index is row * 3 + column, so panel
    // 2 ends the bottom row and panel 3 starts the next one.
    Job(1000, 900);
    mcDicedPanelManager m(&block, 400, 400, 0, mcDicedBorders());
    ASSERT_EQ(m.GetPanelCount(), 9);
    EXPECT_EQ(m.GetPanel(2)->GetPanelBox(), geBox2({800, 0}, {1000, 400}));  // rows run from the bottom
    EXPECT_EQ(m.GetPanel(3)->GetPanelBox(), geBox2({0, 400}, {400, 800}));
    EXPECT_EQ(m.GetPanel(8)->GetName(), L"T9");
    EXPECT_EQ(m.FindPanelAt({400, 100}), -1);  // on the border between two panels
    EXPECT_EQ(m.FindPanelAt({401, 100}), 1);
    // A panel width of zero is refused, and the old panels are gone afterwards.
    EXPECT_FALSE(m.Rebuild(0, 400, 0, mcDicedBorders()));
    EXPECT_EQ(m.GetPanelCount(), 0);
}

TEST_F(Tiling, OverlapsWidenInnerPanelsOnBothSidesOrOneSide)
{
    Job(1200, 300);
    mcDicedBorders b;
    b.m_columnOverlap = 10;
    b.m_columnOverlapOn = true;
    b.m_left = 5;
    b.m_leftOn = true;
    b.m_right = 7;  // switched off: does not count
    mcDicedPanelManager both(&block, 400, 400, 0, b);
    // The middle panel spans 400 to 800 and grows by 10 at both ends. The outer panels take the
    // overlap only on their inner side; on the outer side the left border adds 5, and the right
    // one adds nothing.
    EXPECT_EQ(both.GetPanel(1)->GetClipBox(), geBox2({390, 0}, {810, 300}));
    EXPECT_EQ(both.GetPanel(0)->GetClipBox(), geBox2({-5, 0}, {410, 300}));
    EXPECT_EQ(both.GetPanel(2)->GetClipBox(), geBox2({790, 0}, {1200, 300}));
    mcDicedPanelManager oneSided(&block, 400, 400, 1, b);
    // With the fourth argument at 1 the left side grows by 5 instead of 10, while the right side
    // keeps the full 10.
    EXPECT_EQ(oneSided.GetPanel(1)->GetClipBox(), geBox2({395, 0}, {810, 300}));
}

TEST_F(Tiling, MovesLeaveAtTheEdgeAndComeBackWithARapidAndAPlunge)
{
    mcDicedPanel panel(L"T1", geBox2({0, 0}, {400, 400}), nullptr);
    RecordingSink sink;
    // The sink has to be set before BeginOutput, which fails without one. The panel's corner is
    // the origin, so a shift by the corner could not show in this test.
    panel.SetOutput(2, &sink);
    mcToolpathInfo info = Info();
    ASSERT_TRUE(panel.BeginOutput(&info, true, nullptr));
    const mcOutputMove input[] = {
        Move(mcMoveRapid, 100, 100, 5),   // nothing emitted yet: dropped
        Move(mcMovePlunge, 100, 100, -3),
        Move(mcMoveFeed, 500, 100, -5),   // leaves at x 400, three quarters along
        Move(mcMoveFeed, 500, 300, -5),   // wholly outside
        Move(mcMoveFeed, 300, 300, -5),   // enters at x 400
        Move(mcMoveFeed, 300, 350, -5),
    };
    for (const mcOutputMove& m : input)
        ASSERT_TRUE(panel.OutputMove(m, false));
    // The first rapid is made by the panel to reach the plunge at safe Z. The feed then leaves
    // after 300 of its 400 in x, at a height of -3 - 0.75 * 2 = -4.5. The way back in is a rapid
    // at safe Z to the crossing point and a plunge to the height of the feed there.
    EXPECT_EQ(Out(sink), (std::vector<Emitted>{{mcMoveRapid, 100, 100, 5},
                                              {mcMovePlunge, 100, 100, -3},
                                              {mcMoveFeed, 400, 100, -4.5},
                                              {mcMoveRetract, 400, 100, 5},
                                              {mcMoveRapid, 400, 300, 5},
                                              {mcMovePlunge, 400, 300, -5},
                                              {mcMoveFeed, 300, 300, -5},
                                              {mcMoveFeed, 300, 350, -5}}));
    EXPECT_TRUE(panel.EndOutput());
    EXPECT_EQ(sink.ends, 1);
}

TEST_F(Tiling, MachineOutputShiftsXYByThePanelCornerButNeverZ)
{
    mcDicedPanel panel(L"T2", geBox2({400, 200}, {800, 600}), nullptr);
    RecordingSink sink;
    panel.SetOutput(4, &sink);
    mcToolpathInfo info = Info();
    panel.BeginOutput(&info, true, nullptr);
    panel.OutputMove(Move(mcMovePlunge, 450, 250, -2), false);
    panel.OutputMove(Move(mcMoveFeed, 500, 300, -2), false);
    // The corner (400, 200) is subtracted: (450, 250) becomes (50, 50) and (500, 300) becomes
    // (100, 100), while the depth stays -2.
    EXPECT_EQ(Out(sink), (std::vector<Emitted>{{mcMoveRapid, 50, 50, 5}, {mcMovePlunge, 50, 50, -2},
                                              {mcMoveFeed, 100, 100, -2}}));
    EXPECT_FALSE(panel.SupportsFeature(mcFeatureArcs));
    // The panel's answer follows the feature list of its sink.
    sink.features = {mcFeatureRapidPlunge};
    EXPECT_TRUE(panel.SupportsFeature(mcFeatureRapidPlunge));
}

TEST_F(Tiling, APanelWithAllMovesOutsideCountsNothingAndEmitsNothing)
{
    mcDicedPanel panel(L"T1", geBox2({0, 0}, {400, 400}), nullptr);
    RecordingSink sink;
    panel.SetOutput(4, &sink);
    mcToolpathInfo info = Info();
    const mcOutputMove outside[] = {Move(mcMoveRapid, 500, 100, 5), Move(mcMovePlunge, 500, 100, -3),
                                    Move(mcMoveFeed, 600, 100, -3), Move(mcMoveRetract, 600, 100, 5)};
    // Switches to counting before the output begins, so the sink is not even started: its begins
    // stay at 0 although it has been set.
    panel.ResetCounts(true);
    ASSERT_TRUE(panel.BeginOutput(&info, true, nullptr));
    for (const auto& m : outside)
        panel.OutputMove(m, false);
    EXPECT_FALSE(panel.HasMoves());
    // A plunge inside later counts, and counting passes nothing on.
    panel.OutputMove(Move(mcMoveFeed, 100, 100, -3), false);
    // The move tried is a feed from (600, 100) to (100, 100), which crosses into the panel at x
    // 400.
    EXPECT_TRUE(panel.HasMoves());
    EXPECT_TRUE(sink.moves.empty());
    EXPECT_EQ(sink.begins, 0);
    // An arc before anything was emitted, and a panel without a sink, fail.
    mcDicedPanel fresh(L"T1", geBox2({0, 0}, {400, 400}), nullptr);
    EXPECT_FALSE(fresh.BeginOutput(&info, true, nullptr));
    fresh.SetOutput(2, &sink);
    fresh.BeginOutput(&info, true, nullptr);
    // An arc cannot open the output, even one that ends inside the panel.
    EXPECT_FALSE(fresh.OutputMove(Move(mcMoveCwArc, 10, 10, -1), false));
}

TEST_F(Tiling, MonitorsHearOfChangesNewestFirstAndClearingIsSilent)
{
    Job(1000, 400);
    std::vector<std::string> log;
    // Both monitors exist before the manager, so they hear the rebuild done in its constructor.
    PanelLog first(&log, "first");
    PanelLog second(&log, "second");
    mcDicedPanelManager m(&block, 400, 400, 0, mcDicedBorders());
    EXPECT_EQ(log, (std::vector<std::string>{"second rebuilt", "first rebuilt"}));
    log.clear();
    EXPECT_TRUE(m.SetCurrentPanel(2));
    EXPECT_FALSE(m.SetCurrentPanel(3));
    EXPECT_TRUE(m.SetCurrentPanel(-1));
    EXPECT_EQ(m.GetCurrentPanel(), -1);
    // One pair of entries for three calls: index 3 is past the last of three panels and is
    // refused, and -1 succeeds without a notice.
    EXPECT_EQ(log, (std::vector<std::string>{"second current", "first current"}));
}

TEST_F(Tiling, StoredFormReadsBackToTheSameBytes)
{
    Job(1000, 900);
    mcDicedBorders b;
    b.m_rowOverlap = 3;
    b.m_rowOverlapOn = true;
    mcDicedPanelManager m(&block, 400, 500, 1, b);
    m.SetEnabled(true);
    m.SetCurrentPanel(4);
    // Stored through a CObject pointer, so the class record comes first and loading can create the
    // object itself.
    const Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&m); });
    mcDicedPanelManager* back = nullptr;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    // Loading created the object, and the caller has to delete it.
    std::unique_ptr<mcDicedPanelManager> owned(back);
    // Width 1000 at 400 gives three columns and height 900 at 500 gives two rows.
    EXPECT_EQ(back->GetPanelCount(), 6);
    EXPECT_TRUE(back->IsEnabled());
    EXPECT_EQ(back->GetCurrentPanel(), 4);
    EXPECT_EQ(back->GetPanel(5)->GetClipBox(), m.GetPanel(5)->GetClipBox());
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(back); }), bytes);

    Bytes later = bytes;
    // A new class record is a tag, a schema number and a name length of two bytes each, then the
    // 19 letters of mcDicedPanelManager. That puts the version at byte 25.
    later[2 + 2 + 2 + 19] = 4;  // the manager's version, after its class record
    EXPECT_THROW(Load(later, [&](CArchive& ar) { ar >> back; }), PersistError);
}
