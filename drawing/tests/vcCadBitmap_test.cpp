/*
 * Checks the bitmap object of a drawing with a 4 x 2 palette picture, small enough to work out
 * every pixel by hand. The fixture puts the picture into an 8 x 4 frame and draws to a recording
 * canvas, whose operations the tests then search. The storage tests also write the base part and
 * the frame on their own, so that field offsets follow from measured lengths, and they damage
 * copies of a good record. The last test replaces the pixels and the palette with heights from a
 * mesh model.
 */
#include "drawing/vcCadBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "components/cmLzmaCodec.h"
#include "components/cmMeshModel.h"
#include "drawing/tests/RecordedDrawingTest.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/vcSelectTool.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "util/utMessagePresenter.h"

namespace vcCadBitmap_test {

using namespace archive_bytes;
using Op = vcRecordingCanvas::Op;

namespace {

// A 4 x 2 picture: entry 0 transparent, entry 1 the colour (10, 240, 100), entry 2 black; the
// bottom row 1 1 2 0, the top row 2 2 1 1.
utImage* Picture()
{
    auto* image = new utImage;
    image->Create(4, 2, 8);
    // Entries are stored as blue, green, red and a spare byte, so the second one, 100 240 10, is
    // the colour (10, 240, 100).
    const uint8_t palette[12] = {0, 255, 0, 0, 100, 240, 10, 0, 0, 0, 0, 0};
    image->SetPalette(palette, 3);
    const uint8_t pixels[2][4] = {{1, 1, 2, 0}, {2, 2, 1, 1}};
    // Row 0 is the bottom row, as in a BMP.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image->SetPixelIndex(x, y, pixels[y][x]);
    image->SetTransparentIndex(0);
    return image;
}

// Joins the palette indices row by row from the bottom, taking the width from each row so that
// padding at a row's end stays out of the comparison.
std::vector<uint8_t> Pixels(const utImage& image)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < image.GetHeight(); ++y)
        out.insert(out.end(), image.GetRow(y), image.GetRow(y) + image.GetWidth());
    return out;
}

// A failing packer: the picture must go in unpacked.
int FailingPacker(const uint8_t*, size_t, uint8_t*, size_t&, uint8_t*) { return 7; }

class BitmapTest : public RecordedDrawingTest {
protected:
    // Returns the first picture drawn since the canvas was last cleared, or null. The pointer
    // leads into canvas.ops, so use it before the canvas is cleared.
    const Op* FindPicture() const
    {
        for (const Op& op : canvas.ops)
            if (op.kind == Op::picture)
                return &op;
        return nullptr;
    }

    // 8 x 4 world units at (10, 20): two units a pixel.
    vcCadBitmap bitmap{Picture(), {10, 20}, 8, 4, L"/tmp/scan.bmp"};
};

}  // namespace

TEST_F(BitmapTest, FadeLiftsThePaletteAndSelectionSwapsPalettesOnly)
{
    ASSERT_EQ(bitmap.GetPixelWidth(), 4);
    EXPECT_EQ(bitmap.GetFadeLevel(), 120);
    utImage& picture = *bitmap.GetImage();
    // Colours read as blue, green, red from the high byte down. A fade of 120 lifts 10 to 130 and
    // 100 to 220 and leaves 240 alone; a fade of 200 lifts 10 to 210, but 100 stops at 230.
    EXPECT_EQ(picture.GetPaletteColour(1), 0x00DCF082u);  // (130, 240, 220)
    bitmap.SetFadeLevel(200);
    EXPECT_EQ(picture.GetPaletteColour(1), 0x00E6F0D2u);  // (210, 240, 230)
    // Levels are held within 0 to 255, so -10 becomes 0 and 300 becomes 255.
    bitmap.SetFadeLevel(-10);
    EXPECT_EQ(bitmap.GetFadeLevel(), 0);
    bitmap.SetFadeLevel(300);
    EXPECT_EQ(bitmap.GetFadeLevel(), 255);
    // Without a picture the call changes nothing and the level stays at its default of 120.
    vcCadBitmap empty;
    empty.SetFadeLevel(50);
    EXPECT_EQ(empty.GetFadeLevel(), 120);

    // Fully faded: nothing drawn.
    bitmap.Draw(&view, nullptr, nullptr);
    EXPECT_FALSE(FindPicture());

    bitmap.SetFadeLevel(120);
    const std::vector<uint8_t> pixels = Pixels(picture);
    bitmap.SetSelected(true);
    bitmap.Draw(&view, nullptr, nullptr);
    // State 1 is the selected picture in its true colours, state 2 the selected one while the
    // select tool is in handle mode, and state 0 the faded one. The palette is read after a Draw
    // each time.
    EXPECT_EQ(bitmap.GetPaletteState(), 1);
    EXPECT_EQ(picture.GetPaletteColour(1), 0x0064F00Au);  // the true (10, 240, 100)
    auto* select = dynamic_cast<vcSelectTool*>(doc.GetCurrentTool());
    ASSERT_TRUE(select);
    select->SetHandleMode(true, false);
    bitmap.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(bitmap.GetPaletteState(), 2);
    select->SetHandleMode(false, false);
    bitmap.SetSelected(false);
    bitmap.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(bitmap.GetPaletteState(), 0);
    EXPECT_EQ(picture.GetPaletteColour(1), 0x00DCF082u);
    // The indices are the same as before the three draws, so the look changed through the palette
    // alone.
    EXPECT_EQ(Pixels(picture), pixels);

    // The picture goes into the frame's client rectangle, top-left to bottom-right.
    const Op* drawn = FindPicture();
    ASSERT_TRUE(drawn);
    // World y runs upwards and client y downwards, so the top-left corner is the frame's (10, 24)
    // and the bottom-right one (18, 20).
    const vcPixel topLeft = view.WorldToClient({10, 24}), bottomRight = view.WorldToClient({18, 20});
    EXPECT_EQ(drawn->rect, (vcPixelRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}));

    // Bitmaps are neither turned nor stretched by the handles, nor copied.
    EXPECT_FALSE(bitmap.SupportsOperation(vcOpRotate));
    EXPECT_FALSE(bitmap.SupportsOperation(vcOpStretch));
    EXPECT_TRUE(bitmap.SupportsOperation(vcOpMove | vcOpScale));
    // Callers must be ready for null from Clone.
    EXPECT_EQ(bitmap.Clone(), nullptr);
}

