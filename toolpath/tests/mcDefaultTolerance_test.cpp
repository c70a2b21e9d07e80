/*
 * Checks how default tolerances are limited, kept in memory, written to the profile and loaded
 * back. The fixture clears the stored entries and resets the memory around each of its tests,
 * because both are shared between tests. CheckSetAndLoad sends values through set, get and load,
 * and runs once as it is and once under a German locale. The other tests cover unknown kinds, NaN,
 * missing entries, the reset and the test for a non-default value.
 */
#include "toolpath/mcDefaultTolerance.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "util/tests/utGermanLocale.h"
#include "util/utProfile.h"

namespace {
const wchar_t* const kSection = L"Toolpaths";
// Indexed by kind, so the order has to match the values of mcTolerance3d, mcTolerance2d and
// mcToleranceVCarve.
const wchar_t* const kEntries[3] = {L"DefaultInchTolerance3d", L"DefaultInchTolerance2d",
                                    L"DefaultInchToleranceTessak"};

// Every test starts from nothing stored and the standard tolerance in memory.
class DefaultTolerance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null text removes the entry. This comes before the load below, which would otherwise
        // bring a value left by an earlier test back into memory.
        for (const wchar_t* entry : kEntries)
            utWriteProfileString(kSection, entry, nullptr);
        for (int kind = 0; kind < 3; ++kind)
            mcSetDefaultTolerance(mcStandardTolerance, false, false, kind);
        mcLoadDefaultTolerances();
    }
    void TearDown() override { SetUp(); }
};

// The setting round trip of the tolerances, run in the C locale and in a German one.
void CheckSetAndLoad()
{
    // storedInches is what must be held after the call, also when accepted is false: an out of
    // range value is limited and kept, and the return value reports it.
    struct Case {
        double value;
        bool inMM;
        int kind;
        bool accepted;
        double storedInches;
    };
    // The limits are 0.00004 and 0.02 inch. 0.5 mm gives 0.01968503937 inch and just fits, while 1
    // mm gives 0.03937 inch and is cut to 0.02.
    const Case cases[] = {
        {0.5, true, mcTolerance2d, true, 0.5 * 0.03937007874},
        {1.0, true, mcTolerance2d, false, 0.02},
        {0.001, false, mcTolerance3d, true, 0.001},
        {0.00001, false, mcToleranceVCarve, false, 0.00004},
        {-1.0, true, mcTolerance3d, false, 0.00004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.inMM ? " mm" : " in") << " kind " << c.kind);
        EXPECT_EQ(mcSetDefaultTolerance(c.value, c.inMM, true, c.kind), c.accepted);
        EXPECT_DOUBLE_EQ(mcGetDefaultTolerance(false, c.kind), c.storedInches);
        // The way back multiplies by 25.4, which is not the exact inverse of 0.03937007874: 0.5 mm
        // returns as 0.499999999998, so the expectation is built from the inches.
        EXPECT_DOUBLE_EQ(mcGetDefaultTolerance(true, c.kind), c.storedInches * 25.4);
        // Written in inches with ten decimals, and read back as written.
        EXPECT_NEAR(utGetProfileDouble(kSection, kEntries[c.kind], 1.0), c.storedInches, 1e-10);
        // Replaces the exact value in memory by the stored text. 0.01968503937 is stored as
        // 0.0196850394, hence the margin of 1e-10 below.
        mcLoadDefaultTolerances();
        EXPECT_NEAR(mcGetDefaultTolerance(false, c.kind), c.storedInches, 1e-10);
    }

    // Stored values out of range are limited when loaded, not refused.
    utWriteProfileDouble(kSection, kEntries[mcTolerance2d], 0.0);
    // Written straight to the profile, since mcSetDefaultTolerance would limit the value before
    // storing it.
    utWriteProfileDouble(kSection, kEntries[mcTolerance3d], 5.0);
    mcLoadDefaultTolerances();
    EXPECT_DOUBLE_EQ(mcGetDefaultTolerance(false, mcTolerance2d), 0.00004);
    EXPECT_DOUBLE_EQ(mcGetDefaultTolerance(false, mcTolerance3d), 0.02);
}
}  // namespace

