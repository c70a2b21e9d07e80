/*
 * Checks the conversions between numbers and the text shown to or typed by a user: fixed decimals,
 * lengths in job units, grouped readable numbers, times and edit fields. Formatting rounds to the
 * given decimals first and then cuts trailing zeros down to a minimum. Parsing never reports an
 * error; unreadable text comes back as 0. The length test without explicit units switches the
 * shared test services and puts them back.
 */
#include "util/utNumberFormat.h"

#include <gtest/gtest.h>

#include "util/tests/utTestAppServices.h"

#include <cwchar>
#include <limits>
#include <string>

TEST(utFormatDouble, CutsTrailingZerosDownToTheMinimum)
{
    // With 3 decimals 2.0 is first "2.000"; a minimum of 1 cuts it to "2.0", and a minimum of 0
    // removes the point as well, giving "2".
    struct Case { double value; int width, decimals, minimum; const wchar_t* text; };
    const Case cases[] = {
        {2.0, 1, 3, 1, L"2.0"},
        {2.0, 1, 3, 0, L"2"},
        {2.5, 1, 3, 1, L"2.5"},
        {1234.5678, 0, 3, 1, L"1234.568"},
        {2.0, 1, 0, 0, L"2"},
        {-0.0004, 1, 3, 1, L"-0.0"},       // the sign of the rounded value stays
        {2e15, 1, 3, 1, L"0.0"},            // out of range prints as 0
        {-2e15, 1, 3, 1, L"0.0"},
        {1e15, 0, 0, 0, L"1000000000000000"},
        {0.12345, 0, 4, 1, L"0.1235"},
        {1.5, 8, 3, 3, L"   1.500"},        // right-aligned in the field width, no cut at the minimum
        {100.0, 1, 2, 0, L"100"},           // zeros before the point are never cut
        {3.0, 1, 3, 5, L"3.000"},           // a minimum above the decimals keeps the text whole
    };
    // Building a std::wstring compares characters; two plain wchar_t pointers would be compared by
    // address.
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(utFormatDouble(c.value, c.width, c.decimals, c.minimum)), c.text)
            << c.value << " " << c.width << " " << c.decimals << " " << c.minimum;
}

TEST(utFormatDouble, StaysInsideItsBufferForAnyArguments)
{
    // Width and decimals both ask for far more, but the text ends at 99 characters.
    EXPECT_EQ(std::wstring(utFormatDouble(-1e15, 500, 500, 500)).size(), 99u);
    // Not-a-number prints as zero, like the out-of-range values above.
    EXPECT_EQ(std::wstring(utFormatDouble(std::numeric_limits<double>::quiet_NaN(), 0, 2, 1)), L"0.0");
}

TEST(utFormatLength, UsesThreeDecimalsInMillimetresAndFourInInches)
{
    // The flag is true for metric: 0.12345 gives "0.123" with it and "0.1235" without.
    EXPECT_EQ(std::wstring(utFormatLength(25.4, true)), L"25.4");
    EXPECT_EQ(std::wstring(utFormatLength(1.0, false)), L"1.0");
    EXPECT_EQ(std::wstring(utFormatLength(0.12345, false)), L"0.1235");
    EXPECT_EQ(std::wstring(utFormatLength(0.12345, true)), L"0.123");
}

TEST(utFormatLength, FollowsTheJobUnitsWhenNoneAreGiven)
{
    utTestAppServices& job = TestAppServices();
    // Kept to restore the units at the end, since other tests use the same services. The checks
    // between are EXPECT, which carry on after a failure, so the restore is still reached.
    const bool metric = job.IsJobMetric();
    job.SetJobMetric(true);
    EXPECT_EQ(std::wstring(utFormatLength(0.12345)), L"0.123");
    job.SetJobMetric(false);
    EXPECT_EQ(std::wstring(utFormatLength(0.12345)), L"0.1235");
    job.SetJobMetric(metric);
}

