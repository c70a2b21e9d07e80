/*
 * Checks the text model from the bottom up: characters with centred glyphs, words that hold either
 * letters or spaces, and lines that sort characters into words and measure them. The characters
 * come from a test font of plain boxes, so each expected width can be worked out by hand. Stored
 * forms are checked by reading them back and writing them again, which must give the same bytes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CException.h"
#include "text/tests/txtTestFont.h"
#include "text/txtChar.h"
#include "text/txtLine.h"
#include "text/txtWord.h"

namespace {

// Builds a line as real text is built, one character at a time. The font gets the previous
// character because the kerning of a pair is set on its first half, which is already in the line
// by then.
std::unique_ptr<txtLine> MakeLine(const std::wstring& text, double size = 1.0)
{
    txtTestFont font(size);
    auto line = std::make_unique<txtLine>(nullptr, 0.0, &font);
    txtChar* previous = nullptr;
    for (wchar_t c : text) {
        txtChar* ch = font.GetChar(c, previous);
        EXPECT_TRUE(line->AddChar(ch));
        previous = ch;
    }
    return line;
}

}  // namespace

TEST(txtChar, CentresItsInkAndScalesLettersAndSpacesApart)
{
    txtTestFont font;
    std::unique_ptr<txtChar> a(font.GetChar('A', nullptr));
    // The box's ink runs from 0.2 to 0.8 after the pen, so its centre is 0.5. The glyph itself is
    // moved to lie around zero, from -0.3 to 0.3.
    EXPECT_DOUBLE_EQ(a->GetCentreOffset(), 0.5);
    EXPECT_DOUBLE_EQ(a->GetInkWidth(), 0.6);
    geBox2 box;
    a->GetGlyph()->AddExtentsTo(box);
    EXPECT_NEAR(box.minX, -0.3, 1e-12);
    EXPECT_NEAR(box.maxX, 0.3, 1e-12);

    a->SetKerning(0.1);
    // The factors are for width, height, kerning, spaces and spacing, in that order. A letter
    // ignores the 7: its ink becomes 0.6 x 2 = 1.2, its advance 1 x 2 x 1.5 = 3 and its centre 0.5
    // x 2 x 1.5 = 1.5. The kerning 0.1 x 0.5 = 0.05 takes no part in the width factor.
    a->Scale(2.0, 3.0, 0.5, 7.0, 1.5);
    EXPECT_DOUBLE_EQ(a->GetInkWidth(), 1.2);
    EXPECT_DOUBLE_EQ(a->GetCentreOffset(), 1.5);
    EXPECT_DOUBLE_EQ(a->GetAdvance(), 3.0);
    EXPECT_DOUBLE_EQ(a->GetKerning(), 0.05);
    EXPECT_DOUBLE_EQ(a->GetYScale(), 3.0);

    std::unique_ptr<txtChar> space(font.GetChar(' ', nullptr));
    EXPECT_TRUE(space->GetGlyph()->IsEmpty());
    // The space's advance of 0.5 times 4 gives 2.
    space->Scale(2.0, 3.0, 0.5, 4.0, 1.5);
    EXPECT_DOUBLE_EQ(space->GetAdvance(), 2.0);  // only the space factor
    EXPECT_DOUBLE_EQ(space->GetXScale(), 4.0);
}

TEST(txtChar, StoredFormRoundTripsAndVersionOneDerivesTheInkWidth)
{
    txtTestFont font;
    std::unique_ptr<txtChar> a(font.GetChar('A', nullptr));
    a->SetKerning(-0.125);
    const auto bytes = txtArchiveBytes([&](CArchive& ar) { a->Serialize(ar); });
    txtChar read;
    txtReadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetCode(), 'A');
    // The character carries the description of its font, so it can be read back without the font
    // at hand.
    EXPECT_EQ(read.GetDescription(), font.GetDescription());
    EXPECT_DOUBLE_EQ(read.GetKerning(), -0.125);
    EXPECT_DOUBLE_EQ(read.GetInkWidth(), 0.6);
    EXPECT_EQ(txtArchiveBytes([&](CArchive& ar) { read.Serialize(ar); }), bytes);

    // Version 1: code, description, advance, no glyph, five doubles and nothing after them.
    std::vector<uint8_t> v1;
    txtPut32(v1, 1);
    txtPut32(v1, 'x');
    v1.push_back(0);  // empty narrow string
    txtPutDouble(v1, 1.0);
    v1.push_back(0);
    v1.push_back(0);  // null glyph
    for (double d : {0.35, 0.0, 1.0, 1.0, 1.0})
        txtPutDouble(v1, d);
    txtChar old;
    txtReadBytes(v1, [&](CArchive& ar) { old.Serialize(ar); });
    // Version 1 stores no ink width, so it is taken as twice the 0.35 that comes first among the
    // five doubles.
    EXPECT_DOUBLE_EQ(old.GetInkWidth(), 0.7);

    // Only the low byte of the version changes, so the refusal must come from the version and not
    // from the data after it.
    v1[0] = 4;
    try {
        txtChar newer;
        txtReadBytes(v1, [&](CArchive& ar) { newer.Serialize(ar); });
        FAIL();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"txtChar::Serialize - wrong version");
    }
}

TEST(txtWord, KeepsLettersAndSpacesApart)
{
    txtTestFont font;
    txtWord letters;
    // The first character decides what the word holds; from then on the other sort is refused.
    EXPECT_TRUE(letters.AddChar(font.GetChar('a', nullptr)));
    EXPECT_FALSE(letters.AddChar(font.GetChar(' ', nullptr)));
    txtWord blank;
    EXPECT_TRUE(blank.AddChar(font.GetChar(' ', nullptr)));
    EXPECT_FALSE(blank.AddChar(font.GetChar('b', nullptr)));
    EXPECT_TRUE(blank.IsBlank());
    EXPECT_FALSE(letters.IsBlank());
    // A character without a glyph group is refused.
    EXPECT_FALSE(letters.AddChar(new txtChar('c', L"", nullptr, 1.0)));
    // Neither refusal changed the word.
    EXPECT_EQ(letters.GetCharCount(), 1);
}

TEST(txtLine, WidthRunsFromFirstInkToLastInkWithKerning)
{
    // Each box starts 0.2 after its pen and is 0.6 wide.
    struct Case {
        const wchar_t* text;
        double width;
        int words;
    };
    // In "AB" the second ink ends at 1 + 0.8, less the 0.2 before the first ink: 1.6. The pair A-V
    // takes off 0.25. A space adds 0.5, and two spaces side by side still form a single blank
    // word.
    const Case cases[] = {
        {L"A", 0.6, 1}, {L"AB", 1.6, 1}, {L"AV", 1.35, 1}, {L"A B", 2.1, 3}, {L"A  B", 2.6, 3}, {L"", 0.0, 0},
    };
    for (const Case& c : cases) {
        auto line = MakeLine(c.text);
        EXPECT_NEAR(line->GetWidth(), c.width, 1e-12) << c.text;
        EXPECT_EQ(line->GetWordCount(), c.words) << c.text;
    }
    auto spaced = MakeLine(L"  a  b  ");
    // The five words are blank, a, blank, b, blank; trimming both ends leaves the middle three.
    // The inner blank of two spaces is 2 x 0.5 = 1 wide.
    spaced->TrimBlankWords(true, true);
    EXPECT_EQ(spaced->GetWordCount(), 3);
    EXPECT_DOUBLE_EQ(spaced->GetSpaceWidth(), 1.0);
    EXPECT_EQ(spaced->GetCharCount(), 4);
}

TEST(txtLine, HeightComesFromTheCharactersFontsAndScales)
{
    auto line = MakeLine(L"AB", 2.0);
    EXPECT_DOUBLE_EQ(line->GetHeight(), 2.0);
    // Only the height factor 1.5 differs from 1, so the size 2 becomes 3.
    line->Scale(1.0, 1.5, 1.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(line->GetHeight(), 3.0);
    EXPECT_DOUBLE_EQ(line->GetAscent(), 3.0);
    double low = 1, high = 0;
    EXPECT_TRUE(line->GetDescent(low, high));
    // The boxes stand on the baseline, so the lowest ink is at 0 although the font has a descent.
    EXPECT_DOUBLE_EQ(low, 0.0);
    EXPECT_DOUBLE_EQ(high, 3.0);
    // Without characters the line's own description gives the size.
    auto empty = MakeLine(L"", 4.0);
    EXPECT_DOUBLE_EQ(empty->GetHeight(), 4.0);
    // A line without characters has a height but no ink to measure.
    EXPECT_FALSE(empty->GetDescent(low, high));
}

TEST(txtLine, TighteningKerningJumpsBackToATenthOfTheAdvance)
{
    auto line = MakeLine(L"AB");
    txtWord* word = line->GetWord(0);
    txtChar* a = word->GetChar(0);
    txtChar* b = word->GetChar(1);
    a->SetKerning(-0.88);
    // The left half of B moves the gap after A.
    ASSERT_TRUE(line->AdjustKerning(word, b, true, true, 0.05));
    // One more step of 0.05 from -0.88 would tighten too far, so the kerning starts again at a
    // tenth of A's advance of 1, that is -0.1.
    EXPECT_NEAR(a->GetKerning(), -0.1, 1e-12);
    ASSERT_TRUE(line->AdjustKerning(word, b, true, false, 0.05));
    // With the fourth argument false the gap widens: -0.1 + 0.05 = -0.05.
    EXPECT_NEAR(a->GetKerning(), -0.05, 1e-12);
    // With the third argument false it is the gap after B itself that changes, from 0 to 0.25.
    ASSERT_TRUE(line->AdjustKerning(word, b, false, false, 0.25));
    EXPECT_NEAR(b->GetKerning(), 0.25, 1e-12);
    // The left half of the line's first character has nothing before it.
    EXPECT_FALSE(line->AdjustKerning(word, a, true, true, 0.05));
}

TEST(txtLine, StoredFormRoundTripsAndRefusesOtherVersions)
{
    auto line = MakeLine(L"A b");
    line->SetOffset(1.5);
    const auto bytes = txtArchiveBytes([&](CArchive& ar) { line->Serialize(ar); });
    txtLine read;
    txtReadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    // The blank between the letters is stored as a word of its own.
    EXPECT_EQ(read.GetWordCount(), 3);
    EXPECT_DOUBLE_EQ(read.GetOffset(), 1.5);
    EXPECT_EQ(txtArchiveBytes([&](CArchive& ar) { read.Serialize(ar); }), bytes);
    std::vector<uint8_t> wrong = bytes;
    wrong[0] = 2;
    try {
        txtLine other;
        txtReadBytes(wrong, [&](CArchive& ar) { other.Serialize(ar); });
        FAIL();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"txtLine::Serialize - wrong version");
    }
    // A word count far beyond the bytes left is refused before anything is allocated.
    std::vector<uint8_t> huge;
    txtPut32(huge, 1);
    // The data ends right after this count, so not even one word could follow.
    txtPut32(huge, 0x40000000);
    txtLine refused;
    // A false count raises the archive's own exception here, not the one used for a wrong version.
    EXPECT_THROW(txtReadBytes(huge, [&](CArchive& ar) { refused.Serialize(ar); }), CArchiveException);
}
