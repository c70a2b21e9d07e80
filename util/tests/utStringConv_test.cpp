#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "util/utStringConv.h"

TEST(utStringConv, Windows1252BothWays)
{
    // Euro sign and curly quote live in the 0x80..0x9F block that Latin-1 lacks.
    const char narrow[] = "Caf\xE9 \x80 \x93x\x94";
    EXPECT_STREQ(utChar_LPCTSTR(narrow), L"Caf\u00E9 \u20AC \u201Cx\u201D");
    EXPECT_STREQ(utLPCTSTR_Char(L"Caf\u00E9 \u20AC \u201Cx\u201D"), narrow);
    EXPECT_EQ(utWideToNarrow(utNarrowToWide(narrow)), narrow);
}

TEST(utStringConv, UnmappedCharactersAndUndefinedBytes)
{
    // A character the code page lacks becomes its default character.
    EXPECT_STREQ(utLPCTSTR_Char(L"a\u4E2Db\u03A9"), "a?b?");
    // The bytes the code page leaves undefined keep their value rather than being dropped.
    EXPECT_STREQ(utChar_LPCTSTR("\x81\x8D"), L"\u0081\u008D");
    EXPECT_EQ(utChar_LPCTSTR(nullptr), nullptr);
    EXPECT_EQ(utLPCTSTR_Char(nullptr), nullptr);
    EXPECT_EQ(utWChar_LPCTSTR(nullptr), nullptr);
}

TEST(utStringConv, LengthLimits)
{
    std::string fits(63999, 'a');
    const wchar_t* w = utChar_LPCTSTR(fits.c_str());
    EXPECT_EQ(std::wcslen(w), 63999u);
    EXPECT_EQ(w[63998], L'a');

    std::string tooLong(64000, 'a');
    EXPECT_STREQ(utChar_LPCTSTR(tooLong.c_str()), L"Invalid message (too long) passed to utChar_LPCTSTR");

    std::wstring wideFits(63999, L'b');
    EXPECT_EQ(std::strlen(utLPCTSTR_Char(wideFits.c_str())), 63999u);
    std::wstring wideTooLong(64000, L'b');
    EXPECT_STREQ(utLPCTSTR_Char(wideTooLong.c_str()), "");

    std::wstring copy = utWChar_LPCTSTR(wideTooLong.c_str());
    EXPECT_EQ(copy, std::wstring(63999, L'b'));
}

TEST(utStringConv, ResultsShareTheCallersBuffer)
{
    const wchar_t* first = utChar_LPCTSTR("first");
    const wchar_t* second = utChar_LPCTSTR("second");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, L"second");
    // The copy function has a buffer of its own.
    const wchar_t* copy = utWChar_LPCTSTR(L"copy");
    EXPECT_NE(copy, second);
    EXPECT_STREQ(second, L"second");
}

TEST(utStringConv, EachThreadHasItsOwnBuffers)
{
    const wchar_t* mine = utChar_LPCTSTR("main thread");
    const wchar_t* theirs = nullptr;
    std::wstring seen;
    std::thread t([&] {
        for (int i = 0; i < 1000; ++i)
            theirs = utChar_LPCTSTR("scanner thread");
        seen = theirs;
    });
    t.join();
    EXPECT_NE(mine, theirs);
    EXPECT_STREQ(mine, L"main thread");
    EXPECT_EQ(seen, L"scanner thread");
}

TEST(utStringConv, Utf8)
{
    EXPECT_EQ(utUtf8ToWide("/home/j\xC3\xBCrgen/\xF0\x9F\x98\x80"), L"/home/j\u00FCrgen/\U0001F600");
    EXPECT_EQ(utWideToUtf8(L"/home/j\u00FCrgen/\U0001F600"), "/home/j\xC3\xBCrgen/\xF0\x9F\x98\x80");
    // Broken sequences (stray continuation, truncated, overlong) become U+FFFD, nothing is skipped.
    EXPECT_EQ(utUtf8ToWide("a\x80" "b\xC3"), L"a\uFFFDb\uFFFD");
    EXPECT_EQ(utUtf8ToWide("\xC0\xAFx"), L"\uFFFDx");
}

// Names are one when a person reads them as one: the case of any letter, either Unicode form of an
// accented letter and blanks around them aside; other letters, marks or inner blanks are another name.
TEST(utStringConv, NamesAsAPersonReadsThem)
{
    const struct {
        const wchar_t *a, *b;
        bool same;
    } cases[] = {
        {L"Down-Cut Fr\u00e4ser", L"DOWN-CUT FR\u00c4SER", true},
        {L"Down-Cut Fr\u00e4ser", L"down-cut fr\u00e4ser", true},
        {L"Down-Cut Fr\u00e4ser", L"Down-Cut Fra\u0308ser", true},
        {L"Down-Cut Fr\u00e4ser", L"DOWN-CUT FRA\u0308SER", true},
        {L"\u0394\u03b9\u03b1\u03bc\u03ac\u03bd\u03c4\u03b9", L"\u0394\u0399\u0391\u039c\u0386\u039d\u03a4\u0399", true},
        {L"Stra\u00dfe", L"STRASSE", true},
        {L"  End Mill (6 mm) ", L"end mill (6 mm)", true},
        {L"Down-Cut Fr\u00e4ser", L"Down-Cut Fraser", false},
        {L"Down-Cut Fr\u00e4ser", L"Down-Cut Fr\u00e4ser 2", false},
        {L"End Mill (6 mm)", L"End Mill  (6 mm)", false},
        {L"V-Bit (90\u00b0 12 mm)", L"V-Bit (90 12 mm)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utWideToUtf8(c.a) + " | " + utWideToUtf8(c.b));
        EXPECT_EQ(utSameName(c.a, c.b), c.same);
        EXPECT_EQ(utNameKey(c.a) == utNameKey(c.b), c.same);
    }
    // A text that is no UTF-8 is never valid, and says where it stops being.
    size_t bad = 0;
    EXPECT_TRUE(utIsValidUtf8("Fr\xC3\xA4ser"));
    EXPECT_FALSE(utIsValidUtf8("Fr\xE4ser", &bad));
    EXPECT_EQ(bad, 2u);
    EXPECT_FALSE(utIsValidUtf8("\xC0\xAF"));        // overlong
    EXPECT_FALSE(utIsValidUtf8("\xED\xA0\x80"));    // a surrogate
    EXPECT_FALSE(utIsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}
