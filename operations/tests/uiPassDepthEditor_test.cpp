/*
 * Checks how the pass depth editor changes a list of cutting depths, with no dialog on screen.
 * Tests build an editor from the total depth, the settings and the stepdown, call its methods and
 * compare the list that comes out. The editor works on its own copy of the settings, so nothing
 * reaches the caller until WriteBack. Many results depend on the last pass thickness: while it is
 * in use, the depth it starts from is fixed, just as the full depth is.
 */
#include "operations/uiPassDepthEditor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Passes are absolute depths below the surface, not thicknesses: {3, 6, 9} stands for three cuts
// of 3 each.
mcToolpathDepthData Settings(std::vector<double> passes, bool useLast = false, double last = 0.0)
{
    mcToolpathDepthData s;
    for (double d : passes)
        s.m_depths.AddDepth(d);
    s.m_useLastPassThickness = useLast;
    s.m_lastPassThickness = last;
    return s;
}

void ExpectPasses(const uiPassDepthEditor& e, std::vector<double> expected)
{
    const std::vector<double> got = e.GetPasses();
    // A failed ASSERT leaves only this helper, which keeps the loop below from reading past the
    // shorter list; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
}
}  // namespace

TEST(uiPassDepthEditor, EqualPassesSpreadTheDepthWithOrWithoutAThinnerLastPass)
{
    struct Case {
        int count;
        bool useLast;
        double last;
        std::vector<double> passes;
    } cases[] = {
        {3, false, 0.0, {3, 6, 9}},
        {3, true, 1.0, {4, 8, 9}},
        {1, true, 1.0, {8, 9}},
        {1, false, 0.0, {9}},
        {0, false, 0.0, {9}},
        {2, true, 9.5, {4.5, 9}},  // a thickness beyond the depth is not a last pass
    };
    // The count includes the thinner last pass: 3 with a last pass of 1 splits 9 - 1 = 8 into two
    // passes of 4 and adds the 9. A count of 1 still leaves one pass above the last, and 0 acts
    // like 1.
    for (const Case& c : cases) {
        // The starting list {2, 9} equals no expected result and the selection starts at 1, so a
        // call that changed nothing would fail every case.
        uiPassDepthEditor e(9.0, Settings({2, 9}, c.useLast, c.last), 2.0);
        e.Select(1);
        e.MakeEqualPasses(c.count);
        SCOPED_TRACE(c.count);
        ExpectPasses(e, c.passes);
        EXPECT_EQ(e.GetSelected(), 0);
    }
}

TEST(uiPassDepthEditor, ApplyingALastPassMovesThePassOfTheEarlierThickness)
{
    // The thickness is in use but 0, so there is no earlier pass to move and the first apply
    // inserts 9 - 1 = 8 as a new entry.
    uiPassDepthEditor e(9.0, Settings({3, 6, 9}, true, 0.0), 3.0);
    EXPECT_TRUE(e.CanApplyLastPass(1.0));
    ASSERT_TRUE(e.ApplyLastPass(1.0));
    ExpectPasses(e, {3, 6, 8, 9});
    EXPECT_FALSE(e.CanApplyLastPass(1.0));  // the 8 is there already
    // Now an earlier thickness exists: its pass at 8 is moved to 9 - 2 = 7 instead of a second one
    // being added.
    ASSERT_TRUE(e.ApplyLastPass(2.0));
    ExpectPasses(e, {3, 6, 7, 9});
    EXPECT_DOUBLE_EQ(e.GetWorking().m_lastPassThickness, 2.0);
    // Neither 0 nor the whole depth is a last pass.
    EXPECT_FALSE(e.ApplyLastPass(0.0));
    EXPECT_FALSE(e.ApplyLastPass(9.0));
    ExpectPasses(e, {3, 6, 7, 9});
}

TEST(uiPassDepthEditor, ApplyingAThickerLastPassDropsPassesBelowIt)
{
    // A last pass of 4 starts from 9 - 4 = 5. The 2 and 4 lie above that and stay, while the 6
    // lies inside the last pass and goes.
    uiPassDepthEditor e(9.0, Settings({2, 4, 6, 8, 9}, true, 1.0), 2.0);
    ASSERT_TRUE(e.ApplyLastPass(4.0));  // the 8 of the earlier thickness moves to 5.00001, then goes
    ExpectPasses(e, {2, 4, 5, 9});
}

