/*
 * Checks a list of cutting depths and the record that wraps it with last pass and stepdown
 * settings. The list is filled by dividing a total by a stepdown, by hand, from text or from an
 * archive; the record adds a separate last pass and saves itself as named parameters. Pass depths
 * are kept relative to a start depth held beside them. Refused calculations leave the list as it
 * was, while a failed text parse keeps the values read before it stopped. Text must come out the
 * same in a locale with decimal commas, and saved lengths must convert when the job's units
 * differ.
 */
#include "toolpath/mcToolpathDepths.h"
#include "toolpath/mcToolpathDepthData.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/tests/mcJobUnits.h"
#include "util/tests/utGermanLocale.h"
#include "util/utParameterObject.h"

namespace mcToolpathDepths_test {

using namespace archive_bytes;

namespace {
class Params : public utParameterObject {};

// Compares pass depths without the start depth. A wrong count ends this helper alone, not the test
// that called it.
void ExpectDepths(const mcToolpathDepths& d, std::vector<double> expected)
{
    ASSERT_EQ(d.GetCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < d.GetCount(); ++i)
        EXPECT_NEAR(d.GetPassDepth(i), expected[static_cast<size_t>(i)], 1e-12) << i;
}
}  // namespace

TEST(mcToolpathDepths, CalculateFromStepdownSpreadsTheDepth)
{
    // When exact is false the passes are equal: 10 / 3 needs 4, each 2.5. When it is true full
    // stepdowns come first and the rest last: 3, 6, 9, 10. A small excess earns no extra pass in
    // the equal form: 6.2 / 3 = 2.07 gives 2 passes of 3.1, slightly over the stepdown, while 3.5
    // / 3 = 1.17 gives 2 of 1.75. A total of 0 or less gives a single pass at 0.
    struct Case {
        double total, stepdown;
        bool exact;
        std::vector<double> expected;
    } cases[] = {
        {10, 3, false, {2.5, 5, 7.5, 10}},
        {10, 3, true, {3, 6, 9, 10}},
        {6.2, 3, false, {3.1, 6.2}},
        {6.2, 3, true, {3, 6, 6.2}},
        {3.03, 3, false, {3.03}},
        {3.04, 3, false, {3.04}},
        {3.5, 3, false, {1.75, 3.5}},
        {9, 3, true, {3, 6, 9}},
        {0, 3, false, {0}},
        {-2, 3, false, {0}},
    };
    for (const Case& c : cases) {
        mcToolpathDepths d;
        // A leftover that a successful calculation must replace, not add to.
        d.AddDepth(99);
        EXPECT_TRUE(d.CalculateFromStepdown(c.total, c.stepdown, c.exact)) << c.total;
        ExpectDepths(d, c.expected);
    }
    mcToolpathDepths d;
    // Has to survive the refused calls below, which must leave the list untouched.
    d.AddDepth(4);
    EXPECT_FALSE(d.CalculateFromStepdown(10, 0, false));
    EXPECT_FALSE(d.CalculateFromStepdown(10, -1, true));
    // More passes than a machine runs, counted without overflowing an int, and a depth of nan.
    for (double stepdown : {1e-9, 1e-300, 10.0 / 1001})
        EXPECT_FALSE(d.CalculateFromStepdown(10, stepdown, false)) << stepdown;
    EXPECT_FALSE(d.CalculateFromStepdown(std::nan(""), 1, false));
    ExpectDepths(d, {4});
    // 10 / 0.01 gives 1000 passes, which is still accepted; the 1001 tried above is refused.
    EXPECT_TRUE(d.CalculateFromStepdown(10, 0.01, true));
    EXPECT_EQ(d.GetCount(), 1000);
}

TEST(mcToolpathDepths, ListOperations)
{
    mcToolpathDepths d;
    EXPECT_EQ(d.GetLastDepth(), 0.0);
    EXPECT_EQ(d.FindNearest(3), -1);
    EXPECT_TRUE(d.AddDepth(5));
    // Differs from 5 by only 0.000005, so it counts as a duplicate and is not added.
    EXPECT_FALSE(d.AddDepth(5.000005));
    EXPECT_TRUE(d.AddDepth(2));
    EXPECT_TRUE(d.AddDepth(8));
    d.SetStartDepth(1.5);
    // GetDepth adds the start depth, 5 + 1.5, unlike GetPassDepth.
    EXPECT_EQ(d.GetDepth(0), 6.5);
    EXPECT_EQ(d.GetLastDepth(), 9.5);
    EXPECT_TRUE(d.HasDepth(2.05, 0.1));
    EXPECT_FALSE(d.HasDepth(3.5, 0.1));  // the start depth plays no part

    // Refused in turn: an index past the end, a negative index, a negative depth, and a depth too
    // close to the 2 held at another index.
    EXPECT_FALSE(d.SetDepth(3, 1));
    EXPECT_FALSE(d.SetDepth(-1, 1));
    EXPECT_FALSE(d.SetDepth(0, -1));
    EXPECT_FALSE(d.SetDepth(0, 2.000001));
    EXPECT_TRUE(d.SetDepth(0, 5.000001));  // near its own old value is fine
    EXPECT_TRUE(d.SetDepth(0, 4));

    d.Sort();
    ExpectDepths(d, {2, 4, 8});
    EXPECT_EQ(d.FindNearest(3), 0);  // equally near 2 and 4: the first
    EXPECT_EQ(d.FindNearest(7), 2);

    // Assignment must drop the copy's own depth and bring the start depth along.
    mcToolpathDepths copy;
    copy.AddDepth(1);
    copy = d;
    ExpectDepths(copy, {2, 4, 8});
    EXPECT_EQ(copy.GetStartDepth(), 1.5);
}

TEST(mcToolpathDepths, DepthTextIsCLocaleAndCountMustMatch)
{
    mcToolpathDepths d;
    d.AddDepth(1.5);
    d.AddDepth(3);
    EXPECT_EQ(d.FormatDepthValues(), L"1.5000;3.0000;");
    {
        utScopedGermanLocale german;
        // The locale may not be installed. Where it is, the probe proves that plain printf really
        // writes a comma, so the checks below mean something.
        if (german.Active()) {
            char probe[16];
            std::snprintf(probe, sizeof probe, "%.1f", 1.5);
            ASSERT_STREQ(probe, "1,5");
        }
        EXPECT_EQ(d.FormatDepthValues(), L"1.5000;3.0000;");
        mcToolpathDepths back;
        // The last argument scales each value read: 1.5 and 3 become 3 and 6.
        EXPECT_TRUE(back.ParseDepthValues(2, L"1.5000;3.0000;", 2.0));
        ExpectDepths(back, {3, 6});
    }
    // The count is compared with what was read, so a mismatch fails but keeps the values. A count
    // of 0 or less reads nothing and succeeds, even with text present.
    struct Case {
        int count;
        const wchar_t* text;
        bool ok;
        std::vector<double> values;
    } cases[] = {
        {0, L"1;2;", true, {}},
        {-5, L"", true, {}},
        {2, L"1;2", false, {1}},         // the last value without its ";" is not read
        {2, L"1;2;3;", false, {1, 2, 3}},
        {3, L"1;;2;", false, {1}},       // parsing stops at an empty piece
        {1000000000, L"1;", false, {1}},  // a huge count sizes nothing
        {2, L"1;abc;", false, {1}},
        {2, L"1;nan;", false, {1}},
        {1, L" 2.25;", true, {2.25}},
    };
    for (const Case& c : cases) {
        mcToolpathDepths p;
        EXPECT_EQ(p.ParseDepthValues(c.count, c.text, 1.0), c.ok) << c.text;
        ExpectDepths(p, c.values);
    }
}

TEST(mcToolpathDepths, StoredFormVersion2)
{
    mcToolpathDepths d;
    d.AddDepth(1.5);
    d.AddDepth(3);
    d.SetStartDepth(0.5);
    const Bytes bytes = Store([&](CArchive& ar) { d.Serialize(ar); });
    // The layout is version, count, the pass depths, then the start depth.
    EXPECT_EQ(bytes, Cat({Le32(2), Le32(2), F64(1.5), F64(3), F64(0.5)}));

    mcToolpathDepths back;
    Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ExpectDepths(back, {1.5, 3});
    EXPECT_EQ(back.GetStartDepth(), 0.5);

    // Version 1 ends after the depths, so the start depth stays 0.
    mcToolpathDepths v1;
    Load(Cat({Le32(1), Le32(1), F64(4)}), [&](CArchive& ar) { v1.Serialize(ar); });
    ExpectDepths(v1, {4});
    EXPECT_EQ(v1.GetStartDepth(), 0.0);

    mcToolpathDepths bad;
    // An unknown version and a bad count raise different exceptions. The counts are the largest
    // int and -1, with just one value behind them; the list must stay empty after each failure.
    EXPECT_THROW(Load(Cat({Le32(3), Le32(0), F64(0)}), [&](CArchive& ar) { bad.Serialize(ar); }), PersistError);
    EXPECT_THROW(Load(Cat({Le32(2), Le32(0x7FFFFFFF), F64(0)}), [&](CArchive& ar) { bad.Serialize(ar); }), CArchiveException);
    EXPECT_THROW(Load(Cat({Le32(2), Le32(0xFFFFFFFF), F64(0)}), [&](CArchive& ar) { bad.Serialize(ar); }), CArchiveException);
    EXPECT_TRUE(bad.IsEmpty());
}

TEST(mcToolpathDepthData, CalculatePasses)
{
    mcToolpathDepthData d;
    d.m_useLastPassThickness = true;
    d.m_lastPassThickness = 1;
    // The last pass is taken off first: 10 - 1 = 9 splits into 3, 6, 9, and then 10 is added.
    EXPECT_TRUE(d.CalculatePasses(10, 3));
    ExpectDepths(d.m_depths, {3, 6, 9, 10});
    EXPECT_TRUE(d.m_calculated);

    d.m_keepToolStepdown = true;  // the last pass turns exact stepdowns off
    d.m_lastPassThickness = 2;
    // 10 - 2 = 8 is split into three equal passes of 2.67; exact stepdowns would have given 3, 6,
    // 8.
    EXPECT_TRUE(d.CalculatePasses(10, 3));
    ExpectDepths(d.m_depths, {2.6666666666666665, 5.333333333333333, 8, 10});

    // A last pass as thick as the cut leaves nothing to split, which gives a pass at 0 before the
    // one at 10.
    d.m_lastPassThickness = 10;
    EXPECT_TRUE(d.CalculatePasses(10, 3));
    ExpectDepths(d.m_depths, {0, 10});

    mcToolpathDepthData e;
    e.m_useLastPassThickness = true;
    // Thicker than the cut of 10, so the calculation fails and falls back to one pass at full
    // depth.
    e.m_lastPassThickness = 12;
    EXPECT_FALSE(e.CalculatePasses(10, 3));
    ExpectDepths(e.m_depths, {10});
    EXPECT_FALSE(e.m_calculated);
    // Too many passes: none, rather than the whole depth in one after the last pass.
    e.m_lastPassThickness = 1;
    EXPECT_FALSE(e.CalculatePasses(10, 1e-6));
    EXPECT_TRUE(e.m_depths.IsEmpty());
    e.m_lastPassThickness = 12;
    // With the last pass off its thickness of 12 no longer matters, and exact stepdowns apply.
    e.m_useLastPassThickness = false;
    e.m_keepToolStepdown = true;
    EXPECT_TRUE(e.CalculatePasses(10, 3));
    ExpectDepths(e.m_depths, {3, 6, 9, 10});
    EXPECT_FALSE(e.CalculatePasses(10, 0));
    ExpectDepths(e.m_depths, {10});
}

TEST(mcToolpathDepthData, KeysRoundTripInEitherLocale)
{
    mcScopedJobUnits mm(true);
    mcToolpathDepthData d;
    d.m_depths.AddDepth(1.5);
    d.m_depths.AddDepth(3);
    d.m_depths.SetStartDepth(2);
    d.m_useLastPassThickness = true;
    d.m_lastPassThickness = 0.5;
    d.m_keepToolStepdown = true;
    EXPECT_FALSE(d.WriteParameters(nullptr));
    // Writing and reading both happen inside one pass of the loop, so each locale is tested on
    // text it produced itself.
    for (bool german : {false, true}) {
        std::unique_ptr<utScopedGermanLocale> locale;
        if (german)
            locale = std::make_unique<utScopedGermanLocale>();
        Params p;
        ASSERT_TRUE(d.WriteParameters(&p));
        EXPECT_EQ(p.GetInt(L"_mctddVersion", 0), 1);
        EXPECT_TRUE(p.GetBool(L"_mctddInMM", false));
        EXPECT_EQ(p.GetInt(L"_mctddNumPasses", 0), 2);
        EXPECT_EQ(p.GetString(L"_mctddDepthValues", L""), L"1.5000;3.0000;");
        EXPECT_EQ(p.GetParameterList().GetCount(), 8u);
        EXPECT_TRUE(mcToolpathDepthData::HasDepthParameters(&p));

        mcToolpathDepthData back;
        EXPECT_TRUE(back.ReadParameters(&p));
        // Reading marks the depths as calculated although no calculation ran here.
        EXPECT_TRUE(back.m_calculated);
        EXPECT_FALSE(back.m_readFailed);
        ExpectDepths(back.m_depths, {1.5, 3});
        EXPECT_EQ(back.m_depths.GetStartDepth(), 2.0);
        EXPECT_TRUE(back.m_useLastPassThickness);
        EXPECT_TRUE(back.m_keepToolStepdown);
        EXPECT_EQ(back.m_lastPassThickness, 0.5);
    }
}

TEST(mcToolpathDepthData, ReadingConvertsUnitsAndFailsOnABadCount)
{
    Params p;
    {
        // The inner scope ends the inch units before the job switches to mm, so the parameters are
        // written in one unit and read in the other.
        mcScopedJobUnits inch(false);
        mcToolpathDepthData d;
        d.m_depths.AddDepth(0.5);
        d.m_depths.AddDepth(1);
        d.m_depths.SetStartDepth(0.25);
        d.m_lastPassThickness = 0.1;
        d.WriteParameters(&p);
    }
    mcScopedJobUnits mm(true);
    mcToolpathDepthData back;
    ASSERT_TRUE(back.ReadParameters(&p));
    // Inches become mm at 25.4: 0.5 gives 12.7 and 1 gives 25.4. The start depth and last pass
    // thickness convert too.
    ExpectDepths(back.m_depths, {12.7, 25.4});
    EXPECT_DOUBLE_EQ(back.m_depths.GetStartDepth(), 6.35);
    EXPECT_DOUBLE_EQ(back.m_lastPassThickness, 2.54);

    // The saved pass count is still 2, so three values no longer match it.
    p.SetString(L"_mctddDepthValues", L"1;2;3;");
    EXPECT_FALSE(back.ReadParameters(&p));
    EXPECT_TRUE(back.m_readFailed);
    EXPECT_EQ(back.m_depths.GetCount(), 3);  // what was read stays

    // Only the version is there: every other key is added with the record's values.
    Params bare;
    bare.SetInt(L"_mctddVersion", 1);
    mcToolpathDepthData fresh;
    fresh.m_lastPassThickness = 4;
    EXPECT_TRUE(fresh.ReadParameters(&bare));
    EXPECT_TRUE(fresh.m_depths.IsEmpty());
    EXPECT_EQ(bare.GetParameterList().GetCount(), 8u);
    EXPECT_EQ(bare.GetDouble(L"_mctddLastPassThickness", 0), 4.0);
    // The fallback "x" tells an added empty value from a missing key.
    EXPECT_EQ(bare.GetString(L"_mctddDepthValues", L"x"), L"");

    // Without the version key nothing is read and, unlike above, no keys are added.
    Params none;
    mcToolpathDepthData missing;
    EXPECT_FALSE(missing.ReadParameters(&none));
    EXPECT_FALSE(missing.ReadParameters(nullptr));
    EXPECT_TRUE(missing.m_readFailed);
    EXPECT_TRUE(none.GetParameterList().IsEmpty());
}

}  // namespace mcToolpathDepths_test
