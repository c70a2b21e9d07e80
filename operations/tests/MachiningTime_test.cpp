// The machining time estimate and the summary form without its window.
#include "operations/MachiningTime.h"

#include <gtest/gtest.h>

#include "operations/ToolpathSummaryForm.h"
#include "operations/tests/TimedToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utProfile.h"

namespace {
constexpr const wchar_t* kSection = L"ToolpathSummaryForm";

class MachiningTime : public ::testing::Test {
protected:
    MachiningTime()
    {
        for (const wchar_t* v : {L"RapidRate", L"RapidUnits", L"ScaleFactor"})
            utWriteProfileString(kSection, v, nullptr);
        LoadSummarySettings();
    }
    ~MachiningTime() override { manager.DeleteAll(); }
    mcToolpathManager manager;
};

TEST_F(MachiningTime, ConvertsLengthsAtEveryRateUnit)
{
    struct Case {
        double length;
        bool mm;
        double rate;
        int units;
        double seconds;
    };
    for (const Case& c : {Case{100, true, 10, 0, 10}, Case{600, true, 600, 1, 60}, Case{2000, true, 2, 2, 60},
                          Case{10, false, 1, 3, 10}, Case{10, false, 100, 4, 6}, Case{24, false, 2, 5, 60},
                          Case{254, true, 10, 3, 1}, Case{100, true, 10, 9, 10}, Case{100, true, -3, 0, 1e6},
                          Case{100, true, 0, 0, 1e6}}) {
        EXPECT_NEAR(ConvertLengthToSeconds(c.length, c.mm, c.rate, c.units), c.seconds, 1e-9)
            << c.length << " at " << c.rate << " code " << c.units;
    }
}

TEST_F(MachiningTime, ScalesCuttingButNotRapidsAndTruncates)
{
    // 10 inches of feed at 100 in/min, scale 2: 12 s.
    std::unique_ptr<mcToolpath> inch(TimedToolpath(L"Inch", false, 10.0, 0.0, 100.0, 4));
    EXPECT_EQ(EstimateMachiningTime(inch.get()), 12);
    EXPECT_EQ(inch->GetTimeEstimate(true), 12);

    // 100 mm of feed at 6000 mm/min (1 s, scaled 2 s), 500 mm of rapid at 100 mm/s (5 s, not scaled).
    std::unique_ptr<mcToolpath> mm(TimedToolpath(L"Metric", true, 100.0, 500.0, 6000.0, 1));
    EXPECT_EQ(EstimateMachiningTime(mm.get()), 7);
    // A rapid rate of 0 goes at 50 mm/s: 10 s of rapids.
    GetSummarySettings().rapidRate = 0.0;
    EXPECT_EQ(EstimateMachiningTime(mm.get()), 12);
    // Retracts go at the rapid rate too, but scaled: 100 mm at 50 mm/s is 2 s, 4 s scaled.
    std::unique_ptr<mcToolpath> up(TimedToolpath(L"Up", true, 100.0, 0.0, 6000.0, 1, 100.0));
    EXPECT_EQ(EstimateMachiningTime(up.get()), 2 + 4);

    // 59.9 s of scaled cutting is 59 s.
    GetSummarySettings().rapidRate = 100.0;
    GetSummarySettings().scaleFactor = 1.0;
    std::unique_ptr<mcToolpath> almost(TimedToolpath(L"Almost", true, 599.0, 0.0, 600.0, 1));
    EXPECT_EQ(EstimateMachiningTime(almost.get()), 59);
    // A tool without a feed rate is timed at 0.0001 of its units.
    std::unique_ptr<mcToolpath> stalled(TimedToolpath(L"Stalled", true, 1.0, 0.0, 0.0, 0));
    EXPECT_EQ(EstimateMachiningTime(stalled.get()), 10000);
}

TEST_F(MachiningTime, StoredSettingsAreCorrectedWhenLoaded)
{
    struct Case {
        double rate;
        int units;
        double scale;
        mcSummarySettings loaded;
    };
    for (const Case& c : {Case{250, 3, 1.5, {250, 3, 1.5, true}}, Case{-1, 7, 0.5, {100, 0, 1, true}},
                          Case{0, -1, 1, {0, 0, 1, true}}}) {
        utWriteProfileDouble(kSection, L"RapidRate", c.rate);
        utWriteProfileInt(kSection, L"RapidUnits", c.units);
        utWriteProfileDouble(kSection, L"ScaleFactor", c.scale);
        LoadSummarySettings();
        const mcSummarySettings& s = GetSummarySettings();
        EXPECT_DOUBLE_EQ(s.rapidRate, c.loaded.rapidRate) << c.rate;
        EXPECT_EQ(s.rapidUnits, c.loaded.rapidUnits) << c.units;
        EXPECT_DOUBLE_EQ(s.scaleFactor, c.loaded.scaleFactor) << c.scale;
        EXPECT_TRUE(s.loaded);
    }
}

TEST_F(MachiningTime, TheSummaryListsEveryToolpathAndStoresOnlyOnOK)
{
    {
        ToolpathSummaryForm empty(manager);
        const ToolpathSummaryForm::Values values = empty.ToControls();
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
    EXPECT_EQ(values.list, L"Profile 1\r\n      00:00:07\r\nProfile 2\r\n      00:01:00\r\n");
    EXPECT_EQ(values.total, L"00:01:07");

    // A change takes effect at once (rapids now 250 mm/s: 2 s), as typed.
    values = form.FromControls(L"250", 0, L"1");
    EXPECT_EQ(values.list, L"Profile 1\r\n      00:00:03\r\nProfile 2\r\n      00:00:30\r\n");
    EXPECT_EQ(values.total, L"00:00:33");
    EXPECT_FALSE(utProfileIntExists(kSection, L"RapidUnits"));
    // No rapid rate or a scale below 1: OK is off, and OK does nothing.
    EXPECT_FALSE(form.FromControls(L"0", 0, L"2").okEnabled);
    EXPECT_FALSE(form.FromControls(L"100", 0, L"0.5").okEnabled);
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
