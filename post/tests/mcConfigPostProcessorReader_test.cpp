/*
 * Feeds small post definitions to mcConfigPostProcessor and checks what the reader reports and
 * what it stores. A test writes its text through a PostFile, reads it into a post-processor, then
 * compares the collected messages with the settings, sections and features of the result.
 * MinimalDefinition supplies a valid base, with extra header statements as its first argument and
 * extra section text as its second, so a message can be traced to the added text. A separate
 * PostFile per definition keeps the messages of one read out of the next.
 */
#include <gtest/gtest.h>

#include "post/tests/mcPostTestKit.h"

namespace mcConfigPostProcessorReader_test {

using P = mcConfigPostProcessor;

TEST(PostReader, MessageLayoutNamesHeadingLineFileAndText)
{
    PostFile f;
    auto pp = f.Read("POST_NAME = \"x\"\n| comment\n\nFILE_EXTENSION = tap\n# more\nUNITS = MM\n  begin  \n");
    EXPECT_TRUE(pp->IsInvalid());
    ASSERT_EQ(f.Texts().size(), 1u);
    EXPECT_EQ(f.Texts()[0], L"BEGIN\nWrong number of tokens\nOn line 7 of file\n" + f.path + L"\nbegin");
}

TEST(PostReader, RequiredStatementsReportTheFirstMissing)
{
    PostFile f;
    auto pp = f.Read("POST_NAME = \"x\"\nUNITS = mm\n");
    EXPECT_TRUE(pp->IsInvalid());
    // The text has no sections either, yet the missing extension is the single message.
    EXPECT_EQ(f.Messages(), (std::vector<std::string>{"No FILE_EXTENSION = directive found in file"}));

    PostFile g;
    auto ok = g.Read(MinimalDefinition());
    EXPECT_FALSE(ok->IsInvalid());
    EXPECT_TRUE(g.Texts().empty());
    EXPECT_EQ(ok->GetPostName(), "Test post");
    EXPECT_EQ(ok->GetFileExtension(), "tap");

    PostFile missing;
    auto none = std::make_unique<mcConfigPostProcessor>(missing.folder.WPath() + L"/none.pp");
    EXPECT_TRUE(none->IsInvalid());
    ASSERT_EQ(missing.Texts().size(), 1u);
    // The first 36 characters are the heading and the message with their line breaks, 16 + 20;
    // what follows is not compared.
    EXPECT_EQ(missing.Texts()[0].substr(0, 36), L"Configurable PP\nFailed to open file\n");
}

TEST(PostReader, StatementsAreCheckedOneByOne)
{
    struct Case {
        const char* statement;
        std::vector<std::string> messages;  // empty: accepted
    };
    // The TAPE_SPLITTING numbers sit on the limits. Tolerance 501 needs more than 1002 lines and
    // fails the first rule; 500 passes it, since 2 * 500 equals 1000, but meets the 600-line
    // minimum: 1000 - 500 leaves 500, as 599 - 0 leaves 599, while 1000 - 300 leaves 700 and is
    // accepted. The file name format is refused for a second %s or for a further conversion after
    // %d. SPINDLE_SPEED_RANGE takes the output pair first, then the real rpm pair, and equal
    // output limits are refused.
    const Case cases[] = {
        {"LINE_NUMBER_START = -5", {"Invalid integer"}},
        {"LINE_NUMBER_INCREMENT = 2", {}},
        {"LINE_NUMBER_MAXIMUM : 9", {"No = sign in correct position"}},
        {"UNITS = FEET", {"Units must be either MM or INCHES"}},
        {"PRINT_DIRECT = maybe", {"PRINT_DIRECT must be either YES or NO"}},
        {"RAPID_PLUNGE_TO_STARTZ = no", {}},
        {"ROTARY_SUPPORT = YES", {}},
        {"SPINDLE_SPEED_RANGE = 0 1000 0", {"Wrong number of tokens", "SPINDLE_SPEED_RANGE must be 4 integers seperated by spaces"}},
        {"SPINDLE_SPEED_RANGE = 1000 1000 0 24000", {"Max output value must be greater than min output value"}},
        {"SPINDLE_SPEED_RANGE = 0 1000 24000 0", {"Max real rpm must be greater than min real rpm"}},
        {"RUN_SCRIPT_AFTER = a b", {"Wrong number of tokens", "RUN_SCRIPT_AFTER must be a single string specifying the script name"}},
        {"VAR X_POSITION = [X|C|X|1.3]", {}},
        {"VAR X_POSITION [X|C|X|1.3]", {"Wrong number of tokens"}},
        {"VAR NOPE = [X|C|X|1.3]", {"Unknown variable name specified"}},
        {"VAR TOOL_NAME = [X|C|X|1.3]", {"Format can not be specified for this variable"}},
        {"VAR X_POSITION = [X|C|X|s]", {"Format Error: invalid number format"}},
        {"SCRIPT", {"Embeded script not supported in this version of the program"}},
        {"FROBNICATE = 1", {"Unknown statement found in file"}},
        {"SUBSTITUTE = \"abc\"", {"the translation string must consist of pairs of characters"}},
        {"POST_NAME = \"unterminated", {"No closing quote found on line"}},
        {"TAPE_SPLITTING = 1000 300 \"%s-%03d\" 1 YES", {}},
        {"TAPE_SPLITTING = 1000 501 \"%s-%03d\" 1 YES", {"Max number of lines must be more than 2 * line tolerance"}},
        {"TAPE_SPLITTING = 1000 500 \"%s-%03d\" 1 YES", {"Minimum nunber of lines supported before spliting is 600"}},
        {"TAPE_SPLITTING = 599 0 \"%s-%d\" 1 NO", {"Minimum nunber of lines supported before spliting is 600"}},
        {"TAPE_SPLITTING = 1000 100 \"part%d\" 1 NO", {"Filename Format fields does not contain %s for filename"}},
        {"TAPE_SPLITTING = 1000 100 \"%s%s%d\" 1 NO", {"Filename Format fields does not contain %s for filename"}},
        {"TAPE_SPLITTING = 1000 100 \"%s-%n\" 1 NO", {"Filename Format fields does not contain %d for file number"}},
        {"TAPE_SPLITTING = 1000 100 \"%s-%d%x\" 1 NO", {"Filename Format fields does not contain %d for file number"}},
        {"TAPE_SPLITTING = 1000 100 \"%s-%d\" 1000 NO", {"Invalid index for first file index"}},
        {"TAPE_SPLITTING = 1000 100 \"%s-%d\" 1 SOMETIMES", {"INDEX_ON_FIRST_FILE field must be either YES or NO"}},
        {"TAPE_SPLITTING = 1000 100 \"%s-%d\" 1", {"Wrong number of tokens", "TAPE_SPLITTING must be 2 integers seperated by spaces then a string, an integer and YES/NO"}},
    };
    for (const Case& c : cases) {
        PostFile f;
        auto pp = f.Read(MinimalDefinition(std::string(c.statement) + "\n"));
        std::vector<std::string> headingsAndMessages;
        const auto texts = f.Texts();
        // Messages() serves for the first text. For later ones the wanted part is the first line,
        // so it is cut out up to the line break.
        std::vector<std::string> messages = f.Messages();
        // Second messages carry their example in the heading's place.
        for (size_t i = 1; i < texts.size(); ++i) messages[i] = utWideToNarrow(texts[i].substr(0, texts[i].find(L'\n')));
        EXPECT_EQ(messages, c.messages) << c.statement;
        // For these statements a post is invalid exactly when something was reported.
        EXPECT_EQ(pp->IsInvalid(), !c.messages.empty()) << c.statement;
    }
}

TEST(PostReader, SettingsFromStatements)
{
    PostFile f;
    // UNITS is given twice to show that the later statement replaces the earlier one, here inches
    // by mm.
    auto pp = f.Read(MinimalDefinition("UNITS = inches\nUNITS = mm\nTAPE_SPLITTING = 1000 300 \"%s-%03d.tap\" 1 YES\n"
                                       "SPINDLE_SPEED_RANGE = 0 1000 0 24000\nDIRECT_OUTPUT = \"Machine|run.exe\"\n"));
    ASSERT_FALSE(pp->IsInvalid());
    EXPECT_TRUE(pp->IsOutputMetric());
    EXPECT_EQ(pp->String(P::sUnits)->GetWholeText(), "MM");
    EXPECT_EQ(pp->GetTapeMaxLines(), 1000);
    EXPECT_EQ(pp->GetSplitFormat(), "%s-%03d.tap");
    // The range maps 0 to 24000 rpm onto 0 to 1000, so 12000 gives 12000 * 1000 / 24000 = 500. A
    // speed above the range is held at 1000, but a negative one comes back unchanged instead of
    // being raised to 0.
    EXPECT_EQ(pp->MapSpindleSpeed(12000), 500);
    EXPECT_EQ(pp->MapSpindleSpeed(30000), 1000);
    EXPECT_EQ(pp->MapSpindleSpeed(-5), -5);
    // The reader keeps the text whole, including the "|"; splitting it is left to the user of the
    // command.
    EXPECT_EQ(pp->GetDirectOutputCommand(), L"Machine|run.exe");
    EXPECT_TRUE(pp->SupportsFeature(mcFeatureDirectOutput));
    EXPECT_TRUE(pp->SupportsFeature(mcFeatureTapeSplitting));
}

TEST(PostReader, WrapStatementsLastOneWinsWithItsPrefix)
{
    PostFile f;
    auto pp = f.Read(MinimalDefinition("ROTARY_WRAP_X = YES\nROTARY_WRAP_Y = \"B\"\n"));
    // Unlike the statement errors above, a second wrap statement is reported without making the
    // post invalid, and the later one takes effect.
    EXPECT_FALSE(pp->IsInvalid());
    EXPECT_EQ(f.Messages(), (std::vector<std::string>{"ROTARY_WRAP_Y must be specified alone"}));
    EXPECT_EQ(pp->GetWrapAxis(), 2);
    EXPECT_EQ(pp->Numeric(P::nY)->GetPrefix(), "B");
    // The prefix goes to the axis and to its home position, so both are written with the same
    // letter.
    EXPECT_EQ(pp->Numeric(P::nYHome)->GetPrefix(), "B");
    EXPECT_EQ(pp->Numeric(P::nX)->GetPrefix(), "");
    EXPECT_TRUE(pp->SupportsFeature(mcFeatureWrapY));
    EXPECT_FALSE(pp->SupportsFeature(mcFeatureArcs));

    PostFile g;
    auto negated = g.Read(MinimalDefinition("ROTARY_WRAP_X = -A\n"));
    EXPECT_EQ(negated->Numeric(P::nX)->GetPrefix(), "A");
    // The minus sign is not part of the prefix: it turns into a scale of -1, again for the
    // position and its home.
    EXPECT_EQ(negated->Numeric(P::nX)->GetScale(), -1.0);
    EXPECT_EQ(negated->Numeric(P::nXHome)->GetScale(), -1.0);
}

TEST(PostReader, SectionsAndTemplateLines)
{
    PostFile f;
    // Section names are accepted in either case. [88] and [89] are character codes for X and Y,
    // and each becomes an element of its own.
    auto pp = f.Read(MinimalDefinition("", "begin FEED_MOVE\n\"G1[88][89]\"\nbegin cw_arc_move\n\"G2\"\nbegin CCW_ARC_MOVE\n\"G3\"\n"));
    ASSERT_FALSE(pp->IsInvalid());
    // The second FEED_MOVE replaced the first; the line ending is part of every line.
    mcPP_Paragraph* feed = pp->GetSection(P::secFeed);
    ASSERT_EQ(feed->GetLineCount(), 1u);
    mcPP_Line* line = feed->GetLine(0);
    ASSERT_EQ(line->GetElementCount(), 4u);  // "G1", X, Y, the line ending
    EXPECT_TRUE(line->GetElement(0)->IsLiteral());
    char text[32];
    line->Render(text, sizeof text, false, 0);
    // Without a LINE_ENDING statement the line closes with carriage return and line feed.
    EXPECT_STREQ(text, "G1XY\r\n");
    EXPECT_TRUE(pp->SupportsFeature(mcFeatureArcs));
    EXPECT_TRUE(pp->SupportsFeature(mcFeatureRapidPlunge));
    EXPECT_FALSE(pp->SupportsFeature(mcFeatureToolChange));

    struct Case {
        const char* sections;
        std::string heading;
        std::string message;
    };
    // The codes 0 and 256 lie just outside the accepted range. An unknown variable puts its own
    // name in the heading. A header statement such as UNITS is refused once a section is open,
    // where only template lines or another begin may follow.
    const Case bad[] = {
        {"\"G1[0]\"\n", "line", "Invalid value for character constant"},
        {"\"G1[256]\"\n", "line", "Invalid value for character constant"},
        {"\"G1[FOO]\"\n", "FOO", "Unknown variable name"},
        {"\"G1[X\"\n", "line", "No closing ] for variable instance"},
        {"\"G1\"\nUNITS = MM\n", "begin", "Expected 'begin SECTION' to terminate current section"},
        {"begin NOT_A_SECTION\n", "begin", "Unknown section name for begin"},
    };
    for (const Case& c : bad) {
        PostFile g;
        auto broken = g.Read(MinimalDefinition("", c.sections));
        EXPECT_TRUE(broken->IsInvalid()) << c.sections;
        ASSERT_EQ(g.Texts().size(), 1u) << c.sections;
        // Only the heading and message are compared, the 2 being their line breaks; the line
        // number and file path after them vary.
        EXPECT_EQ(utWideToNarrow(g.Texts()[0]).substr(0, c.heading.size() + c.message.size() + 2),
                  c.heading + "\n" + c.message + "\n")
            << c.sections;
    }
}

TEST(PostReader, LineEndingAndSubstitutionAreTemplates)
{
    PostFile f;
    // A plain "[" would open a variable instance, so the brackets are written as codes 91 and 93.
    // The text expands to "([)]", read as pairs: "(" becomes "[" and ")" becomes "]".
    auto pp = f.Read(MinimalDefinition("LINE_ENDING = \"[10]\"\nSUBSTITUTE = \"([91])[93]\"\n"));
    ASSERT_FALSE(pp->IsInvalid());
    EXPECT_EQ(pp->String(P::sLineEnding)->GetWholeText(), "\n");
    EXPECT_EQ(pp->GetTranslation(), "([)]");
    pp->String(P::sToolName)->SetText("End mill (6 mm)");
    // The substitution shows in the lines taken from the variable, after its text was set with
    // round brackets.
    EXPECT_EQ(pp->String(P::sToolName)->GetLines().front(), "End mill [6 mm]");
    char text[32];
    pp->GetSection(P::secFeed)->GetLine(0)->Render(text, sizeof text, true, 0);
    EXPECT_EQ(std::string(text).back(), '\n');
    // The given ending replaces the default one entirely, so no carriage return is left before the
    // line feed.
    EXPECT_EQ(std::string(text).find('\r'), std::string::npos);
}

}  // namespace mcConfigPostProcessorReader_test
