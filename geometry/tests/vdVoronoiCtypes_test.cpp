// The toolkit's exact number types against Boost.Polygon's own: every operation gives the same
// chunks (leading zeros included) and the same doubles, and whole diagrams come out the same to
// the bit.
#include <gtest/gtest.h>

#include <boost/polygon/voronoi.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "externallibs/voronoi/vdVoronoiBuilder.h"
#include "externallibs/voronoi/vdVoronoiCtypes.h"

namespace vdVoronoiCtypes_test {

namespace {
using LibInt = boost::polygon::detail::extended_int<64>;
using LibFloat = boost::polygon::detail::extended_exponent_fpt<double>;

::testing::AssertionResult Same(const vdExactInt& ours, const LibInt& lib)
{
    if (ours.count() != lib.count())
        return ::testing::AssertionFailure() << "count " << ours.count() << " against " << lib.count();
    for (int i = 0; i < ours.size(); ++i)
        if (ours.chunk(i) != lib.chunks()[i])
            return ::testing::AssertionFailure() << "chunk " << i << " differs (count " << ours.count() << ")";
    const auto p = ours.p(), q = lib.p();
    if (std::memcmp(&p.first, &q.first, sizeof(double)) != 0 || p.second != q.second)
        return ::testing::AssertionFailure() << "p() " << p.first << "*2^" << p.second << " against " << q.first
                                             << "*2^" << q.second;
    return ::testing::AssertionSuccess();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Values near chunk boundaries and of every length the circle formulas make, both signs.
int64_t Operand(std::mt19937_64& rng)
{
    static const int64_t edges[] = {0, 1, -1, 0xffffffffLL, 0x100000000LL, -0x100000000LL, INT64_MAX, INT64_MIN + 1};
    switch (rng() % 4) {
    case 0:
        return edges[rng() % std::size(edges)];
    case 1:
        return static_cast<int32_t>(rng());
    default:
        return static_cast<int64_t>(rng()) >> (rng() % 63);
    }
}
} // namespace

TEST(vdVoronoiCtypes, ExactIntegersKeepTheLibrarysChunksThroughChainsOfOperations)
{
    std::mt19937_64 rng(7);
    for (int run = 0; run < 3000; ++run) {
        std::vector<vdExactInt> ours;
        std::vector<LibInt> lib;
        for (int i = 0; i < 4; ++i) {
            const int64_t v = Operand(rng);
            ours.emplace_back(v);
            lib.emplace_back(v);
            const int32_t w = static_cast<int32_t>(rng());
            ours.emplace_back(w);
            lib.emplace_back(w);
        }
        // Products grow the numbers to many chunks; differences of nearly equal ones leave the
        // leading zero chunks the library keeps.
        for (int step = 0; step < 24; ++step) {
            const size_t i = rng() % ours.size(), j = rng() % ours.size();
            vdExactInt o;
            LibInt l;
            switch (rng() % 6) {
            case 0: o = ours[i] * ours[j]; l = lib[i] * lib[j]; break;
            case 1: o = ours[i] + ours[j]; l = lib[i] + lib[j]; break;
            case 2: o = ours[i] - ours[j]; l = lib[i] - lib[j]; break;
            case 3: o = ours[i] - (ours[i] - ours[j]); l = lib[i] - (lib[i] - lib[j]); break;
            case 4: { const int32_t k = static_cast<int32_t>(rng()); o = -ours[i] * k; l = -lib[i] * k; break; }
            default: { const int64_t k = Operand(rng); o = ours[i] * k; l = lib[i] * k; }
            }
            ASSERT_TRUE(Same(o, l)) << "run " << run << " step " << step;
            ASSERT_TRUE(SameBits(o.d(), l.d())) << "run " << run << " step " << step;
            if (o.size() < 40) {
                ours.push_back(o);
                lib.push_back(l);
            }
        }
    }
}

TEST(vdVoronoiCtypes, LongProductsAndTheirDifferencesKeepTheLibrarysChunksUpToItsRange)
{
    // Products grow through every length up to the 64 chunks the library keeps and past them,
    // where it drops the high chunks; differences of neighbouring ones cut across the limbs.
    std::mt19937_64 rng(13);
    for (int run = 0; run < 300; ++run) {
        const int64_t v = Operand(rng), w = Operand(rng);
        vdExactInt x(v), y(w);
        LibInt lx(v), ly(w);
        for (int step = 0; step < 12; ++step) {
            const int64_t k = Operand(rng);
            const bool square = rng() % 2 == 0;
            const vdExactInt next = (square ? x * x : x * y) + vdExactInt(k);
            const LibInt lnext = (square ? lx * lx : lx * ly) + LibInt(k);
            ASSERT_TRUE(Same(next, lnext)) << "run " << run << " step " << step;
            ASSERT_TRUE(Same(next - x * y, lnext - lx * ly)) << "run " << run << " step " << step;
            y = x;
            ly = lx;
            x = next;
            lx = lnext;
        }
    }
}

namespace {
// A number of 0 to `longest` chunks, the most significant first, as both libraries take it:
// leading zero chunks (which differences leave and the count keeps) and chunks at the edges.
std::vector<uint32_t> Chunks(std::mt19937_64& rng, int longest)
{
    static const uint32_t edges[] = {0, 1, 0xffffffffu, 0x80000000u, 0x7fffffffu, 0xfffffffeu};
    std::vector<uint32_t> chunks(rng() % (longest + 1));
    for (uint32_t& c : chunks)
        c = rng() % 3 == 0 ? edges[rng() % std::size(edges)] : static_cast<uint32_t>(rng());
    if (!chunks.empty() && rng() % 4 == 0)
        chunks[0] = 0;
    if (chunks.size() > 1 && rng() % 8 == 0)
        chunks[1] = 0;
    return chunks;
}
} // namespace

TEST(vdVoronoiCtypes, SumsDifferencesAndProductsOfEveryShortLengthKeepTheLibrarysChunks)
{
    // Every pair of lengths around the four chunks done inline and the longer ones done in loops,
    // with leading zero chunks and equal top chunks, so a difference cuts where the library does
    // and wraps where it does.
    std::mt19937_64 rng(17);
    for (int run = 0; run < 400000; ++run) {
        const int longest = run % 2 ? 5 : 9;
        const std::vector<uint32_t> u = Chunks(rng, longest);
        std::vector<uint32_t> w = rng() % 4 ? Chunks(rng, longest) : u;
        if (!w.empty() && w.size() == u.size() && rng() % 2)
            w.back() ^= 1u << (rng() % 32); // equal but for a low chunk
        const bool up = rng() % 2, wp = rng() % 2;
        const vdExactInt a(u, up), b(w, wp);
        const LibInt la(u, up), lb(w, wp);
        ASSERT_TRUE(Same(a, la)) << "run " << run;
        ASSERT_TRUE(Same(a + b, la + lb)) << "run " << run << ": " << la.count() << " + " << lb.count();
        ASSERT_TRUE(Same(a - b, la - lb)) << "run " << run << ": " << la.count() << " - " << lb.count();
        ASSERT_TRUE(Same(a * b, la * lb)) << "run " << run << ": " << la.count() << " * " << lb.count();
        ASSERT_TRUE(SameBits(a.d(), la.d())) << "run " << run;
    }
}

TEST(vdVoronoiCtypes, ExactIntegersSplitIntoTheLibrarysExtendedFloats)
{
    // The split that the circle events convert with against the library's p(), on numbers of every
    // length up to its 64 chunks, with leading zero chunks, zero and zero chunks only among them:
    // the extended float scaled back to about 1, and added to a small one, where the exponent a
    // zero carries decides whether the small one is kept.
    std::mt19937_64 rng(31);
    const vdExtendedFloat probe(0.75, -40);
    const LibFloat libProbe(0.75, -40);
    for (int run = 0; run < 200000; ++run) {
        const std::vector<uint32_t> u = Chunks(rng, 64);
        const bool positive = rng() % 2;
        const vdExactInt a(u, positive);
        const LibInt la(u, positive);
        const std::pair<double, int> split = a.Split(), p = la.p();
        const vdExtendedFloat ours(split.first, split.second);
        const LibFloat lib(p.first, p.second);
        const int scale = -32 * static_cast<int>(u.size());
        ASSERT_TRUE(SameBits((ours * vdExtendedFloat(1.0, scale)).d(), (lib * LibFloat(1.0, scale)).d()))
            << "run " << run << ", " << u.size() << " chunks";
        ASSERT_TRUE(SameBits((probe + ours).d(), (libProbe + lib).d())) << "run " << run << ", " << u.size() << " chunks";
    }
}

TEST(vdVoronoiCtypes, ExtendedFloatsConvertToDoublesAsTheLibraryDoesAtTheEndsOfTheRange)
{
    // Exponents where the double overflows, turns subnormal or vanishes, and just inside them.
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int run = 0; run < 100000; ++run) {
        const double x = run % 50 == 0 ? 0.0 : unit(rng);
        const int e = static_cast<int>(rng() % 2400) - 1200;
        ASSERT_TRUE(SameBits(vdExtendedFloat(x, e).d(), LibFloat(x, e).d())) << x << " * 2^" << e;
    }
}

TEST(vdVoronoiCtypes, ExtendedFloatsGiveTheLibrarysResults)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double specials[] = {0.0, -0.0, 1.0, 0.5, 4.9406564584124654e-324, 2.2250738585072014e-308, 1e300, -3.0};
    auto value = [&] {
        if (rng() % 5 == 0)
            return specials[rng() % std::size(specials)];
        return std::ldexp(unit(rng), static_cast<int>(rng() % 400) - 200);
    };
    for (int run = 0; run < 200000; ++run) {
        const double x = value(), y = value();
        const int ex = static_cast<int>(rng() % 300) - 150, ey = static_cast<int>(rng() % 300) - 150;
        const vdExtendedFloat a(x, ex), b(y, ey);
        const LibFloat la(x, ex), lb(y, ey);
        ASSERT_TRUE(SameBits(a.d(), la.d())) << x;
        ASSERT_TRUE(SameBits((a + b).d(), (la + lb).d())) << x << " + " << y;
        ASSERT_TRUE(SameBits((a - b).d(), (la - lb).d())) << x << " - " << y;
        ASSERT_TRUE(SameBits((a * b).d(), (la * lb).d())) << x << " * " << y;
        if (y != 0.0) {
            ASSERT_TRUE(SameBits((a / b).d(), (la / lb).d())) << x << " / " << y;
        }
        if (x >= 0.0) {
            ASSERT_TRUE(SameBits(a.sqrt().d(), la.sqrt().d())) << x;
        }
    }
}

