// The toolkit's record of the Voronoi builder's output against the library's own diagram: the
// same vertices to the bit and the same cells, starts and links for every half-edge, also where
// the library takes degenerate edges and vertices out (points on a grid, many on one circle) and
// where the diagram has no vertex at all (points on one line).
#include "externallibs/voronoi/vdVoronoiRecorder.h"

#include <gtest/gtest.h>

#include <boost/polygon/voronoi.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace vdVoronoiRecorder_test {

namespace {
// Coordinates are ints because the builder is instantiated for int; a segment is stored as x1, y1,
// x2, y2.
struct Input {
    const char* name;
    std::vector<std::pair<int, int>> points;
    std::vector<std::array<int, 4>> segments;
};

// Runs the same builder over either output type. Points go in before segments for both, so the
// source indices, which follow insertion order, can be compared directly.
template <class Output>
void Construct(const Input& in, Output& out)
{
    boost::polygon::voronoi_builder<int> builder;
    for (const auto& [x, y] : in.points)
        builder.insert_point(x, y);
    for (const auto& s : in.segments)
        builder.insert_segment(s[0], s[1], s[2], s[3]);
    builder.construct(&out);
}

// Comparing bytes is stricter than ==, which would let 0.0 pass for -0.0.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<Input> Inputs()
{
    std::vector<Input> inputs;
    // The four corners of each grid square share one circumcentre: (0,0), (1000,0), (0,1000) and
    // (1000,1000) all meet at (500,500).
    Input grid{"points on a grid", {}, {}};
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
            grid.points.emplace_back(x * 1000, y * 1000);
    inputs.push_back(grid);

    // Rounding to whole coordinates moves each point less than one unit off the circle of radius
    // 1e6; i = 8, for example, gives (707107, 707107).
    Input circle{"points on one circle and its centre", {{0, 0}}, {}};
    for (int i = 0; i < 64; ++i)
        circle.points.emplace_back(static_cast<int>(std::lround(1e6 * std::cos(i * M_PI / 32))),
                                   static_cast<int>(std::lround(1e6 * std::sin(i * M_PI / 32))));
    inputs.push_back(circle);

    // The bisectors of neighbouring points are all parallel here, so this input exercises the null
    // branch of v0 below.
    Input line{"points on one line", {}, {}};
    for (int i = 0; i < 20; ++i)
        line.points.emplace_back(i * 7, i * 3);
    inputs.push_back(line);

    Input rings{"a wavy ring of segments round a square hole, with scattered points", {}, {}};
    std::vector<std::pair<int, int>> outline;
    // The radius swings between 4.5e7 and 5.5e7 in 30 waves.
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * M_PI * i / 2000, r = 5e7 + 5e6 * std::sin(30 * a);
        outline.emplace_back(static_cast<int>(std::lround(r * std::cos(a))), static_cast<int>(std::lround(r * std::sin(a))));
    }
    // The modulo closes the ring: segment 1999 runs from point 1999 back to point 0, so neighbours
    // meet only at shared endpoints.
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& p = outline[i];
        const auto& q = outline[(i + 1) % outline.size()];
        rings.segments.push_back({p.first, p.second, q.first, q.second});
    }
    const int h = 10'000'000;
    rings.segments.push_back({-h, -h, -h, h});
    rings.segments.push_back({-h, h, h, h});
    rings.segments.push_back({h, h, h, -h});
    rings.segments.push_back({h, -h, -h, -h});
    std::mt19937 rng(5);
    // The points lie above the square, whose top is at 10,000,000, and at most about 39,100,000
    // from the origin, inside the ring, so none touches a segment. The random value is cast to int
    // before the subtraction, which would otherwise wrap in unsigned arithmetic.
    for (int i = 0; i < 300; ++i)
        rings.points.emplace_back(static_cast<int>(rng() % 60'000'000) - 30'000'000, 20'000'000 + static_cast<int>(rng() % 5'000'000));
    inputs.push_back(rings);
    return inputs;
}
} // namespace

TEST(vdVoronoiRecorder, RecordsTheLibrarysDiagram)
{
    for (const Input& in : Inputs()) {
        SCOPED_TRACE(in.name);
        boost::polygon::voronoi_diagram<double> lib;
        vdVoronoiRecorder rec;
        Construct(in, lib);
        Construct(in, rec);
        // The sizes are asserted first because the loops below index the record with the library's
        // counts.
        ASSERT_EQ(rec.Cells().size(), lib.num_cells());
        ASSERT_EQ(rec.Vertices().size(), lib.num_vertices());
        ASSERT_EQ(rec.HalfEdges().size(), lib.num_edges());
        // The library links its elements by pointer and the record by index. Subtracting the
        // address of the first element turns one into the other, with -1 for a null pointer.
        const auto* e0 = lib.edges().empty() ? nullptr : &lib.edges()[0];
        const auto* v0 = lib.vertices().empty() ? nullptr : &lib.vertices()[0];
        auto edgeIndex = [&](const auto* e) { return e ? static_cast<int>(e - e0) : -1; };
        for (size_t i = 0; i < lib.num_cells(); ++i) {
            // A mismatch in a cell lets the loop go on and report further cells, while the ASSERT
            // checks end the whole test at the first difference.
            EXPECT_EQ(rec.Cells()[i].source, lib.cells()[i].source_index()) << "cell " << i;
            EXPECT_EQ(rec.Cells()[i].category, lib.cells()[i].source_category()) << "cell " << i;
            EXPECT_EQ(rec.Cells()[i].incident, edgeIndex(lib.cells()[i].incident_edge())) << "cell " << i;
        }
        for (size_t i = 0; i < lib.num_vertices(); ++i) {
            ASSERT_TRUE(SameBits(rec.Vertices()[i].x, lib.vertices()[i].x())) << "vertex " << i;
            ASSERT_TRUE(SameBits(rec.Vertices()[i].y, lib.vertices()[i].y())) << "vertex " << i;
            ASSERT_EQ(rec.Vertices()[i].incident, edgeIndex(lib.vertices()[i].incident_edge())) << "vertex " << i;
        }
        for (size_t i = 0; i < lib.num_edges(); ++i) {
            const auto& e = lib.edges()[i];
            const vdVoronoiRecorder::HalfEdge& r = rec.HalfEdges()[i];
            // This looks at the library alone: twins sit side by side, so half-edge 6 pairs with 7
            // and the index gives the twin.
            ASSERT_EQ(edgeIndex(e.twin()), static_cast<int>(i ^ 1)) << "half-edge " << i;
            ASSERT_EQ(r.cell, static_cast<int>(e.cell() - &lib.cells()[0])) << "half-edge " << i;
            // An edge that comes from infinity has no start vertex, recorded as -1.
            ASSERT_EQ(r.vertex, e.vertex0() ? static_cast<int>(e.vertex0() - v0) : -1) << "half-edge " << i;
            ASSERT_EQ(r.next, edgeIndex(e.next())) << "half-edge " << i;
            ASSERT_EQ(r.prev, edgeIndex(e.prev())) << "half-edge " << i;
        }
    }
}

}  // namespace vdVoronoiRecorder_test
