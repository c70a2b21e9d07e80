// The window-layout list: the record text, finding by name, and the all-or-nothing load that
// only takes a layout made on the same monitors.
#include "app/bwmWindowLayoutList.h"

#include <gtest/gtest.h>

#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utProfile.h"
#include "view3d/b3dScreenLayout.h"

namespace {
// Each rectangle is one monitor, given as left, top, right and bottom. The caller owns the result
// and hands it on to Reset.
std::unique_ptr<b3dScreenLayout> Screens(std::initializer_list<b3dRect> monitors)
{
    auto screens = std::make_unique<b3dScreenLayout>();
    for (const b3dRect& rect : monitors)
        screens->AddMonitor(rect);
    return screens;
}

// Each test gets an empty profile in its own temporary configuration folder, and a list whose
// captured screen is a single 1920 x 1080 monitor.
class WindowLayoutListTest : public ::testing::Test {
protected:
    WindowLayoutListTest() : m_config("XDG_CONFIG_HOME", m_tmp.Path().string())
    {
        utSetProfileName(L"ZentuV1");
        m_list.Reset(Screens({{0, 0, 1920, 1080}}));
    }
    // The body of the destructor runs before the members go, so the profile name is reset while
    // the folder and the environment setting still stand.
    ~WindowLayoutListTest() override { utSetProfileName(L""); }

    // A visible window of 300 x 400 at top 10. Only the name and the left edge vary, so
    // State(L"MainWindow", 0) has the rectangle 0 10 300 410.
    bwmState State(const wchar_t* name, int left)
    {
        bwmState state;
        state.name = name;
        state.visible = true;
        state.left = left;
        state.top = 10;
        state.right = left + 300;
        state.bottom = 410;
        return state;
    }

    // The order of these members matters: m_config is initialised from the path of m_tmp, so the
    // folder must be declared first.
    utTempFolder m_tmp;
    utScopedEnv m_config;
    bwmWindowLayoutList m_list;
};
}  // namespace

TEST(WindowLayoutState, RecordTextParsesAndWritesBackIdentically)
{
    // The fields are version, name, visible, dialog, maximised and the rectangle as left, top,
    // right, bottom. The negative corner checks that signs survive the round trip.
    const std::wstring text = L"1|MainWindow|1|0|1|-8 -8 1928 1048|";
    bwmState state;
    ASSERT_TRUE(state.FromText(text));
    EXPECT_EQ(state.name, L"MainWindow");
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.dialog);
    EXPECT_TRUE(state.maximised);
    EXPECT_EQ(state.left, -8);
    EXPECT_EQ(state.bottom, 1048);
    EXPECT_EQ(state.ToText(), text);

    // A flag counts as set when its number is not 0.
    ASSERT_TRUE(state.FromText(L"0|2dView|7|1|0|0 0 5 5|"));
    EXPECT_TRUE(state.visible);
    // Version 0 is accepted on reading, but writing gives version 1, and the flag 7 comes back as
    // 1.
    EXPECT_EQ(state.ToText(), L"1|2dView|1|1|0|0 0 5 5|");
}

TEST(WindowLayoutState, DamagedRecordsAreRefusedAndLeaveTheStateAlone)
{
    // Starting from a filled state matters: a parser that cleared it before checking the text
    // would fail the comparison in the loop.
    bwmState kept;
    ASSERT_TRUE(kept.FromText(L"1|MainWindow|1|0|1|-8 -8 1928 1048|"));
    const bwmState before = kept;
    for (const wchar_t* damaged : {L"2|MainWindow|1|0|1|-8 -8 1928 1048|",  // a later version
                                   L"|MainWindow|1|0|1|-8 -8 1928 1048|",   // no version
                                   L"1||1|0|1|-8 -8 1928 1048|",            // no name
                                   L"1|MainWindow||0|1|-8 -8 1928 1048|",   // a flag missing
                                   L"1|MainWindow|1|0|1||",                 // no rectangle
                                   L"1|MainWindow|1|0|1|-8 -8 1928|",       // three numbers
                                   L"1|MainWindow|1|0|1|", L""}) {
        EXPECT_FALSE(kept.FromText(damaged)) << damaged;
        EXPECT_EQ(kept, before) << damaged;
    }
}

