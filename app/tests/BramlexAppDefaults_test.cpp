/*
 * Checks how the application options travel between memory and the "AppDefaults" settings section:
 * read at start-up, written by each setter, and put back by a reset. The fixture points the
 * settings at a temporary folder and resets the options before each test, so a test starts from
 * known values and leaves the user's own settings alone.
 */
#include "app/BramlexAppDefaults.h"

#include <gtest/gtest.h>

#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utProfile.h"

namespace {
class AppDefaultsTest : public ::testing::Test {
protected:
    // m_tmp is declared before m_config because its path is needed here. Destruction runs the
    // other way round, so the environment variable is dealt with while the folder still exists.
    AppDefaultsTest() : m_config("XDG_CONFIG_HOME", m_tmp.Path().string())
    {
        utSetProfileName(L"ZentuV1");
        ResetAppDefaults();
        // ResetAppDefaults leaves this option as it was, so a value from an earlier test has to be
        // cleared by hand.
        SetPrintShadedBackground(false);
    }
    ~AppDefaultsTest() override
    {
        SetBackgroundColourHook(nullptr);
        utSetProfileName(L"");
    }
    // The odd fallback makes a missing entry fail a comparison instead of passing for a real 0 or
    // 1.
    int Stored(const wchar_t* name) { return utGetProfileInt(L"AppDefaults", name, -12345); }

    utTempFolder m_tmp;
    utScopedEnv m_config;
};

unsigned g_top = 0, g_bottom = 0;
void RecordColours(unsigned top, unsigned bottom)
{
    g_top = top;
    g_bottom = bottom;
}
}  // namespace

TEST_F(AppDefaultsTest, StartUpReadsTheStoredOptionsAndWritesTheViewOnesBack)
{
    utWriteProfileBool(L"AppDefaults", L"SwapTo3dWhenCalcToolpath", false);
    utWriteProfileInt(L"AppDefaults", L"2dToolpathPreviewSolidColour", 0x00123456);
    utWriteProfileBool(L"AppDefaults", L"WindowPreserveViewLayout", true);
    utWriteProfileInt(L"AppDefaults", L"3dViewTopShadedBackgroundColour", 0x00010203);
    utWriteProfileBool(L"AppDefaults", L"PrintShadedBackground", true);
    utWriteProfileInt(L"AppDefaults", L"ToolpathGeometryFixingTimeout", 9999);
    // Installed before loading, because LoadAppDefaults itself reports the colours. The top one
    // arrives as stored just above, the bottom one as the default 0x00FFE2E2 that the fixture's
    // reset wrote.
    SetBackgroundColourHook(RecordColours);
    LoadAppDefaults();

    EXPECT_FALSE(GetSwapTo3dWhenCalcToolpath());
    EXPECT_EQ(Get2dToolpathPreviewSolidColour(), 0x00123456u);
    EXPECT_TRUE(GetWindowPreserveViewLayout());
    EXPECT_FALSE(GetWindowPreserveTabLayout());
    EXPECT_EQ(Get3dViewTopShadedBackgroundColour(), 0x00010203u);
    EXPECT_EQ(g_top, 0x00010203u);
    EXPECT_EQ(g_bottom, 0x00FFE2E2u);
    EXPECT_FALSE(GetPrintShadedBackground());  // off after every start
    EXPECT_EQ(GetToolpathGeometryFixingTimeout(), 9999);  // used as stored
    EXPECT_TRUE(GetRecalcFeedratesWhenChangeUnits());
}

TEST_F(AppDefaultsTest, TheOriginIsOffAfterStartUpUnlessStoredOnAndIsReadAtEveryCall)
{
    // Removes the 0 written by the fixture's reset, so that the 0 found below can only come from
    // LoadAppDefaults.
    utWriteProfileString(L"AppDefaults", L"3dViewDrawOrigin", nullptr);
    LoadAppDefaults();
    EXPECT_FALSE(Get3dViewDrawOrigin());
    EXPECT_EQ(Stored(L"3dViewDrawOrigin"), 0);  // written back

    // Written straight to the settings, past any setter: the getter must see it before the next
    // load.
    utWriteProfileBool(L"AppDefaults", L"3dViewDrawOrigin", true);
    EXPECT_TRUE(Get3dViewDrawOrigin());
    LoadAppDefaults();
    EXPECT_TRUE(Get3dViewDrawOrigin());
}

TEST_F(AppDefaultsTest, SettersWriteAtOnceAndResetWritesTheDefaults)
{
    SetWindowPreserveTabLayout(true);
    SetWindowShowSplashScreen(false);
    Set2dToolpathPreviewSolidColour(0x000000FF);
    Set3dViewBottomShadedBackgroundColour(0x00ABCDEF);
    // The setter raises 5 to 15 and stores that, whereas the 9999 read at start-up in the first
    // test stays as it is.
    SetToolpathGeometryFixingTimeout(5);
    SetPrintShadedBackground(true);
    EXPECT_EQ(Stored(L"WindowPreserveTabLayout"), 1);
    EXPECT_EQ(Stored(L"WindowShowSplashScreen"), 0);
    EXPECT_EQ(Stored(L"2dToolpathPreviewSolidColour"), 0x000000FF);
    EXPECT_EQ(Stored(L"3dViewBottomShadedBackgroundColour"), 0x00ABCDEF);
    EXPECT_EQ(Stored(L"ToolpathGeometryFixingTimeout"), 15);

    ResetAppDefaults();
    struct Case {
        const wchar_t* name;
        int value;
    } stored[] = {
        {L"WindowPreserveTabLayout", 0}, {L"WindowPreserveDialogLayout", 0}, {L"WindowPreserveViewLayout", 0},
        {L"WindowShowSplashScreen", 1}, {L"SwapTo3dWhenCalcToolpath", 1}, {L"Create2dToolpathPreviews", 1},
        {L"2dToolpathPreviewSolidColour", 0x00FFC8C8}, {L"ToolpathOpsVisibleWithPreview", 0},
        {L"ToolpathGeometryFixingTimeout", 60}, {L"3dViewUseShadedBackground", 1},
        {L"3dViewTopShadedBackgroundColour", 0x00FFB4B4}, {L"3dViewBottomShadedBackgroundColour", 0x00FFE2E2},
        {L"3dViewDrawOrigin", 0},
        {L"PrintShadedBackground", 1},  // not reset
    };
    for (const auto& c : stored)
        EXPECT_EQ(Stored(c.name), c.value) << c.name;
    EXPECT_TRUE(GetPrintShadedBackground());
    EXPECT_TRUE(GetWindowShowSplashScreen());
}
