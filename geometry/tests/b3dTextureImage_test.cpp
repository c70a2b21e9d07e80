/*
 * Checks how a texture image is stored, read back, stretched over its target, filled, copied and
 * loaded from a picture file. Storage tests compare exact bytes, or spoil one field of a good
 * stream and expect the matching error. Lookup tests set a few marked pixels and trace positions
 * through scale and wrapping. File tests swap in a fake loader through the global loader setting,
 * so no real picture is decoded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/tests/ArchiveBytes.h"
#include "geometry/b3dImageLoader.h"
#include "geometry/b3dTextureImage.h"
#include "util/utFilePaths.h"

namespace b3dTextureImage_test {

namespace {

using namespace archive_bytes;

// Colours keep red in the lowest byte and blue in the third, while the stored rows hold blue
// first.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
const Bytes kEmptyText = {0xFF, 0xFE, 0xFF, 0x00};

Bytes StoreTexture(b3dTextureImage& t)
{
    return Store([&](CArchive& ar) { t.Serialize(ar); });
}

// Returns the text of the persist error, or an empty string when reading succeeds, so one
// comparison covers both outcomes.
std::wstring ReadError(const Bytes& bytes, b3dTextureImage& into)
{
    try {
        Load(bytes, [&](CArchive& ar) { into.Serialize(ar); });
    } catch (const PersistError& e) {
        return e.Text();
    }
    return {};
}

TEST(b3dTextureImage, ATwoPixelTextureStoresItsBitmapBlock)
{
    b3dTextureImage t(2, 1);
    t.SetPixel(0, 0, kRed);
    t.SetPixel(1, 0, kBlue);
    const Bytes header = Cat({Le32(40), Le32(2), Le32(1), Bytes{1, 0, 24, 0}, Le32(0), Le32(8), Bytes(16, 0)});
    // The block is 0x30 = 48 bytes: a header of 40 and one row of 8, as 2 pixels of 3 bytes make 6
    // and rows are padded to a multiple of four. After it come the last column and row (1 and 0),
    // the target size and the scale.
    const Bytes expected = Cat({Le32(2), kEmptyText, kEmptyText, Bytes{1}, Le32(2), Le32(1), Le32(0x30), header,
                                Bytes{0, 0, 0xFF, 0xFF, 0, 0, 0, 0}, Le32(1), Le32(0), Le32(2), Le32(1), F32(1.0f)});
    const Bytes stored = StoreTexture(t);
    EXPECT_EQ(stored, expected);

    b3dTextureImage back;
    EXPECT_EQ(ReadError(stored, back), L"");
    EXPECT_EQ(back.GetPixel(1, 0), kBlue);
    EXPECT_EQ(StoreTexture(back), stored);

    // A block from elsewhere (other header fields, odd padding bytes) comes back as it was.
    Bytes foreign = stored;
    // The block starts after version, two empty texts, the image flag (13 bytes in all) and three
    // sizes. Offset 24 is inside the header; 46 is 40 plus the row's 6 colour bytes, so the first
    // padding byte.
    foreign[13 + 4 + 4 + 4 + 24] = 0x13;   // resolution
    foreign[13 + 4 + 4 + 4 + 46] = 0xAB;   // padding of the row
    b3dTextureImage kept;
    EXPECT_EQ(ReadError(foreign, kept), L"");
    EXPECT_EQ(StoreTexture(kept), foreign);
}

TEST(b3dTextureImage, StoredSizesMustAgreeBeforeAnythingIsAllocated)
{
    b3dTextureImage t(2, 1);
    const Bytes good = StoreTexture(t);
    const size_t at = 4 + 4 + 4 + 1;  // width, height, length, then the block
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"huge sizes", [&](Bytes& b) { std::copy_n(Cat({Le32(0x7FFFFFFF), Le32(0x7FFFFFFF)}).begin(), 8, b.begin() + at); }},
        {"negative width", [&](Bytes& b) { std::copy_n(Le32(0xFFFFFFFE).begin(), 4, b.begin() + at); }},
        {"length off by one", [&](Bytes& b) { b[at + 8] = 0x31; }},
        {"more than the stream holds", [&](Bytes& b) { b.resize(at + 12 + 20); }},
        {"header size", [&](Bytes& b) { b[at + 12] = 41; }},
        {"header width", [&](Bytes& b) { b[at + 12 + 4] = 3; }},
        {"header height", [&](Bytes& b) { b[at + 12 + 8] = 2; }},
        {"two planes", [&](Bytes& b) { b[at + 12 + 12] = 2; }},
        {"32 bits", [&](Bytes& b) { b[at + 12 + 14] = 32; }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so a refusal can come from that one field alone.
        Bytes bytes = good;
        c.spoil(bytes);
        b3dTextureImage into;
        EXPECT_EQ(ReadError(bytes, into), L"b3dTextureImage::Serialize - wrong image size!") << c.name;
        EXPECT_FALSE(into.HasImage()) << c.name;
    }
    Bytes newer = good;
    newer[0] = 3;
    b3dTextureImage into;
    EXPECT_EQ(ReadError(newer, into), L"b3dTextureImage::Serialize - wrong version");
}

TEST(b3dTextureImage, WithoutAnImageTheTargetAndScaleComeBack)
{
    b3dTextureImage t;
    t.SetTargetSize(30, 40);
    t.SetName(L"BaseTexture");
    const Bytes stored = StoreTexture(t);
    // Starts with an image of its own, so reading must also remove what was there.
    b3dTextureImage back(5, 5);
    EXPECT_EQ(ReadError(stored, back), L"");
    EXPECT_FALSE(back.HasImage());
    EXPECT_EQ(back.GetTargetWidth(), 30);
    EXPECT_EQ(back.GetTargetHeight(), 40);
    EXPECT_EQ(back.GetScale(), 1.0f);
    EXPECT_EQ(back.GetLastColumn(), -1);
    EXPECT_EQ(back.GetName(), L"BaseTexture");

    // Version 1 has no name.
    const Bytes v1 = Cat({Le32(1), kEmptyText, Bytes{0}, Le32(0xFFFFFFFF), Le32(0xFFFFFFFF), Le32(7), Le32(8), F32(2)});
    b3dTextureImage old;
    EXPECT_EQ(ReadError(v1, old), L"");
    EXPECT_EQ(old.GetTargetHeight(), 8);
    EXPECT_EQ(old.GetScale(), 2.0f);
}

TEST(b3dTextureImage, TheImageIsStretchedAndRepeats)
{
    b3dTextureImage t(100, 50);
    t.SetTargetSize(200, 200);
    // The scale comes from the height, 50 / 200 = 0.25, and not from the width, 100 / 200 = 0.5.
    EXPECT_EQ(t.GetScale(), 0.25f);
    t.SetImagePixel(0, 0, kRed);
    t.SetImagePixel(98, 48, kGreen);
    EXPECT_EQ(t.GetColourAt(396, 196), kRed);    // (99, 49) wraps to (0, 0): the period is 99 x 49
    EXPECT_EQ(t.GetColourAt(-392, -192), kGreen);  // negative positions mirror into the image
    EXPECT_EQ(t.GetPixel(0, 0), kRed);
    // Here 392 * 0.25 = 98 and 192 * 0.25 = 48 hit the green pixel, while 400 * 0.25 = 100 below
    // is one past the last column.
    EXPECT_EQ(t.GetPixel(392, 192), kGreen);
    EXPECT_EQ(t.GetPixel(400, 0), 0u);  // no wrapping outside

    // A picture one pixel wide or high repeats its one column or row.
    const std::pair<int, int> sizes[] = {{1, 3}, {3, 1}, {1, 1}};
    for (auto [w, h] : sizes) {
        // The repeat period is one less than the size and would be 0 for a single column or row,
        // so these sizes need a case of their own.
        b3dTextureImage thin(w, h);
        thin.FillWithColour(kBlue);
        EXPECT_EQ(thin.GetColourAt(7, 9), kBlue) << w << "x" << h;
    }
}

TEST(b3dTextureImage, FillingAndCopyingColours)
{
    b3dTextureImage source(4, 4);
    source.FillWithColour(kGreen);
    // A single red pixel in green marks which source position each target pixel was taken from.
    source.SetImagePixel(1, 1, kRed);
    b3dTextureImage target(8, 8);
    target.SetTargetSize(16, 16);  // scale 0.5
    ASSERT_TRUE(source.CopyColoursTo(target));
    // Target pixel (j, i) x 0.5 gets the source colour at (j, i), the last of the four writes
    // standing: (0, 0) from (1, 1); (3, 3) from (7, 7), which wraps to (1, 1) in the 3 x 3 period;
    // (1, 1) from (3, 3), which wraps to (0, 0).
    EXPECT_EQ(target.GetImagePixel(0, 0), kRed);
    EXPECT_EQ(target.GetImagePixel(3, 3), kRed);
    EXPECT_EQ(target.GetImagePixel(1, 1), kGreen);
    EXPECT_EQ(target.GetImagePixel(7, 7), 0u);  // beyond half the target: untouched
    b3dTextureImage empty;
    // Copying needs an image on both sides and reports false if either is missing.
    EXPECT_FALSE(source.CopyColoursTo(empty));
    EXPECT_FALSE(empty.CopyColoursTo(target));
}

// Pictures of a fixed size and colour, top row red, the rest blue; counts its loads.
class FakeLoader : public b3dImageLoader {
public:
    int loads = 0;
    bool fail = false;
    bool LoadRgb(const std::wstring&, int& width, int& height, std::vector<uint8_t>& rgb) override
    {
        // Counted before the failure check, so failed attempts show up in loads too.
        ++loads;
        if (fail)
            return false;
        width = 3;
        height = 2;
        // Three bytes a pixel, red first and the top row first, with no padding: 3 * 2 * 3 = 18
        // bytes.
        rgb = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255};
        return true;
    }
};

class TextureFileTest : public ::testing::Test {
protected:
    TextureFileTest()
    {
        // The loader setting is global, so the previous one is kept and put back before the fake
        // dies with the fixture.
        m_previous = b3dSetImageLoader(&loader);
        // The file just has to exist; the fake loader never reads its text.
        std::ofstream(path) << "picture";
    }
    ~TextureFileTest() override
    {
        b3dSetImageLoader(m_previous);
        std::filesystem::remove(path);
    }
    FakeLoader loader;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "b3dTexture_test.png";
    b3dImageLoader* m_previous = nullptr;
};

TEST_F(TextureFileTest, LoadingKeepsThePathAndTurnsTheRows)
{
    b3dTextureImage t(utWidePath(path), L"Wood");
    ASSERT_TRUE(t.HasImage());
    EXPECT_EQ(t.GetName(), L"Wood");
    EXPECT_EQ(t.GetTargetWidth(), 3);
    EXPECT_EQ(t.GetImagePixel(0, 1), kRed);  // the file's top row is the block's last
    EXPECT_EQ(t.GetImagePixel(2, 0), kBlue);

    EXPECT_TRUE(t.SetImageFile(utWidePath(path)));
    std::wstring shouted = utWidePath(path);
    // Changes the final g of the extension to a capital.
    shouted.back() = L'G';
    EXPECT_TRUE(t.SetImageFile(shouted));
    EXPECT_EQ(loader.loads, 1);  // the same path in any case is not read again
    EXPECT_FALSE(t.SetImageFile(L""));

    // A reload keeps the target the image is stretched over.
    b3dTextureImage sized(6, 4);
    sized.FillWithColour(kGreen);
    ASSERT_TRUE(sized.LoadImageFile(utWidePath(path)));
    EXPECT_EQ(sized.GetPath(), utWidePath(path));
    // The picture is 3 x 2 and the target stays 6 x 4, so the scale is 3 / 6 = 0.5.
    EXPECT_EQ(sized.GetScale(), 0.5f);
    sized.FillWithColour(kGreen);
    // Filling replaces the file's picture, so the path no longer describes the image and is
    // cleared.
    EXPECT_EQ(sized.GetPath(), L"");
}

TEST_F(TextureFileTest, WhatCannotBeLoadedLeavesTheTextureAsItWas)
{
    b3dTextureImage t(2, 2);
    t.FillWithColour(kGreen);
    // The fake would answer for any path, so this failure comes from the missing file and not from
    // the loader.
    EXPECT_FALSE(t.LoadImageFile(utWidePath(path.parent_path() / "no such picture.png")));
    loader.fail = true;
    EXPECT_FALSE(t.LoadImageFile(utWidePath(path)));
    EXPECT_EQ(t.GetImageWidth(), 2);
    EXPECT_EQ(t.GetPixel(1, 1), kGreen);
    EXPECT_FALSE(b3dTextureImage(utWidePath(path), L"Wood").HasImage());
    loader.fail = false;
    EXPECT_FALSE(b3dTextureImage(utWidePath(path), L"").HasImage());  // no name: not loaded
    // With no loader set, loading fails and does not crash; the fixture's destructor still
    // restores the previous one.
    b3dSetImageLoader(nullptr);
    EXPECT_FALSE(t.LoadImageFile(utWidePath(path)));
}

}  // namespace

}  // namespace b3dTextureImage_test
