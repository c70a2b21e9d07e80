#include "import/trace/imgPictureTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "util/utImage.h"
#include "util/utProgressBar.h"

namespace imgPictureTrace_test {

// A shape by its inside test and the distance of a point from its edge.
struct Shape {
    const char* name;
    std::function<bool(double, double)> inside;
    std::function<double(double, double)> edgeDistance;
    int outlines;
    int holes;
};

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Closed polygons: inside by the even-odd rule over all of them, the edge the nearest of their sides.
Shape Polygons(const char* name, std::vector<std::vector<std::pair<double, double>>> rings, int outlines, int holes)
{
    auto inside = [rings](double x, double y) {
        bool in = false;
        for (const auto& ring : rings)
            for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                const auto [ax, ay] = ring[i];
                const auto [bx, by] = ring[j];
                if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
                    in = !in;
            }
        return in;
    };
    auto edge = [rings](double x, double y) {
        double best = 1e300;
        for (const auto& ring : rings)
            for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
                best = std::min(best, SegmentDistance(x, y, ring[i].first, ring[i].second, ring[j].first, ring[j].second));
        return best;
    };
    return {name, inside, edge, outlines, holes};
}

// The picture of a shape, black on white: a pixel is black when its centre lies inside.
imgGreyPicture Draw(const Shape& shape, int width, int height)
{
    imgGreyPicture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shape.inside(x + 0.5, y + 0.5))
                picture.grey[static_cast<size_t>(y) * width + x] = 0;
    return picture;
}

TEST(imgPictureTrace, KnownShapesComeBackWithinAPixelOfTheirEdges)
{
    const Shape shapes[] = {
        {"circle", [](double x, double y) { return std::hypot(x - 40, y - 40) <= 30; },
         [](double x, double y) { return std::fabs(std::hypot(x - 40, y - 40) - 30); }, 1, 0},
        Polygons("square with a square hole", {{{10, 10}, {70, 10}, {70, 70}, {10, 70}}, {{30, 30}, {50, 30}, {50, 50}, {30, 50}}},
                 1, 1),
        // A capital F: one outline of ten corners.
        Polygons("letter F", {{{20, 8}, {32, 8}, {32, 36}, {52, 36}, {52, 46}, {32, 46}, {32, 62}, {58, 62}, {58, 72}, {20, 72}}},
                 1, 0),
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const imgPictureTraceResult result = imgTracePicture(Draw(shape, 80, 80), imgTraceSettings{});
        ASSERT_TRUE(result.contours);
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.outlines, shape.outlines);
        EXPECT_EQ(result.holes, shape.holes);
        EXPECT_EQ(result.contours->GetCount(), shape.outlines + shape.holes);
        double worst = 0;
        for (const vdContour* contour : result.contours->GetContours()) {
            EXPECT_TRUE(contour->IsClosed());
            std::vector<gePoint2> points;
            contour->GetPoints(points, 0.01);
            for (const gePoint2& p : points)
                worst = std::max(worst, shape.edgeDistance(p.x, p.y));
        }
        // One pixel is one unit.
        EXPECT_LE(worst, 1.0);
    }
}

TEST(imgPictureTrace, TheHoleRunsAgainstItsOutlineAndTheSquareKeepsItsCorners)
{
    const Shape square =
        Polygons("square", {{{10, 10}, {70, 10}, {70, 70}, {10, 70}}, {{30, 30}, {50, 30}, {50, 50}, {30, 50}}}, 1, 1);
    imgTraceSettings corners;
    corners.cornerThreshold = 0.5;
    const imgPictureTraceResult result = imgTracePicture(Draw(square, 80, 80), corners);
    ASSERT_TRUE(result.contours && result.contours->GetCount() == 2);
    const vdContour* a = result.contours->GetFirstContour();
    const vdContour* b = result.contours->GetLastContour();
    const vdContour* outer = a->GetExtents().GetWidth() > b->GetExtents().GetWidth() ? a : b;
    const vdContour* hole = outer == a ? b : a;
    EXPECT_NEAR(outer->GetExtents().minX, 10, 1e-6);
    EXPECT_NEAR(outer->GetExtents().maxY, 70, 1e-6);
    EXPECT_NEAR(hole->GetExtents().minX, 30, 1e-6);
    EXPECT_NEAR(hole->GetExtents().maxX, 50, 1e-6);
    // Opposite senses, so that the pocket sees one region with an island.
    EXPECT_LT(outer->GetSignedArea() * hole->GetSignedArea(), 0);
    EXPECT_NEAR(outer->GetArea(), 3600, 1);
    EXPECT_NEAR(hole->GetArea(), 400, 1);
    // Straight sides as lines: one a side, and one more where the contour starts mid-side.
    for (const vdContour* contour : {outer, hole}) {
        EXPECT_LE(contour->GetSpanCount(), 5);
        for (const vdSpan* span : contour->GetSpans())
            EXPECT_TRUE(span->IsLine());
    }
}