namespace {
struct Segment {
    int x0, y0, x1, y1;
};

// Vertices and edges of the diagram built with the given number types.
template <class Builder>
void Build(const std::vector<Segment>& segments, const std::vector<std::pair<int, int>>& points,
           boost::polygon::voronoi_diagram<double>& vd)
{
    Builder builder;
    for (const auto& [x, y] : points)
        builder.insert_point(x, y);
    for (const Segment& s : segments)
        builder.insert_segment(s.x0, s.y0, s.x1, s.y1);
    builder.construct(&vd);
}

// The diagram of Builder against the library's builder with its own number types.
template <class Builder = boost::polygon::voronoi_builder<int, vdVoronoiCtypes>>
void ExpectSameDiagram(const std::vector<Segment>& segments, const std::vector<std::pair<int, int>>& points)
{
    boost::polygon::voronoi_diagram<double> lib, ours;
    Build<boost::polygon::voronoi_builder<int>>(segments, points, lib);
    Build<Builder>(segments, points, ours);
    ASSERT_EQ(ours.num_vertices(), lib.num_vertices());
    ASSERT_EQ(ours.num_edges(), lib.num_edges());
    for (size_t i = 0; i < lib.num_vertices(); ++i) {
        ASSERT_TRUE(SameBits(ours.vertices()[i].x(), lib.vertices()[i].x())) << "vertex " << i;
        ASSERT_TRUE(SameBits(ours.vertices()[i].y(), lib.vertices()[i].y())) << "vertex " << i;
    }
    auto index = [](const auto& vd, const auto* v) { return v ? v - &vd.vertices()[0] : -1; };
    for (size_t i = 0; i < lib.num_edges(); ++i) {
        ASSERT_EQ(index(ours, ours.edges()[i].vertex0()), index(lib, lib.edges()[i].vertex0())) << "edge " << i;
        ASSERT_EQ(ours.edges()[i].cell()->source_index(), lib.edges()[i].cell()->source_index()) << "edge " << i;
    }
}

// A closed ring of segments through the given points, snapped to the grid.
void Ring(std::vector<Segment>& out, const std::vector<std::pair<double, double>>& pts)
{
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        out.push_back({static_cast<int>(std::lround(a.first)), static_cast<int>(std::lround(a.second)),
                       static_cast<int>(std::lround(b.first)), static_cast<int>(std::lround(b.second))});
    }
}
} // namespace

