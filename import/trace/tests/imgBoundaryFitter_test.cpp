#include "import/trace/imgBoundaryFitter.h"

#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "import/trace/ImgBoundaryTracer.h"
#include "platform/Sanitizers.h"
#include "util/utProgressBar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Pixels whose centres lie within the radius of the centre are index 1.
imgIndexedImage* Disc(int size, double cx, double cy, double radius)
{
    auto* image = new imgIndexedImage(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius)
                image->SetPixel(x, y, 1);
    return image;
}

std::vector<std::unique_ptr<vdContour>> TraceAndFit(imgIndexedImage* image)
{
    SetTraceCornerThreshold(1.0);
    ImgBoundaryTracer tracer(image, true);
    std::vector<std::unique_ptr<vdContour>> out;
    auto list = tracer.TraceColourBoundaries(1, 2, nullptr);
    if (!list)
        return out;
    for (const auto& b : *list)
        if (auto c = TraceBoundaryToContour(*b, true, true, true, true))
            out.push_back(std::move(c));
    return out;
}

double SignedArea(const imgBoundary& b)
{
    double sum = 0;
    const auto& p = b.Points();
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& c = p[(i + 1) % p.size()];
        sum += static_cast<double>(a.x) * c.y - static_cast<double>(c.x) * a.y;
    }
    return sum / 2;
}

TEST(imgBoundaryFitter, TheCornerThresholdIsClamped)
{
    SetTraceCornerThreshold(0.05);
    EXPECT_DOUBLE_EQ(GetTraceCornerThreshold(), 0.1);
    SetTraceCornerThreshold(7);
    EXPECT_DOUBLE_EQ(GetTraceCornerThreshold(), 5);
    SetTraceCornerThreshold(1);
    EXPECT_DOUBLE_EQ(GetTraceCornerThreshold(), 1);
}

TEST(imgBoundaryFitter, TwoPointsGiveNoContour)
{
    imgBoundary b;
    b.Add(0, 0);
    b.Add(1, 0);
    EXPECT_FALSE(TraceBoundaryToContour(b, true, true, true, true));
}

TEST(imgBoundaryFitter, ADiscComesBackAsSmoothCurvesOnItsCircle)
{
    auto contours = TraceAndFit(Disc(40, 20, 20, 15));
    ASSERT_EQ(contours.size(), 1u);
    const vdContour& c = *contours.front();
    EXPECT_TRUE(c.IsClosed());
    int beziers = 0;
    for (const vdSpan* s : c.GetSpans())
        beziers += s->GetKind() == vdKindBezier;
    EXPECT_EQ(beziers, c.GetSpanCount()) << "a disc has no corners";
    std::vector<gePoint2> pts;
    c.GetPoints(pts, 0.01);
    ASSERT_GT(pts.size(), 20u);
    for (const gePoint2& p : pts)
        EXPECT_NEAR(std::hypot(p.x - 20, p.y - 20), 15, 1.5) << p.x << "," << p.y;
}

TEST(imgBoundaryFitter, ASquareKeepsItsFourCorners)
{
    auto* image = new imgIndexedImage(30, 30);
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x)
            image->SetPixel(x, y, 1);
    auto contours = TraceAndFit(image);
    ASSERT_EQ(contours.size(), 1u);
    const vdContour& c = *contours.front();
    for (const vdSpan* s : c.GetSpans())
        EXPECT_EQ(s->GetKind(), vdKindLine);
    std::vector<gePoint2> pts;
    c.GetPoints(pts, 0.01);
    for (gePoint2 corner : {gePoint2(5, 5), gePoint2(25, 5), gePoint2(25, 25), gePoint2(5, 25)}) {
        double nearest = 1e9;
        for (const gePoint2& p : pts)
            nearest = std::min(nearest, (p - corner).Length());
        EXPECT_LE(nearest, 0.5) << corner.x << "," << corner.y;
    }
    // Straight sides are merged: the only turns are the four corners (the side the contour starts
    // on stays split in two, its pieces running on in one direction).
    std::vector<const vdSpan*> spans(c.GetSpans().begin(), c.GetSpans().end());
    int turns = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const gePoint2 a = spans[i]->GetStartDirection(true);
        const gePoint2 b = spans[(i + 1) % spans.size()]->GetStartDirection(true);
        turns += a.Dot(b) < 0.9999;
    }
    EXPECT_EQ(turns, 4);
    EXPECT_LE(c.GetSpanCount(), 5);
}

