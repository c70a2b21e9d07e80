/*
 * Checks how the sequencing and tab settings are parsed, copied and stored. Sequencing options
 * travel as one text, a version, a count and the option numbers, which goes to a parameter object
 * or to a registry section and is parsed again on loading. A read from a parameter object can also
 * write to it, since keys that are missing are added. Tab settings follow the same two routes but
 * carry a length, so there the job units in force matter.
 */
#include "geometry/mcSequencingData.h"
#include "toolpath/mcTabsData.h"

#include <gtest/gtest.h>

#include "geometry/vdContour.h"
#include "toolpath/tests/mcJobUnits.h"
#include "util/tests/utGermanLocale.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"

namespace mcSequencingData_test {

namespace {
class Params : public utParameterObject {};
using Options = std::vector<int>;
}  // namespace

TEST(mcSequencingData, ParsesTheOptionText)
{
    // The numbers 11 and -1 are refused, and so is a piece with a trailing space. A failure also
    // drops what was read before it: V1|2|0|-1| leaves no options, not 0. A repeated option is
    // kept once.
    struct Case {
        const wchar_t* text;
        bool ok;
        Options options;
    } cases[] = {
        {L"V1|3|0|2|6|", true, {0, 2, 6}},
        {L"V1|2|6|6|", true, {6}},
        {L"V1|0|", true, {}},
        {L"V1|5|8|", true, {8}},           // the count is not checked against the options
        {L"V1|3|0|2|6", true, {0, 2, 6}},  // the end of the text ends the list too
        {L"V1|2|0||8|", true, {0}},        // an empty piece ends it
        {L"V2|1|0|", false, {}},
        {L"X1|1|0|", false, {}},
        {L"", false, {}},
        {L"V|1|0|", false, {}},
        {L"V1|", false, {}},
        {L"V1|1|11|", false, {}},
        {L"V1|2|0|-1|", false, {}},
        {L"V1|2|0|x|", false, {}},
        {L"V1|2|0|2 |", false, {}},
    };
    for (const Case& c : cases) {
        mcSequencingData d;
        EXPECT_EQ(d.ParseOptions(c.text), c.ok) << c.text;
        EXPECT_EQ(d.GetOptions(), c.options) << c.text;
    }
    mcSequencingData d;
    d.SetOption(8, true);
    EXPECT_TRUE(d.ParseOptions(L"V1|1|0|"));  // parsing adds to what is there
    EXPECT_EQ(d.GetOptions(), (Options{8, 0}));
    // The failed parse clears the options that were there before the call as well.
    EXPECT_FALSE(d.ParseOptions(L"V1|1|12|"));
    EXPECT_TRUE(d.IsEmpty());
}

TEST(mcSequencingData, DefaultsFormattingAndCopies)
{
    struct Case {
        int kind;
        Options options;
    } cases[] = {{0, {0}}, {1, {2}}, {2, {6}}, {3, {}}, {4, {0, 2, 6}}, {-1, {}}};
    for (const Case& c : cases) {
        mcSequencingData d;
        // Option 10 must be gone afterwards: setting the defaults replaces the list, whereas
        // parsing adds to it. Unknown kinds such as -1 leave it empty.
        d.SetOption(10, true);
        d.SetDefaultOptions(c.kind);
        EXPECT_EQ(d.GetOptions(), c.options) << c.kind;
    }
    mcSequencingData d;
    // An empty list still writes its count, because the parser refuses a text that stops after the
    // version.
    EXPECT_EQ(d.FormatOptions(), L"V1|0|");
    d.SetDefaultOptions(4);
    EXPECT_EQ(d.FormatOptions(), L"V1|3|0|2|6|");

    UUID id;
    utCreateUuid(id);
    d.SetSequenceContourUuid(id);
    vdContour* contour = vdContour::CreateCircle(0, 0, 10, 0.001, 0);
    ASSERT_NE(contour, nullptr);
    // The test does not delete the contour after handing it over; the pointer is kept to compare
    // the copies with.
    d.SetSequenceContour(contour);

    mcSequencingData copy;
    // An option the source lacks, to show that CopyFrom replaces the list and does not merge.
    copy.SetOption(8, true);
    copy.CopyFrom(d);
    EXPECT_EQ(copy.GetOptions(), (Options{0, 2, 6}));
    EXPECT_TRUE(utIsEqualUuid(copy.GetSequenceContourUuid(), id));
    ASSERT_NE(copy.GetSequenceContour(), nullptr);
    EXPECT_NE(copy.GetSequenceContour(), contour);  // a clone, owned by the copy
    EXPECT_NEAR(copy.GetSequenceContour()->GetLength(), contour->GetLength(), 1e-9);

    const mcSequencingData constructed(d);
    // Copy construction has to clone as well, or two records would own the same contour.
    EXPECT_NE(constructed.GetSequenceContour(), contour);
    EXPECT_EQ(constructed.GetOptions(), d.GetOptions());

    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetSequenceContour(), nullptr);
    EXPECT_TRUE(utIsNilUuid(copy.GetSequenceContourUuid()));
}

