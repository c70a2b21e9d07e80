/*
 * Draws small height grids into pixel buffers in memory and compares pixels, picked cells and
 * archive bytes with values worked out by hand or with a second run. A Screen owns the pixels and
 * the view description that points at them; LookDown or LookAt has to set its camera before a
 * relief is drawn or picked. Heights are often written straight into m_heights, which the relief
 * can't notice, so such writes are followed by InvalidateHeightRange or PrepareBlocks. The archive
 * tests go through Store and Load, and the texture tests replace the process-wide image loader
 * with one that makes up a picture.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "components/rlfDrawableRelief.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "geometry/b3dImageLoader.h"
#include "geometry/b3dTextureImage.h"
#include "components/tests/cmNoHeightMark.h"
#include "util/utFilePaths.h"

namespace {

using Rgb = std::array<int, 3>;

// A view's pixels and its description; pixels are kept here so the description can point at them.
struct Screen {
    // Four bytes a pixel, red first, with the bottom row of the picture stored first.
    std::vector<uint8_t> pixels;
    rlfViewDescription view;

    Screen(int width, int height)
    {
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        view.pixels = pixels.data();
        view.width = width;
        view.height = height;
        // View colours keep red in the low byte: 0xFFB4B4 is blue 255, green 180 and red 180.
        view.backgroundTop = 0xFFB4B4;     // (180, 180, 255)
        view.backgroundBottom = 0xFFE2E2;  // (226, 226, 255)
        view.inlayColour = 0x7F7F7F;
        view.threads = 1;
    }
    // A copy's view would still point at the first screen's pixels, and its projectBox would still
    // capture the first screen.
    Screen(const Screen&) = delete;

    // Takes y from the top while the buffer runs from the bottom: in a picture 400 high, y 0 is
    // stored row 399. The fourth byte is left out of the answer.
    Rgb At(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(view.height - 1 - y) * view.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Model point to the pixel under it (x, y from the top), by the pixel plane's own steps.
    void ToPixel(const gePoint3& p, int& x, int& y) const
    {
        // The offset's dot product with a step, divided by the step's squared length, counts
        // steps. With a step of 0.5, an offset of 2 gives 2 x 0.5 / 0.25 = 4 pixels. The part
        // along the view direction drops out because the steps are perpendicular to it. The eye
        // plays no part, so this fits the orthographic view, not the perspective one.
        const gePoint3 d = p - view.pixelOrigin;
        x = static_cast<int>(std::lround(d.Dot(view.pixelStepX) / view.pixelStepX.LengthSquared()));
        y = view.height - 1 - static_cast<int>(std::lround(d.Dot(view.pixelStepY) / view.pixelStepY.LengthSquared()));
    }
    // Box corners projected along the view direction onto the pixel plane.
    void ProjectBoxes()
    {
        view.projectBox = [this](const geBox3& box, rlfPixelRect& rect) {
            gePoint3 corners[8];
            box.GetCorners(corners);
            // Starts inside out, so that the first corner sets all four sides.
            rect = {1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
            for (const gePoint3& c : corners) {
                int x = 0, y = 0;
                ToPixel(c, x, y);
                // Right and bottom are the last pixels touched, not one past them. The expected
                // rectangle in the local redraw test depends on this.
                rect = {std::min(rect.left, x), std::min(rect.top, y), std::max(rect.right, x), std::max(rect.bottom, y)};
            }
            // False when the rectangle lies wholly beside the picture, which lets DrawBoxArea
            // refuse a box that is off the screen.
            return rect.right >= 0 && rect.bottom >= 0 && rect.left < view.width && rect.top < view.height;
        };
    }
};

// Straight down, scale model units a pixel, the bottom-left pixel over the model point corner.
void LookDown(Screen& s, const gePoint3& corner, double scale)
{
    // With corner (0.5, 0.5) and scale 1 over cells of 1 mm, each pixel looks at the centre of a
    // cell: pixel column 3 sees x 3.5, column 3 of the grid.
    s.view.orthographic = true;
    s.view.viewDirection = {0, 0, -1};
    s.view.pixelOrigin = corner;
    s.view.pixelStepX = {scale, 0, 0};
    s.view.pixelStepY = {0, scale, 0};
}

// Along a slanting direction at centre: orthographic, or in perspective from distance away.
void LookAt(Screen& s, const gePoint3& centre, gePoint3 direction, double scale, double distance = 0)
{
    direction.Normalise();
    // The cross product with the z axis vanishes for a vertical direction, so this camera can't
    // look straight down; LookDown is there for that.
    gePoint3 right = gePoint3::Cross(direction, {0, 0, 1});
    right.Normalise();
    const gePoint3 up = gePoint3::Cross(right, direction);
    s.view.viewDirection = direction;
    s.view.pixelStepX = right * scale;
    s.view.pixelStepY = up * scale;
    // Half a picture back along both steps, so that centre falls on the pixel at width / 2 and,
    // from the bottom, height / 2.
    s.view.pixelOrigin = centre - s.view.pixelStepX * (s.view.width / 2.0) - s.view.pixelStepY * (s.view.height / 2.0);
    s.view.orthographic = distance <= 0;
    s.view.eye = centre - direction * distance;
}

// A straight blend from the top colour to the bottom one, cut to whole numbers. In a picture 400
// high, row 200 gives 203 and row 399 gives 225, not 226, because the blend divides by the height
// and not by the last row.
Rgb Background(int y, int height)
{
    const double t = static_cast<double>(y) / height;
    return {static_cast<int>(t * 226 + (1 - t) * 180), static_cast<int>(t * 226 + (1 - t) * 180), 255};
}

// The wave of the 3D view's demonstration: z = 3 sin(x / 10) cos(y / 15) over 200 x 150 mm, with a
// pocket 2 mm deep cut into it.
std::unique_ptr<rlfDrawableRelief> Wave(int columns, int rows)
{
    auto relief = std::make_unique<rlfDrawableRelief>(columns, rows, 200.0f, 150.0f);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Sampled at cell centres: with 200 columns over 200 mm, column 0 stands for x 0.5.
            const double x = (c + 0.5) * 200.0 / columns, y = (r + 0.5) * 150.0 / rows;
            float h = static_cast<float>(3 * std::sin(x / 10) * std::cos(y / 15));
            if (x > 60 && x < 110 && y > 40 && y < 80)
                h -= 2;
            relief->m_heights[static_cast<size_t>(r) * columns + c] = h;
        }
    // Top 3 and thickness 8 put the floor of the material at -5, which is as deep as the wave's
    // lowest -3 less the pocket's 2 can go.
    relief->SetMaterialLimits(3, 8);
    relief->InvalidateHeightRange();
    return relief;
}

// The inner block ends the archive before the bytes are detached, since closing it is what flushes
// its buffer into the file.
std::vector<uint8_t> Store(rlfDrawableRelief& relief)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        relief.Serialize(ar);
    }
    return file.Detach();
}

// An exception from Serialize passes through to the caller; the test of a newer version relies on
// that.
void Load(rlfDrawableRelief& relief, std::vector<uint8_t> bytes)
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    relief.Serialize(ar);
}

}  // namespace

TEST(rlfDrawableRelief, AnEmptyReliefPaintsTheBackgroundAndTintsOnlyTheBasePlane)
{
    rlfDrawableRelief relief(10, 10, 10, 10);
    Screen s(40, 400);
    // 0.05 mm a pixel: row 200 lies over the grid, rows 0 and 399 beyond its ends.
    LookDown(s, {0.025, -4.975, 0}, 0.05);
    // The heights were left as the constructor made them, so there is no surface to hit, and the
    // plane has no tint yet.
    ASSERT_TRUE(relief.DrawAll(s.view));
    for (int y : {0, 200, 399})
        EXPECT_EQ(s.At(20, y), Background(y, 400)) << y;
    EXPECT_EQ(s.At(20, 0), (Rgb{180, 180, 255}));
    EXPECT_EQ(s.At(20, 200), (Rgb{203, 203, 255}));
    EXPECT_EQ(s.At(20, 399), (Rgb{225, 225, 255}));

    gePoint3 point;
    int column = -1, row = -1;
    // A null flag says the caller takes hits on the relief alone, so the base plane does not
    // count.
    EXPECT_FALSE(relief.Pick(s.view, 20, 200, point, column, row, nullptr));

    relief.SetPlaneWeight(0.4);
    ASSERT_TRUE(relief.DrawAll(s.view));
    // 0.4 white over half the grey cell and half the background (203, 203, 255).
    const int grey = static_cast<int>(0.4 * 255 + 0.6 * std::floor(0.5 * 127 + 0.5 * 203));
    // Here 0.5 x 127 + 0.5 x 255 is 191, and 102 + 114.6 is cut to 216.
    const int blue = static_cast<int>(0.4 * 255 + 0.6 * std::floor(0.5 * 127 + 0.5 * 255));
    EXPECT_EQ(s.At(20, 200), (Rgb{grey, grey, blue}));
    EXPECT_EQ(s.At(20, 0), Background(0, 400));
    EXPECT_EQ(s.At(20, 399), Background(399, 400));

    // The tint alone does not make the plane pickable; the caller still has to ask for it by
    // passing the flag.
    EXPECT_FALSE(relief.Pick(s.view, 20, 200, point, column, row, nullptr));
    bool onPlane = false;
    ASSERT_TRUE(relief.Pick(s.view, 20, 200, point, column, row, &onPlane));
    EXPECT_TRUE(onPlane);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 4);
    // Pixel (20, 200) is stored row 199: x 0.025 + 20 x 0.05 = 1.025 and y -4.975 + 199 x 0.05 =
    // 4.975, hence column 1 and row 4. On the plane the answer is the point itself, while a hit on
    // the relief gives the cell's corner.
    EXPECT_NEAR(point.x, 1.025, 1e-9);
    EXPECT_NEAR(point.y, 4.975, 1e-9);
    EXPECT_EQ(point.z, 0.0);
    // Cleared so that a flag wrongly set by a miss would show.
    onPlane = false;
    EXPECT_FALSE(relief.Pick(s.view, 20, 0, point, column, row, &onPlane));  // beyond the grid
    EXPECT_FALSE(onPlane);
}

TEST(rlfDrawableRelief, AFlatMaterialTopSeenFromAboveIsLitFromTheViewer)
{
    struct Case {
        bool shaded;
        uint32_t inlay;  // red low, as the view keeps it
        float height;
        bool usesInlay, fixedLight;
        Rgb centre;
    };
    // Results are cut to whole numbers: in the first row 120.65 + 84 = 204.65 gives 204. In the
    // third, blue is 0.95 x 84 + 84 = 163.8, so 163, while red and green would pass 254 and stop
    // there.
    const Case cases[] = {
        {true, 0x7F7F7F, 0, false, false, {204, 204, 204}},  // (0.4 + 0.55) x 127 + 140 x 0.6
        {false, 0x7F7F7F, 0, false, false, {127, 127, 127}},
        {true, 0x54FEFE, 0, false, false, {254, 254, 163}},  // the default inlay colour (254, 254, 84), capped
        // Below the inlay level (top - 0.001) the inlay light: (0.3 + 0.7) x 127 + 140 x 0.8.
        {true, 0x7F7F7F, -1, true, false, {239, 239, 239}},
        {true, 0x7F7F7F, -1, false, false, {204, 204, 204}},
        {true, 0x7F7F7F, 0, true, false, {204, 204, 204}},
        // The fixed light from the box's centre (5, 5, -1) towards (0, 10, 10): N.L 0.8412,
        // N.H 0.9595: (0.4 + 0.55 x 0.8412) x 127 + 84 x 0.9595^7 = 172.4.
        {true, 0x7F7F7F, 0, false, true, {172, 172, 172}},
    };
    for (const Case& c : cases) {
        rlfDrawableRelief relief(10, 10, 10, 10);
        relief.SetMaterialLimits(0, 2);
        relief.Fill(c.height);
        relief.SetShaded(c.shaded);
        Screen s(20, 20);
        // Half a millimetre a pixel covers the whole grid, and pixel (10, 10) looks at (5.25,
        // 4.75), well away from the edges.
        LookDown(s, {0.25, 0.25, 0}, 0.5);
        // No texture file is named in the view, so the inlay colour becomes the relief's own
        // colour when it is drawn.
        s.view.inlayColour = c.inlay;
        s.view.usesInlayColour = c.usesInlay;
        s.view.fixedLight = c.fixedLight;
        ASSERT_TRUE(relief.DrawAll(s.view));
        EXPECT_EQ(s.At(10, 10), c.centre) << c.shaded << " " << std::hex << c.inlay << " " << c.height;
    }
}

TEST(rlfDrawableRelief, CellsAtTheFloorOfTheMaterialAreCutThrough)
{
    rlfDrawableRelief relief(10, 10, 10, 10);
    relief.SetMaterialLimits(0, 2);
    relief.Fill(0);
    // Rows follow one another in m_heights, so column 3 of row 5 is index 53. This height is 0.001
    // above the floor level and the next one is at it, which pins down the limit.
    relief.m_heights[5 * 10 + 3] = -1.997f;
    relief.m_heights[5 * 10 + 6] = -1.998f;
    relief.InvalidateHeightRange();
    // Top 0 less thickness 2 would be -2; the level lies 0.002 higher, so a cell counts as cut
    // through slightly before the full depth.
    EXPECT_DOUBLE_EQ(relief.GetFloorLevel(), -1.998);
    Screen s(10, 10);
    LookDown(s, {0.5, 0.5, 0}, 1);
    ASSERT_TRUE(relief.DrawAll(s.view));
    EXPECT_NE(s.At(3, 4), Background(4, 10));  // row 5 of the grid is pixel row 4 from the top
    EXPECT_EQ(s.At(6, 4), Background(4, 10));

    gePoint3 point;
    int column = 0, row = 0;
    EXPECT_TRUE(relief.Pick(s.view, 3, 4, point, column, row, nullptr));
    // Picking agrees with drawing: a cell that shows the background can't be hit.
    EXPECT_FALSE(relief.Pick(s.view, 6, 4, point, column, row, nullptr));
}

TEST(rlfDrawableRelief, PickAnswersTheCellAndItsCornerPoint)
{
    rlfDrawableRelief relief(8, 6, 16, 18);  // cells 2 wide, 3 high
    relief.SetOrigin(10, 20, 1.5f);
    // The pattern repeats every 7 cells in rows of 8, so neighbouring cells differ and a pick that
    // is one cell off gives another z.
    for (int i = 0; i < 48; ++i)
        relief.m_heights[static_cast<size_t>(i)] = 0.25f * static_cast<float>(i % 7);
    relief.InvalidateHeightRange();
    Screen s(16, 18);
    // Pixel row 5 from the top is row 12 from the bottom, hence y 20.5 + 12 = 32.5. Less the
    // origin, 7.5 / 2 gives column 3 and 12.5 / 3 gives row 4.
    LookDown(s, {10.5, 20.5, 0}, 1);
    // Pixel (7, 5) looks at x 17.5, y 32.5: column 3, row 4.
    gePoint3 point;
    int column = -1, row = -1;
    ASSERT_TRUE(relief.Pick(s.view, 7, 5, point, column, row, nullptr));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 4);
    // The corner of the cell at (16, 32), not the point (17.5, 32.5) that the pixel looks at.
    EXPECT_DOUBLE_EQ(point.x, 3 * 2 + 10);
    EXPECT_DOUBLE_EQ(point.y, 4 * 3 + 20);
    EXPECT_DOUBLE_EQ(point.z, relief.Height(3, 4) + 1.5);
}

TEST(rlfDrawableRelief, TheWalkFindsTheFirstCellTheRayIsNotAbove)
{
    rlfDrawableRelief relief(10, 10, 10, 10);
    relief.Fill(0);
    relief.m_heights[2 * 10 + 4] = 5;  // column 4, row 2: on the walk from (0, 0) to (9, 4)
    relief.InvalidateHeightRange();
    // Called for its side effect: it sets m_minimum, which the walk's one-cell test uses. The two
    // values themselves are not looked at.
    float low = 0, high = 0;
    relief.GetHeightRange(low, high);
    int column = -1, row = -1;
    double z = 0;
    // From (0, 0) to (9, 4): 10 cells, the ray falling from 9 to 0 by 1 a cell.
    EXPECT_EQ(relief.TraceRay(0, 0, 9, 9, 4, 0, column, row, z), 5.0f);
    // At column 4 the ray has come down from 9 to 5, exactly the height of the tall cell. Being
    // level counts as a hit.
    EXPECT_EQ(column, 4);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(z, 5.0);
    // Above the tall cell the ray meets the floor only at its last cell, within 0.0001.
    EXPECT_EQ(relief.TraceRay(0, 0, 20, 9, 4, 0.00005, column, row, z), 0.0f);
    EXPECT_EQ(column, 9);
    // The same ray ending at 0.0002 stays outside the tolerance of 0.0001 over the floor, so the
    // walk finds nothing.
    EXPECT_EQ(relief.TraceRay(0, 0, 20, 9, 4, 0.0002, column, row, z), kNo);

    // One cell: a short ray above the lowest height sees nothing; a long one, or one reaching
    // below the lowest height, hits the cell.
    struct OneCell {
        // Cell (1, 1) has height 0, which is also the lowest. The first two rays both end at 0.5
        // above it, so the drop decides: 0.5 is a miss and 2.5 is a hit. The third ends below 0
        // and hits in spite of its short drop.
        double startZ, endZ;
        bool hit;
    };
    for (const OneCell& c : {OneCell{1.0, 0.5, false}, OneCell{3.0, 0.5, true}, OneCell{1.0, -0.5, true}})
        EXPECT_EQ(relief.TraceRay(1, 1, c.startZ, 1, 1, c.endZ, column, row, z) != kNo, c.hit) << c.startZ;
}

TEST(rlfDrawableRelief, TheSkippingWalkAnswersAsTheCellByCellWalk)
{
    const auto relief = Wave(157, 93);
    // Two cells without a height, at column 5 of row 0 and column 115 of row 5, so that both walks
    // also have to deal with gaps.
    relief->m_heights[5] = kNo;
    relief->m_heights[900] = kNo;
    // Has to come after the last height change, because the fast walk skips cells by what was
    // prepared here.
    relief->PrepareBlocks();
    // A fixed seed makes a failing ray come up again on the next run.
    std::mt19937 random(7);
    // The grid ends at column 156 and row 92, so some rays start or end outside it on either side.
    std::uniform_int_distribution<int> column(-5, 162), row(-5, 98);
    // Reaches beyond the relief's heights of about -5 to 3 both ways, so there are rays that miss
    // everything and rays that start below the surface.
    std::uniform_real_distribution<double> height(-8, 6);
    for (int i = 0; i < 20000; ++i) {
        const int c0 = column(random), r0 = row(random), c1 = column(random), r1 = row(random);
        const double z0 = height(random), z1 = height(random);
        // The two sets of results start out different, so a walk that reports a hit without
        // filling them in fails the comparison.
        int ca = -1, ra = -1, cb = -2, rb = -2;
        double za = 0, zb = 1;
        const float a = relief->TraceRay(c0, r0, z0, c1, r1, z1, ca, ra, za);
        const float b = relief->TraceRayFast(c0, r0, z0, c1, r1, z1, cb, rb, zb);
        ASSERT_EQ(a, b) << c0 << "," << r0 << " " << z0 << " -> " << c1 << "," << r1 << " " << z1;
        // On a miss both walks return kNo, and the cell and z are not compared.
        if (a != kNo) {
            ASSERT_EQ(ca, cb);
            ASSERT_EQ(ra, rb);
            ASSERT_EQ(za, zb);
        }
    }
}

TEST(rlfDrawableRelief, WorkerThreadsRenderTheSameBytesAsOne)
{
    const auto relief = Wave(200, 150);
    relief->SetPlaneWeight(0.4);
    // Distance 0 is the orthographic view and 400 the perspective one, as LookAt decides.
    for (double distance : {0.0, 400.0}) {
        Screen one(160, 120), many(160, 120);
        for (Screen* s : {&one, &many})
            LookAt(*s, {100, 75, 0}, {-1, 1.2, -1}, 1.6, distance);
        many.view.threads = 5;
        ASSERT_TRUE(relief->DrawAll(one.view));
        ASSERT_TRUE(relief->DrawAll(many.view));
        // The whole buffers are compared, fourth bytes included, so a row left out or drawn
        // differently at the border between two threads would show.
        EXPECT_EQ(one.pixels, many.pixels) << distance;
        // Something of the relief is in the picture, and the corners are background.
        EXPECT_NE(one.At(80, 60), Background(60, 120));
        EXPECT_EQ(one.At(0, 0), Background(0, 120));
    }
}

TEST(rlfDrawableRelief, FastDrawingFillsTwoByTwoBlocksFromTheFullRender)
{
    const auto relief = Wave(100, 75);
    // Odd sizes leave half blocks at the right and bottom edges, where filling a full block would
    // run past the picture.
    Screen full(61, 41), fast(61, 41);
    for (Screen* s : {&full, &fast})
        LookAt(*s, {100, 75, 0}, {1, 1, -1.5}, 5);
    fast.view.fastDrawing = true;
    fast.view.threads = 3;
    ASSERT_TRUE(relief->DrawAll(full.view));
    ASSERT_TRUE(relief->DrawAll(fast.view));
    // Blocks count from the top left: pixels (4, 2), (5, 2), (4, 3) and (5, 3) must all show the
    // full render's pixel (4, 2). Column 60 and row 40 are even and so are compared with
    // themselves.
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 61; ++x)
            ASSERT_EQ(fast.At(x, y), full.At(x & ~1, y & ~1)) << x << "," << y;
}

TEST(rlfDrawableRelief, ALocalChangeRedrawsOnlyTheBoxRectangleGrownByAPixel)
{
    const auto relief = Wave(200, 150);
    Screen s(200, 160);
    LookAt(s, {100, 75, 0}, {-1, 1.2, -1}, 1.3);
    // DrawBoxArea needs projectBox to turn the box into a rectangle of pixels.
    s.ProjectBoxes();
    ASSERT_TRUE(relief->DrawAll(s.view));
    const std::vector<uint8_t> before = s.pixels;

    // Lower a 5 x 5 patch by 4 mm.
    geBox3 box;
    for (int r = 100; r < 105; ++r)
        for (int c = 120; c < 125; ++c) {
            // A reference, so the box takes in the cell at its old height before the cut and at
            // its new height after it. Both are needed: pixels that showed the old surface have to
            // be redrawn as well. Cells are 1 mm here, so column and row serve directly as x and
            // y.
            float& h = relief->m_heights[static_cast<size_t>(r) * 200 + c];
            box.AddXYZ(c, r, h);
            box.AddXYZ(c + 1, r + 1, h);
            h -= 4;
            box.AddXYZ(c, r, h);
        }
    relief->InvalidateHeightRange();
    rlfPixelRect drawn;
    ASSERT_TRUE(relief->DrawBoxArea(box, s.view, &drawn));
    rlfPixelRect projected;
    ASSERT_TRUE(s.view.projectBox(box, projected));
    // The projected right and bottom are the last pixels touched, while the drawn rectangle ends
    // one past its last pixel. Growing by a pixel therefore takes 1 off the left and top but adds
    // 2 to the right and bottom.
    EXPECT_EQ(drawn, (rlfPixelRect{projected.left - 1, projected.top - 1, projected.right + 2, projected.bottom + 2}));
    int changed = 0;
    for (int y = 0; y < s.view.height; ++y)
        for (int x = 0; x < s.view.width; ++x) {
            // The same flip from top to bottom as in Screen::At, kept as an offset so that all
            // four bytes are compared.
            const size_t at = (static_cast<size_t>(s.view.height - 1 - y) * s.view.width + x) * 4;
            const bool differs = !std::equal(&before[at], &before[at] + 4, &s.pixels[at]);
            const bool inside = x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom;
            if (!inside) {
                ASSERT_FALSE(differs) << x << "," << y;
            }
            changed += differs;
        }
    // Without this the test would also pass if nothing had been drawn.
    EXPECT_GT(changed, 10);

    // What was redrawn is what a whole render of the lowered relief shows there.
    Screen whole(200, 160);
    LookAt(whole, {100, 75, 0}, {-1, 1.2, -1}, 1.3);
    ASSERT_TRUE(relief->DrawAll(whole.view));
    for (int y = drawn.top; y < drawn.bottom; ++y)
        for (int x = drawn.left; x < drawn.right; ++x)
            ASSERT_EQ(s.At(x, y), whole.At(x, y)) << x << "," << y;

    // A box off the screen draws nothing.
    EXPECT_FALSE(relief->DrawBoxArea(geBox3({5000, 5000, 0}, {5001, 5001, 1}), s.view, &drawn));
}

TEST(rlfDrawableRelief, NoImageDrawsNothing)
{
    rlfDrawableRelief relief(4, 4, 4, 4);
    // Left as constructed, with no pixel buffer attached.
    rlfViewDescription view;
    EXPECT_FALSE(relief.DrawAll(view));
    EXPECT_FALSE(relief.Draw(nullptr));
}

TEST(rlfDrawableRelief, TheArchiveRoundTripsByteForByte)
{
    const auto relief = Wave(30, 20);
    relief->SetColour(0x123456);
    relief->SetShaded(false);
    relief->SetPlaneWeight(0.35);
    relief->SetPlaneColour(0xA0B0C0);
    relief->SetOrigin(5, 6, 7);
    const std::wstring path = L"/nowhere/oak.png";
    EXPECT_FALSE(relief->SetTextureFile(&path));  // the path is stored only once a file loaded
    const std::vector<uint8_t> bytes = Store(*relief);
    // Numbers are stored low byte first, so the version 2 shows in byte 0 and the colour 0x123456
    // starts at byte 4 as 56 34 12.
    EXPECT_EQ(bytes[0], 2);  // the version
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8)), (std::vector<uint8_t>{0x56, 0x34, 0x12, 0}));

    rlfDrawableRelief read;
    Load(read, bytes);
    EXPECT_EQ(read.GetColour(), 0x123456u);
    EXPECT_EQ(read.GetMaterialTop(), 3.0);
    EXPECT_EQ(read.GetMaterialThickness(), 8.0);
    EXPECT_FALSE(read.IsShaded());
    EXPECT_EQ(read.GetPlaneWeight(), 0.35);
    EXPECT_EQ(read.GetPlaneColour(), 0xA0B0C0u);
    EXPECT_EQ(read.m_heights, relief->m_heights);
    EXPECT_EQ(read.m_originZ, 7.0f);
    // Storing the copy again also covers fields that have no check of their own above.
    EXPECT_EQ(Store(read), bytes);

    // With its class record, as the project file keeps it: made again by dynamic creation.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Going through the CObject pointer writes the class record ahead of the data; Store calls
        // Serialize directly and leaves it out.
        ar << static_cast<const CObject*>(&read);
    }
    const std::vector<uint8_t> record = file.Detach();
    const std::string name = "rlfDrawableRelief";
    // Fatal, because the next checks read the first 23 bytes.
    ASSERT_GT(record.size(), 6 + name.size());
    // The tag FF FF for a class not met before in this archive, then schema 1 and the name's
    // length of 17, each in two bytes.
    EXPECT_EQ((std::vector<uint8_t>(record.begin(), record.begin() + 6)), (std::vector<uint8_t>{0xFF, 0xFF, 1, 0, 17, 0}));
    EXPECT_EQ(std::string(record.begin() + 6, record.begin() + 6 + 17), name);
    CMemFile in(record);
    CArchive ar(&in, CArchive::load);
    // The caller owns what ReadObject makes, so it goes straight into a unique_ptr.
    std::unique_ptr<CObject> made(ar.ReadObject(RUNTIME_CLASS(rlfDrawableRelief)));
    auto* again = dynamic_cast<rlfDrawableRelief*>(made.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_heights, relief->m_heights);
    EXPECT_EQ(Store(*again), bytes);
}

TEST(rlfDrawableRelief, VersionOneReadsUnshadedWithAPaleBasePlaneAndANewerVersionIsRefused)
{
    rlfDrawableRelief grid(3, 2, 3, 2);
    grid.Fill(1.5f);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The version 1 layout written by hand, since Serialize stores version 2. It has no
        // shading flag and no plane values, so the reader has to supply or keep those.
        ar << int32_t(1) << uint32_t(0x00FF00) << std::wstring(L"wood.png") << 4.0f << 1.0f;
        grid.SerializeGrid(ar);
    }
    std::vector<uint8_t> bytes = file.Detach();
    rlfDrawableRelief read;
    // Set before loading to show that a version 1 record leaves the plane colour alone, while the
    // weight is set to 0.2.
    read.SetPlaneColour(0x010203);
    Load(read, bytes);
    EXPECT_FALSE(read.IsShaded());
    EXPECT_EQ(read.GetPlaneWeight(), 0.2);
    EXPECT_EQ(read.GetPlaneColour(), 0x010203u);
    EXPECT_EQ(read.GetColour(), 0x00FF00u);
    EXPECT_EQ(read.GetTextureFilePath(), L"wood.png");
    EXPECT_EQ(read.Height(2, 1), 1.5f);
    rlfDrawableRelief again;
    // Storing again moves the record to the current version, and the texture path has to survive
    // that.
    Load(again, Store(read));
    EXPECT_EQ(again.GetTextureFilePath(), L"wood.png");

    // Byte 0 is the low byte of the version, so the same record now claims to be version 3.
    bytes[0] = 3;
    rlfDrawableRelief newer;
    try {
        Load(newer, bytes);
        FAIL() << "a newer version was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"mcToolpath::rlfDrawableRelief - wrong version");
    }
}

TEST(rlfDrawableRelief, TheMaterialBoxWidensTheRangeAndTheBox)
{
    rlfDrawableRelief relief(4, 4, 8, 8);
    relief.Fill(1);
    relief.SetOrigin(1, 2, 10);
    float low = 0, high = 0;
    relief.GetHeightRange(low, high);
    EXPECT_EQ(low, 0.0f);  // a lowest height above 0 reads as 0
    relief.SetMaterialLimits(2, 5);
    relief.GetHeightRange(low, high);
    // Top 2 less thickness 5 is -3, and the top of 2 lies above the heights of 1, so both ends
    // come from the material.
    EXPECT_EQ(low, -3.0f);
    EXPECT_EQ(high, 2.0f);
    EXPECT_EQ(relief.m_minimum, -3.0f);  // kept for the walk's one-cell test
    const geBox3& box = relief.GetBoundingBox();
    // The range of -3 to 2 moved up by the origin's z of 10 gives 7 to 12, widened by 0.00001 at
    // each end.
    EXPECT_NEAR(box.minZ, 7 - 0.00001, 1e-6);
    EXPECT_NEAR(box.maxZ, 12 + 0.00001, 1e-6);
    EXPECT_EQ(box.minX, 1.0);
    EXPECT_EQ(box.maxY, 10.0);

    auto copy = relief.Clone(true);
    ASSERT_NE(dynamic_cast<rlfDrawableRelief*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetMaterialThickness(), 5.0);
    EXPECT_EQ(copy->Height(3, 3), 1.0f);
    EXPECT_EQ(copy->m_originZ, 10.0f);
}

namespace {

// A 2 x 2 picture: red, green over blue, white (rows from the top).
class TwoByTwoLoader : public b3dImageLoader {
public:
    bool LoadRgb(const std::wstring& path, int& width, int& height, std::vector<uint8_t>& rgb) override
    {
        // The name alone decides success; the file's content is not looked at.
        if (path.find(L"broken") != std::wstring::npos)
            return false;
        width = height = 2;
        // Three bytes a pixel, red first, without padding between the rows.
        rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        return true;
    }
};

// Puts the made-up loader in place and creates two files for it. The destructor reinstalls the
// earlier loader before m_loader goes away, so no pointer to it is left behind.
class ReliefTextureTest : public ::testing::Test {
protected:
    ReliefTextureTest()
    {
        m_previous = b3dSetImageLoader(&m_loader);
        // The two paths are declared further down but are already set here, since members are
        // initialised before the constructor's body runs.
        for (const auto* p : {&picture, &broken})
            std::ofstream(*p) << "picture";
    }
    ~ReliefTextureTest() override
    {
        b3dSetImageLoader(m_previous);
        std::filesystem::remove(picture);
        std::filesystem::remove(broken);
    }
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / "rlfRelief_wood.png";
    const std::filesystem::path broken = std::filesystem::temp_directory_path() / "rlfRelief_broken.png";

private:
    TwoByTwoLoader m_loader;
    b3dImageLoader* m_previous = nullptr;
};

}  // namespace

TEST_F(ReliefTextureTest, ATextureColoursEachCellAndAnUnreadableFileLeavesTheColour)
{
    rlfDrawableRelief relief(4, 4, 4, 4);
    relief.Fill(0);
    // Unshaded, so a pixel shows the cell's colour as it is and can be compared directly.
    relief.SetShaded(false);
    Screen s(4, 4);
    LookDown(s, {0.5, 0.5, 0}, 1);
    // The file is named in the view and loaded by DrawAll, so the relief owns the texture that
    // results.
    s.view.textureFile = utWidePath(picture);
    ASSERT_TRUE(relief.DrawAll(s.view));
    ASSERT_NE(relief.GetTexture(), nullptr);
    EXPECT_TRUE(relief.OwnsTexture());
    // The picture's top row lies over the grid's top rows, two cells a pixel.
    EXPECT_EQ(relief.GetCellColour(0, 3), 0xFF0000u);
    // Cell colours keep red in the high byte, the other way round from the view's colours.
    EXPECT_EQ(relief.GetCellColour(3, 2), 0x00FF00u);
    EXPECT_EQ(relief.GetCellColour(1, 0), 0x0000FFu);
    EXPECT_EQ(relief.GetCellColour(2, 1), 0xFFFFFFu);
    EXPECT_EQ(s.At(0, 0), (Rgb{255, 0, 0}));      // cell (0, 3)
    EXPECT_EQ(s.At(3, 1), (Rgb{0, 255, 0}));      // cell (3, 2)
    EXPECT_EQ(s.At(1, 3), (Rgb{0, 0, 255}));      // cell (1, 0)
    EXPECT_EQ(s.At(2, 2), (Rgb{255, 255, 255}));  // cell (2, 1)

    // No texture chosen: the inlay colour, turned to red high.
    s.view.textureFile.clear();
    s.view.inlayColour = 0x336699;
    ASSERT_TRUE(relief.DrawAll(s.view));
    EXPECT_EQ(relief.GetTexture(), nullptr);
    // 0x336699 has red 0x99 in its low byte; with red moved to the high byte it reads 0x996633.
    EXPECT_EQ(relief.GetColour(), 0x996633u);
    EXPECT_EQ(s.At(1, 1), (Rgb{0x99, 0x66, 0x33}));

    const std::wstring unreadable = utWidePath(broken);
    // A file that can't be loaded gives false and no texture, and the cells fall back to the
    // colour set by the last drawing.
    EXPECT_FALSE(relief.SetTextureFile(&unreadable));
    EXPECT_EQ(relief.GetTexture(), nullptr);
    EXPECT_EQ(relief.GetCellColour(0, 0), 0x996633u);
}

TEST_F(ReliefTextureTest, AHandedInTextureStaysTheCallersAndOutlivesFileRequests)
{
    // Declared before the relief, so it is destroyed after it and the relief's pointer stays valid
    // throughout.
    b3dTextureImage simulation(8, 8);
    simulation.FillWithColour(0x0000FF);  // red, red low
    rlfDrawableRelief relief(8, 8, 8, 8);
    EXPECT_TRUE(relief.SetTextureImage(&simulation));
    EXPECT_FALSE(relief.OwnsTexture());
    EXPECT_EQ(relief.GetCellColour(5, 5), 0xFF0000u);
    EXPECT_TRUE(relief.SetTextureFile(nullptr));  // the caller's texture stays
    EXPECT_EQ(relief.GetTexture(), &simulation);
    const std::wstring path = utWidePath(picture);
    // Answers true although the file does not replace anything: as long as a handed-in texture is
    // in place, a request for a file leaves it there.
    EXPECT_TRUE(relief.SetTextureFile(&path));
    EXPECT_EQ(relief.GetTexture(), &simulation);
    // Handing in null is what ends the use of the caller's texture. The relief lets go of the
    // pointer, and the image itself must still be whole afterwards.
    relief.SetTextureImage(nullptr);
    EXPECT_EQ(relief.GetTexture(), nullptr);
    EXPECT_TRUE(simulation.HasImage());  // not deleted
}
