// The one machining time estimate: lengths at every rate unit, the scale factor on everything but
// the rapids, truncation, and the settings read as the window program stores them.
#include "machining/MachiningTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "machining/tests/TimedToolpath.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "util/utProfile.h"
#include "util/utSettingsStore.h"

namespace MachiningTime_test {

TEST(MachiningTimeEstimate, ConvertsLengthsAtEveryRateUnit)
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

TEST(MachiningTimeEstimate, ScalesCuttingButNotRapidsAndTruncates)
{
    mcSummarySettings s;  // 100 mm/s, scale 2
    // 10 inches of feed at 100 in/min, scale 2: 12 s.
    std::unique_ptr<mcToolpath> inch(TimedToolpath(L"Inch", false, 10.0, 0.0, 100.0, 4));
    EXPECT_EQ(EstimateMachiningTime(*inch, s), 12);

    // 100 mm of feed at 6000 mm/min (1 s, scaled 2 s), 500 mm of rapid at 100 mm/s (5 s, not scaled).
    std::unique_ptr<mcToolpath> mm(TimedToolpath(L"Metric", true, 100.0, 500.0, 6000.0, 1));
    EXPECT_EQ(EstimateMachiningTime(*mm, s), 7);
    // A rapid rate of 0 goes at 50 mm/s: 10 s of rapids.
    s.rapidRate = 0.0;
    EXPECT_EQ(EstimateMachiningTime(*mm, s), 12);
    // Retracts go at the rapid rate too, but scaled: 100 mm at 50 mm/s is 2 s, 4 s scaled.
    std::unique_ptr<mcToolpath> up(TimedToolpath(L"Up", true, 100.0, 0.0, 6000.0, 1, 100.0));
    EXPECT_EQ(EstimateMachiningTime(*up, s), 2 + 4);
    // The rapid rate in its own units: 600 m/min is 10,000 mm/s, 500 mm of rapid 0.05 s.
    s.rapidRate = 600.0;
    s.rapidUnits = 2;
    EXPECT_EQ(EstimateMachiningTime(*mm, s), 2);

    // 59.9 s of scaled cutting is 59 s.
    s = mcSummarySettings();
    s.scaleFactor = 1.0;
    std::unique_ptr<mcToolpath> almost(TimedToolpath(L"Almost", true, 599.0, 0.0, 600.0, 1));
    EXPECT_EQ(EstimateMachiningTime(*almost, s), 59);
    // A tool without a feed rate is timed at 0.0001 of its units.
    std::unique_ptr<mcToolpath> stalled(TimedToolpath(L"Stalled", true, 1.0, 0.0, 0.0, 0));
    EXPECT_EQ(EstimateMachiningTime(*stalled, s), 10000);
    // A time past what an int holds stays the largest one, and so does a sum of such times.
    std::unique_ptr<mcToolpath> endless(TimedToolpath(L"Endless", true, 1e6, 0.0, 0.0, 0));
    EXPECT_EQ(EstimateMachiningTime(*endless, s), INT_MAX);
    EXPECT_EQ(AddMachiningTimes(INT_MAX, 12), INT_MAX);
    EXPECT_EQ(AddMachiningTimes(7, 12), 19);
}

// The settings as another program reads them from the window program's file: the values as
// stored, the defaults for what is not there, and the window's corrections.
TEST(MachiningTimeEstimate, ReadsTheStoredSettingsWithTheirDefaultsAndCorrections)
{
    struct Case {
        const char* file;  // the settings file's text, or none
        mcSummarySettings read;
    };
    const Case cases[] = {
        {nullptr, {100, 0, 2}},
        {"[Toolpaths]\nDefaultPP_Index=2\n", {100, 0, 2}},
        {"[ToolpathSummaryForm]\nRapidRate=250.0000000000\nRapidUnits=3\nScaleFactor=1.5000000000\n", {250, 3, 1.5}},
        {"[ToolpathSummaryForm]\nScaleFactor=3.2500000000\n", {100, 0, 3.25}},
        {"[toolpathsummaryform]\nscalefactor = 4\n", {100, 0, 4}},
        {"[ToolpathSummaryForm]\nRapidRate=-1.0000000000\nRapidUnits=7\nScaleFactor=0.5000000000\n", {100, 0, 1}},
        {"[ToolpathSummaryForm]\nRapidRate=0.0000000000\nRapidUnits=-1\nScaleFactor=fast\n", {0, 0, 2}},
    };
    for (const Case& c : cases) {
        utTempFolder folder;
        const std::wstring path = utWidePath(folder.Path() / "ZentuV1.ini");
        if (c.file)
            folder.Write("ZentuV1.ini", c.file);
        utSettingsFileReader file(path);
        EXPECT_EQ(file.GetState(), c.file ? utSettingsFileReader::State::Read : utSettingsFileReader::State::Missing);
        const mcSummarySettings s = ReadSummarySettings(utSettingsReader(file));
        const std::string shown = c.file ? c.file : "no file";
        EXPECT_DOUBLE_EQ(s.rapidRate, c.read.rapidRate) << shown;
        EXPECT_EQ(s.rapidUnits, c.read.rapidUnits) << shown;
        EXPECT_DOUBLE_EQ(s.scaleFactor, c.read.scaleFactor) << shown;
    }
}

}  // namespace MachiningTime_test
