#include <gtest/gtest.h>

#include "util/controls/CSkinProgressModel.h"

namespace {
// Every character 7 pixels wide.
int Measure(const std::wstring& s) { return static_cast<int>(s.size()) * 7; }
}  // namespace

TEST(CSkinProgressModel, ExtentsAtTheBounds)
{
    CSkinProgressModel m;
    m.SetRange(0, 100, 1, false);
    auto x = m.ComputeExtents(200, 10);
    EXPECT_EQ(x.right, 190);
    EXPECT_EQ(x.start, 0);
    EXPECT_EQ(x.end, 10);  // one cell width at the lower bound
    m.SetPos(100);
    EXPECT_EQ(m.ComputeExtents(200, 10).end, 190);  // the right-end position at the upper bound
    m.SetPos(50);
    EXPECT_EQ(m.ComputeExtents(200, 10).end, 10 + 50 * 180 / 100);
    m.SetStart(50);
    EXPECT_EQ(m.ComputeExtents(200, 10).start, 90);  // at most E - a
}

TEST(CSkinProgressModel, PositionAndStartKeepTheirOrder)
{
    CSkinProgressModel m;
    m.SetRange(0, 100, 5, false);
    m.SetPos(40);
    m.SetStart(30);
    EXPECT_EQ(m.SetPos(10), 40);  // answers the previous position
    EXPECT_EQ(m.GetPos(), 30);    // raised to the start
    EXPECT_EQ(m.SetStart(90), 30);
    EXPECT_EQ(m.GetStart(), 30);  // lowered to the position
    m.SetPos(250);
    EXPECT_EQ(m.GetPos(), 100);
    m.SetStart(-5);
    EXPECT_EQ(m.GetStart(), 0);
    m.SetPos(97);
    m.StepForward();
    EXPECT_EQ(m.GetPos(), 100);
}

TEST(CSkinProgressModel, RescaleKeepsThePlaceInTheRange)
{
    CSkinProgressModel m;
    m.SetRange(0, 100, 1, false);
    m.SetPos(50);
    m.SetStart(25);
    m.SetRange(0, 1000, 1, true);
    EXPECT_EQ(m.GetPos(), 500);
    EXPECT_EQ(m.GetStart(), 250);
    m.SetRange(10, 20, 1, false);
    EXPECT_EQ(m.GetPos(), 500);  // without rescaling nothing moves
}

TEST(CSkinProgressModel, BusyAnimationIsPacedByTheClock)
{
    CSkinProgressModel m;
    m.StartBusy(2000, true, 1000);
    EXPECT_EQ(m.GetStepPeriod(), 20);
    // Called every millisecond: one step every 20 milliseconds.
    int pos = 0;
    for (uint32_t t = 1000; t < 1100; ++t)
        pos = m.AnimateBusy(t);
    EXPECT_EQ(pos, 5);  // at 1000, 1020, 1040, 1060, 1080
    // After a pause of a second, 20 steps at once (no more).
    EXPECT_EQ(m.AnimateBusy(2100), 25);
    EXPECT_EQ(m.GetPos(), 25);
    // A short period still takes at least 10 ms a step.
    CSkinProgressModel quick;
    quick.StartBusy(300, false, 0);
    EXPECT_EQ(quick.GetStepPeriod(), 10);
}

TEST(CSkinProgressModel, BounceTurnsAtTheEndsAndWrapWithout)
{
    CSkinProgressModel bounce, wrap;
    bounce.StartBusy(1000, true, 0);
    wrap.StartBusy(1000, false, 0);
    std::vector<int> b, w;
    for (uint32_t t = 0; t <= 2200; t += 100) {  // 10 steps a call
        b.push_back(bounce.AnimateBusy(t));
        w.push_back(wrap.AnimateBusy(t));
    }
    EXPECT_EQ(b[10], 99);  // 0 -> 99, then down again
    EXPECT_EQ(b[11], 89);
    EXPECT_EQ(b[20], 0);
    EXPECT_EQ(b[21], 10);
    EXPECT_EQ(w[9], 91);
    EXPECT_EQ(w[10], 0);  // wraps from 99 to 0
    EXPECT_EQ(w[11], 10);
}

TEST(CSkinProgressModel, PaneText)
{
    CSkinProgressModel m;
    m.SetRange(0, 100, 1, false);
    m.SetPos(37);
    EXPECT_EQ(m.NumberText(1), L" (37%)");
    EXPECT_EQ(m.NumberText(0), L"");

    // Fits: unchanged, and the bar starts after it and two spaces.
    auto pane = m.ComposePane(L"Offsets", 1, 400, Measure);
    EXPECT_EQ(pane.text, L"Offsets (37%)");
    EXPECT_EQ(pane.barLeft, Measure(L"Offsets (37%)") + 14);

    // Too long: shortened with "..." and the percentage kept whole.
    pane = m.ComposePane(L"Calculating the offsets of the selected vectors", 1, 200, Measure);
    ASSERT_TRUE(pane.text.ends_with(L"... (37%)")) << pane.text;
    EXPECT_LE(Measure(pane.text) + 14 + Measure(L"...") / 2, 197 + Measure(L"...") / 2 + 7);

    // Empty text in mode 0: a single space, bar at x = 2.
    pane = m.ComposePane(L"", 0, 300, Measure);
    EXPECT_EQ(pane.text, L" ");
    EXPECT_EQ(pane.barLeft, 2);

    // A trailing "..." of the caller is dropped before measuring.
    EXPECT_EQ(CSkinProgressModel::ShortenText(L"Saving...", 0, 500, Measure), L"Saving");
    // One character stays however narrow the pane.
    EXPECT_EQ(CSkinProgressModel::ShortenText(L"Saving the file", 0, 5, Measure), L"S...");
}
