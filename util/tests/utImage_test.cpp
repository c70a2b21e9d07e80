/*
 * Checks the picture class: BMP encoding and decoding, mirroring, rotation and reduction to a
 * palette. Two small builders supply a palette picture and a 24-bit one with predictable pixels,
 * so each expected value can be worked out from its position. They return a fresh image on every
 * call, which lets a test change one and compare it with an untouched one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "util/utImage.h"

namespace {

// A 5 x 3 palette picture whose pixel (x, y) holds index 10 * y + x; 5 columns need row padding.
utImage Indexed()
{
    utImage image;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in functions
    // returning void.
    EXPECT_TRUE(image.Create(5, 3, 8));
    // Forty entries of four bytes; the highest index used below is 24, so every pixel has a
    // palette entry.
    std::vector<uint8_t> palette(4 * 40);
    for (size_t k = 0; k < palette.size(); ++k)
        palette[k] = static_cast<uint8_t>(k * 7);
    image.SetPalette(palette.data(), 40);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.SetPixelIndex(x, y, static_cast<uint8_t>(10 * y + x));
    return image;
}

// Pixels are the multiples 1 to 6 of 0x010203, so all differ and so do the three components: (2,
// 1) holds 0x060C12.
utImage Colour()
{
    utImage image;
    EXPECT_TRUE(image.Create(3, 2, 24));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixelColour(x, y, 0x010203u * static_cast<uint32_t>(1 + x + 3 * y));
    return image;
}

// Copies bytes because the header offsets used here are not multiples of four. They land in the
// machine's own order, which must be little-endian to match BMP.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST(utImage, BmpRoundTripsExactlyBothWays)
{
    for (const utImage& image : {Indexed(), Colour()}) {
        std::vector<uint8_t> bmp;
        ASSERT_TRUE(image.EncodeBmp(bmp));
        // Header, palette and rows padded to four bytes.
        const size_t colours = image.GetBpp() == 8 ? 40 : 0;
        // Rounds a row up to four bytes: 5 become 8 for the palette picture and 9 become 12 for
        // the other. The whole files are 54 + 160 + 24 = 238 and 54 + 24 = 78 bytes.
        const size_t row = (image.GetWidth() * image.GetBpp() / 8 + 3) / 4 * 4;
        EXPECT_EQ(bmp.size(), 54 + 4 * colours + row * image.GetHeight());
        utImage back;
        ASSERT_TRUE(back.DecodeBmp(bmp.data(), bmp.size()));
        EXPECT_EQ(back, image);
        std::vector<uint8_t> again;
        ASSERT_TRUE(back.EncodeBmp(again));
        EXPECT_EQ(again, bmp);
    }
    // Rows are stored bottom first: the first pixel byte is the bottom-left pixel.
    std::vector<uint8_t> bmp;
    Indexed().EncodeBmp(bmp);
    // The pixels start after 54 header bytes and 160 palette bytes. Index 0 is first and index 10
    // one padded row later, so y = 0 is the bottom row.
    EXPECT_EQ(bmp[54 + 160], 0);
    EXPECT_EQ(bmp[54 + 160 + 8], 10);
}

TEST(utImage, DecoderRefusesAHeaderThatDisagrees)
{
    std::vector<uint8_t> good;
    Indexed().EncodeBmp(good);
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    // Each case breaks one thing in a file that is otherwise valid. With height 4 the rows would
    // need 32 bytes where 24 exist; with 200 colours the palette would take 800 bytes and run over
    // the pixels.
    const Case cases[] = {
        {"cut short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"one byte more", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"size field too large", [](std::vector<uint8_t>& b) { PutU32(b, 2, static_cast<uint32_t>(b.size() + 4)); }},
        {"pixels beyond the end", [](std::vector<uint8_t>& b) { PutU32(b, 10, static_cast<uint32_t>(b.size() - 8)); }},
        {"taller than the data", [](std::vector<uint8_t>& b) { PutU32(b, 22, 4); }},
        {"palette over the pixels", [](std::vector<uint8_t>& b) { PutU32(b, 46, 200); }},
        {"compressed", [](std::vector<uint8_t>& b) { PutU32(b, 30, 1); }},
        {"no magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"zero width", [](std::vector<uint8_t>& b) { PutU32(b, 18, 0); }},
        {"sixteen bits", [](std::vector<uint8_t>& b) { b[28] = 16; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        // Starts with another picture, so the second check shows that a refused file leaves the
        // target as it was.
        utImage image = Colour();
        EXPECT_FALSE(image.DecodeBmp(bad.data(), bad.size())) << c.what;
        EXPECT_EQ(image, Colour()) << c.what;
    }
}

TEST(utImage, MirrorsAndQuarterTurnsMovePixels)
{
    utImage image = Indexed();
    image.MirrorColumns();
    // Column 4 moves to column 0, so index 4 arrives at (0, 0). After the rows are mirrored too,
    // (0, 0) holds what was at (4, 2), index 24.
    EXPECT_EQ(image.GetPixelIndex(0, 0), 4);
    EXPECT_EQ(image.GetPixelIndex(4, 2), 20);
    image.MirrorRows();
    EXPECT_EQ(image.GetPixelIndex(0, 0), 24);

    // Anticlockwise with rows counted upwards: the bottom-right pixel becomes the top-right one.
    image = Indexed();
    ASSERT_TRUE(image.RotateLeft());
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 5);
    // A pixel (x, y) moves to (2 - y, x): (4, 0) goes to (2, 4) and (0, 0) goes to (2, 0).
    EXPECT_EQ(image.GetPixelIndex(2, 4), 4);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 0);
    ASSERT_TRUE(image.RotateRight());
    EXPECT_EQ(image, Indexed());

    utImage turned;
    // A positive angle turns anticlockwise, so 90 degrees must agree with RotateLeft in size and
    // in every pixel.
    ASSERT_TRUE(Indexed().Rotate(90.0, turned));
    utImage left = Indexed();
    left.RotateLeft();
    EXPECT_EQ(turned.GetWidth(), 3);
    EXPECT_EQ(turned.GetHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(turned.GetPixelIndex(x, y), left.GetPixelIndex(x, y)) << x << "," << y;

    // A 45-degree turn leaves its corners transparent.
    ASSERT_TRUE(Indexed().Rotate(45.0, turned));
    // The turned 5 x 3 picture spans about (5 + 3) * 0.707 = 5.66 columns, which needs more than
    // 5.
    EXPECT_GT(turned.GetWidth(), 5);
    EXPECT_TRUE(turned.IsTransparent(0, 0));
    EXPECT_FALSE(turned.IsTransparent(turned.GetWidth() / 2, turned.GetHeight() / 2));
}

TEST(utImage, ReductionDiffusesTheError)
{
    const std::vector<uint8_t> blackWhite = {0, 0, 0, 0, 255, 255, 255, 0};
    utImage grey;
    ASSERT_TRUE(grey.Create(20, 20, 24));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            grey.SetPixelColour(x, y, 0x808080);
    ASSERT_TRUE(grey.ReduceToPalette(blackWhite));
    EXPECT_EQ(grey.GetBpp(), 8);
    // White is palette entry 1 and black entry 0, so adding up the indexes counts the white
    // pixels. Grey 0x80 is 128/255 of white, about 201 of the 400.
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            white += grey.GetPixelIndex(x, y);
    // Half the pixels white, not all black as the nearest colour alone would give.
    EXPECT_NEAR(white, 200, 10);

    // Colours already in the palette keep their entries, and the transparent colour its own.
    const std::vector<uint8_t> three = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    utImage flags = Colour();
    // The low byte of a colour corresponds to the third byte of a palette entry, so 0x0000FF finds
    // entry 0 and 0xFF0000 entry 2.
    flags.SetPixelColour(0, 0, 0x0000FF);
    flags.SetPixelColour(1, 0, 0x00FF00);
    flags.SetPixelColour(2, 0, 0xFF0000);
    // A deliberately different index: the reduction must replace it with 1, the entry of the
    // transparent colour.
    flags.SetTransparentIndex(0);
    flags.SetTransparentColour(0x00FF00);
    ASSERT_TRUE(flags.ReduceToPalette(three));
    EXPECT_EQ(flags.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(flags.GetPixelIndex(1, 0), 1);
    EXPECT_EQ(flags.GetPixelIndex(2, 0), 2);
    EXPECT_EQ(flags.GetTransparentIndex(), 1);
    EXPECT_FALSE(flags.ReduceToPalette(three));  // already 8-bit
}

}  // namespace