TEST(uiPassDepthEditor, TheLastPassAndTheOneAboveALastPassThicknessStay)
{
    // Index 2 is the full depth of 9, which no edit may remove or shift, or the cut would end
    // short.
    uiPassDepthEditor plain(9.0, Settings({3, 6, 9}), 3.0);
    EXPECT_TRUE(plain.CanEditPass(1));
    EXPECT_FALSE(plain.CanEditPass(2));
    plain.Select(2);
    EXPECT_FALSE(plain.DeleteSelected());
    EXPECT_FALSE(plain.SetSelectedDepth(5.0));
    ExpectPasses(plain, {3, 6, 9});

    // With a thickness of 1 the pass at 8 is tied to 9 - 1, so index 1 is locked as well as the
    // last one.
    uiPassDepthEditor withLast(9.0, Settings({3, 8, 9}, true, 1.0), 3.0);
    EXPECT_TRUE(withLast.CanEditPass(0));
    EXPECT_FALSE(withLast.CanEditPass(1));
    withLast.Select(1);
    EXPECT_FALSE(withLast.SetSelectedDepth(5.0));
    EXPECT_TRUE(withLast.CanMakeSinglePass());
    // {8, 9} is already the smallest list when a last pass of 1 is in use; without it the same
    // list can still shrink to {9}.
    EXPECT_FALSE(uiPassDepthEditor(9.0, Settings({8, 9}, true, 1.0), 3.0).CanMakeSinglePass());
    EXPECT_TRUE(uiPassDepthEditor(9.0, Settings({8, 9}), 3.0).CanMakeSinglePass());
    EXPECT_FALSE(uiPassDepthEditor(9.0, Settings({9}), 3.0).CanMakeSinglePass());
}

TEST(uiPassDepthEditor, SettingAndDeletingPassesKeepTheListSorted)
{
    uiPassDepthEditor e(9.0, Settings({3, 6, 9}), 3.0);
    e.Select(0);
    // A new depth must lie strictly between 0 and the full depth and keep a small distance from
    // the passes present: 0.00005 is too little, 1 is enough.
    EXPECT_FALSE(e.CanSetDepth(6.00005));  // too near the 6
    EXPECT_FALSE(e.CanSetDepth(9.0));
    EXPECT_FALSE(e.CanSetDepth(0.0));
    EXPECT_TRUE(e.CanSetDepth(7.0));
    // The 3 becomes 7 and sorts behind the 6, so the selection has to follow it from index 0 to 1;
    // the delete further down then removes the 7, not the 6.
    ASSERT_TRUE(e.SetSelectedDepth(7.0));
    ExpectPasses(e, {6, 7, 9});
    EXPECT_EQ(e.GetSelected(), 1);
    EXPECT_FALSE(e.SetSelectedDepth(9.5));
    ASSERT_TRUE(e.DeleteSelected());
    ExpectPasses(e, {6, 9});

    uiPassDepthEditor withLast(9.0, Settings({3, 8, 9}, true, 1.0), 3.0);
    // The limit is 9 - 1 = 8, because a depth such as 8.5 would cut into the last pass.
    EXPECT_DOUBLE_EQ(withLast.EditLimit(), 8.0);
    EXPECT_FALSE(withLast.CanSetDepth(8.5));
    withLast.Select(0);
    EXPECT_FALSE(withLast.SetSelectedDepth(8.5));
}

TEST(uiPassDepthEditor, DiagramRowsAndDoubleClicks)
{
    // A diagram 100 rows high over a depth of 10.
    EXPECT_EQ(uiPassDepthEditor::YAtDepth(3.0, 10.0, 0, 100), 30);
    // The last two arguments are the top and bottom rows: 5 + 3/10 of the 100 rows between them is
    // 35. Depths outside the range are held to the edges, and a total depth of 0 gives row 0
    // rather than a division by zero.
    EXPECT_EQ(uiPassDepthEditor::YAtDepth(3.0, 10.0, 5, 105), 35);
    EXPECT_EQ(uiPassDepthEditor::YAtDepth(12.0, 10.0, 0, 100), 100);
    EXPECT_EQ(uiPassDepthEditor::YAtDepth(-1.0, 10.0, 0, 100), 0);
    EXPECT_EQ(uiPassDepthEditor::YAtDepth(3.0, 0.0, 7, 100), 0);
    // A click need not hit the row exactly: the pass at 3 is drawn at about row 30, so 31 finds it
    // and 33 does not.
    EXPECT_EQ(uiPassDepthEditor::HitTestPass(31, {3, 10}, 10.0, 100), 0);
    EXPECT_EQ(uiPassDepthEditor::HitTestPass(33, {3, 10}, 10.0, 100), -1);
    EXPECT_EQ(uiPassDepthEditor::HitTestPass(31, {}, 10.0, 100), -1);
    // Rows run from 0 to 99, so the divisor is 99: 33 / 99 * 10 = 3.3333.
    EXPECT_NEAR(uiPassDepthEditor::DepthAtY(33, 10.0, 100), 3.3333, 1e-4);
    EXPECT_DOUBLE_EQ(uiPassDepthEditor::DepthAtY(150, 10.0, 100), 10.0);

    uiPassDepthEditor e(10.0, Settings({3, 10}), 3.0);
    e.DoubleClick(31, 100);
    ExpectPasses(e, {10});
    // Row 33 is free once the 3 is gone, so the click adds a pass there and selects it.
    e.DoubleClick(33, 100);
    ExpectPasses(e, {33.0 / 99.0 * 10.0, 10});
    EXPECT_EQ(e.GetSelected(), 0);
    e.DoubleClick(33, 100);  // on the new pass: deleted again
    ExpectPasses(e, {10});
    e.DoubleClick(99, 100);  // on the last pass: it stays
    ExpectPasses(e, {10});
}

