#include "util/utCQuantizer.h"
#include "util/controls/utGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/CArchive.h"

namespace {
using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// A 24-bit bitmap, bottom-up rows, one pixel per colour given (blue, green, red order in memory).
Bytes Dib24(const std::vector<uint32_t>& rgb, int width)
{
    const int height = static_cast<int>((rgb.size() + width - 1) / width);
    const size_t rowBytes = ((width * 24 + 31) / 32) * 4;
    Bytes b(40 + rowBytes * height, 0);
    Put32(b, 0, 40);
    Put32(b, 4, width);
    Put32(b, 8, height);
    b[12] = 1;
    b[14] = 24;
    for (size_t i = 0; i < rgb.size(); ++i) {
        uint8_t* px = b.data() + 40 + (i / width) * rowBytes + (i % width) * 3;
        px[0] = rgb[i] & 0xFF;          // blue
        px[1] = (rgb[i] >> 8) & 0xFF;   // green
        px[2] = (rgb[i] >> 16) & 0xFF;  // red
    }
    return b;
}

// A 4-bit bitmap with the given palette (0x00RRGGBB) and pixel indices.
Bytes Dib4(const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices, uint32_t usedColours)
{
    const int width = static_cast<int>(indices.size());
    const size_t rowBytes = ((width * 4 + 31) / 32) * 4;
    const size_t tableEntries = usedColours ? usedColours : 16;
    Bytes b(40 + 4 * tableEntries + rowBytes, 0);
    Put32(b, 0, 40);
    Put32(b, 4, width);
    Put32(b, 8, 1);
    b[12] = 1;
    b[14] = 4;
    Put32(b, 32, usedColours);
    for (size_t i = 0; i < palette.size(); ++i) Put32(b, 40 + 4 * i, palette[i]);
    uint8_t* px = b.data() + 40 + 4 * tableEntries;
    for (int x = 0; x < width; ++x) px[x / 2] |= (x % 2 == 0) ? indices[x] << 4 : indices[x];
    return b;
}
}  // namespace

TEST(utCQuantizer, KeepsFewColoursAsTheyAreInTreeOrder)
{
    utCQuantizer q(256, 8);
    const Bytes dib = Dib24({0xFF0000, 0x0000FF, 0x00FF00, 0xFF0000, 0x0000FF}, 5);
    ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
    // Tree order: the child index is red*4 + green*2 + blue, so blue, green, then red.
    EXPECT_EQ(q.GetColorTable(), (Bytes{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}));
}

TEST(utCQuantizer, ReducesManyColoursToTheRequestedCount)
{
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 4096; ++i) colours.push_back((i * 2654435761u) & 0xFFFFFF);
    const Bytes dib = Dib24(colours, 64);
    utCQuantizer q(256, 8);
    ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
    const Bytes table = q.GetColorTable();
    EXPECT_GT(table.size(), 0u);
    EXPECT_LE(table.size(), 256u * 4);
}

TEST(utCQuantizer, MergesLeavesIntoWeightedMeansBelowSixteenColours)
{
    // Ten grey levels, the first with three pixels; four colours wanted.
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 10; ++i) colours.push_back(0x010101 * (i * 25));
    colours.push_back(0);
    colours.push_back(0);
    const Bytes dib = Dib24(colours, 4);
    utCQuantizer q(4, 8);
    ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
    const Bytes table = q.GetColorTable();
    ASSERT_EQ(table.size(), 16u);
    // Leaves 0..9 merge as [0,2) [2,5) [5,7) [7,10); the first holds 3 pixels of 0 and one of 25.
    EXPECT_EQ(table[0], 25 / 4);
    EXPECT_EQ(table[4], (50 + 75 + 100) / 3);
    EXPECT_EQ(table[8], (125 + 150) / 2);
    EXPECT_EQ(table[12], (175 + 200 + 225) / 3);
}

TEST(utCQuantizer, ReadsIndexedPixelsThroughTheirColourTable)
{
    const Bytes dib = Dib4({0x112233, 0x445566}, {1, 0, 1}, 2);
    utCQuantizer q(256, 8);
    ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
    EXPECT_EQ(q.GetColorTable(), (Bytes{0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}));
    // No used-colour count: the table holds all sixteen entries, and the pixels follow them.
    const Bytes full = Dib4({0x112233, 0x445566}, {1, 1}, 0);
    utCQuantizer q2(256, 8);
    ASSERT_TRUE(q2.ProcessImage(full.data(), full.size()));
    EXPECT_EQ(q2.GetColorTable(), (Bytes{0x66, 0x55, 0x44, 0}));
}

