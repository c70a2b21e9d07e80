/*
 * Checks a group object that holds contours, a picture placed in a rectangle and a list of
 * toolpath ids. Drawing recolours the picture to suit the selection, a transform goes to the
 * listed toolpaths as well as to the picture and contours, and storing keeps all three. The
 * fixture's small picture has known colours, so tests can follow single pixels. Toolpaths are
 * looked up in the global theToolpathManager, which TearDown empties.
 */
#include "drawing/vcCadToolpathOutline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "drawing/tests/RecordedDrawingTest.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/vcSelectTool.h"
#include "geometry/vdContour.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"

namespace vcCadToolpathOutline_test {

using namespace archive_bytes;
using Op = vcRecordingCanvas::Op;

namespace {

constexpr uint32_t kGreen = 0x00FF00;

// A toolpath that remembers how it was moved.
struct RecordingToolpath : mcToolpath {
    // One matrix is kept for each call, so a test sees which moves arrived and in what order.
    std::vector<geMatrix3> moves;
    bool TransformMoves(const geMatrix3& m) override
    {
        moves.push_back(m);
        return true;
    }
};

// 3 x 2 pixels: the bottom-left one the transparent green, the rest grey levels 100 + 10 x index
// (pixel (2, 0) G = 120), and the top-right one G = 220.
utImage* CutPicture()
{
    auto* image = new utImage;
    image->Create(3, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The same value in all three bytes makes a grey. Pixel (2, 1) would be 100 + 10 x 5 =
            // 150, but is overwritten below.
            const uint32_t g = 100u + 10u * static_cast<uint32_t>(x + 3 * y);
            image->SetPixelColour(x, y, g | g << 8 | g << 16);
        }
    image->SetPixelColour(0, 0, kGreen);
    image->SetPixelColour(2, 1, 220u | 220u << 8 | 220u << 16);
    image->SetTransparentIndex(0);
    image->SetTransparentColour(kGreen);
    return image;
}

// Three lines only: along the bottom, up the right side, then diagonally back to the start. The
// bounding box is still size x size, so Square(1, 1, 4) spans (1, 1) to (5, 5).
vcCadContour* Square(double x, double y, double size)
{
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(x, y), gePoint2(x + size, y));
    c->AddLine(gePoint2(x + size, y), gePoint2(x + size, y + size));
    c->AddLine(gePoint2(x + size, y + size), gePoint2(x, y));
    return new vcCadContour(c);
}

class OutlineTest : public RecordedDrawingTest {
protected:
    void SetUp() override
    {
        RecordedDrawingTest::SetUp();
        outline.AddObject(Square(1, 1, 4));
        // Each of the 3 x 2 pixels covers 2 x 2 units of the 6 x 4 frame, and the contour reaches
        // one unit above the frame's top.
        ASSERT_TRUE(outline.BuildFromImage(CutPicture(), {0, 0}, 6, 4, true));
    }
    void TearDown() override { theToolpathManager.DeleteAll(); }

    vcCadToolpathOutline outline;
};

}  // namespace

TEST_F(OutlineTest, SelectionTintsThePixelsFromTheirGreen)
{
    const utImage& picture = *outline.GetImage();
    outline.SetSelected(true);
    outline.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(outline.GetColourState(), 1);
    // Red is in the low byte, so 0xFFDCDC has blue at 255. Green stays 220 in every state tested,
    // which is what lets the grey be rebuilt once the selection ends.
    EXPECT_EQ(picture.GetPixelColour(2, 1), 0xFFDCDCu);  // (220, 220, 255)
    EXPECT_EQ(picture.GetPixelColour(0, 0), kGreen);     // the background stays

    auto* select = dynamic_cast<vcSelectTool*>(doc.GetCurrentTool());
    ASSERT_TRUE(select);
    select->SetHandleMode(true, false);
    outline.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(outline.GetColourState(), 2);
    EXPECT_EQ(picture.GetPixelColour(2, 1), 0xFFDCFFu);  // (255, 220, 255)
    select->SetHandleMode(false, false);

    outline.SetSelected(false);
    outline.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(outline.GetColourState(), 0);
    EXPECT_EQ(picture.GetPixelColour(2, 1), 0xDCDCDCu);  // (220, 220, 220)
}

TEST_F(OutlineTest, ThePictureStandsInForTheContoursWhenAsked)
{
    vcCadLayer layer(L"Outlines");
    outline.Draw(&view, &layer, nullptr);
    EXPECT_EQ(canvas.Count(Op::picture), 1u);
    EXPECT_EQ(canvas.Count(Op::lines), 0u);
    canvas.Clear();
    outline.SetSelected(true);
    outline.Draw(&view, &layer, nullptr);
    EXPECT_EQ(canvas.Count(Op::lines), 1u);  // the frame
    canvas.Clear();

    // Without the flag the contours are drawn over the picture.
    vcCadToolpathOutline plain;
    plain.AddObject(Square(1, 1, 4));
    ASSERT_TRUE(plain.BuildFromImage(CutPicture(), {0, 0}, 6, 4, false));
    plain.Draw(&view, &layer, nullptr);
    EXPECT_EQ(canvas.Count(Op::picture), 1u);
    // The contour's three joined lines go out as one polyline.
    EXPECT_EQ(canvas.Count(Op::lines), 1u);

    // Hits: a member's line, an opaque pixel; not the transparent one.
    vCursorHitQuery onPixel(&view, {5, 3}, 0.01, 0), onGreen(&view, {0.5, 0.5}, 0.01, 0);
    // (5, 3) is on the contour's right side and also inside pixel (2, 1). (0.5, 0.5) is in the
    // transparent pixel (0, 0) and about 0.7 from the nearest contour point, (1, 1), far beyond
    // the 0.01 tolerance.
    EXPECT_TRUE(outline.HitTest(onPixel));
    EXPECT_FALSE(outline.HitTest(onGreen));

    EXPECT_FALSE(outline.SupportsOperation(vcOpScale));
    EXPECT_FALSE(outline.SupportsOperation(vcOpRotate));
    EXPECT_TRUE(outline.SupportsOperation(vcOpMove));
    EXPECT_EQ(outline.Clone(), nullptr);
    EXPECT_FALSE(plain.BuildFromImage(nullptr, {0, 0}, 1, 1, true));
    // A local image must not be taken over by a refused call, since it cannot be deleted.
    utImage kept;
    EXPECT_FALSE(plain.BuildFromImage(&kept, {0, 0}, 0, 1, true));  // still the caller's
}

