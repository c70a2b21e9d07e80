/*
 * Checks how mcTPO_Optimiser picks an order for segments, together with the small helpers it is
 * used with. A test builds segments in a fixture that owns them, passes their pointers with a set
 * of options and a start point to Optimise, and then reads the order, the winning option or the
 * tour length from the same object. Those results belong to the latest run, so a value needed
 * later is copied out before the next call. Random input comes from fixed seeds and repeats from
 * run to run.
 */
#include "geometry/mcSequencingData.h"
#include "geometry/mcTPO_Optimiser.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <random>
#include <set>

namespace mcTPO_Optimiser_test {

namespace {

// Gives the processor time used by the calling thread. Only the difference between two readings on
// one thread is meaningful, and work done on other threads is not counted.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Segments {
    // A deque keeps the addresses stored in all valid while more segments are added.
    std::deque<mcTPO_Segment> items;
    std::vector<mcTPO_Segment*> all;
    mcTPO_Segment* Add(float x0, float y0, float x1, float y1, const geBox2& extents)
    {
        mcTPO_Segment& s = items.emplace_back();
        s.m_start = {x0, y0, 0, 0};
        s.m_end = {x1, y1, 0, 0};
        s.m_extents = extents;
        all.push_back(&s);
        return &s;
    }
    mcTPO_Segment* At(float x, float y) { return Add(x, y, x, y, geBox2({x, y}, {x, y})); }
    mcTPO_Segment* Square(float x, float y, float size)
    {
        // Entry and exit are both the lower corner, so the size affects only the extents, not the
        // travel between segments.
        return Add(x, y, x, y, geBox2({x, y}, {x + size, y + size}));
    }
};

// The list order matters: options are tried in the order they are set, and that decides ties.
mcSequencingData Options(std::initializer_list<int> options)
{
    mcSequencingData data;
    for (int o : options)
        data.SetOption(o, true);
    return data;
}

// Returns a copy, which stays valid after the optimiser runs again. A null result is recorded as a
// failure and becomes an empty list, so the test can go on without dereferencing it.
std::vector<mcTPO_Segment*> Ordered(const mcTPO_Optimiser& opt)
{
    auto ordered = opt.GetOrderedSegments();
    EXPECT_NE(ordered, nullptr);
    return ordered ? *ordered : std::vector<mcTPO_Segment*>{};
}

TEST(mcTrimmedMean, DropsATenthRoundedDownAtEachEnd)
{
    EXPECT_DOUBLE_EQ(mcTrimmedMean({}), 0.0);
    EXPECT_DOUBLE_EQ(mcTrimmedMean({7}), 7.0);
    // Nine values: nothing dropped.
    EXPECT_DOUBLE_EQ(mcTrimmedMean({100, 1, 1, 1, 1, 1, 1, 1, 1}), 108.0 / 9);
    // Ten values: the lowest and the highest go.
    EXPECT_DOUBLE_EQ(mcTrimmedMean({1000, 2, 2, 2, 2, 4, 4, 4, 4, -50}), 3.0);
    // Twenty: two at each end.
    std::vector<double> twenty(20, 5.0);
    // A tenth of twenty is two, so both high and both low outliers go and sixteen fives remain.
    twenty[0] = twenty[1] = 1e6;
    twenty[2] = twenty[3] = -1e6;
    EXPECT_DOUBLE_EQ(mcTrimmedMean(twenty), 5.0);
    // Half of four is two from each end: the first index is 2 and the last 4 - 2 - 1 = 1, which is
    // raised to 2 and leaves only the value 3.
    EXPECT_DOUBLE_EQ(mcTrimmedMean({1, 2, 3, 4}, 0.5, 0.5), 3.0) << "the last index is raised to the first";
}

TEST(mcTPO_Optimiser, GridSizeFollowsTheTypicalSegment)
{
    struct Case {
        const char* name;
        int count;
        float size;   // of each square segment; 0 = points
        float spread; // the squares lie along the diagonal up to this
        int columns, rows;
    };
    // The expected counts follow width / (1.5 * segment size) + 0.5, cut to a whole number: four
    // squares span 32, and 32 / 3 + 0.5 = 11.17 gives 11. Segments without width give 20, a
    // computed 500 is held at 200, and up to three segments get a single cell.
    for (const Case& k : {Case{"three or fewer", 3, 1, 100, 1, 1},
                          Case{"four squares in a square job", 4, 2, 30, 11, 11}, // 32 / 3 + 0.5
                          Case{"zero width", 6, 0, 50, 20, 20},
                          Case{"no wider than a segment", 4, 100, 0, 1, 1},          // 100 / 150 + 0.5
                          Case{"computed 500", 5, 0.001f, 0.749f, 200, 200}}) {     // 0.75 / 0.0015
        SCOPED_TRACE(k.name);
        Segments s;
        for (int i = 0; i < k.count; ++i) {
            // Spaces the squares evenly, for example at 0, 10, 20 and 30. The test on count avoids
            // a division by zero for a single square.
            const float at = k.count > 1 ? k.spread * i / (k.count - 1) : 0.0f;
            s.Square(at, at, k.size);
        }
        mcTPO_Optimiser opt;
        // CalculateGridSize takes no segments and works on those the optimiser already holds, so a
        // run has to come first; keeping the order is enough for that.
        ASSERT_TRUE(opt.OptimiseWith(s.all, mcSeqKeepOrder, {}));
        int columns = 0, rows = 0;
        opt.CalculateGridSize(columns, rows);
        EXPECT_EQ(columns, k.columns);
        EXPECT_EQ(rows, k.rows);
    }
}

TEST(mcTPO_Optimiser, EqualLengthsKeepTheOptionTriedFirst)
{
    // Four points round a centre start: columns and rows give mirror orders of one length.
    Segments s;
    mcTPO_Segment* a = s.At(0, 0);
    mcTPO_Segment* b = s.At(10, 0);
    mcTPO_Segment* c = s.At(0, 10);
    mcTPO_Segment* d = s.At(10, 10);
    // Each corner is equally far from this start, so going by columns or by rows costs the same
    // and only the order of trying can decide.
    const mcTPO_Point centre{5, 5, 0, 0};
    mcTPO_Optimiser opt;
    ASSERT_TRUE(opt.Optimise(s.all, mcSequencingData(), centre));
    EXPECT_EQ(opt.GetBestResult().m_option, 0);
    EXPECT_EQ(Ordered(opt), (std::vector<mcTPO_Segment*>{a, c, d, b}));
    // With 2 ahead of 0 the tie falls the other way, which shows that a later option must be
    // strictly shorter to win.
    ASSERT_TRUE(opt.Optimise(s.all, Options({2, 0}), centre));
    EXPECT_EQ(opt.GetBestResult().m_option, 2);
    EXPECT_EQ(Ordered(opt), (std::vector<mcTPO_Segment*>{a, b, d, c}));
    // The length includes the way from the start to the first point and from the last point back:
    // 7.07 + 3 * 10 + 7.07 = 44.14.
    EXPECT_NEAR(opt.GetTourLength(centre), 30 + 2 * std::sqrt(50.0), 1e-5);
}

TEST(mcTPO_Optimiser, TheShortestOfTheTriedOptionsWins)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coord(0, 100);
    for (int round = 0; round < 20; ++round) {
        Segments s;
        for (int i = 0; i < 60; ++i) {
            const float x = coord(random), y = coord(random);
            s.Add(x, y, x + 3, y + 1, geBox2({x, y}, {x + 3, y + 1}));
        }
        // Braces guarantee that x is drawn before y, so the seed gives the same start with any
        // compiler.
        const mcTPO_Point start{coord(random), coord(random), 0, 0};
        double best = 1e300;
        int bestOption = -1;
        std::vector<mcTPO_Segment*> bestOrder;
        mcTPO_Optimiser one;
        for (int option : {0, 2, 6}) {
            ASSERT_TRUE(one.OptimiseWith(s.all, option, start));
            // The strict comparison keeps the earliest option on a tie, the same rule as in
            // Optimise; otherwise bestOption could differ on equal lengths.
            if (one.GetTourLength(start) < best) {
                best = one.GetTourLength(start);
                bestOption = option;
                bestOrder = Ordered(one);
            }
        }
        mcTPO_Optimiser opt;
        ASSERT_TRUE(opt.Optimise(s.all, mcSequencingData(), start));
        EXPECT_EQ(opt.GetBestResult().m_option, bestOption);
        EXPECT_EQ(Ordered(opt), bestOrder);
        EXPECT_DOUBLE_EQ(opt.GetTourLength(start), best);
        EXPECT_LT(best, mcTPO_Base::TravelLength(s.all, start)) << "the given order is far worse";
    }
}