TEST(imgPictureTrace, ThresholdInvertAndSmallestAreaChooseWhatIsTraced)
{
    // A grey square (level 100), a 2 x 2 black speck and a black pixel on white.
    imgGreyPicture picture{40, 40, std::vector<uint8_t>(1600, 255)};
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            picture.grey[static_cast<size_t>(y) * 40 + x] = 100;
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            picture.grey[static_cast<size_t>(y) * 40 + x] = 0;
    picture.grey[35 * 40 + 35] = 0;
    struct Case {
        int threshold;
        bool invert;
        double smallestArea;
        int contours;
    };
    const Case cases[] = {
        {128, false, 2, 2},   // square and speck, the pixel dropped
        {128, false, 1, 3},   // the pixel kept as asked
        {128, false, 0, 3},   // the pixel kept as asked
        {128, false, 5, 1},   // the speck (4 pixels) dropped
        {50, false, 2, 1},    // the grey square is light at this level
        {128, true, 2, 3},    // the white around them: the picture's frame with two holes
        {128, true, 1, 4},    // and the pixel's hole
        {128, true, 500, 1},  // the holes dropped as specks too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << (c.invert ? " inverted" : "") << " area " << c.smallestArea);
        imgTraceSettings settings;
        settings.threshold = c.threshold;
        settings.invert = c.invert;
        settings.smallestArea = c.smallestArea;
        const imgPictureTraceResult result = imgTracePicture(picture, settings);
        ASSERT_TRUE(result.contours);
        EXPECT_EQ(result.contours->GetCount(), c.contours);
        // The pixel, where kept, is traced round its own square.
        if (!c.invert && c.smallestArea <= 1) {
            geBox2 smallest;
            for (const vdContour* contour : result.contours->GetContours()) {
                const geBox2& box = contour->GetExtents();
                if (smallest.IsEmpty() || box.GetWidth() < smallest.GetWidth())
                    smallest = box;
            }
            EXPECT_NEAR(smallest.GetCentre().x, 35.5, 0.25);
            EXPECT_NEAR(smallest.GetWidth(), 1, 0.5);
            EXPECT_NEAR(smallest.GetHeight(), 1, 0.5);
        }
    }
    imgTraceSettings bad;
    bad.threshold = 0;
    EXPECT_FALSE(imgTracePicture(picture, bad).contours);
    EXPECT_FALSE(imgTracePicture(imgGreyPicture{}, imgTraceSettings{}).contours);
}

TEST(imgPictureTrace, TheAutomaticLevelFallsBetweenTheTwoPeaks)
{
    imgHistogram histogram{};
    histogram[30] = 500;
    histogram[40] = 300;
    histogram[200] = 900;
    histogram[220] = 100;
    const int level = imgOtsuThreshold(histogram);
    EXPECT_GT(level, 40);
    EXPECT_LE(level, 200);
    EXPECT_NEAR(level, 120, 1) << "the middle of the empty stretch";
    EXPECT_EQ(imgOtsuThreshold(imgHistogram{}), 128);
    imgHistogram flat{};
    flat[77] = 10;
    EXPECT_EQ(imgOtsuThreshold(flat), 128);
}

TEST(imgPictureTrace, TheGreyLevelsComeFromTheGivenPaletteAndTransparentPixelsAreWhite)
{
    utImage image;
    ASSERT_TRUE(image.Create(3, 1, 8));
    const uint8_t faded[] = {200, 200, 200, 0, 230, 230, 230, 0, 10, 10, 10, 0};
    ASSERT_TRUE(image.SetPalette(faded, 3));
    image.SetPixelIndex(0, 0, 0);
    image.SetPixelIndex(1, 0, 1);
    image.SetPixelIndex(2, 0, 2);
    image.SetTransparentIndex(2);
    uint8_t truePalette[1024] = {};
    truePalette[4] = truePalette[5] = truePalette[6] = 255;  // entry 1 white; entry 0 black
    EXPECT_EQ(imgGreyOf(image).grey, (std::vector<uint8_t>{200, 230, 255}));
    EXPECT_EQ(imgGreyOf(image, truePalette).grey, (std::vector<uint8_t>{0, 255, 255}));
    // A pure red reads darker than a pure green.
    utImage colour;
    ASSERT_TRUE(colour.Create(2, 1, 24));
    colour.SetPixelColour(0, 0, 0x0000FF);
    colour.SetPixelColour(1, 0, 0x00FF00);
    const imgGreyPicture grey = imgGreyOf(colour);
    EXPECT_LT(grey.At(0, 0), grey.At(1, 0));
}