TEST_F(OutlineTest, MirroringMovesTheToolpathsAndTheirPicture)
{
    auto* listed = new RecordingToolpath;
    ASSERT_TRUE(theToolpathManager.AddToolpath(listed));
    outline.AddToolpathId(listed->GetUUID());
    UUID gone;
    utCreateUuid(gone);
    outline.AddToolpathId(gone);  // no longer there: skipped

    // Mirrors about x = 3, so x becomes 6 - x and the green pixel moves from column 0 to column 2.
    const geMatrix3 mirror = geMatrix3::ScalingAbout({3, 0}, {-1, 1});
    outline.Transform(mirror);
    ASSERT_EQ(listed->moves.size(), 1u);
    EXPECT_EQ(listed->moves[0], mirror);
    const utImage& picture = *outline.GetImage();
    EXPECT_EQ(picture.GetPixelColour(2, 0), kGreen);
    // The mirrored contour still runs from 1 to 5 both ways, which raises the top from the frame's
    // 4 to 5.
    EXPECT_EQ(outline.GetBounds(), geBox2({0, 0}, {6, 5}));  // the frame and the member

    // The turn swaps columns and rows. With 2 rows before it, pixel (x, y) goes to (2 - 1 - y, x),
    // so (2, 0) becomes (1, 2).
    outline.Transform(geMatrix3::Rotation({3, 2}, 90));
    EXPECT_EQ(picture.GetWidth(), 2);
    EXPECT_EQ(picture.GetHeight(), 3);
    // A quarter turn to the left: the green bottom-right pixel goes to the top right.
    EXPECT_EQ(picture.GetPixelColour(1, 2), kGreen);
    EXPECT_EQ(listed->moves.size(), 2u);
}

TEST_F(OutlineTest, StoredFormRoundTripsAndIsCheckedOnReading)
{
    UUID id;
    utCreateUuid(id);
    outline.AddToolpathId(id);
    outline.SetSelected(true);
    outline.Draw(&view, nullptr, nullptr);  // stored with the tint showing
    const Bytes stored = Store([&](CArchive& ar) { outline.Serialize(ar); });
    vcCadToolpathOutline back;
    Load(stored, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_TRUE(back.GetImage());
    EXPECT_EQ(back.GetToolpathIdCount(), 1);
    EXPECT_EQ(back.GetToolpathId(0), id);
    // An index past the end gives the nil id.
    EXPECT_TRUE(utIsNilUuid(back.GetToolpathId(1)));
    EXPECT_EQ(back.GetColourState(), 1);
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetImage()->GetTransparentColour(), kGreen);
    EXPECT_EQ(Store([&](CArchive& ar) { back.Serialize(ar); }), stored);

    // The copy has the picture and members but no toolpaths.
    std::unique_ptr<vcCadToolpathOutline> copy(outline.CloneOutline());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy->GetImage(), *outline.GetImage());
    EXPECT_EQ(copy->GetCount(), 1);
    // With the ids copied, transforming the copy would move the original's toolpaths too.
    EXPECT_EQ(copy->GetToolpathIdCount(), 0);

    // Storing the base part alone gives its length, which is where the version of the derived part
    // starts. The low byte comes first, so overwriting that one byte changes the version to 3.
    const size_t versionAt = Store([&](CArchive& ar) { outline.vcCadObjectGroup::Serialize(ar); }).size();
    Bytes newer = stored;
    newer[versionAt] = 3;
    vcCadToolpathOutline refused;
    // Caught by hand because the message is checked too; ADD_FAILURE covers the case where nothing
    // is thrown.
    try {
        Load(newer, [&](CArchive& ar) { refused.Serialize(ar); });
        ADD_FAILURE();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcCadToolpathOutline::Serialize - wrong version");
    }
    // A picture size beyond the stream is refused before anything is allocated.
    Bytes big = stored;
    Bytes bmp;
    outline.GetImage()->EncodeBmp(bmp);
    // Counted back from the end: four bytes follow the BMP data, and its length is in the four
    // bytes before it. The picture is encoded again only to learn how long the data is.
    const size_t pictureAt = stored.size() - 4 - bmp.size();
    // Still positive as a signed 32-bit number, so a check for negative sizes alone would not
    // refuse it.
    uint32_t huge = 0x7FFFFFF0;
    std::memcpy(&big[pictureAt - 4], &huge, 4);
    vcCadToolpathOutline bounded;
    EXPECT_THROW(Load(big, [&](CArchive& ar) { bounded.Serialize(ar); }), PersistError);
}

}  // namespace vcCadToolpathOutline_test
