/*
 * Checks the open-path solver, which must visit each point once while the first and last stay at
 * the ends. Small inputs are compared with an exact answer, larger ones with a slower heuristic in
 * both length and time, and awkward ones only have to finish with a valid path. The neighbour
 * lists are compared with a brute-force search. Path lengths are sums of rounded distances, so the
 * exact method and the reference have to use the same distance function as the solver.
 */
#include "geometry/mcTourKit.h"
#include "geometry/mcTourKitCandidates.h"
#include "geometry/mcTourKitLinKernighan.h"
#include "geometry/tests/mcTourReference.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <numeric>
#include <set>

namespace mcTourKit_test {

namespace {

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The seed and the integral flag together fix the points. Whole coordinates include size itself
// and produce ties and shared axes; real ones stay below it.
std::vector<mcTourKitPoint> RandomPoints(int n, double size, unsigned seed, bool integral)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coord(0.0, size);
    std::uniform_int_distribution<int> whole(0, static_cast<int>(size));
    std::vector<mcTourKitPoint> pts(n);
    for (auto& p : pts)
        p = integral ? mcTourKitPoint{double(whole(random)), double(whole(random))}
                     : mcTourKitPoint{coord(random), coord(random)};
    return pts;
}

// The order is a path through every point from the first to the last.
void ExpectOpenPath(const std::vector<int>& order, int n)
{
    // Must stop here on a wrong size, as front and back of an empty vector are undefined. The
    // assertion leaves only this helper, and the calling test carries on.
    ASSERT_EQ(static_cast<int>(order.size()), n);
    EXPECT_EQ(order.front(), 0);
    EXPECT_EQ(order.back(), n - 1);
    // Sorted, a valid order is exactly 0 to n - 1; a missing or repeated index would show up as a
    // difference.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(n);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
}

// Each call makes its own kit and generator, so the result depends only on the points and the
// seed. The number of kicks follows from the number of points.
std::vector<int> Solve(const std::vector<mcTourKitPoint>& pts, unsigned seed)
{
    mcTourKitLinKernighan kit;
    std::mt19937 random(seed);
    std::vector<int> order;
    EXPECT_TRUE(kit.FindOpenPath(pts, mcTourKit::DefaultKicks(static_cast<int>(pts.size())), random, order));
    return order;
}

// The shortest open path from the first point to the last, by dynamic programming over subsets.
long long HeldKarp(const std::vector<mcTourKitPoint>& pts)
{
    const int n = static_cast<int>(pts.size());
    // Only the inner points are free. At least one is needed: with none the loops do nothing and
    // the result stays at the unreachable value.
    const int inner = n - 2;
    // Stands for unreachable. A quarter of the maximum leaves room to add a distance without
    // overflow.
    const long long none = std::numeric_limits<long long>::max() / 4;
    // best[set][j] is the shortest path from the first point through the inner points in set,
    // ending at inner point j, which is pts[j + 1]. The table doubles with each point: 12 points
    // need 1024 * 10 entries.
    std::vector<std::vector<long long>> best(1 << inner, std::vector<long long>(inner, none));
    for (int j = 0; j < inner; ++j)
        best[1 << j][j] = mcTourKitDistance(pts[0], pts[j + 1]);
    // Adding a point gives a larger number, so counting up finishes each set before it is
    // extended: set 5 is reached from sets 1 and 4, both done by then.
    for (int set = 1; set < (1 << inner); ++set)
        for (int j = 0; j < inner; ++j) {
            if (!(set & (1 << j)) || best[set][j] >= none)
                continue;
            for (int k = 0; k < inner; ++k)
                if (!(set & (1 << k)))
                    best[set | (1 << k)][k] = std::min(best[set | (1 << k)][k],
                                                       best[set][j] + mcTourKitDistance(pts[j + 1], pts[k + 1]));
        }
    // A full path holds each inner point, so only the last set counts, plus the leg to the fixed
    // last point.
    long long result = none;
    for (int j = 0; j < inner; ++j)
        result = std::min(result, best[(1 << inner) - 1][j] + mcTourKitDistance(pts[j + 1], pts[n - 1]));
    return result;
}

TEST(mcTourKit, DistancesAreRoundedToTheNearestInteger)
{
    EXPECT_EQ(mcTourKitDistance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(mcTourKitDistance({0, 0}, {1, 1}), 1);   // 1.414
    EXPECT_EQ(mcTourKitDistance({0, 0}, {1.5, 2}), 3); // 2.5 rounds up
    EXPECT_EQ(mcTourKitDistance({0, 0}, {0.4, 0}), 0);
    // The path is open: 5 + 4 = 9, without the 3 it would take to return to the first point.
    EXPECT_EQ(mcTourKitPathLength({{0, 0}, {3, 4}, {3, 0}}, {0, 1, 2}), 9);
}

TEST(mcTourKit, SmallInstancesComeOutOptimal)
{
    std::mt19937 sizes(7);
    for (int instance = 0; instance < 200; ++instance) {
        // Four points are the fewest that leave a choice, with two inner points to swap. Twelve
        // keep the exact method affordable.
        const int n = std::uniform_int_distribution<int>(4, 12)(sizes);
        const auto pts = RandomPoints(n, 100, 1000 + instance, true);
        SCOPED_TRACE(testing::Message() << "instance " << instance << ", " << n << " points");
        const auto order = Solve(pts, instance);
        ExpectOpenPath(order, n);
        // Compares lengths, not orders, since several orders can be equally short.
        EXPECT_EQ(mcTourKitPathLength(pts, order), HeldKarp(pts));
    }
}

TEST(mcTourKit, LargerInstancesBeatTheReferenceQuicklyAndClosely)
{
    for (int n : {300, 500}) {
        SCOPED_TRACE(n);
        const auto pts = RandomPoints(n, 1000, n, false);
        // Processor time of this thread, so that other work on a shared machine does not count.
        const double t0 = ThreadSeconds();
        const auto order = Solve(pts, 5);
        const double t1 = ThreadSeconds();
        // The best of 50 improved random paths. Timing it on the same thread makes the limit below
        // relative, so it does not depend on the speed of the machine.
        const auto reference = tour_reference::BestOfRandomStarts(pts, 50, 11);
        const double t2 = ThreadSeconds();
        ExpectOpenPath(order, n);
        ExpectOpenPath(reference, n);
        const double kit = double(mcTourKitPathLength(pts, order));
        const double ref = double(mcTourKitPathLength(pts, reference));
        // One run of the kit may be at most 3 percent longer than the reference, and must take no
        // more than a fifth of its time.
        EXPECT_LE(kit, 1.03 * ref) << "kit " << kit << " reference " << ref;
        const double kitTime = t1 - t0;
        const double refTime = t2 - t1;
        EXPECT_LE(kitTime, refTime / 5) << "kit " << kitTime << " s, reference " << refTime << " s";
    }
}

TEST(mcTourKit, OneSeedGivesOneOrder)
{
    const auto pts = RandomPoints(400, 1000, 3, false);
    const auto first = Solve(pts, 42);
    EXPECT_EQ(Solve(pts, 42), first);
    ExpectOpenPath(first, 400);
}

TEST(mcTourKit, DegenerateInputsFinish)
{
    struct Case {
        const char* name;
        std::vector<mcTourKitPoint> pts;
    };
    std::vector<Case> cases;
    // With each distance 0 no exchange can gain anything, so a solver that accepted equal moves
    // might never stop.
    cases.push_back({"all at one place", std::vector<mcTourKitPoint>(50, {5, 5})});
    std::vector<mcTourKitPoint> tiny; // an inch job: every distance rounds to 0 or 1
    for (int i = 0; i < 60; ++i)
        tiny.push_back({0.01 * (i % 8), 0.013 * (i / 8)});
    cases.push_back({"all distances rounded alike", tiny});
    std::vector<mcTourKitPoint> line;
    // 37 and 200 share no factor, so each x from 0 to 199 comes up once. The path starts at 0 and
    // ends at 163, because 199 * 37 = 7363 leaves 163.
    for (int i = 0; i < 200; ++i)
        line.push_back({double((i * 37) % 200), 3.0});
    cases.push_back({"on one line", line});
    std::vector<mcTourKitPoint> pairs;
    // The pattern repeats after ten steps, so the 100 points lie on only ten places, ten on each.
    for (int i = 0; i < 100; ++i)
        pairs.push_back({double((i * 7) % 10) * 50, double((i * 3) % 10) * 50});
    cases.push_back({"coincident pairs", pairs});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOpenPath(Solve(c.pts, 1), static_cast<int>(c.pts.size()));
    }
    // On a line the best path is plain to see.
    EXPECT_EQ(mcTourKitPathLength(line, Solve(line, 1)), 199 + (199 - 163)); // out to the far end, back to the last point
}

TEST(mcTourKit, FewPointsKeepTheirOrderAndNoneFails)
{
    mcTourKitLinKernighan kit;
    std::mt19937 random(1);
    // Starts with a stale entry to show that a failed call empties the order.
    std::vector<int> order{9};
    EXPECT_FALSE(kit.FindOpenPath({}, 0, random, order));
    EXPECT_TRUE(order.empty());
    // With both ends fixed, up to three points allow only one order, and it must replace what the
    // previous pass left in the vector.
    for (int n = 1; n <= 3; ++n) {
        std::vector<mcTourKitPoint> pts(n);
        for (int i = 0; i < n; ++i)
            pts[i] = {double(10 * (n - i)), 0};
        ASSERT_TRUE(kit.FindOpenPath(pts, 5, random, order));
        std::vector<int> given(n);
        std::iota(given.begin(), given.end(), 0);
        EXPECT_EQ(order, given);
    }
}

TEST(mcTourKitCandidates, HoldTheTwoNearestInEveryQuadrant)
{
    const auto pts = RandomPoints(1500, 1000, 9, true); // whole numbers: ties and shared axes
    const mcTourKitCandidates candidates(pts, 2);
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i < n; ++i) {
        std::array<std::vector<std::pair<double, int>>, 4> quadrants;
        for (int j = 0; j < n; ++j)
            if (j != i) {
                const double dx = pts[j].x - pts[i].x, dy = pts[j].y - pts[i].y;
                quadrants[mcTourKitCandidates::Quadrant(pts[i], pts[j])].emplace_back(dx * dx + dy * dy, j);
            }
        const auto list = candidates.Of(i);
        const std::set<int> held(list.begin(), list.end());
        for (auto& q : quadrants) {
            // Pairs sort by squared distance and then by index, so among equally distant points
            // the lower index is the one the list must hold.
            std::sort(q.begin(), q.end());
            // Points near the edge of the field can have fewer than two others in a quadrant.
            for (size_t k = 0; k < std::min<size_t>(2, q.size()); ++k)
                ASSERT_TRUE(held.count(q[k].second)) << i << " misses " << q[k].second;
        }
        // Lists run from near to far by rounded distance; neighbours that round alike may come in
        // either order.
        for (size_t k = 1; k < list.size(); ++k)
            ASSERT_LE(mcTourKitDistance(pts[i], pts[list[k - 1]]), mcTourKitDistance(pts[i], pts[list[k]]));
    }
}

TEST(mcTourKitCandidates, QuadrantsShareTheirBordersOut)
{
    // Each half-axis belongs to the quadrant that begins there going anticlockwise, so a point
    // falls into exactly one. A point at the same place as the origin counts as quadrant 0.
    const mcTourKitPoint o{0, 0};
    EXPECT_EQ(mcTourKitCandidates::Quadrant(o, {1, 0}), 0);
    EXPECT_EQ(mcTourKitCandidates::Quadrant(o, {0, 0}), 0);
    EXPECT_EQ(mcTourKitCandidates::Quadrant(o, {0, 1}), 1);
    EXPECT_EQ(mcTourKitCandidates::Quadrant(o, {-1, 0}), 2);
    EXPECT_EQ(mcTourKitCandidates::Quadrant(o, {0, -1}), 3);
    EXPECT_EQ(mcTourKitCandidates::Quadrant(o, {1, -1}), 3);
}

} // namespace

}  // namespace mcTourKit_test
