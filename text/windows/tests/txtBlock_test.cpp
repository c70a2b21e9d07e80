/*
 * Checks how a text block splits a string into lines and words, where it cuts the text at a
 * character the font lacks, and what storing, cloning and exploding keep. Block builds a sample
 * with the box test font, Bytes stores a block in memory and Read loads such bytes into a fresh
 * block. The storage tests chain these helpers, and one edits the bytes in between to imitate
 * other versions, finding its place through ObjectPartSize.
 */
#include <gtest/gtest.h>

#include <memory>

#include "drawing/vcCadObjectList.h"
#include "platform/CException.h"
#include "text/tests/txtTestFont.h"
#include "text/txtBaseCurve.h"
#include "text/txtTtfFont.h"
#include "text/windows/txtBlock.h"

namespace txtBlock_test {

namespace {

std::unique_ptr<txtBlock> Block(const std::wstring& text, double size = 1.0)
{
    // The font is gone when this function returns, so the tests rely on the finished block not
    // needing it any more.
    txtTestFont font(size);
    return std::make_unique<txtBlock>(text, &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
}

std::vector<uint8_t> Bytes(txtBlock& block)
{
    return txtArchiveBytes([&](CArchive& ar) { block.Serialize(ar); });
}

std::unique_ptr<txtBlock> Read(const std::vector<uint8_t>& bytes)
{
    auto block = std::make_unique<txtBlock>();
    txtReadBytes(bytes, [&](CArchive& ar) { block->Serialize(ar); });
    return block;
}

// Where the block's own part starts: after the drawing object's part.
size_t ObjectPartSize()
{
    // Measured from a plain drawing object instead of written as a number, so the offset follows
    // the size of that part if it changes.
    vcCadObject object;
    return txtArchiveBytes([&](CArchive& ar) { object.Serialize(ar); }).size();
}

}  // namespace

TEST(txtBlock, TextBreaksIntoLinesAndWords)
{
    struct Case {
        const wchar_t* text;
        std::vector<int> wordsPerLine;
    };
    // A line break at the end opens no further line, yet an empty text still has one line without
    // words. Blanks at the ends of a line are dropped, while a run of blanks between words counts
    // as one word, so "a  b" has three.
    const Case cases[] = {
        {L"ab\r\ncd\n", {1, 1}},
        {L"\r\r", {0, 0}},
        {L"", {0}},
        {L"  a  ", {1}},
        {L"a  b", {3}},
        {L"a\nb\rc", {1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto block = Block(c.text);
        // A wrong line count must stop the test here, because the loop below uses the line number
        // as an index into wordsPerLine.
        ASSERT_EQ(block->GetLineCount(), static_cast<int>(c.wordsPerLine.size())) << c.text;
        for (int i = 0; i < block->GetLineCount(); ++i)
            EXPECT_EQ(block->GetLine(i)->GetWordCount(), c.wordsPerLine[static_cast<size_t>(i)]) << c.text;
    }
    auto spaced = Block(L"a  b");
    const txtWord* middle = spaced->GetLine(0)->GetWord(1);
    EXPECT_TRUE(middle->IsBlank());
    EXPECT_EQ(middle->GetCharCount(), 2);
    // Lines after the first sit 1.5 font sizes below the one before.
    auto two = Block(L"a\nb", 2.0);
    EXPECT_DOUBLE_EQ(two->GetLine(0)->GetOffset(), 0.0);
    // 1.5 times the font size of 2.0 is 3.0; the offset is positive for a line further down.
    EXPECT_DOUBLE_EQ(two->GetLine(1)->GetOffset(), 3.0);
}

TEST(txtBlock, TextEndsWhereTheFontHasNoCharacter)
{
    // The box font has nothing above 0x7F: the rest of the text, later lines too, is dropped, and
    // the line stays as built (its trailing space kept).
    auto block = Block(L"AB \x4E00" L"C\nDE");
    ASSERT_EQ(block->GetLineCount(), 1);
    EXPECT_EQ(block->GetLine(0)->GetCharCount(), 3);
    // The words are "AB" and the single blank after it, three characters together.
    EXPECT_EQ(block->GetLine(0)->GetWordCount(), 2);
}

TEST(txtBlock, DejaVuSansEndsTheTextAtACharacterItLacks)
{
    txtTtfFont font(txtLogFont::Make(L"DejaVu Sans", false, false), 10.0);
    ASSERT_FALSE(font.IsInvalid());
    txtBlock block(L"AB\x4E00" L"C", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    ASSERT_EQ(block.GetLineCount(), 1);
    const txtWord* word = block.GetLine(0)->GetWord(0);
    ASSERT_EQ(word->GetCharCount(), 2);
    EXPECT_EQ(word->GetChar(0)->GetCode(), 'A');
    EXPECT_EQ(word->GetChar(1)->GetCode(), 'B');
    EXPECT_EQ(block.GetLine(0)->GetDescription(), font.GetDescription());
}

TEST(txtBlock, StoredFormIsByteIdenticalAfterARoundTrip)
{
    auto block = Block(L"First line\nsecond\n  third  ");
    // Justification and transform are set to something other than a new block's state, so losing
    // either in the round trip would show.
    block->SetJustification(2);
    block->Transform(geMatrix3::Rotation(gePoint2(1, 2), 30.0));
    const auto bytes = Bytes(*block);
    auto read = Read(bytes);
    ASSERT_EQ(read->GetLineCount(), 3);
    // The link from a line back to its block is set up while reading; comparing the stored bytes
    // alone might not reveal a wrong one.
    EXPECT_EQ(read->GetLine(1)->GetOwner(), read.get());
    EXPECT_EQ(read->GetJustification(), 2);
    EXPECT_TRUE(read->HasTransform());
    EXPECT_EQ(Bytes(*read), bytes);
    EXPECT_EQ(read->GetBounds(), block->GetBounds());
}

TEST(txtBlock, OlderVersionsReadWithDefaultsAndNewerAreRefused)
{
    auto block = Block(L"ab");
    // Set to true so that the false expected from version 1 below must come from the default and
    // not from the source block.
    block->SetFitToCurveFlag(true);
    std::vector<uint8_t> bytes = Bytes(*block);
    const size_t at = ObjectPartSize();
    // Pins the current version and shows that the offset really points at it before the bytes are
    // edited.
    ASSERT_EQ(bytes[at], 4);
    // Version 1 ends after the arc layout: vertical, fit-to-curve and the last integer are absent.
    std::vector<uint8_t> v1(bytes.begin(), bytes.end() - 6);
    v1[at] = 1;
    auto old = Read(v1);
    EXPECT_FALSE(old->IsVertical());
    EXPECT_FALSE(old->IsFitToCurve());
    EXPECT_EQ(old->GetLineCount(), 1);
    // An old block is written again in the current form, so the integer it never had now ends the
    // record as four zero bytes.
    std::vector<uint8_t> v4 = Bytes(*old);
    EXPECT_EQ(std::vector<uint8_t>(v4.end() - 4, v4.end()), std::vector<uint8_t>(4, 0));

    bytes[at] = 5;
    try {
        Read(bytes);
        FAIL();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"txtLine::Serialize - wrong version");
    }
}

TEST(txtBlock, CloneIsTheSameBlockUnderANewGuid)
{
    auto block = Block(L"Clone me\nagain");
    std::unique_ptr<vcCadObject> copy(block->Clone());
    ASSERT_TRUE(copy);
    auto* text = dynamic_cast<txtBlock*>(copy.get());
    ASSERT_TRUE(text);
    EXPECT_FALSE(utIsEqualUuid(text->GetGuid(), block->GetGuid()));
    EXPECT_EQ(text->GetLineCount(), 2);
    EXPECT_EQ(text->GetBounds(), block->GetBounds());
}

TEST(txtBlock, ExplodeGivesOneBlockPerLineWithWordsAtItsPlace)
{
    auto block = Block(L"one\n\nthree");
    block->Transform(geMatrix3::Translation(gePoint2(5, 5)));
    std::unique_ptr<vcCadObjectList> parts(block->ExplodeLines());
    ASSERT_TRUE(parts);
    // The empty middle line yields no block, so three lines give two parts.
    ASSERT_EQ(parts->GetCount(), 2);
    auto* first = static_cast<txtBlock*>(parts->GetHead());
    auto* last = static_cast<txtBlock*>(parts->GetTail());
    EXPECT_EQ(first->GetLineCount(), 1);
    EXPECT_EQ(first->GetLine(0)->GetCharCount(), 3);
    EXPECT_TRUE(first->HasTransform());
    // Without automatic-layout settings each single line sits on the old baseline: the copied line
    // offset stays stored but a first line's offset is not applied.
    EXPECT_DOUBLE_EQ(last->GetLine(0)->GetOffset(), 1.5);
    // The baseline at 0 is moved up by 5. If the stored offset of 1.5 were applied, the box would
    // start at 3.5.
    EXPECT_NEAR(last->GetBounds().minY, 5.0, 1e-9);
    EXPECT_NEAR(first->GetBounds().minX, block->GetBounds().minX, 1e-9);

    // Only empty lines, or no lines at all, give null and not an empty list.
    EXPECT_EQ(Block(L"\n\n")->ExplodeLines(), nullptr);
    EXPECT_EQ(txtBlock().ExplodeLines(), nullptr);
}

}  // namespace txtBlock_test