TEST_F(BitmapTest, SelectedWithALayerItDrawsItsFrame)
{
    vcCadLayer layer(L"Pictures");
    bitmap.SetSelected(true);
    bitmap.Draw(&view, &layer, nullptr);
    EXPECT_TRUE(FindPicture());
    EXPECT_GT(canvas.Count(Op::lines), 0u);
    // Drops the first drawing, so that the count of zero speaks for the second one alone.
    canvas.Clear();
    bitmap.SetOutlineWhenSelected(false);
    bitmap.Draw(&view, &layer, nullptr);
    EXPECT_EQ(canvas.Count(Op::lines), 0u);
}

TEST_F(BitmapTest, TransformsMirrorPixelsButKeepThemUpright)
{
    // The mirror axis runs through the middle of the frame, so the frame maps onto itself while
    // the columns change sides: the bottom row 1 1 2 0 becomes 0 2 1 1.
    bitmap.Transform(geMatrix3::ScalingAbout({14, 22}, {-1, 1}));
    const utImage& picture = *bitmap.GetImage();
    EXPECT_EQ(picture.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(picture.GetPixelIndex(3, 0), 1);
    EXPECT_EQ(picture.GetPixelIndex(1, 0), 2);
    EXPECT_EQ(bitmap.GetBounds(), geBox2({10, 20}, {18, 24}));

    const std::vector<uint8_t> before = Pixels(picture);
    // A quarter turn changes the bounds from 8 x 4 to 4 x 8, but the picture keeps its 4 columns
    // and its pixels.
    bitmap.Transform(geMatrix3::Rotation({14, 22}, 90));
    EXPECT_EQ(Pixels(picture), before);
    EXPECT_EQ(picture.GetWidth(), 4);
    const geBox2 turned = bitmap.GetBounds();
    EXPECT_NEAR(turned.GetWidth(), 4, 1e-9);
    EXPECT_NEAR(turned.GetHeight(), 8, 1e-9);
}

TEST_F(BitmapTest, HitsOnlyOpaquePixelsInsideTheFrame)
{
    struct Case {
        gePoint2 point;
        bool hit;
    };
    // The column is (x - 10) / 2 and the row (y - 20) / 2, rounded down. (17, 21) gives column 3,
    // row 0, which is transparent; (17, 23) gives column 3, row 1, which holds entry 1. Points on
    // the right and top edges fall just past the last column and row.
    const Case cases[] = {
        {{11, 21}, true},    // bottom-left pixel, entry 1
        {{17, 21}, false},   // bottom-right pixel, transparent
        {{17, 23}, true},    // top-right pixel
        {{18, 23}, false},   // right edge: column 4
        {{11, 24}, false},   // top edge: row 2
        {{9, 21}, false},    // outside
    };
    for (const Case& c : cases) {
        // A new query for each point, so that no result is carried over from the one before.
        vCursorHitQuery query(&view, c.point, 0.1, 0);
        EXPECT_EQ(bitmap.HitTest(query), c.hit) << c.point.x << "," << c.point.y;
        if (c.hit) {
            ASSERT_TRUE(query.GetResult());
            EXPECT_EQ(query.GetResult()->object, &bitmap);
        }
    }
}

TEST_F(BitmapTest, StoredFormPacksTheBmpAndReadsBackByteIdentical)
{
    // The qualified call bypasses the override and writes the base part alone; its length tells
    // where the bitmap's own fields begin.
    const Bytes base = Store([&](CArchive& ar) { bitmap.vcCadObject::Serialize(ar); });
    const Bytes stored = Store([&](CArchive& ar) { bitmap.Serialize(ar); });
    Bytes bmp;
    ASSERT_TRUE(bitmap.GetImage()->EncodeBmp(bmp));

    // After the base part: version, creation mark, the frame, a picture in format 1, size 0, the
    // packed block of the BMP's size with the five property bytes.
    size_t at = base.size();
    EXPECT_EQ(Bytes(stored.begin() + at, stored.begin() + at + 5), Cat({Le32(5), {0}}));
    Bytes frame = Store([&](CArchive& ar) { ar.WriteObject(bitmap.GetFrame()); });
    at += 5 + frame.size();
    const Bytes head = Cat({{1}, Le32(1), Le32(0), Le32(static_cast<uint32_t>(bmp.size())), Le32(5),
                            {0x5D, 0x00, 0x00, 0x10, 0x00}});
    ASSERT_EQ(Bytes(stored.begin() + at, stored.begin() + at + head.size()), head);
    at += head.size();
    uint32_t packed = 0;
    // The packed length follows the property bytes. It is copied out because its offset need not
    // be aligned.
    std::memcpy(&packed, &stored[at], 4);
    at += 4;
    Bytes unpacked(bmp.size());
    size_t used = packed, produced = unpacked.size();
    const uint8_t properties[5] = {0x5D, 0x00, 0x00, 0x10, 0x00};
    ASSERT_EQ(cmLzmaUncompress(&stored[at], used, unpacked.data(), produced, properties, 5), 0);
    EXPECT_EQ(unpacked, bmp);
    at += packed;
    // The palette is stored in its true colours, not the faded ones: 256 entries of 4 bytes, 1024
    // in all.
    EXPECT_TRUE(std::equal(bitmap.GetTruePalette().begin(), bitmap.GetTruePalette().end(), stored.begin() + at));
    at += 1024;
    EXPECT_EQ(Bytes(stored.begin() + at, stored.begin() + at + 8), Cat({Le32(0), Le32(120)}));
    const Bytes tail = Cat({Le32(0), {1}});  // transparent index 0, outline when selected
    // Compared from the end, so the length of what lies in between does not matter.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), stored.end() - 5));

    vcCadBitmap back;
    Load(stored, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_TRUE(back.GetImage());
    EXPECT_EQ(back.GetFileName(), L"/tmp/scan.bmp");
    EXPECT_EQ(back.GetImage()->GetTransparentIndex(), 0);
    // Storing the loaded bitmap again must give the same bytes, which also covers fields not
    // compared one by one.
    EXPECT_EQ(Store([&](CArchive& ar) { back.Serialize(ar); }), stored);

    // A newer version is refused.
    Bytes newer = stored;
    // The version starts right after the base part, low byte first, so this turns 5 into 6.
    newer[base.size()] = 6;
    vcCadBitmap refused;
    try {
        Load(newer, [&](CArchive& ar) { refused.Serialize(ar); });
        // Reached when the load does not throw.
        ADD_FAILURE();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcCadBitmap::Serialize - wrong version");
    }
}

TEST_F(BitmapTest, APackingFailureStoresThePictureUnpackedAsOlderFilesDo)
{
    // Has to exist before the bitmap is stored, as it takes the message that the failed packing
    // shows.
    utScopedMessageResponder boxes;
    // The compressor is shared by all bitmaps, so the previous one is put back right after the one
    // store that needs the failure.
    const vcCadBitmap::Compressor previous = vcCadBitmap::SetCompressor(&FailingPacker);
    const Bytes stored = Store([&](CArchive& ar) { bitmap.Serialize(ar); });
    vcCadBitmap::SetCompressor(previous);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Error occured trying to compress bitmap data - writing uncompressed\n\n"
                                     L"Error = vcCadBitmap::Serialize - LZMA output buffer overflow");
    vcCadBitmap back;
    Load(stored, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_TRUE(back.GetImage());
    EXPECT_EQ(Pixels(*back.GetImage()), Pixels(*bitmap.GetImage()));

    // As version 4 the same record reads the same; a size of 0 is an empty picture that fails.
    const size_t versionAt = Store([&](CArchive& ar) { bitmap.vcCadObject::Serialize(ar); }).size();
    Bytes v4 = stored;
    v4[versionAt] = 4;
    vcCadBitmap old;
    Load(v4, [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_TRUE(old.GetImage());
}

TEST_F(BitmapTest, DamagedPicturesFailToDecode)
{
    const size_t baseSize = Store([&](CArchive& ar) { bitmap.vcCadObject::Serialize(ar); }).size();
    const Bytes frame = Store([&](CArchive& ar) { ar.WriteObject(bitmap.GetFrame()); });
    const Bytes stored = Store([&](CArchive& ar) { bitmap.Serialize(ar); });
    // Counted from here, the unpacked size is at 4, the property size at 8, the five property
    // bytes at 12, the packed size at 17 and the packed data at 21.
    const size_t sizeAt = baseSize + 5 + frame.size() + 5;  // the size field after the format
    auto put = [](Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // In version 5 a size of 0 announces a packed block, while in version 4 it is an empty
    // picture. The size of one more promises a byte that unpacking does not deliver. The cut at 40
    // leaves 40 - 21 = 19 bytes of packed data.
    const Case cases[] = {
        {"version 4 with size 0", [&](Bytes& b) { b[baseSize] = 4; }},
        {"property size 4", [&](Bytes& b) { put(b, sizeAt + 8, 4); }},
        {"unpacked size beyond 256 MB", [&](Bytes& b) { put(b, sizeAt + 4, 0x10000001); }},
        {"unpacked size one more", [&](Bytes& b) {
             uint32_t n = 0;
             std::memcpy(&n, &b[sizeAt + 4], 4);
             put(b, sizeAt + 4, n + 1);
         }},
        {"packed size beyond the stream", [&](Bytes& b) { put(b, sizeAt + 17, 0x7FFFFFF0); }},
        {"block cut short", [&](Bytes& b) { b.resize(sizeAt + 40); }},
        {"raw size beyond the stream", [&](Bytes& b) {
             b[baseSize] = 4;
             put(b, sizeAt, 0x7FFFFFF0);
         }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the faults do not add up.
        Bytes bad = stored;
        c.damage(bad);
        vcCadBitmap back;
        try {
            Load(bad, [&](CArchive& ar) { back.Serialize(ar); });
            ADD_FAILURE() << c.what;
        } catch (const PersistError& e) {
            // Reading past the end must also surface as this message; a bare archive exception
            // counts as a failure below.
            EXPECT_EQ(e.Text(), L"vcCadBitmap::Serialize - failed to decode bitmap") << c.what;
        } catch (const CArchiveException&) {
            ADD_FAILURE() << c.what << ": not the picture's own message";
        }
    }
}

TEST_F(BitmapTest, AModelOfThePicturesSizeRedrawsItsHeightsIntoThePicture)
{
    constexpr float kNo = cmMeshModel::NoHeight;
    utImage& picture = *bitmap.GetImage();
    const std::vector<uint8_t> before = Pixels(picture);
    // Three columns against the picture's four: the sizes differ, so the call is refused and the
    // pixels stay as they were.
    cmMeshModel other(3, 2, 3, 2);
    other.Fill(1.0f);
    vcCadBitmap empty;
    EXPECT_FALSE(bitmap.CopyToMeshModel(nullptr, 5, 250, 0xFFFF));
    EXPECT_FALSE(bitmap.CopyToMeshModel(&other, 5, 250, 0xFFFF));
    EXPECT_FALSE(empty.CopyToMeshModel(&other, 5, 250, 0xFFFF));
    EXPECT_EQ(Pixels(picture), before);

    cmMeshModel model(4, 2, 4, 2);
    // Heights from 0 to 10 are spread over the indices 5 to 250: height 5 gives 5 + 0.5 * 245 =
    // 127.5, cut to 127. Cells without a height do not count towards the range.
    model.m_heights = {kNo, 0, 5, 10, 10, 10, 10, kNo};
    ASSERT_TRUE(bitmap.CopyToMeshModel(&model, 5, 250, 0xFFFF));
    // The model's first row is the picture's bottom row; no height is the transparent index 0.
    EXPECT_EQ(Pixels(picture), (std::vector<uint8_t>{0, 5, 127, 250, 250, 250, 250, 0}));
    EXPECT_TRUE(picture.IsTransparent(0, 0));
    // The heights' palette is the true one and shows faded until the bitmap is selected.
    const auto& truePalette = bitmap.GetTruePalette();
    EXPECT_EQ(std::vector<uint8_t>(truePalette.begin() + 4 * 255, truePalette.begin() + 4 * 255 + 3),
              (std::vector<uint8_t>{0x00, 0xF0, 0xF0}));
    // The blue part 0 is lifted by the fade of 120 to 0x78, while green and red stay at 240.
    EXPECT_EQ(picture.GetPaletteColour(255), 0x0078F0F0u);
    bitmap.SetSelected(true);
    bitmap.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(picture.GetPaletteColour(255), 0x0000F0F0u);
}

}  // namespace vcCadBitmap_test
