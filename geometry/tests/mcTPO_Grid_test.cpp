#include "geometry/mcTPO_Grid.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace mcTPO_Grid_test {

namespace {

// Point-like segments: entry and exit given, extents around both.
struct Segments {
    std::deque<mcTPO_Segment> items;
    mcTPO_Segment* Add(float x0, float y0, float x1, float y1, float z = 0)
    {
        mcTPO_Segment& s = items.emplace_back();
        s.m_start = {x0, y0, z, 0};
        s.m_end = {x1, y1, z, 0};
        s.m_extents = geBox2({x0, y0}, {x1, y1});
        return &s;
    }
    mcTPO_Segment* At(float x, float y) { return Add(x, y, x, y); }
};

std::vector<std::pair<int, int>> Visits(const mcTPO_Grid& grid)
{
    std::vector<std::pair<int, int>> v;
    for (const mcTPO_GridCell& c : grid.GetCells())
        v.emplace_back(c.m_column, c.m_row);
    return v;
}

std::vector<mcTPO_Segment*> Ordered(const mcTPO_Base& orderer)
{
    std::vector<mcTPO_Segment*> out;
    EXPECT_TRUE(orderer.GetOrderedSegments(out));
    return out;
}

TEST(mcTPO_Grid, CellsAreVisitedInASerpentineByColumnsOrByRows)
{
    using V = std::vector<std::pair<int, int>>;
    const geBox2 extents({0, 0}, {3, 2});
    EXPECT_EQ(Visits(mcTPO_Grid(extents, 3, 2, 1)), (V{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
    EXPECT_EQ(Visits(mcTPO_Grid(extents, 3, 2, 0)), (V{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(Visits(mcTPO_Grid(extents, 3, 2, 2)), Visits(mcTPO_Grid(extents, 3, 2, 0)));

    // The extents grow by 0.01 on every side before they are divided.
    const mcTPO_Grid grid(extents, 3, 2, 1);
    EXPECT_DOUBLE_EQ(grid.GetCells()[0].m_box.minX, -0.01);
    EXPECT_DOUBLE_EQ(grid.GetCells()[0].m_box.maxX, -0.01 + 3.02 / 3);
    EXPECT_DOUBLE_EQ(grid.GetCells()[5].m_box.maxY, 2.01);
    EXPECT_TRUE(mcTPO_Grid(extents, 0, 2, 1).IsFailed());
    EXPECT_TRUE(mcTPO_Grid(extents, 2, 2, 3).IsFailed());
}

TEST(mcTPO_Grid, AnEntryOnABorderGoesToTheCellVisitedFirst)
{
    // 2 x 2 cells over (0, 0) ... (4, 4) once grown: the inner borders lie at 2.
    Segments s;
    mcTPO_Segment* onBorder = s.At(2.0f, 3.0f); // between (0,1) and (1,1)
    mcTPO_Segment* outside = s.At(50.0f, 50.0f);
    const geBox2 extents({0.01, 0.01}, {3.99, 3.99});
    for (int mode : {0, 1}) {
        mcTPO_Grid grid(extents, 2, 2, mode);
        ASSERT_TRUE(grid.AddSegment(onBorder));
        ASSERT_TRUE(grid.AddSegment(outside));
        const auto& cells = grid.GetCells();
        // Mode 0 visits (0,1) second; mode 1 visits (1,1) third and (0,1) last.
        const size_t home = mode == 0 ? 1 : 2;
        EXPECT_EQ(cells[home].m_segments, (std::vector<mcTPO_Segment*>{onBorder})) << mode;
        EXPECT_EQ(cells[0].m_segments, (std::vector<mcTPO_Segment*>{outside})) << "no cell holds it";
    }
}

TEST(mcTPO_Grid, OneCellIsOrderedNearestNeighbourFirstWithTiesInArrayOrder)
{
    Segments s;
    mcTPO_Segment* far = s.Add(10, 0, 10, 1);
    mcTPO_Segment* tieA = s.Add(0, 2, 10, 2); // both entries 2 from the start; A was added first
    mcTPO_Segment* tieB = s.Add(2, 0, 2, 0);
    mcTPO_Segment* nearEnd = s.Add(10, 3, 10, 3);
    mcTPO_Grid grid(geBox2({0, 0}, {10, 3}), 1, 1, 0);
    for (mcTPO_Segment* seg : {far, tieA, tieB, nearEnd})
        ASSERT_TRUE(grid.AddSegment(seg));
    ASSERT_TRUE(grid.Optimise({0, 0, 0, 0}));
    // From the start: A (a tie, first in the array); from A's exit (10,2) the entry (10,3); from
    // there (10,0); B last.
    EXPECT_EQ(Ordered(grid), (std::vector<mcTPO_Segment*>{tieA, nearEnd, far, tieB}));
    EXPECT_EQ(grid.GetFirstPoint(), tieA->m_start);
    EXPECT_EQ(grid.GetLastPoint(), tieB->m_end);
    // Closed travel: 2 + 1 + 3 + sqrt(64 + 1) + 2.
    EXPECT_NEAR(grid.GetLength({0, 0, 0, 0}), 8 + std::sqrt(65.0), 1e-6);
}

TEST(mcTPO_Grid, SerpentineCarriesTheCurrentPointFromCellToCell)
{
    // Four columns, one row; the segments in each column are taken from where the last one left.
    Segments s;
    mcTPO_Segment* a = s.At(3.5f, 0.5f);
    mcTPO_Segment* b = s.At(0.5f, 0.9f);
    mcTPO_Segment* c = s.At(0.5f, 0.1f);
    mcTPO_Segment* d = s.At(1.5f, 0.2f);
    mcTPO_Segment* e = s.At(1.5f, 0.8f);
    mcTPO_Grid grid(geBox2({0, 0}, {4, 1}), 4, 1, 0);
    for (mcTPO_Segment* seg : {a, b, c, d, e})
        ASSERT_TRUE(grid.AddSegment(seg));
    ASSERT_TRUE(grid.Optimise({0, 1, 0, 0}));
    EXPECT_EQ(Ordered(grid), (std::vector<mcTPO_Segment*>{b, c, d, e, a}));
}

TEST(mcTPO_Grid, NearestFirstPlacesTheCellWithTheClosestEntryNext)
{
    // Three columns; from the start at the right the nearest-first walk goes right to left and
    // leaves the empty middle column at the end.
    Segments s;
    mcTPO_Segment* left = s.Add(0.5f, 0.5f, 0.2f, 0.5f);
    mcTPO_Segment* right = s.Add(2.5f, 0.5f, 0.4f, 0.6f); // ends near the left cell
    mcTPO_Segment* high = s.Add(0.5f, 0.5f, 0.5f, 0.5f, 5.0f); // same XY as left, far in Z
    mcTPO_Grid grid(geBox2({0, 0}, {3, 1}), 3, 1, 2);
    for (mcTPO_Segment* seg : {left, right, high})
        ASSERT_TRUE(grid.AddSegment(seg));
    ASSERT_TRUE(grid.Optimise({3, 0.5f, 0, 0}));
    EXPECT_EQ(Ordered(grid), (std::vector<mcTPO_Segment*>{right, left, high}));
    EXPECT_EQ(Visits(grid), (std::vector<std::pair<int, int>>{{2, 0}, {0, 0}, {1, 0}}));

    // Without the walk the columns go left to right.
    mcTPO_Grid fixed(geBox2({0, 0}, {3, 1}), 3, 1, 0);
    for (mcTPO_Segment* seg : {left, right, high})
        ASSERT_TRUE(fixed.AddSegment(seg));
    ASSERT_TRUE(fixed.Optimise({3, 0.5f, 0, 0}));
    EXPECT_EQ(Ordered(fixed), (std::vector<mcTPO_Segment*>{left, high, right}));
}

TEST(mcTPO_Grid, AnEmptyGridHasNoPoints)
{
    mcTPO_Grid grid(geBox2({0, 0}, {1, 1}), 2, 2, 2);
    ASSERT_TRUE(grid.Optimise({}));
    EXPECT_TRUE(grid.GetFirstPoint().IsUnset());
    EXPECT_TRUE(grid.GetLastPoint().IsUnset());
    EXPECT_TRUE(Ordered(grid).empty());
}

// The grid as a plain scan orders: each segment into the first cell in visiting order whose box
// holds its entry, each cell nearest neighbour first over all its segments, and in the nearest-first
// mode the next cell by a scan of every waiting segment. The grid must give exactly this order.
std::vector<mcTPO_Segment*> ScanOrder(const mcTPO_Grid& layout, int mode, const std::vector<mcTPO_Segment*>& segs,
                                      mcTPO_Point at)
{
    std::vector<std::vector<mcTPO_Segment*>> cells(layout.GetCells().size());
    for (mcTPO_Segment* g : segs) {
        size_t home = 0;
        for (size_t c = 0; c < cells.size(); ++c)
            if (layout.GetCells()[c].m_box.Contains(gePoint2(g->m_start.x, g->m_start.y))) {
                home = c;
                break;
            }
        cells[home].push_back(g);
    }
    auto orderCell = [&](std::vector<mcTPO_Segment*>& s) {
        for (size_t k = 0; k < s.size(); ++k) {
            size_t best = k;
            for (size_t i = k + 1; i < s.size(); ++i)
                if (mcTPO_DistanceSquaredXY(at, s[i]->m_start) < mcTPO_DistanceSquaredXY(at, s[best]->m_start))
                    best = i;
            std::swap(s[k], s[best]);
            at = s[k]->m_end;
        }
    };
    std::vector<mcTPO_Segment*> out;
    if (mode != 2) {
        for (auto& c : cells) {
            orderCell(c);
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    }
    std::vector<size_t> waiting;
    for (size_t c = 0; c < cells.size(); ++c)
        if (!cells[c].empty())
            waiting.push_back(c);
    while (!waiting.empty()) {
        size_t best = 0;
        float bestD = 0;
        bool found = false;
        for (size_t w = 0; w < waiting.size(); ++w)
            for (const mcTPO_Segment* g : cells[waiting[w]])
                if (!found || mcTPO_DistanceSquared(at, g->m_start) < bestD) {
                    found = true;
                    best = w;
                    bestD = mcTPO_DistanceSquared(at, g->m_start);
                }
        auto& c = cells[waiting[best]];
        waiting.erase(waiting.begin() + static_cast<long>(best));
        orderCell(c);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

TEST(mcTPO_Grid, OrdersExactlyAsAPlainScanWithItsTies)
{
    // Entries on a coarse lattice, so that many lie at equal distances and on cell borders; some
    // segments sit higher. One cell of 600 segments goes through the index, as do the fine grids.
    struct Case {
        int columns, rows, count;
    };
    for (const Case& k : {Case{1, 1, 600}, Case{3, 2, 900}, Case{7, 5, 2000}, Case{40, 30, 3000}})
        for (int mode : {0, 1, 2}) {
            std::mt19937 random(static_cast<unsigned>(k.count + mode));
            std::uniform_int_distribution<int> lattice(0, 40), level(0, 5);
            Segments s;
            std::vector<mcTPO_Segment*> segs;
            for (int i = 0; i < k.count; ++i) {
                const float x = lattice(random) * 0.5f, y = lattice(random) * 0.25f;
                mcTPO_Segment* g = s.Add(x, y, lattice(random) * 0.5f, lattice(random) * 0.25f,
                                         level(random) == 0 ? 3.0f : 0.0f);
                g->m_extents = geBox2({x, y}, {x, y});
                segs.push_back(g);
            }
            const geBox2 extents({0, 0}, {20, 10});
            mcTPO_Grid grid(extents, k.columns, k.rows, mode);
            for (mcTPO_Segment* g : segs)
                ASSERT_TRUE(grid.AddSegment(g));
            const mcTPO_Point start{3.0f, 2.5f, 10.0f, 0};
            ASSERT_TRUE(grid.Optimise(start));
            EXPECT_EQ(Ordered(grid), ScanOrder(mcTPO_Grid(extents, k.columns, k.rows, mode), mode, segs, start))
                << k.columns << " x " << k.rows << ", mode " << mode;
        }
}

} // namespace

}  // namespace mcTPO_Grid_test
