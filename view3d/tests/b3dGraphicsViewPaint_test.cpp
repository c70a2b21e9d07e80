#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/BramlexAppDefaults.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dRecordingRenderer.h"
#include "geometry/b3dRecordingView.h"

namespace {

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set3dViewUseShadedBackground(true);
        Set3dViewTopShadedBackgroundColour(0xFFB4B4);
        Set3dViewBottomShadedBackgroundColour(0xFFE2E2);
        view = std::make_unique<b3dRecordingView>(&scene);
        view->SetRenderer(&renderer);
    }

    b3dDrawableList scene;
    b3dRecordingRenderer renderer;
    std::unique_ptr<b3dRecordingView> view;
};

TEST_F(PaintTest, AnEmptySceneIsTheTopBackgroundAndNothingBeforeAValidSize)
{
    view->Paint();
    EXPECT_TRUE(renderer.calls.empty());

    view->mainWidth = 800;
    view->mainHeight = 600;
    EXPECT_FALSE(view->OnSize(800, 300));  // the main window's size: not the view's
    EXPECT_FALSE(view->IsGLReady());
    EXPECT_TRUE(view->OnSize(300, 200));
    EXPECT_TRUE(view->IsGLReady());
    view->Paint();
    EXPECT_EQ(renderer.ScreenPixel(0, 0), 0xFFB4B4u);  // (180, 180, 255)
    EXPECT_EQ(renderer.ScreenPixel(299, 199), 0xFFB4B4u);
    EXPECT_EQ(renderer.calls.back(), "swap");
}

TEST_F(PaintTest, HidingSurfacesTwiceReturnsToPerspectiveAndTheBackground)
{
    view->OnSize(200, 200);
    ASSERT_FALSE(view->GetProjection().IsOrthographic());
    view->OnCommand(32869);
    bool checked = true;
    EXPECT_TRUE(view->GetCommandCheck(32869, checked));
    EXPECT_FALSE(checked);
    EXPECT_TRUE(view->GetProjection().IsOrthographic());
    view->Paint();
    EXPECT_EQ(renderer.ScreenPixel(5, 5), 0xFFFFFFu);
    view->OnCommand(32869);
    EXPECT_FALSE(view->GetProjection().IsOrthographic());
    view->Paint();
    EXPECT_EQ(renderer.ScreenPixel(5, 5), 0xFFB4B4u);
}

TEST_F(PaintTest, ShadedBackgroundCommandTogglesFromEqualColours)
{
    Set3dViewUseShadedBackground(false);
    view = std::make_unique<b3dRecordingView>(&scene);
    EXPECT_EQ(view->GetBackgroundBottomColour(), 0xFFB4B4u);
    bool checked = true;
    view->GetCommandCheck(32870, checked);
    EXPECT_FALSE(checked);
    view->OnCommand(32870);
    EXPECT_EQ(view->GetBackgroundBottomColour(), 0xFFE2E2u);
    EXPECT_TRUE(Get3dViewUseShadedBackground());
    view->OnCommand(32870);
    EXPECT_EQ(view->GetBackgroundBottomColour(), 0xFFB4B4u);
    EXPECT_FALSE(Get3dViewUseShadedBackground());

    // The options dialog's colours reach the view.
    Set3dViewTopShadedBackgroundColour(0x102030);
    view->ApplyBackgroundColours();
    EXPECT_EQ(view->GetBackgroundTopColour(), 0x102030u);
    EXPECT_EQ(view->GetBackgroundBottomColour(), 0x102030u);
}

TEST_F(PaintTest, SavedRectanglesAreRestoredFlippedAndSwappedAlone)
{
    view->OnSize(40, 30);
    b3dImageBuffer* image = view->GetImageBuffer();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(view->IsSavedImageValid());
    // Each image row holds its own row number in red.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40; ++c)
            image->pixels[(r * 40 + c) * 4] = static_cast<uint8_t>(r);
    view->Paint();  // the screen: the background everywhere
    const std::vector<uint8_t> before = renderer.screen;

    const b3dRect rect{5, 4, 15, 10};
    view->RestoreSavedRect(rect);
    view->SwapRect(rect);
    EXPECT_TRUE(view->IsSavedImageValid());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Screen row y (top down) is renderer row 29 - y.
            const uint32_t pixel = renderer.ScreenPixel(x, 29 - y);
            if (x >= 5 && x < 15 && y >= 4 && y < 10)
                EXPECT_EQ(pixel & 0xFF, static_cast<uint32_t>(29 - y)) << x << "," << y;
            else
                EXPECT_EQ(pixel, 0xFFB4B4u) << x << "," << y;
        }

    // A rectangle larger than a quarter of the window redraws the whole image.
    view->RestoreSavedRect({0, 0, 40, 20});
    EXPECT_EQ(renderer.calls.back(), "pixels 0,0 40x30");
    // A valid saved image replaces the surface pass in the next paint.
    view->Paint();
    EXPECT_EQ(renderer.BackPixel(0, 7) & 0xFF, 7u);
}

