/*
 * Checks the two pieces of data that describe a font: the comma-separated description, written by
 * a font and parsed back, and the table of kerning pairs with its stored form. Both carry a
 * version number, and newer versions are refused.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <optional>

#include "platform/CException.h"
#include "text/tests/txtTestFont.h"
#include "text/txtFont.h"
#include "util/tests/utGermanLocale.h"

TEST(txtFontDescription, KindRunsIntoTheNameAndNumbersIgnoreTheLocale)
{
    for (bool german : {false, true}) {
        // The locale lasts for one round of the loop only, so the first round runs without it and
        // the second with it; both must give the same text.
        std::optional<utScopedGermanLocale> locale;
        if (german) {
            locale.emplace();
            ASSERT_TRUE(locale->Active());
            ASSERT_EQ(std::localeconv()->decimal_point[0], ',');  // the locale writes a comma
        }
        txtTestFont font(2.5, L"Boxes");
        const std::wstring d = font.GetDescription();
        // No comma stands between the kind 0 and the name, so the field meant for the name is
        // empty. Parsers of stored descriptions depend on this form.
        EXPECT_EQ(d, L"3,0Boxes,,2.5000,2.500000,2.500000,0.625000,1.000000,1.0000,0,400,0,1,0,") << german;
        txtFontDescription parsed;
        ASSERT_TRUE(txtParseFontDescription(d, parsed));
        EXPECT_EQ(parsed.version, 3);
        EXPECT_EQ(parsed.kind, 0);
        EXPECT_EQ(parsed.name, L"");  // the name went into the kind field
        EXPECT_DOUBLE_EQ(parsed.numbers[0], 2.5);
        // The numbers count from the size at index 0, so index 3 is the descent, a quarter of the
        // size 2.5.
        EXPECT_DOUBLE_EQ(parsed.numbers[3], 0.625);
        EXPECT_EQ(parsed.weight, 400);
        double size = 0, ascent = 0, descent = 0;
        ASSERT_TRUE(txtGetFontDescriptionSize(d, size, ascent, descent));
        EXPECT_DOUBLE_EQ(size, 2.5);
        EXPECT_DOUBLE_EQ(ascent, 2.5);
        EXPECT_DOUBLE_EQ(descent, 0.625);
    }
}

TEST(txtFontDescription, OlderVersionsDefaultTheLaterFieldsAndNewerAreRefused)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        int flag, weight;
        bool vertical;
    };
    // After the six numbers version 2 adds the flag and the weight, and version 3 the direction.
    // Fields that a version lacks become 0, 400 and false. The flag 5 in the third case is read as
    // 1.
    const Case cases[] = {
        {L"1,1,Stroke,2.0,1,1,0,1,1", true, 0, 400, false},
        {L"2,1,Stroke,2.0,1,1,0,1,1,1,700", true, 1, 700, false},
        {L"3,1,Stroke,2.0,1,1,0,1,1,5,700,1", true, 1, 700, true},
        {L"4,1,Stroke,2.0,1,1,0,1,1,0,400,0", false, 0, 400, false},
    };
    for (const Case& c : cases) {
        txtFontDescription d;
        EXPECT_EQ(txtParseFontDescription(c.text, d), c.ok) << c.text;
        // A refused description promises nothing about the fields, so they are not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(d.name, L"Stroke");
        EXPECT_DOUBLE_EQ(d.numbers[0], 2.0);
        EXPECT_EQ(d.flag, c.flag) << c.text;
        EXPECT_EQ(d.weight, c.weight) << c.text;
        EXPECT_EQ(d.vertical, c.vertical) << c.text;
    }
    double size = 0, ascent = 0, descent = 0;
    EXPECT_FALSE(txtGetFontDescriptionSize(L"", size, ascent, descent));
}

TEST(txtKerningPairs, LooksUpTheFirstPairScaledAndRoundTrips)
{
    txtKerningPairs pairs({{'A', 'V', -100}, {'A', 'V', 50}, {'T', 'o', -30}}, 0.5);
    // The first of the two A-V pairs counts: -100 times 0.5 is -50, and the later 50 is never
    // used. The order of the pairs must therefore survive storing.
    EXPECT_DOUBLE_EQ(pairs.GetKerning('A', 'V'), -50.0);
    EXPECT_DOUBLE_EQ(pairs.GetKerning('V', 'A'), 0.0);
    EXPECT_DOUBLE_EQ(pairs.GetKerning(0x10000, 'A'), 0.0);
    const auto bytes = txtArchiveBytes([&](CArchive& ar) { pairs.Serialize(ar); });
    // Version, count and scale take 4 + 4 + 8 bytes, and each pair takes 8.
    ASSERT_EQ(bytes.size(), 4u + 4 + 8 + 3 * 8);
    txtKerningPairs read;
    txtReadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetCount(), 3);
    EXPECT_DOUBLE_EQ(read.GetKerning('T', 'o'), -15.0);
}

TEST(txtKerningPairs, RefusesACountLargerThanTheStreamAndNewerVersions)
{
    std::vector<uint8_t> huge;
    txtPut32(huge, 1);
    txtPut32(huge, 0x7FFFFFFF);
    txtPutDouble(huge, 1.0);
    // Only four bytes follow the scale, less than one pair needs, so the count cannot be true.
    txtPut32(huge, 0);
    std::vector<uint8_t> newer;
    txtPut32(newer, 2);
    const std::pair<std::vector<uint8_t>, std::wstring> cases[] = {
        {huge, L"txtKerningPairs::Serialize - out of memory"},
        {newer, L"txtKerningPairs::Serialize - wrong version"},
    };
    for (const auto& [bytes, message] : cases) {
        txtKerningPairs read;
        try {
            txtReadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
            ADD_FAILURE() << "no error";
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), message);
        }
        // A failed read leaves the table empty rather than half filled.
        EXPECT_EQ(read.GetCount(), 0);
    }
}
