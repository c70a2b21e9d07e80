/*
 * Pins down which snap points a contour's cache offers and how the nearest one is picked. The
 * cache is reached through its contour and stays tied to it: adding a span makes the entries
 * invalid, and the next search has to work on fresh ones.
 */
#include <gtest/gtest.h>

#include <memory>

#include "geometry/vdContour.h"

namespace vdSnapPointCache_test {

namespace {
// The list needs at least one point, since the first is dereferenced unchecked. A closed shape
// must repeat its first point at the end.
std::unique_ptr<vdContour> Poly(std::initializer_list<gePoint2> pts)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(*it);
    return c;
}
}  // namespace

TEST(vdSnapPointCache, EntriesOfEachShape)
{
    auto sq = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    vdSnapPointCache& cache = sq->GetSnapPointCache();
    ASSERT_TRUE(cache.Build());
    const auto& pts = cache.GetPoints();
    ASSERT_EQ(pts.size(), 9u);  // centroid, four starts, four middles
    EXPECT_EQ(pts[0].type, vdSnapCentroid);
    EXPECT_EQ(pts[0].pt, gePoint2(1, 1));
    EXPECT_EQ(pts[1].type, vdSnapStart);
    EXPECT_EQ(pts[2].type, vdSnapMiddle);
    EXPECT_EQ(pts[2].pt, gePoint2(1, 0));

    auto open = Poly({{0, 0}, {2, 0}, {2, 2}});
    ASSERT_TRUE(open->GetSnapPointCache().Build());
    EXPECT_EQ(open->GetSnapPointCache().GetPoints().size(), 6u);  // 1 + 2 + 1 + 2
    // No span starts at the last point of an open contour, so that end gets an entry of its own,
    // after all the others.
    EXPECT_EQ(open->GetSnapPointCache().GetPoints().back().pt, gePoint2(2, 2));

    vdContour point(0.001);
    point.MoveTo(3, 4);
    ASSERT_TRUE(point.GetSnapPointCache().Build());
    ASSERT_EQ(point.GetSnapPointCache().GetPoints().size(), 1u);
    EXPECT_EQ(point.GetSnapPointCache().GetPoints()[0].pt, gePoint2(3, 4));

    // An arc offers its centre too.
    const std::unique_ptr<vdContour> circle(vdContour::CreateCircle(0, 0, 1, 0.001, 0));
    ASSERT_TRUE(circle->GetSnapPointCache().Build());
    EXPECT_EQ(circle->GetSnapPointCache().GetPoints().size(), 1u + 4 + 8);
}

TEST(vdSnapPointCache, FindNearest)
{
    auto sq = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    vdSnapPointCache& cache = sq->GetSnapPointCache();
    const vdSnapPoint* s = cache.FindNearest({1.9, 0.1}, 0.5, true, true, true, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->pt, gePoint2(2, 0));
    s = cache.FindNearest({1.9, 0.1}, 0.5, false, true, true, false);
    EXPECT_EQ(s, nullptr);  // the middles are 0.9 away
    // Strictly below the distance.
    EXPECT_EQ(cache.FindNearest({1, 0.5}, 0.5, false, true, false, false), nullptr);
    // The middle (1, 0) is exactly 0.5 away, so the tiny excess is what lets it in.
    EXPECT_NE(cache.FindNearest({1, 0.5}, 0.50001, false, true, false, false), nullptr);
    // With every switch off only the centroid, and only when asked first.
    EXPECT_EQ(cache.FindNearest({1, 1}, 0.5, false, false, false, false), nullptr);
    s = cache.FindNearest({1, 1.2}, 0.5, false, false, false, true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type, vdSnapCentroid);

    // A change invalidates the cache.
    sq->LineTo(5, 5);
    EXPECT_FALSE(cache.IsValid());
    // No Build call comes before this search, so finding the new end shows that FindNearest
    // refreshes an invalid cache itself.
    s = cache.FindNearest({5, 5}, 0.1, true, false, false, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->pt, gePoint2(5, 5));
}

}  // namespace vdSnapPointCache_test
