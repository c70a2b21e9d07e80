// A scene recorded and drawn in bands on worker threads is the picture the view's canvas draws
// through the toolkit, pixel for pixel: every kind of item, across the bands' edges, over the
// whole surface and over some of its rows, and with a layer drawn anew and from its kept pixels.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "drawing/vcSceneList.h"
#include "drawing/windows/vcSceneRaster.h"
#include "drawing/windows/vcWxCanvas.h"
#include "drawing/windows/vcWxSceneText.h"
#include "util/utImage.h"
#include "util/utThreadPool.h"

namespace vcSceneRaster_test {

namespace {
constexpr int kWidth = 301, kHeight = 257;

// A picture of 6 x 4 pixels in four colours with a pure green (transparent) corner.
utImage Picture()
{
    utImage picture;
    picture.Create(6, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            picture.SetPixelColour(x, y, x < 2 && y < 2 ? 0x00FF00 : (x < 3 ? 0x2040C0 : 0xC08010) + y * 0x10);
    picture.SetTransparentIndex(0);
    picture.SetTransparentColour(0x00FF00);
    return picture;
}

// Every kind of item the view draws, many of them across the bands' edges (every 32 rows with
// four threads) and the surface's.
void DrawScene(vcCanvas& canvas)
{
    canvas.FillRect({0, 0, kWidth, kHeight}, 0xDCDCDC);
    canvas.FillRect({20, 15, 280, 240}, 0xFFFFFF);
    auto lines = [&](std::initializer_list<vcPixel> points) {
        std::vector<vcPixel> p(points);
        canvas.DrawLines(p.data(), p.size());
    };
    canvas.SetPen(0x000000, false);
    lines({{20, 15}, {280, 15}, {280, 240}, {20, 240}, {20, 15}});
    canvas.SetPen(0x3050A0, false);
    lines({{-10, -5}, {310, 260}});  // corner to corner, out of the surface at both ends
    lines({{30, 200}, {31, 31}, {32, 200}, {60, 32}, {61, 33}, {90, 96}});
    lines({{100, 64}, {100, 64}});  // a point
    for (int i = 0; i < 40; ++i)
        lines({{120 + i * 3, 20 + i * 5}, {125 + i * 3, 30 + i * 5}, {121 + i * 3, 33 + i * 5}});
    canvas.SetPen(0xFF00FF, true);  // the highlight: dotted
    lines({{40, 60}, {260, 60}, {260, 200}, {40, 200}, {40, 60}});
    lines({{50, 90}, {250, 130}, {70, 190}});
    canvas.SetPen(0x3050A0, false);
    lines({{150, 31}, {150, 33}, {152, 63}, {149, 65}});
    const vcPixel quad[] = {{200, 20}, {240, 28}, {236, 70}, {196, 66}};
    canvas.FillPolygon(quad, 4, 0xC8C8FF);
    const vcPixel star[] = {{60, 100}, {90, 180}, {20, 130}, {100, 130}, {30, 180}};  // crosses itself
    canvas.FillPolygon(star, 5, 0x50A050);
    canvas.SetPen(0xC8C8FF, false);
    lines({{200, 20}, {240, 28}, {236, 70}, {196, 66}, {200, 20}});
    const utImage picture = Picture();
    canvas.DrawPicture(picture, {170, 150, 230, 190});  // stretched across a band's edge
    canvas.DrawPicture(picture, {-20, 220, 40, 300});   // half out of the surface
    canvas.DrawText(150, 92, L"Sheet 2", 0x202020, true, 0xFFFFFF);
    canvas.DrawText(30, 220, L"Ag", 0x0000FF, false, 0xFFFFFF);
    // A layer, as a large object keeps its picture: lines of its own pens, over all of it.
    std::unique_ptr<vcCanvasLayer> layer = canvas.MakeLayer(kWidth, kHeight);
    ASSERT_NE(layer, nullptr);
    vcCanvas& into = layer->BeginDrawing();
    into.SetPen(0x9696C8, false);
    for (int i = 0; i < 30; ++i) {
        const vcPixel ring[] = {{140 + i, 100 + 3 * i}, {200 + i, 110 + 3 * i}, {190 + i, 150 + 2 * i}, {140 + i, 100 + 3 * i}};
        into.DrawLines(ring, 4);
    }
    into.SetPen(0x323232, true);
    const vcPixel arrow[] = {{10, 250}, {290, 5}};
    into.DrawLines(arrow, 2);
    layer->EndDrawing();
    ASSERT_TRUE(canvas.DrawLayer(*layer));
    canvas.SetPen(0x000000, false);
    lines({{260, 100}, {265, 250}});
}

wxImage ThroughTheToolkit()
{
    wxBitmap surface(kWidth, kHeight, 24);
    {
        wxMemoryDC dc(surface);
        vcWxCanvas canvas(dc);
        DrawScene(canvas);
    }
    return surface.ConvertToImage();
}

// The pixels that differ, with the first few named.
int Differences(const wxImage& expected, const vcScenePicture& got, const vcPixelRect& area, std::string& where)
{
    int count = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const uint32_t p = got.pixels[static_cast<size_t>(y) * got.width + x] & 0xFFFFFF;
            const int ex = x + area.left, ey = y + area.top;
            const uint32_t e = uint32_t(expected.GetRed(ex, ey)) << 16 | expected.GetGreen(ex, ey) << 8 |
                               expected.GetBlue(ex, ey);
            if (p != e && ++count <= 8) {
                char text[80];
                std::snprintf(text, sizeof text, " (%d,%d) %06X not %06X", ex, ey, p, e);
                where += text;
            }
        }
    return count;
}

vcScenePicture Blank(const vcPixelRect& area)
{
    vcScenePicture pixels;
    pixels.width = area.Width();
    pixels.height = area.Height();
    pixels.pixels.assign(static_cast<size_t>(pixels.width) * pixels.height, 0xFF000000u);
    return pixels;
}
}  // namespace

TEST(vcSceneRaster, DrawsInBandsTheToolkitsPicturePixelForPixel)
{
    const wxImage expected = ThroughTheToolkit();
    vcWxSceneText text;
    vcSceneList scene(kWidth, kHeight, &text);
    DrawScene(scene);
    const vcPixelRect whole{0, 0, kWidth, kHeight};
    for (const int threads : {1, 4}) {
        utThreadPool pool(threads);
        // The first drawing makes the layer's pixels, the second puts them on.
        for (const char* pass : {"made", "kept"}) {
            vcScenePicture pixels = Blank(whole);
            ASSERT_TRUE(vcSceneRaster::Draw(scene, 0, kHeight, pixels, pool));
            std::string where;
            EXPECT_EQ(Differences(expected, pixels, whole, where), 0)
                << threads << " threads, layer " << pass << ":" << where;
        }
        // Some rows: the picture's pixels there.
        const vcPixelRect part{0, 29, kWidth, 140};
        vcScenePicture pixels = Blank(part);
        ASSERT_TRUE(vcSceneRaster::Draw(scene, part.top, part.bottom, pixels, pool));
        std::string where;
        EXPECT_EQ(Differences(expected, pixels, part, where), 0) << threads << " threads, a part:" << where;
    }
}

TEST(vcSceneRaster, ACancelledDrawingStopsAndKeepsNoLayer)
{
    vcWxSceneText text;
    vcSceneList scene(kWidth, kHeight, &text);
    DrawScene(scene);
    // Enough items that the check between them comes round.
    scene.SetPen(0x101010, false);
    for (int i = 0; i < 5000; ++i) {
        const vcPixel p[] = {{i % kWidth, 0}, {i % kWidth, kHeight}};
        scene.DrawLines(p, 2);
    }
    std::atomic<bool> cancel{true};
    utThreadPool pool(2);
    vcScenePicture pixels = Blank({0, 0, kWidth, kHeight});
    EXPECT_FALSE(vcSceneRaster::Draw(scene, 0, kHeight, pixels, pool, &cancel));
    for (const vcSceneList::Item& item : scene.GetItems()) {
        if (item.kind == vcSceneList::Kind::layer) {
            EXPECT_EQ(scene.GetLayer(item).GetPixels(), nullptr);
        }
    }
}

}  // namespace vcSceneRaster_test
