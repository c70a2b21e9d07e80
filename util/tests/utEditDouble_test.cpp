/*
 * Checks how text typed into a number field turns into a value, a kind of refusal and a message
 * for the user. Each table row runs one text through utReadEditNumber with one of the ranges built
 * beforehand, and all parts of the result are compared. The messages depend on the string table
 * that utScopedStrings puts in place, so that object has to outlive the calls. The last test
 * repeats a few readings with no strings, where built-in English must take over.
 */
#include "util/utEditDouble.h"

#include <gtest/gtest.h>

#include <cmath>

#include "util/tests/utTestStrings.h"

TEST(utReadEditNumber, TakesANumberOrSaysWhyNot)
{
    utScopedStrings strings(utShippedEnglishStrings());
    // Without strings the reasons come from built-in English, as the last test shows, so a missing
    // string file could otherwise go unnoticed.
    ASSERT_FALSE(utGetString(1201).empty()) << "the shipped strings are not found";
    const utNumberRange radius = utNumberRange::Size(L"Radius", true);
    // The same limit as for radius, given in inches: 100,000 mm / 25.4 is about 3937.008, hence
    // "3,937 inches" in the message and the refusal of 4000.
    const utNumberRange inchRadius = utNumberRange::Size(L"Radius", false);
    const utNumberRange x = utNumberRange::Position(L"Centre X", true);
    const utNumberRange angle = utNumberRange::Angle(L"Angle");
    utNumberRange emptyOk = utNumberRange::Any(L"Offset");
    emptyOk.emptyTaken = true;
    utNumberRange ownMessage = utNumberRange::Size(L"Width", true);
    // String 960 replaces the general "must be above" message when the value is too low.
    ownMessage.lowReasonId = 960;
    utNumberRange count = utNumberRange::Any(L"Number of tabs");
    count.low = 1;
    count.high = 100;
    count.whole = true;
    const utNumberRange depth = utNumberRange::Depth(L"Cut depth", true);

    using R = utNumberRefusal;
    struct Case {
        const wchar_t* text;
        const utNumberRange* range;
        // Checked for refused text too: it is the number the text starts with, such as 12 for
        // "12abc", or 0 when it starts with none.
        double value;
        R refusal;
        const wchar_t* reason;
    };
    // Text left over after the number decides the refusal: an operator, as in "2*3" or "W/2",
    // makes it a calculation, other leftovers make it not a number. In "1,000.5" the comma is the
    // decimal sign, so 1.000 is read and ".5" is left over. Upper limits are inclusive: 100000
    // passes and 100000.001 does not. "1e999" overflows to infinity and counts as too high. A long
    // text is quoted up to 24 characters, followed by dots.
    const Case cases[] = {
        {L"12.5", &radius, 12.5, R::None, L""},
        {L"  12.5\t", &radius, 12.5, R::None, L""},
        {L"+.5", &radius, 0.5, R::None, L""},
        {L"5.", &radius, 5.0, R::None, L""},
        {L"1e3", &radius, 1000.0, R::None, L""},
        {L"2,5", &radius, 2.5, R::None, L""},  // a decimal comma, as the calculator reads it
        {L"-0", &x, 0.0, R::None, L""},
        {L"-12.25", &x, -12.25, R::None, L""},
        {L"", &radius, 0.0, R::Empty, L"Radius: type a number."},
        {L"   ", &radius, 0.0, R::Empty, L"Radius: type a number."},
        {L"-", &radius, 0.0, R::Empty, L"Radius: type a number."},  // a number begun
        {L"", &emptyOk, 0.0, R::None, L""},
        {L"abc", &radius, 0.0, R::NotANumber, L"Radius: \"abc\" is not a number."},
        {L"12abc", &radius, 12.0, R::NotANumber, L"Radius: \"12abc\" is not a number."},
        {L"1,000.5", &radius, 1.0, R::NotANumber, L"Radius: \"1,000.5\" is not a number."},
        {L"3--5", &radius, 3.0, R::Calculation, L"Radius: \"3--5\" is a calculation. Type = at its end to work it out."},
        {L"inf", &radius, 0.0, R::NotANumber, L"Radius: \"inf\" is not a number."},
        {L"nan", &radius, 0.0, R::NotANumber, L"Radius: \"nan\" is not a number."},
        {L"1e", &radius, 1.0, R::NotANumber, L"Radius: \"1e\" is not a number."},
        {L"abcdefghijklmnopqrstuvwxyz0123", &radius, 0.0, R::NotANumber,
         L"Radius: \"abcdefghijklmnopqrstuvwx...\" is not a number."},
        {L"2*3", &radius, 2.0, R::Calculation, L"Radius: \"2*3\" is a calculation. Type = at its end to work it out."},
        {L"W/2", &radius, 0.0, R::Calculation, L"Radius: \"W/2\" is a calculation. Type = at its end to work it out."},
        {L"1 1/2", &radius, 1.0, R::Calculation,
         L"Radius: \"1 1/2\" is a calculation. Type = at its end to work it out."},
        {L"0", &radius, 0.0, R::TooLow, L"Radius must be above 0 mm."},
        {L"-0", &radius, 0.0, R::TooLow, L"Radius must be above 0 mm."},
        {L"-5", &radius, -5.0, R::TooLow, L"Radius must be above 0 mm."},
        {L"99999999999", &radius, 99999999999.0, R::TooHigh, L"Radius must be at most 100,000 mm."},
        {L"100000", &radius, 100000.0, R::None, L""},
        {L"100000.001", &radius, 100000.001, R::TooHigh, L"Radius must be at most 100,000 mm."},
        {L"4000", &inchRadius, 4000.0, R::TooHigh, L"Radius must be at most 3,937 inches."},
        {L"1e999", &radius, HUGE_VAL, R::TooHigh, L"Radius must be at most 100,000 mm."},
        {L"-1000001", &x, -1000001.0, R::TooLow, L"Centre X must be at least -1,000,000 mm."},
        {L"400", &angle, 400.0, R::TooHigh, L"Angle must be at most 360."},
        {L"-360", &angle, -360.0, R::None, L""},
        {L"0", &ownMessage, 0.0, R::TooLow, L"The material's width must be greater than 0."},
        {L"4", &count, 4.0, R::None, L""},
        {L"2.5", &count, 2.5, R::NotANumber, L"Number of tabs: \"2.5\" is not a whole number."},
        {L"0", &count, 0.0, R::TooLow, L"Number of tabs must be at least 1."},
        // A depth of either sign, but one that cuts.
        {L"-6", &depth, -6.0, R::None, L""},
        {L"0", &depth, 0.0, R::TooLow, L"Cut depth cannot be 0."},
        {L"-0", &depth, 0.0, R::TooLow, L"Cut depth cannot be 0."},
        {L"-0.000", &depth, 0.0, R::TooLow, L"Cut depth cannot be 0."},
    };
    for (const Case& c : cases) {
        const utEditNumber n = utReadEditNumber(c.text, *c.range);
        // The wide text goes through PrintToString because a narrow stream does not print wide
        // strings as text.
        EXPECT_EQ(n.refusal, c.refusal) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(n.reason, c.reason) << "text: " << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(n.IsTaken(), c.refusal == R::None);
        EXPECT_DOUBLE_EQ(n.value, c.value) << testing::PrintToString(std::wstring(c.text));
        // 0.0 and -0.0 compare equal, so the check above cannot tell them apart; only the sign bit
        // shows the difference.
        if (c.value == 0.0) {
            EXPECT_FALSE(std::signbit(n.value)) << "a field never hands back -0";
        }
    }
}

TEST(utReadEditNumber, SaysItInEnglishWithoutAStringTable)
{
    utScopedStrings none;
    EXPECT_EQ(utReadEditNumber(L"q1", utNumberRange::Any()).reason, L"The number: \"q1\" is not a number.");
    // The last argument lets zero through. The limit therefore becomes inclusive, and the message
    // for -1 says "at least 0" where the ranges above say "above 0".
    EXPECT_EQ(utReadEditNumber(L"7", utNumberRange::Size(L"Width", true, true)).reason, L"");
    EXPECT_EQ(utReadEditNumber(L"-1", utNumberRange::Size(L"Width", true, true)).reason,
              L"Width must be at least 0 mm.");
}
