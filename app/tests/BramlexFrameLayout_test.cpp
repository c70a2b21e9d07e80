/*
 * Checks the layout helpers of the main frame as plain functions: widths, status bar and tooltip
 * texts, icon greying, the saved window placement and the test for a job script. No window is
 * created; values go in and results are compared. The tests share no state, so they can run in any
 * order. Many cases sit right at a limit, where a changed comparison or rounding would show first.
 */
#include "app/BramlexFrameLayout.h"

#include <gtest/gtest.h>

using namespace BramlexFrameLayout;

TEST(FrameLayout, TheToolboxWidthTagRaisesTheWidthOnlyWithinItsRange)
{
    struct Case {
        const wchar_t* text;
        int width;
        bool found;
    };
    // A number counts only inside the range: 499 is taken, 500 is not. A tag with a bad number
    // still reports found but gives the default 245, and the twenty-digit value checks that
    // overflow ends there too.
    for (const Case& c : {Case{L"TOOLBOX_TAB_WIDTH=300", 300, true}, Case{L"x TOOLBOX_TAB_WIDTH=499;", 499, true},
                          Case{L"TOOLBOX_TAB_WIDTH=200", 245, true}, Case{L"TOOLBOX_TAB_WIDTH=500", 245, true},
                          Case{L"TOOLBOX_TAB_WIDTH=abc", 245, true},
                          Case{L"TOOLBOX_TAB_WIDTH=99999999999999999999", 245, true},
                          Case{L"TOOLBOX_WIDTH=300", 245, false}, Case{L"", 245, false}}) {
        // Starts as the opposite of the expected answer, so a function that forgot to set it would
        // fail.
        bool found = !c.found;
        EXPECT_EQ(ToolboxWidth(c.text, found), c.width) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    EXPECT_EQ(ScaleWidth(300, 96), 300);
    // The scaled width is cut, not rounded: 245 * 144 / 96 is 367.5 and gives 367.
    EXPECT_EQ(ScaleWidth(DefaultToolboxWidth, 144), 367);
    EXPECT_EQ(ScaleWidth(DefaultToolboxWidth + ToolpathPaneExtra, 144), 495);
}

TEST(FrameLayout, SelectionReadOut)
{
    const std::wstring layer = L"Layer 1";
    const std::wstring name30 = L"abcdefghijklmnopqrstuvwxyz0123";
    const std::wstring name24 = name30.substr(0, 24);
    // The first argument picks three decimals or, when false, four. One selected object shows its
    // layer name, several show their count.
    EXPECT_EQ(SelectionStatusText(true, false, 10, 5, 1, &layer), L"W:10.000   H:5.000  L:Layer 1 ");
    EXPECT_EQ(SelectionStatusText(true, false, 10, 5, 3, nullptr), L"W:10.000   H:5.000  S:3 ");
    EXPECT_EQ(SelectionStatusText(false, false, 10, 5, 3, nullptr), L"W:10.0000   H:5.0000  S:3 ");
    // A name may take 24 characters. The 30 here become 21 letters plus three dots, again 24,
    // while the name of exactly 24 below stays whole.
    EXPECT_EQ(SelectionStatusText(true, false, 10, 5, 1, &name30), L"W:10.000   H:5.000  L:abcdefghijklmnopqrstu... ");
    EXPECT_EQ(SelectionStatusText(true, false, 10, 5, 1, &name24), L"W:10.000   H:5.000  L:" + name24 + L" ");
    EXPECT_EQ(SelectionStatusText(true, false, 1000000, 5, 2, nullptr), L"* INVALID SIZE *");
    EXPECT_EQ(SelectionStatusText(true, false, 999999.9, 5, 2, nullptr), L"W:999999.900   H:5.000  S:2 ");
    EXPECT_EQ(SelectionStatusText(true, false, 10, 5, 1, nullptr), L"");  // layer not found
    EXPECT_EQ(SelectionStatusText(true, true, 0, 0, 2, nullptr), L"");
    EXPECT_EQ(SelectionStatusText(true, false, 10, 5, 0, nullptr), L"");
}

TEST(FrameLayout, IconsAreGreyedButTheTransparentColourStays)
{
    EXPECT_EQ(GreyLevel(255, 0, 0), 86);
    // Greys are lightened as well, 128 to 137, but white cannot go higher.
    EXPECT_EQ(GreyLevel(128, 128, 128), 137);
    EXPECT_EQ(GreyLevel(255, 255, 255), 255);
    // Four pixels of three bytes. Magenta, 255 0 255, is the transparent colour and must come out
    // unchanged, or the icon's background would be drawn as grey. The count passed on is in
    // pixels, not bytes.
    uint8_t pixels[] = {255, 0, 255, 255, 0, 0, 255, 0, 255, 128, 128, 128};
    GreyIcon(pixels, 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 12),
              (std::vector<uint8_t>{255, 0, 255, 86, 86, 86, 255, 0, 255, 137, 137, 137}));
}