TEST_F(PaintTest, TheStripIsBlendedIntoTheTopRightCorner)
{
    view->OnSize(200, 100);
    std::vector<uint8_t> strip(125 * 20 * 4, 0);
    for (size_t i = 0; i < strip.size(); i += 4) {
        strip[i] = 255;      // red
        strip[i + 3] = 255;  // opaque
    }
    view->SetOverlayBitmap(strip, 125, 20, true, 7, 5);
    view->Paint();
    // Screen row 7 from the top is renderer row 92.
    EXPECT_EQ(renderer.ScreenPixel(200 - 5 - 125, 92), 0x0000FFu);
    EXPECT_EQ(renderer.ScreenPixel(200 - 6, 92 - 19), 0x0000FFu);
    EXPECT_EQ(renderer.ScreenPixel(200 - 5, 92), 0xFFB4B4u);
    EXPECT_EQ(renderer.ScreenPixel(200 - 6, 93), 0xFFB4B4u);
    view->ShowOverlayBitmap(false);
    view->Paint();
    EXPECT_EQ(renderer.ScreenPixel(200 - 6, 92), 0xFFB4B4u);
}

TEST_F(PaintTest, DisplayTogglesFlipAndReport)
{
    view->OnSize(100, 100);
    for (int id : {32889, 32906, 32907, 32908, 32916}) {
        bool before = false, after = false;
        ASSERT_TRUE(view->GetCommandCheck(id, before));
        EXPECT_TRUE(view->OnCommand(id));
        view->GetCommandCheck(id, after);
        EXPECT_NE(before, after) << id;
        view->OnCommand(id);
    }
    bool checked;
    EXPECT_FALSE(view->OnCommand(1234));
    EXPECT_FALSE(view->GetCommandCheck(1234, checked));
    // The origin axes: two outline arrows per axis in the axis colours.
    b3dGetDisplaySettings().drawOrigin = true;
    const size_t strips = view->strips.size();
    view->Paint();
    EXPECT_EQ(view->strips.size(), strips + 6);
    EXPECT_EQ(view->strips.back().colour, 0xC80000u);
    view->OnCommand(32916);
    view->Paint();
    EXPECT_EQ(view->strips.size(), strips + 6);
}

// A 3 x 2 view with an opaque red strip cell over its top-right pixel.
class CaptureTest : public PaintTest {
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        b3dGetDisplaySettings().printShadedBackground = false;
        view->OnSize(3, 2);
        view->SetOverlayBitmap({255, 0, 0, 255}, 1, 1, true, 0, 0);
    }
    void TearDown() override { b3dGetDisplaySettings().printShadedBackground = false; }
};

TEST_F(CaptureTest, APrintPictureIsWhiteUnderTheSceneWhileTheScreenKeepsItsColours)
{
    view->RequestPrint(b3dGraphicsView::PrintPage);
    EXPECT_EQ(view->GetBackgroundTopColour(), 0xFFFFFFu);
    EXPECT_EQ(view->GetBackgroundBottomColour(), 0xFFFFFFu);
    view->Paint();
    EXPECT_EQ(view->postedToView, std::vector<int>{33611});
    EXPECT_EQ(view->GetPrintRequest(), b3dGraphicsView::NoPrint);
    const b3dCapturedImage* image = view->GetCapturedImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);
    // White everywhere: the strip is not in the picture.
    for (uint8_t byte : image->rgb)
        EXPECT_EQ(byte, 255);
    // The screen shows its own background with the strip, swapped once.
    EXPECT_EQ(renderer.ScreenPixel(0, 0), 0xFFB4B4u);
    EXPECT_EQ(renderer.ScreenPixel(2, 1), 0x0000FFu);
    EXPECT_EQ(std::count(renderer.calls.begin(), renderer.calls.end(), "swap"), 1);
    EXPECT_EQ(view->GetBackgroundTopColour(), 0xFFB4B4u);

    // With the shaded print background the picture keeps the screen's colours; a preview.
    b3dGetDisplaySettings().printShadedBackground = true;
    view->RequestPrint(b3dGraphicsView::PrintPreview);
    EXPECT_EQ(view->GetCapturedImage(), nullptr);  // the last picture goes with a new request
    view->Paint();
    EXPECT_EQ(view->postedToView.back(), 33612);
    ASSERT_NE(view->GetCapturedImage(), nullptr);
    EXPECT_EQ(view->GetCapturedImage()->rgb[0], 180);
    EXPECT_EQ(view->GetCapturedImage()->rgb[2], 255);
}

