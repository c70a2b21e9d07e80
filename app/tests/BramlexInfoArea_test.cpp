/*
 * Checks the texts and positions of the information areas as plain values, without a window. The
 * model size lines and the toolpath lines are built from numbers, a unit flag and unit names.
 * Toolpath lines are looked up by their label id, since a line can be missing when there is
 * nothing unusual to show.
 */
#include "app/BramlexInfoArea.h"

#include <gtest/gtest.h>

#include "toolpath/mcDefaultTolerance.h"

using namespace BramlexInfoArea;

TEST(InfoArea, ModelSizeLinesInTheJobsUnits)
{
    const auto labels = PadLabels({L"Width", L"Height", L"Thickness"});
    EXPECT_EQ(labels[0], L"Width     ");  // one more than the longest, "Thickness"
    EXPECT_EQ(labels[2], L"Thickness ");
    const auto mm = ModelSizeLines(labels, 300, 200, 18, true, L"mm");
    EXPECT_EQ(mm[0], L"Width     (X): 300.0 mm");
    EXPECT_EQ(mm[1], L"Height    (Y): 200.0 mm");
    EXPECT_EQ(mm[2], L"Thickness (Z): 18.0 mm");
    const auto inch = ModelSizeLines(labels, 12.125, 24, 0.75, false, L"inches");
    EXPECT_EQ(inch[0], L"Width     (X): 12.125 inches");
    EXPECT_EQ(inch[1], L"Height    (Y): 24.0 inches");
    EXPECT_EQ(inch[2], L"Thickness (Z): 0.75 inches");
}

TEST(InfoArea, TheModelSizeNeedsATallEnoughPanel)
{
    // The title stands nine times the second argument above the bottom edge. Here that is 540 - 90
    // = 450, which does not pass 460, so there is no position; 600 - 90 = 510 does.
    EXPECT_FALSE(ModelSizeTitleY(540, 10));  // 96 dpi: 540 - 90 is above 460
    EXPECT_EQ(ModelSizeTitleY(600, 10), 510);
    EXPECT_FALSE(ModelSizeTitleY(800, 15));  // 144 dpi: 800 - 135 is above 690
    EXPECT_EQ(ModelSizeTitleY(900, 15), 765);
}

TEST(InfoArea, ToolpathLinesShowTheDepthAndOnlyUnusualTolerances)
{
    // With Z zero on the table the depth is thickness less lowest Z, 18 - 12; with zero on the
    // surface it is the lowest Z without its sign.
    EXPECT_DOUBLE_EQ(CutDepth(false, 18, 12), 6.0);  // Z zero on the table
    EXPECT_DOUBLE_EQ(CutDepth(true, 18, -6), 6.0);

    Toolpath t;
    t.name = L"Profile 1";
    t.toolName = L"End mill 6 mm";
    t.toolNumber = 3;
    t.feedRate = 1200;
    t.plungeRate = 300;
    t.rateUnits = L"mm/min";
    t.spindleSpeed = 18000;
    t.homeX = 0;
    t.homeY = 0;
    t.homeZ = 20;
    t.safeZ = 5;
    t.lowestZ = 12;
    t.zOnSurface = false;
    t.thickness = 18;
    // The constant is in inches; 25.4 turns it into millimetres to suit the job.
    const double standard = mcStandardTolerance * 25.4;
    t.tolerance2d = standard;
    auto lines = ToolpathLines(t, true, L"mm", L"Tool:", L"r.p.m.");
    // Holds the list by reference, so after the list is built again it searches the new lines.
    // Pointers from earlier calls are no longer valid then.
    auto find = [&lines](unsigned id) -> const Line* {
        for (const Line& line : lines)
            if (line.label == id)
                return &line;
        return nullptr;
    };
    ASSERT_TRUE(find(170));
    EXPECT_EQ(find(170)->text, L"6.0 mm");
    EXPECT_EQ(find(181)->text, L"3");
    EXPECT_EQ(find(171)->text, L"1200.0 mm/min");
    EXPECT_EQ(find(173)->text, L"18000 r.p.m.");
    EXPECT_EQ(find(215)->text, L"0,0,20");
    EXPECT_EQ(lines[2].text, L"Tool: End mill 6 mm");
    EXPECT_EQ(find(764), nullptr);  // the standard tolerance: no line

    // Two per cent off the standard is enough to bring the tolerance line up.
    t.tolerance2d = standard * 1.02;
    lines = ToolpathLines(t, true, L"mm", L"Tool:", L"r.p.m.");
    ASSERT_TRUE(find(764));
    EXPECT_EQ(find(764)->text, L"0.0102 mm");  // one decimal more than lengths
    EXPECT_EQ(find(764)->colour, Line::Tolerance);
}
