#include <gtest/gtest.h>

#include <GL/gl.h>
#include <chrono>
#include <cstdio>
#include <vector>

#include "util/controls/tests/GuiTestSupport.h"
#include "geometry/b3dDrawableList.h"
#include "view3d/b3dPlane.h"
#include "view3d/windows/b3dGLView.h"
// X11 last: its macros (None, Status) must not reach the toolkit's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The view, 400 x 300, in a stand-in main frame on the virtual display, painted once.
class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new StandInFrame;
        frame->SetSize(900, 700);
        view = b3dGLView::Create(frame, &scene);
        ASSERT_NE(view, nullptr);
        b3dGetDisplaySettings().drawOrigin = false;
        view->SetSize(0, 0, 400, 300);
        frame->Show();
        ASSERT_TRUE(RunEventsUntil([&] { return view->IsGLReady() && view->GetWidth() == 400; }));
        scene.SetView(view);
        Repaint();
    }
    void TearDown() override
    {
        scene.SetView(nullptr);
        if (frame)
            frame->Destroy();
        RunEventsFor(std::chrono::milliseconds(50));
    }
    // Paints now and leaves the picture in both buffers' place on screen.
    void Repaint()
    {
        view->MakeCurrent();
        view->Paint();
        glFinish();
    }
    // RGB of the drawn picture (the back buffer, which the swap copies) at a pixel, top-left
    // origin.
    uint32_t Pixel(int x, int y)
    {
        view->MakeCurrent();
        glReadBuffer(GL_BACK);
        unsigned char rgb[3] = {0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, view->GetHeight() - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }

    b3dDrawableList scene;
    StandInFrame* frame = nullptr;
    b3dGLView* view = nullptr;
};

TEST_F(GLViewTest, AnEmptySceneIsTheBackgroundEverywhere)
{
    EXPECT_TRUE(view->IsMesaBuild());
    for (int y = 0; y < 300; y += 13)
        for (int x = 0; x < 400; x += 17)
            ASSERT_EQ(Pixel(x, y), 0xB4B4FFu) << x << "," << y;  // (180, 180, 255)
    ASSERT_EQ(Pixel(399, 299), 0xB4B4FFu);
    const wxImage shot = CaptureWindow(view, "b3dGLView_empty.png");
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetRed(200, 150), 180);
    EXPECT_EQ(shot.GetBlue(200, 150), 255);
}

TEST_F(GLViewTest, AnOutlinePlaneIsDrawnWhereItsCornersProject)
{
    b3dPlane plane;
    plane.SetOutlineOnly(true);
    plane.SetFrame({0, 0, 0}, {1, 0, 0}, 100, {0, 1, 0}, 60);
    scene.Add(&plane, false);
    view->OnCommand(32800);
    Repaint();
    gePoint3 corners[5];
    ASSERT_TRUE(plane.GetOutline(corners));
    for (int i = 0; i < 4; ++i) {
        int x = 0, y = 0;
        ASSERT_TRUE(view->ProjectToPixel(corners[i], x, y));
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = Pixel(x + dx, y + dy) == 0xC8C8C8u;
        EXPECT_TRUE(found) << "corner " << i << " at " << x << "," << y;
    }
    // Midway between two corners, on the edge, and the middle of the plane stays background.
    int x0, y0, x1, y1;
    view->ProjectToPixel(corners[0], x0, y0);
    view->ProjectToPixel(corners[2], x1, y1);
    EXPECT_EQ(Pixel((x0 + x1) / 2, (y0 + y1) / 2), 0xB4B4FFu);
    CaptureWindow(view, "b3dGLView_plane.png");
    scene.Remove(&plane, false);
}

TEST_F(GLViewTest, ASwappedRectangleChangesOnlyThatArea)
{
    ASSERT_TRUE(view->HasSwapHint());  // Xvfb's GLX offers it
    // A saved image of red; restore a rectangle of it and present just that.
    b3dImageBuffer* image = view->GetImageBuffer();
    ASSERT_NE(image, nullptr);
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
        image->pixels[i] = 255;
        image->pixels[i + 1] = image->pixels[i + 2] = 0;
        image->pixels[i + 3] = 255;
    }
    view->MakeCurrent();
    // The back buffer still holds the background: repaint it without swapping by restoring.
    const b3dRect rect{100, 50, 140, 80};
    view->RestoreSavedRect(rect);
    view->SwapRect(rect);
    glFinish();
    // What the display shows, read straight from the X server: no event may run in between, as
    // a repaint would present the whole (now valid) saved image.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const wxPoint at = view->GetScreenPosition();
    XImage* shot = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 400, 300, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    auto screen = [&](int x, int y) { return static_cast<uint32_t>(XGetPixel(shot, x, y) & 0xFFFFFF); };
    EXPECT_EQ(screen(100, 50), 0xFF0000u);
    EXPECT_EQ(screen(139, 79), 0xFF0000u);
    for (auto [x, y] : {std::pair{99, 50}, std::pair{140, 60}, std::pair{120, 49}, std::pair{120, 80},
                        std::pair{5, 5}, std::pair{390, 290}})
        EXPECT_EQ(screen(x, y), 0xB4B4FFu) << x << "," << y;
    XDestroyImage(shot);
    XCloseDisplay(display);
    // The next paint shows the saved image in full.
    RunEventsFor(std::chrono::milliseconds(100));
    Repaint();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    CaptureWindow(view, "b3dGLView_savedimage.png");
}

TEST_F(GLViewTest, RepaintsOfALargeViewPerSecond)
{
    frame->SetSize(1500, 1100);
    RunEventsFor(std::chrono::milliseconds(100));
    view->SetSize(0, 0, 1280, 800);
    ASSERT_TRUE(RunEventsUntil([&] { return view->GetWidth() == 1280; }));
    std::vector<b3dPlane> outlines(200);
    for (size_t i = 0; i < outlines.size(); ++i) {
        outlines[i].SetOutlineOnly(true);
        outlines[i].SetFrame({static_cast<double>(i), 0, -static_cast<double>(i) / 10}, {1, 0, 0}, 50, {0, 1, 0}, 30);
        scene.Add(&outlines[i], false);
    }
    view->OnCommand(32800);
    Repaint();
    view->MakeCurrent();
    ASSERT_TRUE(view->CaptureSavedImage());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i)
        Repaint();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("3D view 1280 x 800, saved image and 200 outlines: %.1f frames per second\n", 50 / seconds);
    for (b3dPlane& p : outlines)
        scene.Remove(&p, false);
    EXPECT_GT(seconds, 0);
}

}  // namespace
