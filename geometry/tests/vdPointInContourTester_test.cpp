#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "geometry/vdContour.h"
#include "geometry/vdPointInContourTester.h"
#include "platform/Sanitizers.h"
#include "util/utThreadPool.h"

namespace vdPointInContourTester_test {

namespace {
std::unique_ptr<vdContour> UnitSquare(double tol)
{
    auto c = std::make_unique<vdContour>(1, tol);
    c->MoveTo(0, 0);
    c->LineTo(1, 0);
    c->LineTo(1, 1);
    c->LineTo(0, 1);
    c->LineTo(0, 0);
    return c;
}
}  // namespace

TEST(vdPointInContourTester, SquareAndItsEdges)
{
    const auto sq = UnitSquare(0.001);
    vdPointInContourTester tester;
    tester.Build(sq.get(), 0.001);
    ASSERT_EQ(tester.GetPoints().size(), 5u);
    EXPECT_EQ(tester.GetPoints().front(), tester.GetPoints().back());
    struct Case {
        gePoint2 p;
        bool inside;
    };
    const Case cases[] = {
        {{0.5, 0.5}, true}, {{1.5, 0.5}, false}, {{0.0, 0.5}, false},  // left edge: not strictly inside
        {{0.5, 0.0}, false},                                          // bottom edge
        {{0.999, 0.999}, true}, {gePoint2(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tester.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(vdPointInContourTester, ToleranceEmptinessAndCurves)
{
    const auto sq = UnitSquare(0.01);
    vdPointInContourTester tester;
    EXPECT_FALSE(tester.Contains({0.5, 0.5}));
    tester.Build(sq.get(), 0);
    EXPECT_EQ(tester.GetTolerance(), 0.01);
    tester.Build(nullptr, 0.1);
    EXPECT_TRUE(tester.IsEmpty());
    EXPECT_FALSE(tester.Contains({0.5, 0.5}));

    // A ring of arcs: near the rim inside and outside, beyond the flattening's reach.
    const std::unique_ptr<vdContour> circle(vdContour::CreateCircle(0, 0, 10, 0.001, 0));
    tester.Build(circle.get(), 0.001);
    EXPECT_FALSE(tester.IsEmpty());
    EXPECT_TRUE(tester.Contains({9.98, 0.5}));   // 9.9925 from the centre
    EXPECT_FALSE(tester.Contains({7.1, 7.1}));
    EXPECT_TRUE(tester.Contains({7.0, 7.0}));
    tester.Clear();
    EXPECT_TRUE(tester.IsEmpty());
}

// The sanitizer lanes run the code many times slower: there the limit still tells the bands from a
// walk of every edge, whose ten billion steps take many times as long again.
#if ZENTU_THREAD_SANITIZER || ZENTU_ADDRESS_SANITIZER
constexpr double kAnswerSeconds = 60.0;
#else
constexpr double kAnswerSeconds = 5.0;
#endif

// A contour of tens of thousands of spans is flattened in blocks side by side: the tester holds
// the points of the contour's own flattening, each joint once, in order.
TEST(vdPointInContourTester, ALongContourFlattenedSideBySideHoldsItsOwnPoints)
{
    utThreadPool::SetSharedThreadCount(4);
    constexpr int kSpans = 40000;
    constexpr double kTwoPi = 6.283185307179586;
    auto ring = std::make_unique<vdContour>(1, 0.001);
    ring->MoveTo(100.0, 0.0);
    for (int i = 1; i <= kSpans; ++i) {
        const double a = kTwoPi * i / kSpans;
        const gePoint2 p = i == kSpans ? gePoint2(100.0, 0.0) : gePoint2(100.0 * std::cos(a), 100.0 * std::sin(a));
        if (i % 3 == 0)
            ring->ArcTo(p, i % 2 ? 0.3 : -0.2);
        else
            ring->LineTo(p);
    }
    std::vector<gePoint2> own;
    ring->Flatten(
        [](const gePoint3& p, int code, const vdSpan*, int, void* user) {
            auto* points = static_cast<std::vector<gePoint2>*>(user);
            if (code != vdFlattenFirst || points->empty())
                points->push_back(p.XY());
            return true;
        },
        &own, false, 0.001);
    vdPointInContourTester tester;
    tester.Build(ring.get(), 0.001);
    ASSERT_GT(own.size(), static_cast<size_t>(kSpans));
    EXPECT_TRUE(tester.GetPoints() == own);
    utThreadPool::SetSharedThreadCount(utThreadCount());
}

TEST(vdPointInContourTester, ALongPolygonAnswersAsAWalkOfEveryEdgeAndQuickly)
{
    // A serrated ring of 120,000 points with level runs, teeth whose tips share their heights, and
    // a long spike across it: questions at random points, at the points' own heights and on level
    // edges get the answer of the crossing rule over every edge. A walk of every edge for each of
    // the 120,000 questions would take over ten billion steps.
    constexpr int kPoints = 120000;
    constexpr double kTwoPi = 6.283185307179586;
    auto ring = std::make_unique<vdContour>(1, 0.001);
    for (int i = 0; i < kPoints; ++i) {
        const double a = kTwoPi * i / kPoints, r = 100.0 + (i % 4 == 1 ? 3.0 : i % 4 == 2 ? 3.0 : 0.0);
        gePoint2 p(r * std::cos(a), r * std::sin(a));
        if (i % 4 == 2)
            p.y = ring->GetEndPoint().y;  // a level tooth top
        if (i == kPoints / 2)
            p = gePoint2(0.0, 250.0);  // a spike from the left across the ring and every band above
        if (i == 0)
            ring->MoveTo(p);
        else
            ring->LineTo(gePoint3(p, 0), vdKindLine);
    }
    ring->LineTo(ring->GetStartPoint(), vdKindLine);
    vdPointInContourTester tester;
    tester.Build(ring.get(), 0.001);
    const std::vector<gePoint2>& points = tester.GetPoints();
    ASSERT_GT(points.size(), 100000u);
    geBox2 bounds;
    for (const gePoint2& p : points)
        bounds.AddPoint(p);
    auto walk = [&](const gePoint2& p) {
        if (!bounds.ContainsStrictly(p, 0.0))
            return false;
        bool inside = false;
        for (size_t i = 1; i < points.size(); ++i)
            vdCrossingStep(p, points[i - 1], points[i], inside);
        return inside;
    };
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-110.0, 260.0);
    std::uniform_int_distribution<size_t> vertex(0, points.size() - 1);
    std::vector<gePoint2> questions;
    for (int i = 0; i < kPoints; ++i) {
        const gePoint2 v = points[vertex(random)];
        switch (i % 3) {
        case 0: questions.emplace_back(coordinate(random), coordinate(random) - 75.0); break;
        case 1: questions.emplace_back(coordinate(random), v.y); break;  // at a vertex's height
        default: questions.emplace_back(v.x - 0.0001, v.y); break;       // just left of a vertex
        }
    }
    int inside = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const gePoint2& q : questions)
        inside += tester.Contains(q);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, kAnswerSeconds);
    EXPECT_GT(inside, kPoints / 10);
    for (size_t i = 0; i < questions.size(); i += 97) {
        const gePoint2& q = questions[i];
        ASSERT_EQ(tester.Contains(q), walk(q)) << q.x << "," << q.y;
    }
}

}  // namespace vdPointInContourTester_test