TEST_F(CaptureTest, ASavedPictureIsWhiteUnderTheSceneUnlessTheShadedPrintBackgroundIsChosen)
{
    view->RequestImageSave(L"/tmp/x.png", 4);
    EXPECT_EQ(view->GetBackgroundTopColour(), 0xFFFFFFu);
    view->Paint();
    ASSERT_EQ(view->saved.size(), 1u);
    EXPECT_EQ(view->saved[0].background, 0xFFFFFFu);  // the writer's transparent colour
    for (uint8_t byte : view->saved[0].image.rgb)
        EXPECT_EQ(byte, 255);
    // The screen keeps its own background with the strip.
    EXPECT_EQ(renderer.ScreenPixel(0, 0), 0xFFB4B4u);
    EXPECT_EQ(renderer.ScreenPixel(2, 1), 0x0000FFu);
    EXPECT_EQ(view->GetBackgroundTopColour(), 0xFFB4B4u);

    b3dGetDisplaySettings().printShadedBackground = true;
    view->RequestImageSave(L"/tmp/y.png", 4);
    view->Paint();
    ASSERT_EQ(view->saved.size(), 2u);
    EXPECT_EQ(view->saved[1].background, 0xFFB4B4u);
    EXPECT_EQ(view->saved[1].image.rgb[0], 180);
    EXPECT_EQ(view->saved[1].image.rgb[2], 255);
}

TEST_F(CaptureTest, ASavedPictureIsTheScreensTopDownWithoutTheStrip)
{
    b3dGetDisplaySettings().printShadedBackground = true;  // the picture keeps the screen's pixels
    // The back buffer's rows differ: bottom row red, top row the background.
    b3dImageBuffer* saved = view->GetImageBuffer();
    ASSERT_NE(saved, nullptr);
    for (int c = 0; c < 3; ++c) {
        uint8_t* bottom = &saved->pixels[c * 4];
        uint8_t* top = &saved->pixels[(3 + c) * 4];
        bottom[0] = 200, bottom[1] = 10, bottom[2] = 20, bottom[3] = 255;
        top[0] = 180, top[1] = 180, top[2] = 255, top[3] = 255;
    }
    view->DrawSavedImage();  // valid from now on: the paint shows it
    view->RequestImageSave(L"/tmp/x.png", 4);
    EXPECT_TRUE(view->IsImageSaveRequested());
    view->Paint();
    EXPECT_FALSE(view->IsImageSaveRequested());
    ASSERT_EQ(view->saved.size(), 1u);
    EXPECT_EQ(view->saved[0].path, L"/tmp/x.png");
    EXPECT_EQ(view->saved[0].type, 4);
    const std::vector<uint8_t>& rgb = view->saved[0].image.rgb;
    ASSERT_EQ(rgb.size(), 18u);
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 9)),
              (std::vector<uint8_t>{180, 180, 255, 180, 180, 255, 180, 180, 255}));  // no red strip
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin() + 9, rgb.end())),
              (std::vector<uint8_t>{200, 10, 20, 200, 10, 20, 200, 10, 20}));
    EXPECT_EQ(renderer.ScreenPixel(2, 1), 0x0000FFu);  // the screen has it
    // A capture that cannot read the buffer saves and prints nothing.
    renderer.failRead = true;
    view->RequestImageSave(L"/tmp/y.png", 4);
    view->RequestPrint(b3dGraphicsView::PrintPage);
    view->Paint();
    EXPECT_EQ(view->saved.size(), 1u);
    EXPECT_EQ(view->GetCapturedImage(), nullptr);
    EXPECT_TRUE(view->postedToView.empty());
}

}  // namespace