TEST(utCQuantizer, RefusesBitmapsThatDoNotFitTheirBuffer)
{
    const Bytes dib = Dib24({0xFF0000, 0x00FF00}, 2);
    utCQuantizer q(256, 8);
    EXPECT_FALSE(q.ProcessImage(dib.data(), dib.size() - 1));   // a row cut short
    EXPECT_FALSE(q.ProcessImage(dib.data(), 39));               // no whole header
    Bytes lying = Dib4({0x112233}, {0}, 1);
    Put32(lying, 32, 1000000);                                  // more colours than bytes
    EXPECT_FALSE(q.ProcessImage(lying.data(), lying.size()));
    Bytes deep = dib;
    deep[14] = 32;
    EXPECT_FALSE(q.ProcessImage(deep.data(), deep.size()));     // unsupported depth
    Bytes tall = dib;
    Put32(tall, 8, 0x40000000);
    EXPECT_FALSE(q.ProcessImage(tall.data(), tall.size()));
    EXPECT_EQ(q.GetLeafCount(), 0);
    EXPECT_TRUE(q.GetColorTable().empty());
}

TEST(utGradient, StoresItsColoursSettingsAndPegs)
{
    utGradient g;
    EXPECT_EQ(g.m_end.m_colour, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(g.m_end.m_position, 1.0f);
    EXPECT_EQ(g.m_setting2, -1);
    EXPECT_EQ(g.m_setting3, 4);
    g.m_third.m_colour = 0x123456;
    g.m_pegs.push_back(std::make_unique<utGradientPeg>(0xABCDEF, 0.25f));
    g.m_pegs.push_back(std::make_unique<utGradientPeg>(0x010203, 0.75f));

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        g.Serialize(ar);
        ar.Close();
    }
    Bytes bytes = file.Detach();
    ASSERT_EQ(bytes.size(), 4u * 7 + 8 * 2);
    EXPECT_EQ(bytes[0], 0x56);                     // the third colour comes first
    EXPECT_EQ(bytes[8], 0xFF);                     // then start (black) and end (white)
    EXPECT_EQ(bytes[24], 2);                       // the peg count

    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    utGradient back;
    back.Serialize(ar);
    ASSERT_EQ(back.m_pegs.size(), 2u);
    EXPECT_EQ(back.m_pegs[1]->m_colour, 0x010203u);
    EXPECT_FLOAT_EQ(back.m_pegs[0]->m_position, 0.25f);
    EXPECT_EQ(back.m_third.m_colour, 0x123456u);
    EXPECT_NE(back.m_pegs[0]->m_id, g.m_pegs[0]->m_id);  // a peg read gets a new id
}

// More colours than the palette holds, many of them alone in their branch of the tree: the
// palette still spans them all, not only the ones read first.
TEST(utCQuantizer, AGradientOfThousandsOfColoursKeepsItsWholeRange)
{
    std::vector<uint32_t> rgb;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            rgb.push_back(static_cast<uint32_t>(2 * x) << 16 | static_cast<uint32_t>(3 * y) << 8 |
                          static_cast<uint32_t>(200 - x));
    const Bytes dib = Dib24(rgb, 96);
    utCQuantizer quantizer(256, 8);
    ASSERT_TRUE(quantizer.ProcessImage(dib.data(), dib.size()));
    const Bytes table = quantizer.GetColorTable();
    ASSERT_LE(table.size(), 4u * 256);
    int lowRed = 255, highRed = 0, lowGreen = 255, highGreen = 0;
    for (size_t k = 0; k < table.size(); k += 4) {
        lowRed = std::min<int>(lowRed, table[k + 2]);
        highRed = std::max<int>(highRed, table[k + 2]);
        lowGreen = std::min<int>(lowGreen, table[k + 1]);
        highGreen = std::max<int>(highGreen, table[k + 1]);
    }
    EXPECT_LT(lowRed, 20);
    EXPECT_GT(highRed, 170);
    EXPECT_LT(lowGreen, 20);
    EXPECT_GT(highGreen, 170);
}