TEST(utReadableNumber, WritesNumbersAsAPersonReadsThemWithoutAnExponent)
{
    // Large values keep about six significant digits, so 100000 / 25.4 = 3937.0079 becomes
    // "3,937.01" and 99999.99 rounds up to "100,000". Tiny ones keep their first significant
    // digit: 0.001 / 25.4 = 0.0000394 becomes "0.00004". Negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},          {-0.0, "0"},           {0.001, "0.001"},         {0.001 / 25.4, "0.00004"},
        {2.54, "2.54"},      {18.0, "18"},          {999.0, "999"},           {1000.0, "1,000"},
        {200000.0, "200,000"}, {2000000.0, "2,000,000"}, {100000.0 / 25.4, "3,937.01"}, {-1234.5, "-1,234.5"},
        {99999.99, "100,000"}, {1e-9, "0.000000001"}, {-0.0000001234, "-0.0000001"}, {123.456789, "123.457"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(utReadableNumber(c.value), c.text);
    }
    EXPECT_EQ(utReadableNumberW(200000.0), L"200,000");
}

TEST(utFormatSeconds, WritesHoursMinutesSeconds)
{
    // 3725 = 1 * 3600 + 2 * 60 + 5. Hours do not wrap at a day and may take three digits.
    EXPECT_EQ(utFormatSeconds(3725), L"01:02:05");
    EXPECT_EQ(utFormatSeconds(0), L"00:00:00");
    EXPECT_EQ(utFormatSeconds(100 * 3600), L"100:00:00");
}

TEST(utParseEditDouble, ReadsWhatAFieldHolds)
{
    struct Case { const wchar_t* text; double value; bool trimmed; };
    const Case cases[] = {
        {L"-.5", -0.5, false},
        {L"  12.5   ", 12.5, true},
        {L"1e3", 1000.0, false},
        {L"abc", 0.0, false},
        {L"--5", 0.0, false},      // a second sign
        {L",5", 0.0, false},       // allowed before the digit, but nothing to read
        {L"+.5", 0.5, false},
        {L"", 0.0, false},
        {L"   ", 0.0, false},
        {L"7mm", 7.0, false},      // what follows the number is ignored
        {L"x7", 0.0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so a call that leaves it unset fails. A
        // field of spaces alone reports false, unlike "  12.5   ".
        bool trimmed = !c.trimmed;
        // The wide text is narrowed character by character for the failure message, which works
        // because the cases are plain ASCII.
        EXPECT_DOUBLE_EQ(utParseEditDouble(c.text, &trimmed), c.value) << '"' << std::string(c.text, c.text + wcslen(c.text)) << '"';
        EXPECT_EQ(trimmed, c.trimmed) << std::string(c.text, c.text + wcslen(c.text));
    }
}

TEST(utParseEditInt, ReadsAWholeNumberOrZero)
{
    EXPECT_EQ(utParseEditInt(L"  42 "), 42);
    EXPECT_EQ(utParseEditInt(L"-7x"), -7);
    EXPECT_EQ(utParseEditInt(L""), 0);
    EXPECT_EQ(utParseEditInt(L"abc"), 0);
    // Too large for an int: the result is 0, not the nearest limit.
    EXPECT_EQ(utParseEditInt(L"99999999999"), 0);
}

TEST(utEditDoubleText, UsesTheUnitsDefaultForANegativeDecimalsCount)
{
    // A count of -1 picks 3 decimals for metric and 4 for inches.
    EXPECT_EQ(utEditDoubleText(1.23456, true, -1), L"1.235");
    EXPECT_EQ(utEditDoubleText(1.23456, false, -1), L"1.2346");
    EXPECT_EQ(utEditDoubleText(2.0, true, 2), L"2.0");
    // What rounds to nothing shows without a sign; a real negative keeps it.
    EXPECT_EQ(utEditDoubleText(-0.0, true, 1), L"0.0");
    // Unlike utFormatDouble, which prints -0.0004 as "-0.0", the edit text drops the sign once the
    // rounded value is zero.
    EXPECT_EQ(utEditDoubleText(-1e-12, true, -1), L"0.0");
    EXPECT_EQ(utEditDoubleText(-0.5, true, 1), L"-0.5");
}