TEST(mcSequencingData, ParameterKeys)
{
    mcSequencingData d;
    d.SetDefaultOptions(4);
    UUID id;
    utCreateUuid(id);
    d.SetSequenceContourUuid(id);
    Params p;
    EXPECT_FALSE(d.WriteParameters(nullptr));
    ASSERT_TRUE(d.WriteParameters(&p));
    EXPECT_TRUE(mcHasSequencingParameters(&p));
    EXPECT_EQ(p.GetInt(L"_mcsdVersion", 0), 1);
    EXPECT_EQ(p.GetString(L"_mcsdSequenceOptions", L""), L"V1|3|0|2|6|");
    EXPECT_EQ(p.GetParameterList().GetCount(), 4u);

    mcSequencingData back;
    back.SetOption(8, true);
    ASSERT_TRUE(back.ReadParameters(&p));
    // The 8 set before is gone, so reading starts from an empty list although ParseOptions alone
    // would add to it.
    EXPECT_EQ(back.GetOptions(), (Options{0, 2, 6}));
    EXPECT_TRUE(utIsEqualUuid(back.GetSequenceContourUuid(), id));

    // A bad option text still reads: the record is left with nothing.
    p.SetString(L"_mcsdSequenceOptions", L"V1|1|99|");
    EXPECT_TRUE(back.ReadParameters(&p));
    EXPECT_TRUE(back.IsEmpty());

    Params versionOnly;
    versionOnly.SetInt(L"_mcsdVersion", 1);
    // The version key is enough for a successful read. The missing keys are then created with an
    // empty text and a nil id.
    EXPECT_TRUE(back.ReadParameters(&versionOnly));
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_TRUE(versionOnly.HasParameter(L"_mcsdSequenceOptions", utParamString));
    // The fallback differs from the expected value, so an empty answer proves that the key is
    // really stored.
    EXPECT_EQ(versionOnly.GetString(L"_mcsdSequenceOptions", L"x"), L"");
    UUID stored;
    // A fresh id serves as the fallback for the same reason: a nil result can come only from the
    // stored key.
    utCreateUuid(stored);
    stored = versionOnly.GetGuid(L"_mcsdSequenceContourUUID", stored);
    EXPECT_TRUE(utIsNilUuid(stored));

    Params empty;
    back.SetOption(2, true);
    // Without a version key nothing happens on either side: the record keeps its options and the
    // object gets no keys.
    EXPECT_FALSE(back.ReadParameters(&empty));
    EXPECT_FALSE(mcHasSequencingParameters(&empty));
    EXPECT_FALSE(mcHasSequencingParameters(nullptr));
    EXPECT_EQ(back.GetOptions(), (Options{2}));
    EXPECT_TRUE(empty.GetParameterList().IsEmpty());
}