TEST(imgBoundaryFitter, AHoleRunsAgainstItsBoundaryAndTheOutlineWithIt)
{
    auto* image = new imgIndexedImage(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const double d = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
            if (d <= 16 && d > 8)
                image->SetPixel(x, y, 1);
        }
    SetTraceCornerThreshold(1.0);
    ImgBoundaryTracer tracer(image, true);
    auto list = tracer.TraceColourBoundaries(1, 2, nullptr);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    for (const auto& b : *list) {
        auto c = TraceBoundaryToContour(*b, true, true, true, true);
        ASSERT_TRUE(c);
        const bool sameSense = (c->GetSignedArea() > 0) == (SignedArea(*b) > 0);
        EXPECT_EQ(sameSense, !b->IsHole());
    }
}

// Bars thousands of pixels long, one or a few pixels across: each side is one straight run from
// corner to corner (a step of one pixel halfway makes two). The fit keeps the bar's box and few
// spans, all within a pixel of its edge; twenty thousand pixels take a moment.
TEST(imgBoundaryFitter, LongBarsKeepTheirSidesStraight)
{
    struct Case {
        const char* name;
        int width, height;
        std::function<bool(int, int)> ink;
        int mostSpans;
    };
    const Case cases[] = {
        {"a line one pixel high", 20004, 3, [](int x, int y) { return y == 1 && x >= 2 && x < 20002; }, 4},
        {"a bar three pixels wide, upright", 5, 20004,
         [](int x, int y) { return x >= 1 && x < 4 && y >= 2 && y < 20002; }, 5},
        {"a line with a step up halfway", 20004, 4,
         [](int x, int y) { return x >= 2 && x < 20002 && ((x < 10002 && y == 1) || (x >= 10000 && y == 2)); }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* image = new imgIndexedImage(c.width, c.height);
        int minX = c.width, maxX = 0, minY = c.height, maxY = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (c.ink(x, y)) {
                    image->SetPixel(x, y, 1);
                    minX = std::min(minX, x), maxX = std::max(maxX, x + 1);
                    minY = std::min(minY, y), maxY = std::max(maxY, y + 1);
                }
        const auto start = std::chrono::steady_clock::now();
        auto contours = TraceAndFit(image);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        ASSERT_EQ(contours.size(), 1u);
        const vdContour& contour = *contours.front();
        EXPECT_LE(contour.GetSpanCount(), c.mostSpans);
        const geBox2 box = contour.GetExtents();
        EXPECT_NEAR(box.minX, minX, 0.5);
        EXPECT_NEAR(box.maxX, maxX, 0.5);
        EXPECT_NEAR(box.minY, minY, 0.5);
        EXPECT_NEAR(box.maxY, maxY, 0.5);
        // Every point of the fit lies within a pixel of an edge between ink and background.
        std::vector<gePoint2> points;
        contour.GetPoints(points, 0.01);
        for (const gePoint2& p : points) {
            bool nearEdge = false;
            const int px = static_cast<int>(std::floor(p.x)), py = static_cast<int>(std::floor(p.y));
            for (int y = py - 1; y <= py + 1 && !nearEdge; ++y)
                for (int x = px - 1; x <= px + 1 && !nearEdge; ++x) {
                    const bool in = x >= 0 && y >= 0 && x < c.width && y < c.height && c.ink(x, y);
                    const bool right = x + 1 < c.width && y < c.height && y >= 0 && c.ink(x + 1, y);
                    const bool up = y + 1 < c.height && x >= 0 && x < c.width && c.ink(x, y + 1);
                    nearEdge = in != right || in != up;
                }
            ASSERT_TRUE(nearEdge) << p.x << "," << p.y;
        }
    }
}

// Bars three pixels wide at a slant whose outlines hold 32,000 corners: each long side is a
// staircase whose every step is a corner, and every point's straight run reaches along thousands
// of them. The fit keeps the bar's four sides, in well under the seconds it took when each point's
// run was followed point by point (about five on an idle machine).
TEST(imgBoundaryFitter, ALongSlantedBarFitsInAFractionOfASecond)
{
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
    const auto limit = std::chrono::milliseconds(4500);  // the sanitizers' build runs a few times slower
#else
    const auto limit = std::chrono::milliseconds(1500);
#endif
    for (const double degrees : {45.0, 30.0}) {
        SCOPED_TRACE(degrees);
        const double a = degrees * M_PI / 180, ux = std::cos(a), uy = std::sin(a);
        const double length = 32000 / (2 * (ux + uy));
        const int width = static_cast<int>(ux * length) + 12, height = static_cast<int>(uy * length) + 12;
        auto* image = new imgIndexedImage(width, height);
        for (double t = 0; t <= length; t += 0.25)
            for (double s = -1.5; s <= 1.5; s += 0.25)
                image->SetPixel(static_cast<int>(6 + t * ux - s * uy), static_cast<int>(6 + t * uy + s * ux), 1);
        ImgBoundaryTracer tracer(image, true);
        auto list = tracer.TraceColourBoundaries(1, 2, nullptr);
        ASSERT_TRUE(list && list->size() == 1);
        const imgBoundary& boundary = *list->front();
        ASSERT_GT(boundary.Points().size(), 31000u);
        const auto start = std::chrono::steady_clock::now();
        auto contour = TraceBoundaryToContour(boundary, true, true, true, true, 0.2, 1.0);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, limit) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        ASSERT_TRUE(contour);
        EXPECT_LE(contour->GetSpanCount(), 12);
        const geBox2 box = contour->GetExtents();
        EXPECT_NEAR(box.maxX - box.minX, ux * length + 3 * uy, 3.0);
        EXPECT_NEAR(box.maxY - box.minY, uy * length + 3 * ux, 3.0);
    }
}