TEST(mcTPO_Optimiser, KeepOrderUnknownOptionsAndBadInput)
{
    Segments s;
    // The given order runs along both diagonals of the square, which cross, so an unchanged result
    // cannot be mistaken for a sorted one.
    s.At(50, 50);
    s.At(0, 0);
    s.At(50, 0);
    s.At(0, 50);
    mcTPO_Optimiser opt;
    EXPECT_EQ(opt.GetOrderedSegments(), nullptr) << "nothing before ordering";

    ASSERT_TRUE(opt.Optimise(s.all, Options({10}), {}));
    EXPECT_EQ(Ordered(opt), s.all);

    EXPECT_FALSE(opt.Optimise(s.all, Options({4}), {}));
    EXPECT_EQ(Ordered(opt), s.all) << "a failed attempt leaves the given order";
    // Option 0 works by itself, yet its result does not rescue the call once option 4 has failed.
    EXPECT_FALSE(opt.Optimise(s.all, Options({0, 4, 2}), {})) << "the first failure ends it";

    // No segments count as success: the list is empty but not null, unlike before the first run or
    // after Reset.
    ASSERT_TRUE(opt.Optimise({}, mcSequencingData(), {}));
    EXPECT_TRUE(Ordered(opt).empty());

    std::vector<mcTPO_Segment*> withHole = s.all;
    withHole.push_back(nullptr);
    EXPECT_FALSE(opt.Optimise(withHole, mcSequencingData(), {}));

    mcTPO_Segment unset; // never filled: no extents
    EXPECT_FALSE(opt.Optimise({&unset, &unset}, mcSequencingData(), {}));

    opt.Reset();
    EXPECT_EQ(opt.GetOrderedSegments(), nullptr);
}