TEST_F(WindowLayoutListTest, NamesAreFoundWithoutRegardToCase)
{
    m_list.Set(State(L"MainWindow", 0));
    m_list.Set(State(L"2dView", 5));
    bwmState lower = State(L"mainwindow", 100);
    lower.maximised = true;
    // The name differs from the first entry only in case, so this replaces that entry where it
    // stands: the count stays 2 and index 0 now has left 100.
    m_list.Set(lower);
    ASSERT_EQ(m_list.GetStates().size(), 2u);
    EXPECT_EQ(m_list.GetStates()[0].left, 100);
    EXPECT_TRUE(m_list.Find(L"MAINWINDOW")->maximised);

    EXPECT_EQ(m_list.Find(L"3dView"), nullptr);
    // With true as second argument a missing name is added, with all else at its default; without
    // it, the lookup above returned null and added nothing.
    bwmState* made = m_list.Find(L"3dView", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made, bwmState{L"3dView"});
    EXPECT_EQ(m_list.GetStates().size(), 3u);
    // An empty name is neither found nor stored.
    EXPECT_EQ(m_list.Find(L"", true), nullptr);
    m_list.Set(bwmState{});
    EXPECT_EQ(m_list.GetStates().size(), 3u);
}

TEST_F(WindowLayoutListTest, SavedLayoutLoadsBackOnTheSameMonitors)
{
    m_list.Set(State(L"LayerManagementDialog", 40));
    m_list.Set(State(L"MainWindow", 0));
    ASSERT_TRUE(m_list.Save(WindowLayoutSection));
    EXPECT_EQ(utGetProfileInt(WindowLayoutSection, L"WindowInfoCount", -1), 2);
    // Records are numbered from 0 in list order, so WindowInfo1 is the second window set.
    EXPECT_EQ(utGetProfileString(WindowLayoutSection, L"WindowInfo1", L""), L"1|MainWindow|1|0|0|0 10 300 410|");

    bwmWindowLayoutList other;
    other.Reset(Screens({{0, 0, 1920, 1080}}));
    // This entry must be gone after the load, which replaces the list and does not merge into it.
    other.Set(State(L"Stale", 1));
    ASSERT_TRUE(other.Load(WindowLayoutSection));
    EXPECT_EQ(other.GetStates(), m_list.GetStates());

    // Nothing to save into, or no monitors captured.
    EXPECT_FALSE(m_list.Save(L""));
    other.Reset(nullptr);
    EXPECT_FALSE(other.Save(WindowLayoutSection));
    EXPECT_FALSE(other.Load(WindowLayoutSection));
}

TEST_F(WindowLayoutListTest, LoadIsAllOrNothing)
{
    m_list.Set(State(L"MainWindow", 0));
    m_list.Set(State(L"2dView", 5));
    ASSERT_TRUE(m_list.Save(WindowLayoutSection));

    bwmWindowLayoutList other;
    // Puts the list back to one known entry on the matching monitor and returns a copy, against
    // which each refused load is compared.
    const auto keptStates = [&] {
        other.Reset(Screens({{0, 0, 1920, 1080}}));
        other.Set(State(L"3dView", 77));
        return other.GetStates();
    };

    // One record of a later version fails the whole load.
    std::vector<bwmState> before = keptStates();
    // Only the version differs from what Save wrote. WindowInfo0 is still good, yet it must not be
    // taken either.
    utWriteProfileString(WindowLayoutSection, L"WindowInfo1", L"2|2dView|1|0|0|5 10 305 410|");
    EXPECT_FALSE(other.Load(WindowLayoutSection));
    EXPECT_EQ(other.GetStates(), before);

    // A layout made on other monitors is not taken.
    ASSERT_TRUE(m_list.Save(WindowLayoutSection));
    // The save just above repaired the altered record, so the two monitors here, in place of the
    // one saved, are the only reason left to refuse.
    other.Reset(Screens({{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}}));
    other.Set(State(L"3dView", 77));
    before = other.GetStates();
    EXPECT_FALSE(other.Load(WindowLayoutSection));
    EXPECT_EQ(other.GetStates(), before);

    // Nothing stored.
    before = keptStates();
    EXPECT_FALSE(other.Load(L"NoSuchSection"));
    EXPECT_EQ(other.GetStates(), before);
}
