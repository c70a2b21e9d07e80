/*
 * Checks the text that variables put into an output line: numbers shaped by a format string,
 * multi-line and translated text, lookup in the variable table, and the abort marker of a line.
 * The number tests share a fixture whose variable gets a format and a value and is then printed
 * through a real line, so the decision to print is tested along with the digits. Printing uses up
 * the changed flag while looking at the text does not, so the order of setting, looking and
 * printing matters. For plain forms the expected text comes from snprintf, apart from the sign of
 * a zero.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <cstdio>
#include <string>

#include "util/tests/utGermanLocale.h"

#include "post/mcPP_Line.h"
#include "post/mcPP_MasterVariable.h"
#include "post/mcPP_VariableTable.h"

namespace {
// What a variable prints in a template line: empty when the printing decision says no.
std::string Print(mcPP_Variable& v)
{
    // The line decides whether the variable prints, so an empty result means it was held back. The
    // cast is not checked at run time: v has to be a master variable.
    mcPP_Line line;
    line.AddElement(std::make_unique<mcPP_InstanceVariable>(static_cast<mcPP_MasterVariable*>(&v)));
    std::string out;
    line.Append(out, false, 0);
    return out;
}

// The variable is built with the table, so the table is declared first; members are destroyed in
// reverse order, and the table outlives the variable.
struct Formatted : ::testing::Test {
    mcPP_VariableTable table;
    mcPP_MasterNumericVariable x{table, "X_POSITION", "[X|A||1.3]"};

    // ParseFormat answers null on success and an error text otherwise. A refused format is
    // reported as a failure, but the call still goes on to print.
    std::string Printed(const char* format, double value)
    {
        EXPECT_EQ(x.ParseFormat(format), nullptr) << format;
        x.SetValue(value);
        // With a "C" format, a value equal to the last one printed would otherwise give an empty
        // string.
        x.MarkChanged();
        return Print(x);
    }
};
}  // namespace

TEST_F(Formatted, PrintsByFormatPrefixScaleAndDecimalComma)
{
    EXPECT_EQ(x.GetKey(), "X");
    struct Case {
        const char* format;
        double value;
        const char* printed;
    };
    // The last field is a factor: 2.5 x 60 = 150 and 90 x -1 = -90. With decimals, -0.0004 rounds
    // to zero and loses its sign, while -0.004 keeps it. A magnitude of 2e30 prints as zero.
    // "+08.2" fills with zeros to eight characters including the sign, and "-6.1" pads on the
    // right to six.
    const Case cases[] = {
        {"[F|A|F|1.0|60]", 2.5, "F150"},
        {"[X|A||1,3]", 1.5, "1,500"},
        {"[X|A||1.3]", -0.0004, "0.000"},
        {"[X|A||1.3]", -0.004, "-0.004"},
        {"[X|A||1.3]", 2e30, "0.000"},
        {"[X|A||1.3]", -2e30, "0.000"},
        {"[X|A||1.0]", -0.4, "-0"},  // no decimal point: the sign stays
        {"[X|A|X|+08.2]", 3.14159, "X+0003.14"},
        {"[X|A||-6.1]", 2.0, "2.0   "},
        {"[X|A|A|1.3|-1]", 90.0, "A-90.000"},
        {"[X|A||1.3|]", 1.0, "1.000"},  // empty scale is 1
    };
    for (const Case& c : cases) EXPECT_EQ(Printed(c.format, c.value), c.printed) << c.format;
    // The first case parsed a format named F, yet the key must read X after the whole run.
    EXPECT_EQ(x.GetKey(), "X");
}

// The plain forms ("1.3", ".4", "0.0") are printed without printf: every digit, the rounding of
// halfway cases and the sign of a value that rounds to zero stay what printf makes of them.
TEST_F(Formatted, PlainFormsPrintWhatPrintfPrints)
{
    // 2.5 and 0.125 are exact halves in binary, which printf commonly rounds to the even digit (2
    // and 0.12). 2.675 is stored slightly below the half and gives 2.67. 1e30 must still print in
    // full, unlike the 2e30 of the test above.
    const double values[] = {0.0,      -0.0,     0.0005,    0.0015,   2.5,       -2.5,      0.125,
                             1e-7,     -1e-7,    123.4565,  1e15,     -987654.3210987, 1.0 / 3.0, 2.675,
                             6000.0,   -0.00049, 0.00051,   1e30,     4.35,      1234.5678};
    struct Form {
        const char* format;
        const char* conversion;
    };
    // A form without a point gets printf's default of six decimals, so "1" prints 2.5 as 2.500000.
    // A form that ends in a point gets none.
    const Form forms[] = {{"[X|A||1.3]", "%.3f"}, {"[X|A||1.0]", "%.0f"}, {"[X|A||.4]", "%.4f"},
                          {"[X|A||0.1]", "%.1f"}, {"[X|A||01.2]", "%.2f"}, {"[X|A||1]", "%f"},
                          {"[X|A||1.15]", "%.15f"}, {"[X|A||1.]", "%.0f"}};
    for (const Form& form : forms) {
        for (double value : values) {
            char expected[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(expected, sizeof expected, form.conversion, value);
#pragma GCC diagnostic pop
            // -0.00049 under "%.3f" becomes "-0.000" and loses its sign here. -0.0 under "%.0f"
            // becomes "-0", which has no point, and keeps it.
            std::string text = expected;
            // A value that rounds to zero with decimals prints without its sign.
            if (text.rfind("-0.", 0) == 0 && text.find_first_not_of('0', 3) == std::string::npos)
                text.erase(0, 1);
            EXPECT_EQ(Printed(form.format, value), text) << form.format << " of " << value;
        }
    }
}

// The same over many values, most of them next to a halfway point of the last decimal, where a
// rounding decided from x times 10^N in doubles could go the other way than printf's.
TEST_F(Formatted, PlainFormsRoundNearHalfwayPointsAsPrintfDoes)
{
    // The fixed seed brings the same values again on the next run, so a failure can be repeated.
    std::mt19937_64 random(94);
    std::uniform_int_distribution<int64_t> units(-9999999, 9999999);
    std::uniform_int_distribution<int> nudge(-4, 4);
    for (int precision = 0; precision <= 6; ++precision) {
        const std::string format = "[X|A||1." + std::to_string(precision) + "]";
        const std::string conversion = "%." + std::to_string(precision) + "f";
        const double unit = std::pow(10.0, -precision);
        for (int i = 0; i < 4000; ++i) {
            // Adding 0.5 puts the value halfway between two printable ones: at precision 2, a draw
            // of 123 gives 123.5 x 0.01 = 1.235.
            double value = (static_cast<double>(units(random)) + 0.5) * unit;
            // Moves the value a few representable doubles away from the halfway point, up here and
            // down in the next loop. A draw of zero or less takes no step, so the net move is at
            // most four doubles either way.
            for (int step = nudge(random); step > 0; --step) value = std::nextafter(value, 1e300);
            for (int step = nudge(random); step > 0; --step) value = std::nextafter(value, -1e300);
            char expected[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(expected, sizeof expected, conversion.c_str(), value);
#pragma GCC diagnostic pop
            std::string text = expected;
            if (text.rfind("-0.", 0) == 0 && text.find_first_not_of('0', 3) == std::string::npos) text.erase(0, 1);
            // An assertion that ends the test, so one rounding fault does not report up to 28,000
            // values.
            ASSERT_EQ(Printed(format.c_str(), value), text) << format << " of " << value;
        }
    }
}

TEST_F(Formatted, ChangedFlagDecidesPrinting)
{
    // "C" prints on change, where "A" prints each time.
    ASSERT_EQ(x.ParseFormat("[X|C|X|1.3]"), nullptr);
    EXPECT_FALSE(x.IsAlwaysOutput());
    x.SetValue(10.0);
    EXPECT_EQ(Print(x), "X10.000");
    x.SetValue(10.0);
    EXPECT_EQ(Print(x), "");
    x.MarkChanged();
    EXPECT_EQ(Print(x), "X10.000");
    x.SetValue(11.0);
    // The flag comes back through this argument, and the print that follows must still find the
    // change pending.
    bool changed = false;
    EXPECT_EQ(x.GetFormattedText(changed), "X11.000");
    EXPECT_TRUE(changed);  // looking does not clear it
    EXPECT_EQ(Print(x), "X11.000");
    // What is printed after a look shows a prefix, a scale or a value that came after the look,
    // down to the sign of a zero.
    x.SetValue(12.0);
    EXPECT_EQ(x.GetFormattedText(changed), "X12.000");
    x.SetPrefix("U");
    EXPECT_EQ(Print(x), "U12.000");
    x.SetValue(13.0);
    EXPECT_EQ(x.GetFormattedText(changed), "U13.000");
    // The scale applies to the value already set: 13 x 2 = 26.
    x.SetScale(2.0);
    EXPECT_EQ(Print(x), "U26.000");
    ASSERT_EQ(x.ParseFormat("[X|C|X|1.0]"), nullptr);
    x.SetValue(0.0);
    EXPECT_EQ(x.GetFormattedText(changed), "X0");
    // 0.0 and -0.0 compare equal, so a text kept from the look must not be reused on the strength
    // of == alone.
    x.SetValue(-0.0);
    EXPECT_EQ(Print(x), "X-0");
}

TEST_F(Formatted, TextFollowsAValueSetTwiceBeforePrinting)
{
    // Set again to the same value before printing: the change to 0 is still to be printed.
    x.SetValue(-10.0);
    EXPECT_EQ(Print(x), "-10.000");
    x.SetValue(0.0);
    x.SetValue(0.0);
    EXPECT_EQ(Print(x), "0.000");
    ASSERT_EQ(x.ParseFormat("[X|C|X|1.3]"), nullptr);
    x.SetValue(5.0);
    // The second call brings no change of its own and must not cancel the one still waiting to be
    // printed.
    x.SetValue(5.0);
    EXPECT_EQ(Print(x), "X5.000");
    EXPECT_EQ(Print(x), "");
    // The value stays 5 and the scale turns it into -5; the mark below asks for the print.
    x.SetScale(-1.0);
    x.MarkChanged();
    EXPECT_EQ(Print(x), "X-5.000");
}

TEST_F(Formatted, NumbersIgnoreTheUsersLocale)
{
    utScopedGermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale can be made on this machine";
    // Proves that the C library itself now uses a comma; otherwise the checks below would pass
    // without testing anything.
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    EXPECT_EQ(Printed("[X|A||1.3]", 1.5), "1.500");
    EXPECT_EQ(Printed("[X|A||1,3]", 1.5), "1,500");
}

TEST_F(Formatted, BadFormatsAreRefusedAndChangeNothing)
{
    struct Case {
        const char* format;
        const char* error;
    };
    // In a printf conversion, "*" would read an argument that was not passed and "%n" would write
    // to memory, so such text has to be refused before it gets there.
    const Case cases[] = {
        {"X|A||1.3]", "Format Error: No opening ["},
        {"[X|A||1.3", "Format Error: No closing ]"},
        {"[XA]", "Format Error: No | found"},
        {"[|A||1.3]", "Format Error: Invalid name for variable"},
        {"[X|B||1.3]", "Format Error: Output Always/Changed flag should be A or C"},
        {"[X|AA||1.3]", "Format Error: | does not immediately follow Output Always/Changed flag"},
        {"[X|A|1.3]", "Format Error: no | found to terminate prefix"},
        {"[X|A||1.3|0]", "Format Error: invalid scale factor"},
        {"[X|A||1.3|abc]", "Format Error: invalid scale factor"},
        {"[X|A||]", "Format Error: invalid number format"},
        // Only a width, a precision and printf flags reach the conversion.
        {"[X|A||200.3]", "Format Error: invalid number format"},
        {"[X|A||1.16]", "Format Error: invalid number format"},
        {"[X|A||s]", "Format Error: invalid number format"},
        {"[X|A||1.3f%n]", "Format Error: invalid number format"},
        {"[X|A||1,3,]", "Format Error: invalid number format"},
        {"[X|A||1.3,]", "Format Error: invalid number format"},
        {"[X|A||*.3]", "Format Error: invalid number format"},
    };
    for (const Case& c : cases) {
        const char* error = x.ParseFormat(c.format);
        ASSERT_NE(error, nullptr) << c.format;
        EXPECT_STREQ(error, c.error) << c.format;
    }
    // The refused formats include one with an empty name, and the key must have survived them all.
    EXPECT_EQ(x.GetKey(), "X");
    EXPECT_EQ(Printed("[X|A||1.3]", 2.0), "2.000");
    // A width of 40 with 15 decimals is accepted, against the refused width of 200 and precision
    // of 16.
    EXPECT_EQ(x.ParseFormat("[X|A||40.15]"), nullptr);
}

TEST(mcPP_MasterStringVariable, MultiLineTextSplitsAtLineFeeds)
{
    mcPP_VariableTable table;
    mcPP_MasterStringVariable notes(table, "FILE_NOTES", "FILE_NOTES", true);
    // The carriage return goes with its line feed, and an empty line in the middle is kept. A line
    // feed at the very end adds no line, and empty text still counts as one empty line.
    notes.SetText("first\r\n\r\nsecond");
    EXPECT_EQ(notes.GetLines(), (std::vector<std::string>{"first", "", "second"}));
    notes.SetText("first\n\nsecond\n");
    EXPECT_EQ(notes.GetLines(), (std::vector<std::string>{"first", "second"}));
    notes.SetText("");
    EXPECT_EQ(notes.GetLines(), (std::vector<std::string>{""}));

    // A line with the variable prints once per line of it.
    notes.SetText("one\ntwo\nthree");
    mcPP_Line line;
    line.AddElement(new mcPP_ConstantVariable("("));
    line.AddElement(new mcPP_InstanceVariable(&notes));
    line.AddElement(new mcPP_CharVariable(')'));
    ASSERT_EQ(line.GetLineCount(), 3);
    std::string out;
    // The last argument picks the line of the text; the brackets around it are repeated for each.
    for (int i = 0; i < 3; ++i) line.Append(out, false, i);
    EXPECT_EQ(out, "(one)(two)(three)");
    notes.SetText("only");
    EXPECT_EQ(line.GetLineCount(), 1);  // not cached for a multi-line variable
}

TEST(mcPP_MasterStringVariable, TranslationPairsApplyInOrder)
{
    mcPP_VariableTable table;
    mcPP_MasterStringVariable name(table, "TOOL_NAME", "TOOLNAME", false);
    name.SetText("bad");
    // Translation takes pairs of characters, from and to, so an odd length is refused and the text
    // stays as it was.
    EXPECT_FALSE(name.SetSubstitution("abc"));
    EXPECT_EQ(name.GetLines().front(), "bad");
    EXPECT_TRUE(name.SetSubstitution("ab"));
    EXPECT_EQ(name.GetLines().front(), "bbd");
    // The pairs run one after the other on the result so far: a becomes b, then b becomes c. The
    // whole text stays untranslated.
    EXPECT_TRUE(name.SetSubstitution("abbc"));
    name.SetText("a");
    EXPECT_EQ(name.GetLines().front(), "c");
    EXPECT_EQ(name.GetWholeText(), "a");
}

TEST(mcPP_VariableTable, LooksUpByNameAndKeyWithoutCaseFirstWins)
{
    mcPP_VariableTable table;
    mcPP_MasterNumericVariable x(table, "X_POSITION", "[X|A||1.3]");
    mcPP_MasterNumericVariable twin(table, "x_position", "[X2|A||1.3]");
    mcPP_MasterStringVariable units(table, "UNITS", "UNITS", false);
    // The twin differs from the first name in case alone, so it is not entered, and its key X2 is
    // not found either.
    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(table.FindByName("x_Position"), &x);
    EXPECT_EQ(table.FindByKey("x"), &x);
    EXPECT_EQ(table.FindByKey("units"), &units);
    EXPECT_EQ(table.FindByKey("X2"), nullptr);
}

TEST(mcPP_Line, AbortMarkerOnlyInALeadingLiteral)
{
    mcPP_Line line;
    std::string text;
    EXPECT_FALSE(line.GetAbortText(text));
    line.AddElement(new mcPP_ConstantVariable("<!>Stop here"));
    ASSERT_TRUE(line.GetAbortText(text));
    EXPECT_EQ(text, "Stop here");
    mcPP_Line later;
    // One character ahead of the marker is enough to make it ordinary text.
    later.AddElement(new mcPP_CharVariable('G'));
    later.AddElement(new mcPP_ConstantVariable("<!>x"));
    EXPECT_FALSE(later.GetAbortText(text));
    // Room for three characters and the terminator: "G<!>x" is cut to "G<!", and the count
    // returned is that of the characters written.
    char buffer[4];
    EXPECT_EQ(later.Render(buffer, sizeof buffer, false, 0), 3u);
    EXPECT_STREQ(buffer, "G<!");
}
