/*
 * Pins down the byte layout and the failure behaviour of the stream helpers on a memory stream, on
 * a window over part of another stream and on a file. Values are written through the free
 * functions, then compared with literal bytes or read back. A memory stream keeps its reading
 * place apart from its writes, so what was just written can be read from byte 0 without a Seek.
 * The end mark is set by a read that fails, not by reaching the last byte, and a successful Seek
 * clears it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <cstdio>
#include <filesystem>

#include "components/tfFileIO.h"
#include "util/tfStreamIO.h"
#include "util/utFilePaths.h"

using Bytes = std::vector<uint8_t>;

TEST(tfStreamIO, FixedSizeValuesAreLittleEndian)
{
    tfMemoryStream s;
    const double d = -2.5;
    uint8_t block16[16], block24[24], block32[32], block72[72];
    // The blocks start at different values, 0, 100, 50 and 150, so a block of the wrong length or
    // in the wrong place would not compare equal. The highest value, 150 + 71 = 221, still fits a
    // byte.
    for (int i = 0; i < 72; ++i) {
        if (i < 16)
            block16[i] = static_cast<uint8_t>(i);
        if (i < 24)
            block24[i] = static_cast<uint8_t>(100 + i);
        if (i < 32)
            block32[i] = static_cast<uint8_t>(50 + i);
        block72[i] = static_cast<uint8_t>(150 + i);
    }
    // && runs the writes from left to right and stops at the first failure, so the order here is
    // the order of the bytes.
    ASSERT_TRUE(tfWriteUInt8(&s, 0xAB) && tfWriteUInt16(&s, 0x1234) && tfWriteUInt32(&s, 0x01020304) &&
                tfWrite8Bytes(&s, &d) && tfWrite16Bytes(&s, block16) && tfWrite24Bytes(&s, block24) &&
                tfWrite32Bytes(&s, block32) && tfWrite72Bytes(&s, block72));
    // 1 + 2 + 4 + 8 = 15 bytes. The double -2.5 is 0xC004000000000000, which puts its two nonzero
    // bytes last.
    const Bytes head = {0xAB, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0x04, 0xC0};
    ASSERT_EQ(s.Data().size(), head.size() + 16 + 24 + 32 + 72);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), s.Data().begin()));

    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    double back = 0;
    uint8_t b16[16] = {}, b24[24] = {}, b32[32] = {}, b72[72] = {};
    ASSERT_TRUE(tfReadUInt8(&s, u8) && tfReadUInt16(&s, u16) && tfReadUInt32(&s, u32) && tfRead8Bytes(&s, &back) &&
                tfRead16Bytes(&s, b16) && tfRead24Bytes(&s, b24) && tfRead32Bytes(&s, b32) &&
                tfRead72Bytes(&s, b72));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(back, d);
    EXPECT_EQ(std::memcmp(b16, block16, 16), 0);
    EXPECT_EQ(std::memcmp(b24, block24, 24), 0);
    EXPECT_EQ(std::memcmp(b32, block32, 32), 0);
    EXPECT_EQ(std::memcmp(b72, block72, 72), 0);
    // Nothing left: a further read fails, leaves the value alone and marks the end.
    EXPECT_FALSE(s.IsEof());
    EXPECT_FALSE(tfReadUInt8(&s, u8));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_TRUE(s.IsEof());
    // With false the offset counts from the start, with true from the current place. Byte 1 is
    // where the 16-bit value begins, just after 0xAB.
    EXPECT_TRUE(s.Seek(1, false));
    EXPECT_FALSE(s.IsEof());
    EXPECT_TRUE(tfReadUInt16(&s, u16) && u16 == 0x1234);
    EXPECT_TRUE(s.Seek(-2, true) && tfReadUInt16(&s, u16) && u16 == 0x1234);
    // The place is 3 after the last read, so -4 would lead to -1. A refused Seek moves nothing,
    // which is why the place is still 3 at the end.
    EXPECT_FALSE(s.Seek(-4, true));
    EXPECT_FALSE(s.Seek(static_cast<int64_t>(s.Data().size()) + 1, false));
    EXPECT_EQ(s.Position(), 3u);
}

TEST(tfStreamIO, NoStreamFailsEverything)
{
    // With a null stream the helpers return false instead of using the pointer, for reads and
    // writes alike.
    uint32_t v = 0;
    std::wstring t;
    uint8_t b[24] = {};
    EXPECT_FALSE(tfWriteUInt32(nullptr, 1));
    EXPECT_FALSE(tfReadUInt32(nullptr, v));
    EXPECT_FALSE(tfWrite24Bytes(nullptr, b));
    EXPECT_FALSE(tfWriteString(nullptr, L"x"));
    EXPECT_FALSE(tfReadString(nullptr, t));
    EXPECT_FALSE(tfReadSizedUInt32(nullptr, v));
}

TEST(tfStreamIO, StringsAreMarkedCountedUtf16)
{
    // The last character lies outside the 16-bit range and becomes the pair D83D DE00, so four
    // characters count as 5 units.
    const std::wstring text = L"D\u00E9p\U0001F600";
    tfMemoryStream s;
    ASSERT_TRUE(tfWriteString(&s, text));
    // Marker 1, the count as 16 bits, then the units, low byte first: 3 + 5 * 2 = 13 bytes.
    const Bytes expected = {0x01, 0x05, 0x00, 'D', 0, 0xE9, 0, 'p', 0, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(s.Data(), expected);
    EXPECT_EQ(tfGetStringSize(text), expected.size());
    EXPECT_EQ(tfGetStringSize(L""), 3u);

    std::wstring back;
    ASSERT_TRUE(tfReadString(&s, back));
    EXPECT_EQ(back, text);
}

TEST(tfStreamIO, BadStringsFailToRead)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"marker is not 1", {0x02, 0x01, 0x00, 'a', 0}},
        {"characters missing", {0x01, 0x03, 0x00, 'a', 0}},
        {"count cut short", {0x01, 0x03}},
        {"empty stream", {}},
    };
    for (const Case& c : cases) {
        tfMemoryStream s(c.bytes);
        // Filled beforehand to show that a failed read leaves the target alone, even when some of
        // the characters were there to be read.
        std::wstring text = L"kept";
        EXPECT_FALSE(tfReadString(&s, text)) << c.what;
        EXPECT_EQ(text, L"kept") << c.what;
    }

    // Longer than a 16-bit count can say: refused rather than stored cut.
    tfMemoryStream s;
    // 0x10000 is one more than the count can hold and would be stored as 0 if cut to 16 bits;
    // 0xFFFF is the longest text that fits.
    EXPECT_FALSE(tfWriteString(&s, std::wstring(0x10000, L'a')));
    EXPECT_TRUE(tfWriteString(&s, std::wstring(0xFFFF, L'a')));
}

TEST(tfStreamIO, SizedUInt32HasACountOfFour)
{
    tfMemoryStream s;
    ASSERT_TRUE(tfWriteSizedUInt32(&s, 3));
    EXPECT_EQ(s.Data(), (Bytes{0x04, 0x00, 0x03, 0x00, 0x00, 0x00}));
    uint32_t v = 0;
    EXPECT_TRUE(tfReadSizedUInt32(&s, v));
    EXPECT_EQ(v, 3u);

    // The count must be exactly 4: a 2 is refused even though four value bytes follow.
    tfMemoryStream wrongCount(Bytes{0x02, 0x00, 0x03, 0x00, 0x00, 0x00});
    EXPECT_FALSE(tfReadSizedUInt32(&wrongCount, v));
    tfMemoryStream shortValue(Bytes{0x04, 0x00, 0x03});
    EXPECT_FALSE(tfReadSizedUInt32(&shortValue, v));
}

TEST(tfMemoryStream, WriteLimitFailsWholeWrites)
{
    tfMemoryStream s;
    // The limit is on the stream's total size. After 4 bytes the 2-byte write is refused whole,
    // leaving room for the single byte that brings it to 5.
    s.SetWriteLimit(5);
    EXPECT_TRUE(tfWriteUInt32(&s, 1));
    EXPECT_FALSE(tfWriteUInt16(&s, 2));  // would end at 6
    EXPECT_TRUE(tfWriteUInt8(&s, 3));
    EXPECT_EQ(s.Data().size(), 5u);
    EXPECT_FALSE(tfWriteUInt8(&s, 4));
}

TEST(tfStreamIO, AWindowEndsAtItsLengthAndBytesComeOnlyAsTheStreamHoldsThem)
{
    tfMemoryStream s(Bytes{1, 2, 3, 4, 5, 6});
    tfStreamWindow window(&s, 4);
    uint16_t v = 0;
    EXPECT_TRUE(tfReadUInt16(&window, v));
    EXPECT_EQ(window.GetBytesLeft(), 2u);
    uint32_t big = 0;
    // The stream itself still holds four bytes here, 3 to 6, so it is the window, with 2 left,
    // that refuses.
    EXPECT_FALSE(tfReadUInt32(&window, big)) << "past the window";
    EXPECT_TRUE(window.IsEof());
    EXPECT_EQ(s.Position(), 2u) << "nothing read from the stream";
    EXPECT_FALSE(window.Write(&v, 2));

    Bytes out;
    // Reads from the stream directly, going on at place 2 where the window's successful read
    // ended. The window's length does not bind it: byte 5 lies outside the window.
    EXPECT_TRUE(tfReadBytes(&s, 3, out));
    EXPECT_EQ(out, (Bytes{3, 4, 5}));
    // A count beyond what the stream holds is refused before anything is allocated.
    EXPECT_FALSE(tfReadBytes(&s, 0xFFFFFFFFull, out));
    EXPECT_EQ(out, (Bytes{3, 4, 5}));
    // A count of 0 succeeds and empties the target, unlike a refused read, which keeps the old
    // bytes.
    EXPECT_TRUE(tfReadBytes(&s, 0, out));
    EXPECT_TRUE(out.empty());
}

TEST(tfFileIO, ReadsWhatItWroteIncludingEmptyStrings)
{
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "tfFileIO_test.bin";
    {
        // The flag chooses between writing and reading, and a file allows just the one it was
        // opened for. The block ends the writer before the same path is opened for reading.
        tfFileIO out(utWidePath(path), true);
        ASSERT_FALSE(out.IsBad());
        EXPECT_TRUE(tfWriteString(&out, L""));
        EXPECT_TRUE(tfWriteUInt32(&out, 0xCAFE));
        EXPECT_TRUE(tfWriteString(&out, L"Ab"));
        EXPECT_TRUE(out.Write(nullptr, 0)) << "0 bytes succeed without touching the file";
        uint8_t b = 0;
        EXPECT_FALSE(out.Read(&b, 1)) << "a file written is not read";
    }
    tfFileIO in(utWidePath(path), false);
    ASSERT_FALSE(in.IsBad());
    // The empty string takes 3 bytes for marker and count, the number 4, and "Ab" 3 + 2 * 2 = 7.
    EXPECT_EQ(in.GetBytesLeft(), 3u + 4 + 7);
    std::wstring text = L"x";
    uint32_t v = 0;
    EXPECT_TRUE(tfReadString(&in, text));
    EXPECT_EQ(text, L"");
    EXPECT_TRUE(tfReadUInt32(&in, v));
    EXPECT_EQ(v, 0xCAFEu);
    EXPECT_TRUE(in.Read(nullptr, 0));
    EXPECT_FALSE(in.Write(&v, 4)) << "a file read is not written";
    EXPECT_TRUE(tfReadString(&in, text));
    EXPECT_EQ(text, L"Ab");
    EXPECT_FALSE(in.IsEof());
    uint8_t byte = 0;
    EXPECT_FALSE(tfReadUInt8(&in, byte));
    EXPECT_TRUE(in.IsEof());
    // Place 3 is just behind the empty string, where the number starts. Reading it ends at 7, so
    // going back 4 finds it again.
    EXPECT_TRUE(in.Seek(3, false));
    EXPECT_TRUE(tfReadUInt32(&in, v));
    EXPECT_EQ(v, 0xCAFEu);
    EXPECT_TRUE(in.Seek(-4, true) && tfReadUInt32(&in, v) && v == 0xCAFEu);
    std::filesystem::remove(path);

    // An empty path and a path in a folder that is not there. Such a file refuses reads and seeks,
    // and the failed read does not count as reaching the end, so a caller has to ask IsBad.
    for (const std::wstring& bad : {std::wstring(), utWidePath(std::filesystem::path(testing::TempDir()) / "missing/x")}) {
        tfFileIO none(bad, false);
        EXPECT_TRUE(none.IsBad());
        EXPECT_FALSE(none.Read(&v, 4));
        EXPECT_FALSE(none.Seek(0, false));
        EXPECT_FALSE(none.IsEof());
    }
}
