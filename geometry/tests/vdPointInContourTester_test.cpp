#include <gtest/gtest.h>

#include <memory>

#include "geometry/vdContour.h"
#include "geometry/vdPointInContourTester.h"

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

}  // namespace vdPointInContourTester_test
