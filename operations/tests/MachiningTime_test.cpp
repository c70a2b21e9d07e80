// The window program's machining time settings and the summary form without its window (the
// estimate itself: machining/tests/MachiningTime_test.cpp).
#include "operations/MachiningTime.h"

#include <gtest/gtest.h>

#include "operations/ToolpathSummaryForm.h"
#include "machining/tests/TimedToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utProfile.h"

namespace {
// The profile section that holds the three stored settings; the tests write to it and read from it
// directly.
constexpr const wchar_t* kSection = L"ToolpathSummaryForm";

class MachiningTime : public ::testing::Test {
protected:
    MachiningTime()
    {
        // Writing null removes the entry. The reload then brings the shared settings back to their
        // defaults, whatever an earlier test stored.
        for (const wchar_t* v : {L"RapidRate", L"RapidUnits", L"ScaleFactor"})
            utWriteProfileString(kSection, v, nullptr);
        LoadSummarySettings();
    }
    ~MachiningTime() override { manager.DeleteAll(); }
    mcToolpathManager manager;
};

TEST_F(MachiningTime, StoredSettingsAreCorrectedWhenLoaded)
{
    struct Case {
        double rate;
        int units;
        double scale;
        mcSummarySettings loaded;
    };
    // Each value is corrected by itself: a rate of -1 becomes 100, units 7 and -1 become 0, and a
    // scale of 0.5 becomes 1. A rate of 0 and a scale of 1 are on the limit and stay.
    for (const Case& c : {Case{250, 3, 1.5, {250, 3, 1.5}}, Case{-1, 7, 0.5, {100, 0, 1}},
                          Case{0, -1, 1, {0, 0, 1}}}) {
        utWriteProfileDouble(kSection, L"RapidRate", c.rate);
        utWriteProfileInt(kSection, L"RapidUnits", c.units);
        utWriteProfileDouble(kSection, L"ScaleFactor", c.scale);
        LoadSummarySettings();
        const mcSummarySettings& s = GetSummarySettings();
        EXPECT_DOUBLE_EQ(s.rapidRate, c.loaded.rapidRate) << c.rate;
        EXPECT_EQ(s.rapidUnits, c.loaded.rapidUnits) << c.units;
        EXPECT_DOUBLE_EQ(s.scaleFactor, c.loaded.scaleFactor) << c.scale;
        EXPECT_TRUE(SummarySettingsLoaded());
    }
}

TEST_F(MachiningTime, TheSummaryListsEveryToolpathAndStoresOnlyOnOK)
{
    {
        ToolpathSummaryForm empty(manager);
        const ToolpathSummaryForm::Values values = empty.ToControls();
        // With no toolpaths both texts are a single blank, and OK is still on.
        EXPECT_EQ(values.list, L" ");
        EXPECT_EQ(values.total, L" ");
        EXPECT_EQ(values.rapidRate, L"100.0");
        EXPECT_EQ(values.scale, L"2.0");
        EXPECT_EQ(values.rapidUnits, 0);
        EXPECT_TRUE(values.okEnabled);
    }
    manager.AddToolpath(TimedToolpath(L"Profile 1", true, 100.0, 500.0, 6000.0, 1));  // 2 s + 5 s
    manager.AddToolpath(TimedToolpath(L"Profile 2", true, 3000.0, 0.0, 6000.0, 1));   // 60 s
    bool closed = false;
    ToolpathSummaryForm form(manager);
    form.SetCloser([&closed] { closed = true; });
    ToolpathSummaryForm::Values values = form.ToControls();
    // The scale applies to cutting and not to rapids. Profile 1 cuts 100 at 6000 a minute, 1 s
    // doubled to 2 s, and its 500 of rapids at 100 a second take 5 s; Profile 2 cuts 3000 in 30 s,
    // doubled to 60 s.
    EXPECT_EQ(values.list, L"Profile 1\r\n      00:00:07\r\nProfile 2\r\n      00:01:00\r\n");
    EXPECT_EQ(values.total, L"00:01:07");

    // A change takes effect at once (rapids now 250 mm/s: 2 s), as typed.
    values = form.FromControls(L"250", 0, L"1");
    // At scale 1 the cuts take 1 s and 30 s, and the rapids 500 / 250 = 2 s.
    EXPECT_EQ(values.list, L"Profile 1\r\n      00:00:03\r\nProfile 2\r\n      00:00:30\r\n");
    EXPECT_EQ(values.total, L"00:00:33");
    // The fixture removed this entry, so its absence shows that typing alone stores nothing.
    EXPECT_FALSE(utProfileIntExists(kSection, L"RapidUnits"));
    // No rapid rate or a scale below 1: OK is off, and OK does nothing.
    EXPECT_FALSE(form.FromControls(L"0", 0, L"2").okEnabled);
    EXPECT_FALSE(form.FromControls(L"100", 0, L"0.5").okEnabled);
    // OnOK gets the typed values again and checks them itself, so it refuses them even when called
    // with the button off.
    form.OnOK(L"0", 0, L"2");
    EXPECT_FALSE(closed);
    EXPECT_FALSE(utProfileIntExists(kSection, L"RapidUnits"));
    form.OnOK(L"12.5", 4, L"1.5");
    EXPECT_TRUE(closed);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(kSection, L"RapidRate", 0), 12.5);
    EXPECT_EQ(utGetProfileInt(kSection, L"RapidUnits", 0), 4);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(kSection, L"ScaleFactor", 0), 1.5);
}
}  // namespace