// The sanitizer lanes run the code many times slower: there the limit only guards against a
// tour that never ends.
#if ZENTU_THREAD_SANITIZER || ZENTU_ADDRESS_SANITIZER
constexpr double kTourSeconds = 40.0;
#else
constexpr double kTourSeconds = 2.0;
#endif

TEST(mcTPO_Optimiser, TheTourOptionOrdersTenThousandSegmentsInTime)
{
    std::mt19937 random(8);
    std::uniform_real_distribution<float> coord(0, 2000);
    Segments s;
    for (int i = 0; i < 10000; ++i) {
        const float x = coord(random), y = coord(random);
        s.Add(x, y, x + 2, y, geBox2({x, y}, {x + 2, y}));
    }
    mcTPO_Optimiser opt;
    // Processor time of this thread, so that other work on a shared machine does not count.
    const double t0 = ThreadSeconds();
    ASSERT_TRUE(opt.Optimise(s.all, Options({8}), {0, 0, 0, 0}));
    const double seconds = ThreadSeconds() - t0;
    EXPECT_LT(seconds, kTourSeconds);
    const auto ordered = Ordered(opt);
    ASSERT_EQ(ordered.size(), s.all.size());
    // The size matches and no pointer repeats, so no segment was lost or doubled.
    EXPECT_EQ(std::set<mcTPO_Segment*>(ordered.begin(), ordered.end()).size(), s.all.size());
    // Far shorter than the given (random) order, and than the best grid.
    ASSERT_TRUE(opt.Optimise(s.all, mcSequencingData(), {0, 0, 0, 0}));
    // The grid length must be saved here, because the next run replaces the result it is read
    // from. The tour is ordered again for the comparison, as the grid run has already replaced the
    // first tour.
    const double grid = opt.GetTourLength({0, 0, 0, 0});
    ASSERT_TRUE(opt.Optimise(s.all, Options({8}), {0, 0, 0, 0}));
    EXPECT_LT(opt.GetTourLength({0, 0, 0, 0}), grid);
}

TEST(mcSequencingData, OptionsAreASetInTheOrderAdded)
{
    mcSequencingData data;
    EXPECT_FALSE(data.HasOption(mcSeqKeepOrder));
    data.SetOption(6, true);
    data.SetOption(0, true);
    // Setting an option twice neither adds it again nor moves it behind 0.
    data.SetOption(6, true);
    EXPECT_EQ(data.GetOptions(), (std::vector<int>{6, 0}));
    data.SetOption(6, false);
    EXPECT_FALSE(data.HasOption(6));
    EXPECT_TRUE(data.HasOption(0));
}

TEST(mcTPO_Segment, PointsStartUnsetAndDistancesIgnoreTheAngle)
{
    const mcTPO_Segment s;
    EXPECT_TRUE(s.m_start.IsUnset());
    EXPECT_TRUE(s.m_end.IsUnset());
    EXPECT_TRUE(s.m_extents.IsEmpty());
    // The differences 3, 4 and 0 give 9 + 16 + 0 = 25; counting the fourth value, the angle, would
    // add 90 * 90.
    EXPECT_FLOAT_EQ(mcTPO_DistanceSquared({1, 2, 3, 0}, {4, 6, 3, 90}), 25.0f);
    EXPECT_DOUBLE_EQ(mcTPO_Distance({1, 2, 3, 0}, {4, 6, 3, 90}), 5.0);
}

} // namespace

}  // namespace mcTPO_Optimiser_test