TEST(vdVoronoiCtypes, DiagramsOfFlattenedCurvesAndScatteredPointsComeOutTheSame)
{
    // A finely flattened wavy outline at the toolkit's scale (nearly collinear neighbours send most
    // circle events to the exact side) with round holes; a coarse polygon; points on a wide grid.
    std::vector<Segment> wavy;
    std::vector<std::pair<double, double>> outline;
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < 6000; ++i) {
        const double a = 2 * kPi * i / 6000, r = 5.0e7 + 5.0e6 * std::sin(40 * a);
        outline.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    Ring(wavy, outline);
    for (int h = 0; h < 4; ++h) {
        std::vector<std::pair<double, double>> hole;
        for (int i = 0; i < 300; ++i) {
            const double a = -2 * kPi * i / 300;
            hole.emplace_back(1.5e7 * (h - 1.5) + 1.0e6 * std::cos(a), 1.0e6 * std::sin(a));
        }
        Ring(wavy, hole);
    }
    ExpectSameDiagram(wavy, {{-1 << 30, -1 << 30}, {1 << 30, -1 << 30}, {1 << 30, 1 << 30}, {-1 << 30, 1 << 30}});

    std::mt19937 rng(3);
    std::vector<Segment> star;
    std::vector<std::pair<double, double>> spikes;
    for (int i = 0; i < 400; ++i) {
        const double a = 2 * kPi * i / 400, r = 1.0e8 * (0.3 + (rng() % 1000) / 1000.0);
        spikes.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    Ring(star, spikes);
    ExpectSameDiagram(star, {});

    std::vector<std::pair<int, int>> scattered;
    for (int i = 0; i < 3000; ++i)
        scattered.emplace_back(static_cast<int>(rng() % 2000001) - 1000000, static_cast<int>(rng() % 2000001) - 1000000);
    ExpectSameDiagram({}, scattered);
}

namespace {
constexpr double kTwoPi = 6.28318530717958647692;

// Rings of radius r around a hole of radius r / 2, each circle a polygon of `chords` chords at
// the toolkit's scale, on a square lattice of pitch: the profile's rings, whose neighbouring
// chords are nearly parallel and whose circle events mostly go to the exact side.
std::vector<Segment> RingLattice(int columns, int rows, double pitch, double r, int chords, double turn)
{
    std::vector<Segment> out;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const double cx = i * pitch, cy = j * pitch;
            for (const double radius : {r, -r / 2}) {
                std::vector<std::pair<double, double>> pts;
                for (int k = 0; k < chords; ++k) {
                    const double a = turn + (radius > 0 ? 1 : -1) * kTwoPi * k / chords;
                    pts.emplace_back(cx + std::fabs(radius) * std::cos(a), cy + std::fabs(radius) * std::sin(a));
                }
                Ring(out, pts);
            }
        }
    return out;
}
} // namespace