TEST(FrameLayout, MainWindowPlacementTextRoundTripsAndRefusesDamagedValues)
{
    // Only the flags and the rectangle are set; the 1 and the four -1 in the text come from the
    // defaults of Placement.
    BramlexFrameLayout::Placement maximised;
    maximised.flags = 2;
    maximised.left = 40;
    maximised.top = 30;
    maximised.right = 1240;
    maximised.bottom = 930;
    const std::wstring text = BramlexFrameLayout::FormatPlacement(maximised);
    EXPECT_EQ(text, L"2,1,-1,-1,-1,-1,40,30,1240,930");
    BramlexFrameLayout::Placement read;
    ASSERT_TRUE(BramlexFrameLayout::ParsePlacement(text, read));
    EXPECT_EQ(read, maximised);
    // Too few numbers, words, trailing text and an empty rectangle leave the placement alone.
    for (const wchar_t* damaged : {L"", L"2,1,-1,-1,-1,-1,40,30,1240", L"a,1,-1,-1,-1,-1,40,30,1240,930",
                                   L"2,1,-1,-1,-1,-1,40,30,1240,930x", L"0,1,-1,-1,-1,-1,40,30,40,930"}) {
        // Starts from a filled placement, so a parser that stored some numbers before it failed
        // would be caught.
        BramlexFrameLayout::Placement kept = maximised;
        EXPECT_FALSE(BramlexFrameLayout::ParsePlacement(damaged, kept)) << damaged;
        EXPECT_EQ(kept, maximised);
    }
}

TEST(FrameLayout, TabTooltipIsTheTitleCutTo255Characters)
{
    // Two letters make the cut visible: 255 characters are all 250 a's and the first five b's.
    const std::wstring longTitle = std::wstring(250, L'a') + std::wstring(50, L'b');
    const std::wstring tooltip = BramlexFrameLayout::TabTooltip(longTitle);
    EXPECT_EQ(tooltip.size(), 255u);
    EXPECT_EQ(tooltip, longTitle.substr(0, 255));
    EXPECT_EQ(BramlexFrameLayout::TabTooltip(L"Job1 - 3D View"), L"Job1 - 3D View");
    EXPECT_EQ(BramlexFrameLayout::TabTooltip(L""), L"");
}

TEST(FrameLayout, OnlyTextBeginningWithTheScriptMarkerIsAJobScript)
{
    // The marker must stand at the very first character, in capitals and complete.
    EXPECT_TRUE(BramlexFrameLayout::IsJobScriptText(L"-- BRAMLEX LUA SCRIPT\nJob = {}"));
    EXPECT_FALSE(BramlexFrameLayout::IsJobScriptText(L" -- BRAMLEX LUA SCRIPT"));
    EXPECT_FALSE(BramlexFrameLayout::IsJobScriptText(L"-- bramlex lua script"));
    EXPECT_FALSE(BramlexFrameLayout::IsJobScriptText(L"-- BRAMLEX LUA"));
}
