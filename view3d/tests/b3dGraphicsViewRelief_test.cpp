/*
 * Exercises a 3d view end to end over a small relief: painting, hovering, dragging and redrawing a
 * part. The fixture joins relief, scene, view and a recording renderer, so a test drives the view
 * and then reads what arrived as screen pixels, read-out calls or an rlfViewDescription. The
 * simulation settings are reached through a static accessor and outlive a test, so the fixture
 * copies them before the test body and puts them back after it. The last test needs only a bare
 * view and checks the clipping of a rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/BramlexAppDefaults.h"
#include "components/rlfDrawableRelief.h"
#include "view3d/CSimulationForm.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dPositionReadout.h"
#include "geometry/b3dRecordingRenderer.h"
#include "geometry/b3dRecordingView.h"

namespace {

// Keeps one entry per call: three numbers when a position is shown, an empty vector when it is
// hidden. The number of entries thus counts the calls, and the size of an entry tells the two
// kinds apart.
struct Readout : b3dPositionReadout {
    std::vector<std::vector<double>> texts;
    void Set3dPositionText(bool show, double x, double y, double z, bool) override
    {
        texts.push_back(show ? std::vector<double>{x, y, z} : std::vector<double>{});
    }
};

// A 40 x 30 mm relief of 80 x 60 cells: a dome of 4 mm on a base at 1, at the origin (10, 5, 2).
class ViewReliefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set3dViewUseShadedBackground(true);
        Set3dViewTopShadedBackgroundColour(0xFFB4B4);
        Set3dViewBottomShadedBackgroundColour(0xFFE2E2);
        // Settings() hands out a reference that the tests write through, so this copy is what
        // TearDown restores.
        m_settings = CSimulationForm::Settings();
        for (int r = 0; r < 60; ++r)
            for (int c = 0; c < 80; ++c) {
                // A cell is 40 / 80 = 0.5 mm wide, and x and y are measured from the relief's
                // middle. Cell (40, 30) gives x = y = 0 and the peak height 1 + 4 = 5; cell (0, 0)
                // gives exp(-6.25) and a height of about 1.008.
                const double x = c / 2.0 - 20, y = r / 2.0 - 15;
                relief.m_heights[static_cast<size_t>(r) * 80 + c] =
                    static_cast<float>(1 + 4 * std::exp(-(x * x + y * y) / 100));
            }
        relief.SetOrigin(10, 5, 2);
        // The heights were written straight into the array, so a height range worked out earlier
        // would no longer hold.
        relief.InvalidateHeightRange();
        view.SetRenderer(&renderer);
        scene.Add(&relief, false);
        scene.SetView(&view);
        view.OnSize(240, 180);
    }
    void TearDown() override
    {
        // The scene is declared first and so destroyed last, after the relief and the view. Both
        // are unlinked here so that it is not left with pointers to destroyed objects.
        scene.Remove(&relief, false);
        scene.SetView(nullptr);
        CSimulationForm::Settings() = m_settings;
        CSimulationForm::SetMaterialPaths({});
    }

    b3dDrawableList scene;
    b3dRecordingRenderer renderer;
    b3dRecordingView view{&scene};
    rlfDrawableRelief relief{80, 60, 40, 30};

private:
    CSimulationSettings m_settings;
};

TEST_F(ViewReliefTest, APaintRendersTheReliefIntoTheSavedImageAndShowsIt)
{
    view.ShowStandardView(32977);  // iso
    view.Paint();
    ASSERT_TRUE(view.IsSavedImageValid());
    const b3dImageBuffer* image = view.GetImageBuffer();
    ASSERT_NE(image, nullptr);
    // The saved image reached the screen: the screen is the image, row for row.
    for (int y = 0; y < 180; y += 7)
        for (int x = 0; x < 240; x += 7) {
            // Four bytes a pixel, rows of 240: pixel (7, 7) starts at byte (7 x 240 + 7) x 4 =
            // 6748. Red goes into the low byte to match ScreenPixel.
            const uint8_t* p = &image->pixels[(static_cast<size_t>(y) * 240 + x) * 4];
            ASSERT_EQ(renderer.ScreenPixel(x, y), static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16)) << x << "," << y;
        }
    // The centre shows the dome in the simulation's inlay colour, orange (255, 204, 0) lit; the
    // top corner the background (180, 180, 255).
    const uint32_t centre = renderer.ScreenPixel(120, 90);
    // Red is the low byte and blue the third. Lighting changes the exact shade, so only their
    // order is checked: the inlay colour has more red than blue, the background more blue than
    // red.
    EXPECT_GT(centre & 0xFF, (centre >> 16) & 0xFF) << std::hex << centre;
    EXPECT_EQ(renderer.ScreenPixel(0, 179), 0xFFB4B4u);

    // Painting again takes the saved image: no surface pass runs over a changed relief.
    relief.Fill(-50);
    view.Paint();
    EXPECT_EQ(renderer.ScreenPixel(120, 90), centre);
}

TEST_F(ViewReliefTest, TheHoverReadOutShowsThePointOfTheCellUnderThePointer)
{
    view.ShowStandardView(32978);  // straight down
    Readout readout;
    scene.SetPositionReadout(&readout);
    int x = 0, y = 0;
    // The middle of cell (50, 20): x 10 + 25.25, y 5 + 10.25.
    ASSERT_TRUE(view.ProjectToPixel({35.25, 15.25, 0}, x, y));
    view.OnMouseMove({}, x, y);
    ASSERT_EQ(readout.texts.size(), 1u);
    ASSERT_EQ(readout.texts[0].size(), 3u);
    gePoint3 point;
    int column = -1, row = -1;
    ASSERT_TRUE(relief.Pick(&view, x, y, point, column, row, nullptr));
    // The target was projected at z 0 and rounded to a whole pixel, while the pick meets the
    // surface above that, so a neighbouring cell is accepted.
    EXPECT_NEAR(column, 50, 1);
    EXPECT_NEAR(row, 20, 1);
    // The read-out gives the cell's lower corner, not its middle: column 50 reads 50 x 0.5 + 10 =
    // 35. The height likewise has the origin's z of 2 added.
    EXPECT_DOUBLE_EQ(readout.texts[0][0], column * 0.5 + 10);
    EXPECT_DOUBLE_EQ(readout.texts[0][1], row * 0.5 + 5);
    EXPECT_DOUBLE_EQ(readout.texts[0][2], relief.Height(column, row) + 2.0);
    // The read-out is a local of this test, while the scene lives on into TearDown, so the pointer
    // is taken back first.
    scene.SetPositionReadout(nullptr);
}

TEST_F(ViewReliefTest, TheDescriptionCarriesTheViewsStatesAndTheSimulationsChoices)
{
    view.ShowStandardView(32977);
    CSimulationForm::Settings().fillMode = 1;
    CSimulationForm::Settings().inlayColour = 0x112233;
    view.SetFastDrawing(true);
    view.SetFixedLight(true);
    rlfViewDescription d;
    ASSERT_TRUE(view.DescribeForRelief(d));
    EXPECT_EQ(d.width, 240);
    EXPECT_EQ(d.height, 180);
    EXPECT_TRUE(d.usesInlayColour);
    EXPECT_EQ(d.inlayColour, 0x112233u);
    EXPECT_TRUE(d.textureFile.empty());
    EXPECT_TRUE(d.fastDrawing);
    EXPECT_TRUE(d.fixedLight);
    EXPECT_FALSE(d.orthographic);
    // The description must map pixels to points as the view does, or a relief rendered from it
    // would be out of place. Two opposite corners of the 240 x 180 view and one pixel inside are
    // compared.
    for (const auto& [px, py] : {std::pair{0, 0}, std::pair{239, 179}, std::pair{100, 30}}) {
        const gePoint3 a = d.GetPixelPoint(px, py), b = view.GetPixelPoint(px, py);
        EXPECT_NEAR((a - b).Length(), 0, 1e-9) << px << "," << py;
    }

    // Fill mode 0 with a picture chosen names its file; the plain colour names none.
    CSimulationForm::Settings().fillMode = 0;
    CSimulationForm::SetMaterialPaths({L"", L"/textures/oak.png"});
    CSimulationForm::Settings().defaultMaterialIndex = 1;
    ASSERT_TRUE(view.DescribeForRelief(d));
    EXPECT_EQ(d.textureFile, L"/textures/oak.png");
    EXPECT_FALSE(d.usesInlayColour);
    // The description still holds the oak path from the previous call, so an empty name also shows
    // that the field is reset.
    CSimulationForm::Settings().defaultMaterialIndex = 0;
    ASSERT_TRUE(view.DescribeForRelief(d));
    EXPECT_TRUE(d.textureFile.empty());
}

TEST_F(ViewReliefTest, ATurningDragDrawsFastAndItsReleaseInFull)
{
    rlfViewDescription d;
    view.OnLButtonDown(100, 100);
    ASSERT_TRUE(view.DescribeForRelief(d));
    EXPECT_FALSE(d.fastDrawing);  // pressed, not yet moved
    view.OnMouseMove({.left = true}, 120, 90);
    ASSERT_TRUE(view.DescribeForRelief(d));
    EXPECT_TRUE(d.fastDrawing);
    view.OnLButtonUp(120, 90);
    ASSERT_TRUE(view.DescribeForRelief(d));
    EXPECT_FALSE(d.fastDrawing);
}

TEST_F(ViewReliefTest, ALocalRedrawRestoresOnlyItsRectangleToTheScreen)
{
    view.ShowStandardView(32977);
    view.Paint();
    // Drops the calls of the full paint, so that the count below belongs to the local redraw
    // alone.
    renderer.calls.clear();
    geBox3 box;
    box.AddXYZ(30, 15, 2);
    box.AddXYZ(32, 17, 8);
    // The rectangle counts rows from the top and excludes its right and bottom edges. With a
    // bottom of 100 its lowest row lands on row 180 - 100 = 80 counted from below.
    rlfPixelRect drawn;
    ASSERT_TRUE(relief.DrawBoxArea(box, &view, &drawn));
    ASSERT_EQ(renderer.calls.size(), 1u);
    // Drawn at the rectangle's bottom-left corner as the graphics library counts rows.
    EXPECT_EQ(renderer.calls[0], "pixels " + std::to_string(drawn.left) + "," + std::to_string(180 - drawn.bottom) +
                                     " " + std::to_string(drawn.right - drawn.left) + "x" +
                                     std::to_string(drawn.bottom - drawn.top));
}

TEST(b3dGraphicsViewRelief, ClipBoundsToViewKeepsRightAndBottomInclusiveOfTheEdge)
{
    b3dRecordingView view;
    view.OnSize(100, 50);
    struct Case {
        int l, t, r, b;
        int cl, ct, cr, cb;
    };
    // The limits differ by axis: in a 100 x 50 view the right edge is held to 100, the full width,
    // but the bottom to 49, the last row. A rectangle already within them comes back unchanged.
    for (const Case& c : {Case{-5, -3, 120, 80, 0, 0, 100, 49}, Case{10, 5, 20, 30, 10, 5, 20, 30},
                          Case{0, 0, 100, 49, 0, 0, 100, 49}}) {
        int l = c.l, t = c.t, r = c.r, b = c.b;
        view.ClipBoundsToView(l, t, r, b);
        EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{c.cl, c.ct, c.cr, c.cb}));
    }
}

}  // namespace
