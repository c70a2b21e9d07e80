// The exact circles of a point and two segments and of three segments against Boost.Polygon's own exact functor with its own
// number types: the same centre and lower_x to the bit for every set of components asked for,
// on the configurations flattened curves make (a chord's end between neighbouring, nearly
// parallel chords, where the sums of square roots nearly cancel) and on scattered ones.
#include <gtest/gtest.h>

#include <boost/polygon/detail/voronoi_ctypes.hpp>
#include <boost/polygon/detail/voronoi_predicates.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "externallibs/voronoi/vdExactCircle.h"

namespace vdExactCircle_test {

namespace {
using Site = vdExactCircle::site_type;
using Circle = vdExactCircle::circle_type;
using Library = boost::polygon::detail::voronoi_predicates<
    boost::polygon::detail::voronoi_ctype_traits<int>>::mp_circle_formation_functor<Site, Circle>;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Parallel(const Site& a, const Site& b)
{
    const int64_t ax = int64_t{a.x1()} - a.x0(), ay = int64_t{a.y1()} - a.y0();
    const int64_t bx = int64_t{b.x1()} - b.x0(), by = int64_t{b.y1()} - b.y0();
    return static_cast<__int128>(ax) * by == static_cast<__int128>(ay) * bx;
}

// Both evaluations of one event, every component set asked for: a point and two segments, or
// three segments when `index` is 0.
::testing::AssertionResult SameCircle(const Site& p, const Site& s1, const Site& s2, int index)
{
    for (int flags = 1; flags < 8; ++flags) {
        const bool cx = flags & 4, cy = flags & 2, lx = flags & 1;
        // Components not asked for keep what the estimate put there.
        Circle ours(0.25, -0.5, 0.75), lib(0.25, -0.5, 0.75);
        if (index == 0) {
            vdExactCircle::SegmentSegmentSegment(p, s1, s2, ours, cx, cy, lx);
            Library().sss(p, s1, s2, lib, cx, cy, lx);
        } else {
            if (!vdExactCircle::PointSegmentSegment(p, s1, s2, index, ours, cx, cy, lx))
                return ::testing::AssertionFailure() << "parallel segments not expected";
            Library().pss(p, s1, s2, index, lib, cx, cy, lx);
        }
        if (!SameBits(ours.x(), lib.x()) || !SameBits(ours.y(), lib.y()) || !SameBits(ours.lower_x(), lib.lower_x()))
            return ::testing::AssertionFailure()
                   << "flags " << flags << ": (" << ours.x() << ", " << ours.y() << ", " << ours.lower_x()
                   << ") against (" << lib.x() << ", " << lib.y() << ", " << lib.lower_x() << ")";
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(vdExactCircle, ChordsAndTheirEndsOnFlattenedCirclesGiveTheLibrarysCircle)
{
    // Three consecutive chords of a flattened circle (or of its hole, turned the other way) at
    // the toolkit's scale and far beyond it: the point is an end of the first, the segments the
    // next two, or the point lies across the circle.
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int compared = 0;
    for (int run = 0; run < 20000; ++run) {
        const double radius = std::ldexp(1.0 + unit(rng), 8 + static_cast<int>(rng() % 20));
        const int chords = 8 + static_cast<int>(rng() % 400);
        const double turn = unit(rng) * 6.283185307179586, step = 6.283185307179586 / chords * (rng() % 2 ? 1 : -1);
        const double cx = (unit(rng) - 0.5) * 1.0e9, cy = (unit(rng) - 0.5) * 1.0e9;
        auto at = [&](int k, double r) {
            return std::make_pair(static_cast<int>(std::lround(cx + r * std::cos(turn + k * step))),
                                  static_cast<int>(std::lround(cy + r * std::sin(turn + k * step))));
        };
        const auto q0 = at(0, radius), q1 = at(1, radius), q2 = at(2, radius), q3 = at(3, radius);
        const int kind = static_cast<int>(rng() % 3);
        const auto point = kind == 0 ? q0 : kind == 1 ? at(chords / 2, radius) : at(1, radius * 0.5);
        const Site p(point.first, point.second);
        const Site s0(q0.first, q0.second, q1.first, q1.second);
        const Site s1(q1.first, q1.second, q2.first, q2.second);
        const Site s2(q2.first, q2.second, q3.first, q3.second);
        // The three chords, and one of them against two across the circle.
        const auto far0 = at(chords / 2, radius), far1 = at(chords / 2 + 1, radius);
        const Site across(far0.first, far0.second, far1.first, far1.second);
        ASSERT_TRUE(SameCircle(s0, s1, s2, 0)) << "run " << run;
        ASSERT_TRUE(SameCircle(s2, s1, s0, 0)) << "run " << run;
        ASSERT_TRUE(SameCircle(s0, across, s1, 0)) << "run " << run;
        const Site segments[2][2] = {{s1, s2}, {s2, s1}};
        for (const auto& pair : segments) {
            const auto& a = pair[0];
            const auto& b = pair[1];
            if (Parallel(a, b))
                continue; // parallel after rounding: the library's own path
            for (const int index : {1, 2}) {
                ASSERT_TRUE(SameCircle(p, a, b, index)) << "run " << run << " index " << index;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 60000);
}

TEST(vdExactCircle, ScatteredPointsAndSegmentsGiveTheLibrarysCircle)
{
    // Points and segments anywhere in the 32-bit range and in small boxes, the point on a
    // segment's end or the segments sharing one.
    std::mt19937_64 rng(29);
    for (int run = 0; run < 20000; ++run) {
        const int span = 1 << (4 + rng() % 27);
        auto coord = [&] { return static_cast<int>(static_cast<int64_t>(rng() % (2 * static_cast<uint64_t>(span) + 1)) - span); };
        int v[10];
        for (int& c : v)
            c = coord();
        if (rng() % 3 == 0) {
            v[6] = v[4]; // the second segment starts where the first ends
            v[7] = v[5];
        }
        if (rng() % 4 == 0) {
            v[0] = v[2]; // the point is the first segment's start
            v[1] = v[3];
        }
        const Site p(v[0], v[1]), s1(v[2], v[3], v[4], v[5]), s2(v[6], v[7], v[8], v[9]);
        ASSERT_TRUE(SameCircle(Site(v[0], v[1], v[2], v[3]), s1, s2, 0)) << "run " << run;
        if (Parallel(s1, s2))
            continue;
        ASSERT_TRUE(SameCircle(p, s1, s2, 1 + static_cast<int>(rng() % 2))) << "run " << run;
    }
}

} // namespace vdExactCircle_test