TEST(uiPassDepthEditor, TheSpinReachesAThousandWhichEqualPassesRefuse)
{
    // The second argument works in reverse: 0 or less raises the count, more than 0 lowers it.
    // Raising 1000 wraps round to 0.
    EXPECT_EQ(uiPassDepthEditor::SpinCount(999, 0), 1000);
    EXPECT_EQ(uiPassDepthEditor::SpinCount(1000, -1), 0);
    EXPECT_EQ(uiPassDepthEditor::SpinCount(1, 1), 0);
    EXPECT_EQ(uiPassDepthEditor::SpinCount(5, 1), 4);
    uiPassDepthEditor e(9.0, Settings({3, 6, 9}), 3.0);
    EXPECT_FALSE(e.MakeEqualPassesFromCount(1000));
    EXPECT_FALSE(e.MakeEqualPassesFromCount(0));
    ExpectPasses(e, {3, 6, 9});
    EXPECT_TRUE(e.CountReadout(1000).shown);
    EXPECT_FALSE(e.CountReadout(1001).shown);
}

TEST(uiPassDepthEditor, ReadoutsTellWhenTheLastPassDiffers)
{
    // Stepdown 4 on 9: the settings' own arithmetic gives three equal passes of 3.
    uiPassDepthEditor even(9.0, Settings({9}), 4.0);
    // 9 / 4 is 2.25, rounded up to 3 passes so that none is thicker than the stepdown; 9 / 3 then
    // gives a step of 3.
    uiPassDepthReadout r = even.StepdownReadout();
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.count, 3);
    EXPECT_DOUBLE_EQ(r.step, 3.0);
    EXPECT_FALSE(r.lastDifferent);

    // With a last pass of 1: two passes of 4, then one of 1.
    uiPassDepthEditor last(9.0, Settings({9}, true, 1.0), 4.0);
    r = last.StepdownReadout();
    EXPECT_EQ(r.count, 2);
    EXPECT_DOUBLE_EQ(r.step, 4.0);
    EXPECT_TRUE(r.lastDifferent);
    EXPECT_DOUBLE_EQ(r.lastThickness, 1.0);
    // Here 3 counts the last pass too, while the readout's count leaves it out: two passes of (9 -
    // 1) / 2 = 4, then the 1.
    r = last.CountReadout(3);
    EXPECT_EQ(r.count, 2);
    EXPECT_DOUBLE_EQ(r.step, 4.0);
    EXPECT_DOUBLE_EQ(r.lastThickness, 1.0);
    r = even.CountReadout(3);
    EXPECT_EQ(r.count, 3);
    EXPECT_FALSE(r.lastDifferent);
}

TEST(uiPassDepthEditor, OkWritesTheWorkingCopyBackFromDepthZero)
{
    mcToolpathDepthData form = Settings({3, 6, 9});
    // A start depth other than 0 is set on purpose, to prove that WriteBack resets it.
    form.m_depths.SetStartDepth(2.0);
    uiPassDepthEditor e(9.0, form, 3.0);
    e.SetUseLastPass(true);
    // Switching the last pass on and giving its thickness are two steps; the second one inserts 9
    // - 0.5 = 8.5.
    e.ApplyLastPass(0.5);
    ExpectPasses(e, {3, 6, 8.5, 9});
    EXPECT_EQ(form.m_depths.GetCount(), 3);  // the form's settings wait for OK
    e.WriteBack(form);
    EXPECT_EQ(form.m_depths.GetCount(), 4);
    EXPECT_DOUBLE_EQ(form.m_depths.GetStartDepth(), 0.0);
    EXPECT_TRUE(form.m_useLastPassThickness);
    EXPECT_DOUBLE_EQ(form.m_lastPassThickness, 0.5);
}
