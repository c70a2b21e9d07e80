/*
 * Feeds small files to the line tokenizer and checks the tokens, line number and result code after
 * a read. A read moves on and replaces the tokens of the one before, so the checks within a test
 * depend on their order. The shared sample is opened by a relative path, so the program must run
 * from the folder that holds data; the limit tests write files of their own.
 */
#include "util/utTokenFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

namespace {
std::vector<std::string> Tokens(const utTokenFile& f)
{
    std::vector<std::string> out;
    for (int i = 0; i < f.GetTokenCount(); ++i) out.emplace_back(f.GetToken(i));
    return out;
}
using Strings = std::vector<std::string>;
}  // namespace

TEST(utTokenFile, SplitsEveryKindOfToken)
{
    utTokenFile f(L"data/tokens.txt", ";");
    ASSERT_EQ(f.GetStatus(), 0);

    EXPECT_EQ(f.ReadTokens(true, true), 0);
    EXPECT_EQ(f.GetLineNumber(), 3);  // comment and empty line passed over
    EXPECT_EQ(Tokens(f), (Strings{"POST_NAME", "=", "Metric G-code"}));

    EXPECT_EQ(f.ReadTokens(true, true), 0);
    // The bracket keeps its inner bars as one token and an empty token keeps its place, so this
    // line counts five.
    EXPECT_EQ(Tokens(f), (Strings{"FORMAT", "[X|F1.3|0.0]", "", "name=\"a b\"", "last"}));

    // The character right after ']' belongs to the bracket.
    EXPECT_EQ(f.ReadTokens(true, true), 0);
    EXPECT_EQ(Tokens(f), (Strings{"[a]", "[c]"}));

    EXPECT_EQ(f.ReadTokens(true, true), 4);
    EXPECT_EQ(Tokens(f), (Strings{"open"}));  // what was cut before the fault stays readable
    EXPECT_EQ(f.ReadTokens(true, true), 5);
    EXPECT_EQ(f.GetLineNumber(), 8);

    // Bytes above 127 are not white space (0xA0 is a no-break space in Windows-1252); CR is.
    EXPECT_EQ(f.ReadTokens(true, true), 0);
    EXPECT_EQ(Tokens(f), (Strings{"caf\xe9\xa0x", "y"}));

    // Past the last line the result is 3, no tokens are left over from the line before, and an
    // index out of range gives an empty string, not null.
    EXPECT_EQ(f.ReadTokens(true, true), 3);
    EXPECT_EQ(f.GetTokenCount(), 0);
    EXPECT_STREQ(f.GetToken(0), "");
}

TEST(utTokenFile, KeepsCommentAndEmptyLinesUnlessAskedToSkip)
{
    utTokenFile f(L"data/tokens.txt", ";");
    EXPECT_EQ(f.ReadTokens(false, false), 0);
    EXPECT_EQ(Tokens(f), (Strings{";", "a", "comment", "line"}));
    EXPECT_EQ(f.ReadTokens(false, false), 0);
    EXPECT_EQ(f.GetTokenCount(), 0);
    EXPECT_EQ(f.GetLineNumber(), 2);
}

TEST(utTokenFile, ReportsAMissingPathOrFile)
{
    EXPECT_EQ(utTokenFile(nullptr, nullptr).GetStatus(), 1);
    utTokenFile missing(L"data/no such file.txt", nullptr);
    EXPECT_EQ(missing.GetStatus(), 2);
    EXPECT_EQ(missing.ReadTokens(true, true), 3);
}

TEST(utTokenFile, AcceptsNinetyEightTokensAndRefusesTheNinetyNinth)
{
    utTempFolder tmp;
    std::string line98, line99;
    // Makes t0 to t97, 98 tokens; the second line adds one more, which is refused with 6 while the
    // first 98 stay readable.
    for (int i = 0; i < 98; ++i) {
        line98 += 't';
        line98 += std::to_string(i);
        line98 += ' ';
    }
    line99 = line98 + "extra";
    tmp.Write("many.txt", line98 + "\n" + line99 + "\n");
    utTokenFile f(utWidePath(tmp.Path() / "many.txt").c_str(), nullptr);
    EXPECT_EQ(f.ReadTokens(true, true), 0);
    EXPECT_EQ(f.GetTokenCount(), 98);
    EXPECT_EQ(f.ReadTokens(true, true), 6);
    EXPECT_EQ(f.GetTokenCount(), 98);
    EXPECT_STREQ(f.GetToken(97), "t97");
}

TEST(utTokenFile, ReadsAnOverlongLineAsSeveralLines)
{
    utTempFolder tmp;
    // One line of 4097 characters: the first read takes 4095 and the second the remaining two.
    // Each piece counts as a line, so the number reaches 2.
    tmp.Write("long.txt", std::string(4095, 'a') + "bc\n");
    utTokenFile f(utWidePath(tmp.Path() / "long.txt").c_str(), nullptr);
    EXPECT_EQ(f.ReadTokens(true, true), 0);
    EXPECT_EQ(std::string(f.GetToken(0)).size(), 4095u);
    EXPECT_EQ(f.ReadTokens(true, true), 0);
    EXPECT_STREQ(f.GetToken(0), "bc");
    EXPECT_EQ(f.GetLineNumber(), 2);
}

TEST(utTokenFile, CloseEndsReadingAndTheDestructorDoesNotCloseAgain)
{
    utTokenFile f(L"data/tokens.txt", ";");
    f.Close();
    f.Close();
    EXPECT_EQ(f.ReadTokens(true, true), 3);
}