TEST(vdVoronoiBuilder, PuttingOffTheExactCircleEventsLeavesTheLibrarysDiagram)
{
    // The profile's rings at the toolkit's scale (some of their chords vertical) and at a small
    // one where the grid rounds the chords' ends; circles of very many chords, nearly collinear.
    ExpectSameDiagram<vdVoronoiBuilder<>>(RingLattice(6, 5, 10.5e6, 4.8e6, 44, 0.0), {});
    ExpectSameDiagram<vdVoronoiBuilder<>>(RingLattice(5, 4, 10.5e6, 4.8e6, 88, 0.013), {});
    ExpectSameDiagram<vdVoronoiBuilder<>>(RingLattice(8, 8, 1050, 480, 60, 0.3), {});
    ExpectSameDiagram<vdVoronoiBuilder<>>(RingLattice(2, 2, 3.0e8, 1.4e8, 3000, 0.1), {});

    // Random segments that do not cross (short ones on a jittered grid) with scattered points,
    // and a coarse star: every kind of circle event, and many ties in the queue.
    std::mt19937 rng(5);
    std::vector<Segment> random;
    std::vector<std::pair<int, int>> points;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            const int x = i * 1000 + static_cast<int>(rng() % 200), y = j * 1000 + static_cast<int>(rng() % 200);
            if (rng() % 3 == 0)
                points.emplace_back(x + 500, y + 500);
            else
                random.push_back({x, y, x + static_cast<int>(rng() % 700), y + static_cast<int>(rng() % 700)});
        }
    ExpectSameDiagram<vdVoronoiBuilder<>>(random, points);

    std::vector<Segment> star;
    std::vector<std::pair<double, double>> spikes;
    for (int i = 0; i < 400; ++i) {
        const double a = kTwoPi * i / 400, r = 1.0e8 * (0.3 + (rng() % 1000) / 1000.0);
        spikes.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    Ring(star, spikes);
    ExpectSameDiagram<vdVoronoiBuilder<>>(star, {{0, 0}});

    // Nearly parallel long chords side by side: offsets of one flattened arc, one unit apart.
    std::vector<Segment> parallel;
    for (int band = 0; band < 30; ++band) {
        std::vector<std::pair<double, double>> arc;
        const double r = 2.0e7 + band * 1.0e5 + (band % 3);
        for (int k = 0; k <= 400; ++k) {
            const double a = 0.4 * k / 400;
            arc.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        for (size_t k = 0; k + 1 < arc.size(); ++k)
            parallel.push_back({static_cast<int>(std::lround(arc[k].first)), static_cast<int>(std::lround(arc[k].second)),
                                static_cast<int>(std::lround(arc[k + 1].first)),
                                static_cast<int>(std::lround(arc[k + 1].second))});
    }
    ExpectSameDiagram<vdVoronoiBuilder<>>(parallel, {});
}

TEST(vdVoronoiBuilder, SitesOnOneVerticalAndFromOnePointAreOrderedAsTheLibraryOrdersThem)
{
    // Squares and a staircase of vertical and horizontal sides, each closing at the point its
    // first (vertical) side leaves from, so a segment, the point it starts at and the same point
    // ending another segment all sort at one x and y; slanted fans from shared points; points
    // alone on the verticals. Which of the equal points is kept names the cells.
    std::vector<Segment> squares;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            const int x = i * 40 + (j % 3), y = j * 40, w = 10 + (i + j) % 7 * 3, h = 12 + (i * j) % 5 * 4;
            if ((i + j) % 2 == 0)
                squares.push_back({x, y, x, y + h});
            else
                squares.push_back({x, y + h, x, y});
            squares.push_back({x, y + h, x + w, y + h});
            squares.push_back({x + w, y + h, x + w, y});
            squares.push_back({x + w, y, x, y});
        }
    std::vector<std::pair<int, int>> points;
    for (int k = 0; k < 20; ++k) {
        const int x = 600 + k * 5, y = 3 * k;
        squares.push_back({x, y, x, y + 3});
        squares.push_back({x, y + 3, x + 5, y + 3});
        points.emplace_back(x, y + 40);
    }
    for (int f = 0; f < 6; ++f) {
        const int cx = 900 + f * 60, cy = 100;
        for (const auto& [dx, dy] : {std::pair{20, 7}, {20, -9}, {0, 25}, {-20, 3}, {13, 13}, {-11, -19}})
            squares.push_back({cx, cy, cx + dx, cy + dy});
    }
    ExpectSameDiagram<vdVoronoiBuilder<>>(squares, points);
}

}  // namespace vdVoronoiCtypes_test
