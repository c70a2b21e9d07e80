/*
 * Runs mcTPO_LinKernighan on small sets of segments and checks the order that comes back. Most
 * cases pass in a kit that records the points it is given and returns a path known in advance, so
 * the building of the points and the mapping back to segments can be checked apart from any
 * solver. The helper Order adds the segments, calls Optimise and then reads the result; the
 * segments themselves stay owned by the fixture, which must outlive the pointers.
 */
#include "geometry/mcTPO_LinKernighan.h"
#include "geometry/mcTourKit.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>

namespace mcTPO_LinKernighan_test {

namespace {

// A kit that records its calls and answers with a path chosen by the test.
class SpyKit : public mcTourKit {
public:
    std::vector<std::vector<mcTourKitPoint>> calls;
    // Fails before order is touched, but after the call has been recorded.
    bool fails = false;
    // Reports success with index 1 in place of each inner point: five points give 0, 1, 1, 1, 4,
    // which has the right length and ends but is no permutation.
    bool garbled = false;
    bool FindOpenPath(const std::vector<mcTourKitPoint>& points, int, std::mt19937&, std::vector<int>& order) override
    {
        calls.push_back(points);
        if (fails)
            return false;
        // The inner points backwards: 0, N-2, ..., 1, N-1.
        const int n = static_cast<int>(points.size());
        order = {0};
        // Four points give 0, 2, 1, 3.
        for (int i = n - 2; i >= 1; --i)
            order.push_back(garbled ? 1 : i);
        order.push_back(n - 1);
        return true;
    }
};

struct Segments {
    // A deque, because emplace_back leaves references to earlier elements valid; a vector could
    // move them and break the pointers already handed out by Line.
    std::deque<mcTPO_Segment> items;
    std::vector<mcTPO_Segment*> Line(std::initializer_list<std::pair<float, float>> entryExitX)
    {
        std::vector<mcTPO_Segment*> out;
        for (auto [x0, x1] : entryExitX) {
            mcTPO_Segment& s = items.emplace_back();
            s.m_start = {x0, 0, 0, 0};
            s.m_end = {x1, 0, 0, 0};
            s.m_extents = geBox2({x0, 0}, {x1, 0});
            out.push_back(&s);
        }
        return out;
    }
};

std::vector<mcTPO_Segment*> Order(mcTPO_LinKernighan& lk, const std::vector<mcTPO_Segment*>& segments,
                                  const mcTPO_Point& start, bool expectOk = true)
{
    for (mcTPO_Segment* s : segments)
        EXPECT_TRUE(lk.AddSegment(s));
    // The order is read even when Optimise is expected to fail, so that a test can check what a
    // failure leaves behind.
    EXPECT_EQ(lk.Optimise(start), expectOk);
    std::vector<mcTPO_Segment*> out;
    lk.GetOrderedSegments(out);
    return out;
}

TEST(mcTPO_LinKernighan, TwoSegmentsKeepTheirOrderWithoutTheKit)
{
    Segments s;
    // From a start at 0 the other order would be shorter, 1 + 8 = 9 against 9 + 8 = 17, so
    // equality shows that two segments are not reordered at all.
    const auto segs = s.Line({{9, 9}, {1, 1}});
    SpyKit kit;
    mcTPO_LinKernighan lk(1, &kit);
    EXPECT_EQ(Order(lk, segs, {}), segs);
    EXPECT_TRUE(kit.calls.empty());
}

TEST(mcTPO_LinKernighan, TheKitSeesTheStartThenTheMidpointsWithTheFarthestExitLast)
{
    Segments s;
    // Exits at 2, 30 and 4 from the start at 0: the second goes last.
    const auto segs = s.Line({{0, 2}, {10, 30}, {6, 4}});
    SpyKit kit;
    mcTPO_LinKernighan lk(1, &kit);
    // The spy answers 0, 2, 1, 3 for these four points. Without the start, point 2 is the third
    // segment, point 1 the first and point 3 the second.
    const auto order = Order(lk, segs, {0, 0, 0, 0});
    ASSERT_EQ(kit.calls.size(), 1u);
    const auto& pts = kit.calls[0];
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[1].x, 1);  // midpoint of the first
    EXPECT_EQ(pts[2].x, 5);  // the third moved up
    EXPECT_EQ(pts[3].x, 20); // the farthest exit at the end
    // The spy turns the inner points round; the last stays last.
    EXPECT_EQ(order, (std::vector<mcTPO_Segment*>{segs[2], segs[0], segs[1]}));
    // The first point is the entry of the first ordered segment, x = 6, and the last is the exit
    // of the last one, x = 30.
    EXPECT_EQ(lk.GetFirstPoint(), segs[2]->m_start);
    EXPECT_EQ(lk.GetLastPoint(), segs[1]->m_end);
}

TEST(mcTPO_LinKernighan, AFailingOrGarbledKitLeavesTheOrderAlone)
{
    for (bool garbled : {false, true}) {
        Segments s;
        const auto segs = s.Line({{0, 1}, {5, 6}, {2, 3}, {9, 9}});
        SpyKit kit;
        // One fault at a time: the first pass returns false, the second returns true with a path
        // that repeats a point.
        kit.fails = !garbled;
        kit.garbled = garbled;
        mcTPO_LinKernighan lk(1, &kit);
        EXPECT_EQ(Order(lk, segs, {}, false), segs) << garbled;
    }
    mcTPO_LinKernighan lk;
    // The rejected null must not be stored, since the next checks rely on an object that holds no
    // segments.
    EXPECT_FALSE(lk.AddSegment(nullptr));
    EXPECT_EQ(lk.GetFirstPoint(), mcTPO_Point{}) << "no segments: all zero";
    std::vector<mcTPO_Segment*> none;
    EXPECT_FALSE(lk.GetOrderedSegments(none));
}

TEST(mcTPO_LinKernighan, TheProgramsKitOrdersAlongALineAndRepeatsItself)
{
    Segments s;
    std::vector<std::pair<float, float>> spots;
    for (int i = 0; i < 40; ++i) {
        // 17 and 40 share no factor, so each multiple of 10 from 0 to 390 comes up once,
        // scrambled: 0, 170, 340, 110 and so on.
        const float x = float((i * 17) % 40) * 10.0f;
        spots.emplace_back(x, x + 2.0f);
    }
    std::vector<mcTPO_Segment*> segs;
    for (auto [a, b] : spots)
        segs.push_back(s.Line({{a, b}})[0]);
    mcTPO_LinKernighan lk;
    const auto order = Order(lk, segs, {0, 0, 0, 0});
    ASSERT_EQ(order.size(), segs.size());
    // The start is at 0 and the farthest exit, 392, is kept for the end, so the shortest path
    // simply runs up the line.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->m_start.x, order[i]->m_start.x);
    mcTPO_LinKernighan again;
    EXPECT_EQ(Order(again, segs, {0, 0, 0, 0}), order);
}

} // namespace

}  // namespace mcTPO_LinKernighan_test