class CancelAfter : public utProgressBar {
public:
    explicit CancelAfter(int polls) : m_left(polls) {}
    bool SetPercent(int) override { return Update(); }
    bool Update() override { return --m_left > 0; }
    bool IsCancelled() override { return m_left <= 0; }
    bool SetText(const std::wstring&, bool) override { return true; }

private:
    int m_left;
};

TEST(imgPictureTrace, ACancelGivesNothing)
{
    // Many small squares: many boundaries to poll after.
    imgGreyPicture picture{100, 100, std::vector<uint8_t>(10000, 255)};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x % 10 < 5 && y % 10 < 5)
                picture.grey[static_cast<size_t>(y) * 100 + x] = 0;
    for (int polls : {3, 150}) {
        CancelAfter progress(polls);
        const imgPictureTraceResult result = imgTracePicture(picture, imgTraceSettings{}, &progress);
        EXPECT_TRUE(result.cancelled) << polls;
        EXPECT_FALSE(result.contours) << polls;
    }
    CancelAfter patient(100000);
    EXPECT_EQ(imgTracePicture(picture, imgTraceSettings{}, &patient).contours->GetCount(), 100);
}

// The bar of a trace shows one percentage, the row the outlines are followed from: it never goes
// back, and is never stepped on its own (a bar's step moves it one further, past what is done).
TEST(imgPictureTrace, TheBarOnlyMovesForwardByRows)
{
    struct Recorder : utProgressBar {
        std::vector<int> percents;
        int updates = 0;
        bool SetPercent(int percent) override
        {
            percents.push_back(percent);
            return true;
        }
        bool Update() override { return ++updates > 0; }
        bool IsCancelled() override { return false; }
        bool SetText(const std::wstring&, bool) override { return true; }
    } bar;
    imgGreyPicture picture{100, 100, std::vector<uint8_t>(10000, 255)};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x % 10 < 5 && y % 10 < 5)
                picture.grey[static_cast<size_t>(y) * 100 + x] = 0;
    ASSERT_TRUE(imgTracePicture(picture, imgTraceSettings{}, &bar).contours);
    EXPECT_EQ(bar.updates, 0);
    ASSERT_GT(bar.percents.size(), 100u);  // a report at least per outline, the count's and the fit's
    EXPECT_TRUE(std::is_sorted(bar.percents.begin(), bar.percents.end()));
    EXPECT_GT(bar.percents.back(), 80);
}

TEST(imgPictureTrace, ATracePastItsMostContoursOrSpansStopsWithNothing)
{
    // A hundred squares of 5 x 5 pixels: a hundred outlines.
    imgGreyPicture picture{100, 100, std::vector<uint8_t>(10000, 255)};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x % 10 < 5 && y % 10 < 5)
                picture.grey[static_cast<size_t>(y) * 100 + x] = 0;
    const imgPictureTraceResult all = imgTracePicture(picture, imgTraceSettings{});
    ASSERT_TRUE(all.contours);
    ASSERT_EQ(all.outlines, 100);
    struct Case {
        int mostContours, mostSpans;
        bool overLimit;
    };
    const Case cases[] = {
        {100, all.spans, false},
        {99, all.spans, true},
        {100, all.spans - 1, true},
        {1, 1000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mostContours << " contours, " << c.mostSpans << " spans");
        imgTraceSettings settings;
        settings.mostContours = c.mostContours;
        settings.mostSpans = c.mostSpans;
        const imgPictureTraceResult result = imgTracePicture(picture, settings);
        EXPECT_EQ(result.overLimit, c.overLimit);
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.contours != nullptr, !c.overLimit);
        // It stops where the next contour would pass, having kept no more than the limits.
        EXPECT_LE(result.outlines + result.holes, c.mostContours);
        EXPECT_LE(result.spans, c.mostSpans);
    }
    imgTraceSettings none;
    none.mostContours = 0;
    EXPECT_FALSE(none.IsValid());
}

}  // namespace imgPictureTrace_test
