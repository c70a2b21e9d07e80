/*
 * Fixes the calculator's grammar, number format, error boxes and limits. Most expressions go
 * straight through EvaluateExpression; OnEvent with a plain field is used where the effect on the
 * field matters. Message responders record the boxes shown, so a test can compare them or check
 * that none appeared. Letters such as W take their values from the job's material block, which
 * outlives a single test, so the fixture clears it before and after.
 */
#include "util/controls/CFL_Calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

namespace {
// Cuts each wide character down to a char, which is enough for the ASCII expressions printed in
// failure messages.
std::string Narrow(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

// A field as the calculating edit box presents it.
class Field : public FLtextControl {
public:
    explicit Field(std::wstring text) : m_text(std::move(text)) {}
    std::wstring GetWindowText() const override { return m_text; }
    void SetWindowText(const std::wstring& text) override { m_text = text; }
    std::wstring m_text;
};

class CalcTest : public ::testing::Test {
protected:
    void SetUp() override { GetJobMaterialBlock().ClearBox(); }
    void TearDown() override { GetJobMaterialBlock().ClearBox(); }
};
}  // namespace

TEST_F(CalcTest, EvaluatesArithmeticByPriority)
{
    struct Case { const wchar_t* text; const wchar_t* result; };
    // Some results show rules that are easy to break. Powers group from the left, so 2^3^2 is 8^2
    // = 64. A factorial binds tighter than a product (2*5! is 2*120) but takes a whole power (2^3!
    // is 8! = 40320). A blank between numbers adds, as in 1 1/2 = 1.5. The digits of a letter's
    // value join those typed before it, so 2P reads as 23.141593, not as a product.
    const Case cases[] = {
        {L"2+3*4=", L"14"},        {L"10-4-3=", L"3"},       {L"8/2/2=", L"2"},
        {L"6/(1+2)*2=", L"4"},     {L"2^-1=", L"0.5"},       {L"3--5=", L"8"},
        {L"2^3^2=", L"64"},        {L"((1+2)*3)=", L"9"},    {L"(1+2)-3=", L"0"},
        {L"2*(3)-1=", L"5"},       {L"(1+2)*(3+4)=", L"21"}, {L"1 1/2=", L"1.5"},
        {L"3 - 2=", L"1"},         {L"2,5*2=", L"5"},        {L"3'=", L"36"},
        {L"5'+6=", L"66"},         {L"5!=", L"120"},         {L"!5=", L"120"},
        {L"2*5!=", L"240"},        {L"(5)!=", L"120"},       {L"2^3!=", L"40320"},
        {L"0!=", L"1"},            {L"12.50=", L"12.5"},     {L"100=", L"100"},
        {L"1/3=", L"0.333333"},    {L"2 3=", L"5"},          {L"\"1+1\"=", L"2"},
        {L"2*P=", L"6.283185"},    {L"2P=", L"23.141593"},   {L"m=", L"25.4"},
        {L"1/i=", L"25.400051"},   {L"  7  =", L"7"},        {L"-3*2=", L"-6"},
        {L"0-0.0000004=", L"0"},   {L"-1/3000000=", L"0"},   {L"0-0.0000006=", L"-0.000001"},
    };
    utScopedMessageResponder boxes;
    // Results are compared as text with at most six decimals and no trailing zeros. A tiny
    // negative value that rounds to zero loses its sign, while -0.0000006 still rounds to
    // -0.000001.
    for (const Case& c : cases) EXPECT_EQ(EvaluateExpression(c.text), c.result) << Narrow(c.text);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CalcTest, ReplacesJobSizeLetters)
{
    utScopedMessageResponder boxes;
    EXPECT_EQ(EvaluateExpression(L"W/2="), L"0");  // no job size yet: every letter is 0
    GetJobMaterialBlock().SetBox(0, 0, 0, 600, 400, 18.5);
    EXPECT_EQ(EvaluateExpression(L"W/2="), L"300");
    // The typed 2 runs into the 600 of the letter, giving 2600 instead of a multiple of 600.
    EXPECT_EQ(EvaluateExpression(L"2x3="), L"2600");
    // h and y have the same value and cancel out, which leaves T.
    EXPECT_EQ(EvaluateExpression(L"h-y+T="), L"18.5");
    EXPECT_EQ(EvaluateExpression(L"z*2="), L"37");
}

TEST_F(CalcTest, ReportsErrorsAndLeavesTheFieldAsTyped)
{
    struct Case { const wchar_t* text; const wchar_t* message; const wchar_t* caption; unsigned style; };
    // Syntax errors carry the warning icon and calculation errors the error icon. 10^400 is beyond
    // the range of a double, and (-8)^0.5 has no real value. Texts are compared character for
    // character, so a change of wording in the calculator has to be repeated here.
    const Case cases[] = {
        {L"7/0=", L"Divizion by zero!", L"Calculation error", MB_OK | MB_ICONERROR},
        {L"2*(3=", L"Brackets disbalanced!", L"Syntax error", MB_OK | MB_ICONWARNING},
        {L"1.2.3=", L"Multiple decimal dots!", L"Syntax error", MB_OK | MB_ICONWARNING},
        {L"2a=", L"Error in expression!", L"Syntax error", MB_OK | MB_ICONWARNING},
        {L"-(2+3)=", L"Error in expression!", L"Syntax error", MB_OK | MB_ICONWARNING},
        {L"2(3)=", L"Error in expression!", L"Syntax error", MB_OK | MB_ICONWARNING},
        {L"5!-2=", L"Error in expression!", L"Syntax error", MB_OK | MB_ICONWARNING},
        {L"2+=", L"Error in expression!", L"Syntax error", MB_OK | MB_ICONWARNING},
        {L"10^400=", L"Result out of range!", L"Calculation error", MB_OK | MB_ICONERROR},
        {L"(-8)^0.5=", L"Result out of range!", L"Calculation error", MB_OK | MB_ICONERROR},
    };
    for (const Case& c : cases) {
        // A new responder for every case keeps the count at one and makes entry 0 the box of this
        // case.
        utScopedMessageResponder boxes;
        Field field(c.text);
        CFL_Calc calc;
        calc.OnEvent(1, &field);
        EXPECT_EQ(field.m_text, c.text);
        // An ASSERT, because the lines below index entry 0 and must not run on an empty list.
        ASSERT_EQ(boxes.Shown().size(), 1u) << Narrow(c.text);
        EXPECT_EQ(boxes.Shown()[0].text, c.message) << Narrow(c.text);
        EXPECT_EQ(boxes.Shown()[0].caption, c.caption);
        EXPECT_EQ(boxes.Shown()[0].style, c.style);
        EXPECT_EQ(boxes.Shown()[0].owner, nullptr);
    }
}

TEST_F(CalcTest, LeavesEmptyTextsAndALoneEqualsSignAlone)
{
    utScopedMessageResponder boxes;
    EXPECT_EQ(EvaluateExpression(L""), L"");
    EXPECT_EQ(EvaluateExpression(L"="), L"=");
    // With blanks before it the sign is dropped and the result is empty, unlike the lone sign
    // above, which comes back as typed.
    EXPECT_EQ(EvaluateExpression(L"   ="), L"");
    Field field(L"=");
    CFL_Calc().OnEvent(1, &field);
    EXPECT_EQ(field.m_text, L"=");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CalcTest, AsksBeforeALongFactorialAndStopsOnceItIsInfinite)
{
    // Answers No to the question, so the field must keep its text.
    utScopedMessageResponder no([](const utMessageRecord&) { return IDNO; });
    Field field(L"1000!=");
    CFL_Calc().OnEvent(1, &field);
    EXPECT_EQ(field.m_text, L"1000!=");
    ASSERT_EQ(no.Shown().size(), 1u);
    EXPECT_EQ(no.Shown()[0].text, L"This operation can take long time.\nAre You sure You want to continue?");
    EXPECT_EQ(no.Shown()[0].caption, L"Confirm operation");
    EXPECT_EQ(no.Shown()[0].style, MB_YESNO | MB_ICONINFORMATION);

    // Answered yes, a factorial far too big to count to ends at once, as out of range.
    utScopedMessageResponder yes([](const utMessageRecord&) { return IDYES; });
    EXPECT_EQ(EvaluateExpression(L"1e300!="), L"");  // 'e' is not allowed at all
    CalcOrderedList ordered;
    CalcToken fact, n;
    fact.m_kind = CalcToken::factorial;
    n.m_value = 1e300;
    // The operator stands before its operand in the ordered list. The tokens are built by hand
    // because the text route refuses 1e300.
    ordered = {&fact, &n};
    double value = 0;
    // Infinity is not an error at this level: the reduction answers ok and passes the value on.
    EXPECT_EQ(CFL_Calc::ReduceTokens(ordered, value), CFL_Calc::ok);
    EXPECT_TRUE(std::isinf(value));
    // 170! is the largest factorial a double can hold, about 7.25741e306; only the leading digits
    // are compared.
    EXPECT_EQ(EvaluateExpression(L"170!=").substr(0, 6), L"725741");
}

TEST_F(CalcTest, EventTwoEmptiesTheFieldAndOtherEventsDoNothing)
{
    Field field(L"12");
    CFL_Calc calc;
    EXPECT_EQ(calc.m_kind, 2);
    calc.OnEvent(0, &field);
    // Neither the default event 0 nor an unknown number may touch the text.
    calc.OnEvent(7, &field);
    EXPECT_EQ(field.m_text, L"12");
    calc.OnEvent(2, &field);
    EXPECT_EQ(field.m_text, L"");
    calc.OnEvent(1, nullptr);  // no control: nothing happens
}

TEST_F(CalcTest, RefusesExpressionsNestedTooDeeplyToOrder)
{
    utScopedMessageResponder boxes;
    // 300 levels are refused with a single box and 50 are accepted, so the limit may lie anywhere
    // between.
    EXPECT_EQ(EvaluateExpression(std::wstring(300, L'(') + L"1" + std::wstring(300, L')') + L"="), L"");
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(EvaluateExpression(std::wstring(50, L'(') + L"1" + std::wstring(50, L')') + L"="), L"1");
}

// A long expression with many brackets is ordered in time that grows with the square of its
// length; counting the brackets again for every token made it cubic, and a pasted expression of
// a few thousand characters froze the field for minutes.
TEST(Calculator, LongBracketedExpressionsEvaluateQuickly)
{
    std::wstring text;
    // Each round multiplies by 1, so the 2406 characters come down to 7-2 = 5.
    for (int i = 0; i < 400; ++i) text += L"(2-1)*";
    text += L"(7-2)=";
    timespec a{}, b{};
    // The thread's own CPU time is measured, so other load on the machine does not count.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    EXPECT_EQ(EvaluateExpression(text), L"5");
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    // The nanosecond difference can be negative and still add up: from 1.9 s to 2.1 s is 1 - 0.8 =
    // 0.2.
    const double seconds = double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9;
    EXPECT_LT(seconds, 1.0);
}