TEST(mcSequencingData, Registry)
{
    mcSequencingData d;
    d.SetOption(8, true);
    d.SetOption(0, true);
    d.SaveToRegistry(L"");
    d.SaveToRegistry(L"SeqTestForm");
    // Options are saved in the order they were added, not sorted.
    EXPECT_EQ(utGetProfileString(L"SeqTestForm", L"sequencingSequenceOptions", L""), L"V1|2|8|0|");
    EXPECT_EQ(utGetProfileInt(L"SeqTestForm", L"sequencingVersion", 0), 1);

    mcSequencingData back;
    back.SetOption(6, true);
    back.LoadFromRegistry(L"NoSuchSeqSection");
    back.LoadFromRegistry(L"");
    // A section that is missing or has no name leaves the record as it was.
    EXPECT_EQ(back.GetOptions(), (Options{6}));
    back.LoadFromRegistry(L"SeqTestForm");
    EXPECT_EQ(back.GetOptions(), (Options{8, 0}));
}

TEST(mcTabsData, ParametersConvertTheDistanceAndTheRegistryKeepsIt)
{
    Params p;
    {
        mcScopedJobUnits mm(true);
        mcTabsData d;
        EXPECT_EQ(d.m_tabDistance, 200.0);
        d.m_autoType = 1;
        d.m_numTabs = 3;
        d.m_minNumTabs = 2;
        d.m_maxNumTabs = 7;
        d.m_tabAtStart = false;
        EXPECT_FALSE(d.WriteParameters(nullptr));
        ASSERT_TRUE(d.WriteParameters(&p));
        // It is created after the parameters are written and ends with the block, so it affects
        // this save alone.
        utScopedGermanLocale german;  // the settings file must still get a decimal point
        d.SaveToRegistry(L"TabsTestForm");
    }
    EXPECT_EQ(utGetProfileString(L"TabsTestForm", L"tabsTabDistance", L""), L"200.0000000000");
    const wchar_t* order[] = {L"tabsVersion", L"tabsInMM", L"tabsAutoType", L"tabsNumTabs",
                              L"tabsMinNumTabs", L"tabsMaxNumTabs", L"tabsTabDistance", L"tabsTabAtStart"};
    // This has to stop the test on failure, since the loop below indexes all eight entries.
    ASSERT_EQ(p.GetParameterList().GetCount(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(p.GetParameterList().GetAt(i)->GetName(), order[i]);

    mcScopedJobUnits inch(false);
    mcTabsData back;
    EXPECT_EQ(back.m_tabDistance, 8.0);
    ASSERT_TRUE(back.ReadParameters(&p));
    // Parameters are converted to the job's units: 200 mm / 25.4 = 7.874 inches.
    EXPECT_NEAR(back.m_tabDistance, 7.874015748, 1e-9);
    EXPECT_EQ(back.m_autoType, 1);
    EXPECT_EQ(back.m_numTabs, 3);
    EXPECT_EQ(back.m_minNumTabs, 2);
    EXPECT_EQ(back.m_maxNumTabs, 7);
    EXPECT_FALSE(back.m_tabAtStart);

    mcTabsData fromRegistry;
    fromRegistry.LoadFromRegistry(L"TabsTestForm");
    // The registry route does not convert, so the 200 saved in a millimetre job comes back as 200
    // in an inch job.
    EXPECT_EQ(fromRegistry.m_tabDistance, 200.0);
    EXPECT_EQ(fromRegistry.m_maxNumTabs, 7);
    mcTabsData untouched;
    untouched.m_tabDistance = 1.2345678;
    untouched.LoadFromRegistry(L"NoSuchTabsSection");
    EXPECT_EQ(untouched.m_tabDistance, 1.2345678);

    // No version key: read anyway, every key added with the record's values.
    Params bare;
    mcTabsData fresh;
    // This differs from mcSequencingData, which refuses an object without a version. The 7 keys
    // added are one fewer than WriteParameters stores.
    EXPECT_TRUE(fresh.ReadParameters(&bare));
    EXPECT_EQ(bare.GetParameterList().GetCount(), 7u);
    EXPECT_EQ(bare.GetDouble(L"tabsTabDistance", 0), 8.0);
    EXPECT_FALSE(fresh.ReadParameters(nullptr));
}

}  // namespace mcSequencingData_test