// Answers the given number of asks with go on, then cancels.
class Asked : public utProgressBar {
public:
    explicit Asked(int goOn) : m_goOn(goOn) {}
    bool SetPercent(int) override { return Update(); }
    bool Update() override { return ++asks <= m_goOn; }
    bool IsCancelled() override { return asks > m_goOn; }
    bool SetText(const std::wstring&, bool) override { return true; }
    int asks = 0;

private:
    int m_goOn;
};

// A bar three pixels wide running diagonally for 2,000 pixels: a staircase of 8,000 corners whose
// straight runs are long, the fit's longest work. A cancel stops it at the first ask.
TEST(imgBoundaryFitter, ALongFitAsksItsProgressAndStopsAtACancel)
{
    auto* image = new imgIndexedImage(2010, 2010);
    for (int x = 5; x < 2005; ++x)
        for (int y = x - 1; y <= x + 1; ++y)
            image->SetPixel(x, y, 1);
    ImgBoundaryTracer tracer(image, true);
    auto list = tracer.TraceColourBoundaries(1, 2, nullptr);
    ASSERT_TRUE(list && list->size() == 1);
    const imgBoundary& boundary = *list->front();
    Asked cancel(0);
    EXPECT_FALSE(TraceBoundaryToContour(boundary, true, true, true, true, 0.2, 1.0, &cancel));
    EXPECT_EQ(cancel.asks, 1);
    Asked patient(1000000);
    auto contour = TraceBoundaryToContour(boundary, true, true, true, true, 0.2, 1.0, &patient);
    ASSERT_TRUE(contour);
    EXPECT_GT(patient.asks, 0);
    EXPECT_LE(contour->GetSpanCount(), 8);
}

TEST(imgBoundaryFitter, NearlyStraightLinePairsMerge)
{
    for (auto [degrees, spans] : {std::pair{10.0, 1}, {25.0, 2}}) {
        const double a = degrees * M_PI / 180;
        vdContour c(-1, 0.001);
        c.MoveTo(0.0, 0.0);
        c.LineTo(1.0, 0.0);
        c.LineTo(1 + std::cos(a), std::sin(a));
        MergeStraightTraceSpans(c);
        EXPECT_EQ(c.GetSpanCount(), spans) << degrees;
    }
}

}  // namespace