TEST_F(DefaultTolerance, SetLimitsStoresInInchesAndLoadsBackLimited)
{
    CheckSetAndLoad();
}

TEST_F(DefaultTolerance, SetLimitsStoresInInchesAndLoadsBackLimitedUnderAGermanLocale)
{
    utScopedGermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale can be made on this machine";
    // Without a comma in force this test would only repeat the one before it.
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    CheckSetAndLoad();
}

TEST_F(DefaultTolerance, UnknownKindsAndNonNumbersStoreNothing)
{
    // A value other than the standard, so that the check after the refused calls can tell an
    // untouched value from a reset one.
    mcSetDefaultTolerance(0.001, false, true, mcTolerance2d);
    EXPECT_FALSE(mcSetDefaultTolerance(0.001, false, true, 3));
    EXPECT_FALSE(mcSetDefaultTolerance(0.001, false, true, -1));
    EXPECT_FALSE(mcSetDefaultTolerance(std::numeric_limits<double>::quiet_NaN(), false, true, mcTolerance2d));
    EXPECT_DOUBLE_EQ(mcGetDefaultTolerance(false, mcTolerance2d), 0.001);
    EXPECT_DOUBLE_EQ(mcGetDefaultTolerance(false, 3), mcStandardTolerance);
    EXPECT_DOUBLE_EQ(mcGetDefaultTolerance(true, 7), mcStandardTolerance * 25.4);

    // A stored text that is not a number, or "nan", gives no tolerance either.
    utWriteProfileString(kSection, kEntries[mcTolerance3d], L"nan");
    mcLoadDefaultTolerances();
    EXPECT_FALSE(std::isnan(mcGetDefaultTolerance(false, mcTolerance3d)));
}

TEST_F(DefaultTolerance, AMissingSettingKeepsTheValueInMemoryExactly)
{
    // Reading a missing entry through its default would round it to six decimals.
    mcSetDefaultTolerance(0.0123456789, false, false, mcToleranceVCarve);
    mcLoadDefaultTolerances();
    // Compared exactly, because a value rounded to six decimals would be 0.012346.
    EXPECT_EQ(mcGetDefaultTolerance(false, mcToleranceVCarve), 0.0123456789);
    EXPECT_EQ(mcGetDefaultTolerance(false, mcTolerance3d), mcStandardTolerance);
    EXPECT_FALSE(utProfileStringExists(kSection, kEntries[mcToleranceVCarve]));
}

TEST_F(DefaultTolerance, ResetWritesTheStandardForEveryKind)
{
    for (int kind = 0; kind < 3; ++kind)
        mcSetDefaultTolerance(0.01, false, true, kind);
    mcResetDefaultTolerances();
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(mcGetDefaultTolerance(false, kind), mcStandardTolerance) << kind;
        // The fallback of 1.0 lies far from the standard, so a missing entry fails here.
        EXPECT_NEAR(utGetProfileDouble(kSection, kEntries[kind], 1.0), mcStandardTolerance, 1e-10) << kind;
    }
}

TEST(DefaultToleranceCheck, NonDefaultMeansMoreThanOnePercentOffTheStandard)
{
    struct Case {
        double value;
        bool inMM;
        bool nonDefault;
    };
    // The standard is about 0.01 mm or 0.0003937 inch. 0.01005 mm is half a percent off and still
    // counts as default, 0.0102 mm is two percent off and does not.
    for (const Case c : {Case{0.01, true, false}, Case{0.01005, true, false}, Case{0.0102, true, true},
                         Case{0.0098, true, true}, Case{0.0003937, false, false}, Case{0.01, false, true},
                         Case{0.1, true, true}}) {
        EXPECT_EQ(mcIsNonDefaultTolerance(c.value, c.inMM, mcTolerance2d), c.nonDefault) << c.value;
        EXPECT_EQ(mcIsNonDefaultTolerance(c.value, c.inMM, 9), c.nonDefault) << c.value;
    }
}
