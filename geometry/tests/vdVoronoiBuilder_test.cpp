// The Voronoi builder's own pieces against what they stand in for: its event queue's heap
// against the standard library's, whose history breaks the ties between equal circle events;
// the order of its circle events, evaluated exactly in stages, against Boost.Polygon's order of
// the events its own functor makes.
#include "externallibs/voronoi/vdVoronoiBuilder.h"

#include <gtest/gtest.h>

#include <boost/polygon/detail/voronoi_ctypes.hpp>
#include <boost/polygon/detail/voronoi_predicates.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace vdVoronoiBuilder_test {

struct Item {
    int key;
    int id; // which of the equal keys it is
    bool operator==(const Item& that) const { return key == that.key && id == that.id; }
};

TEST(vdVoronoiBuilder, EventHeapKeepsTheStandardHeapsOrderOfTies)
{
    // Pushes and pops at random over few distinct keys, so most comparisons tie: after every
    // step both heaps hold the same items in the same places.
    const auto below = [](const Item& a, const Item& b) { return b.key < a.key; }; // top: least
    for (const int keys : {2, 5, 1000}) {
        std::mt19937 rng(static_cast<unsigned>(keys));
        std::vector<Item> ours, theirs;
        for (int step = 0; step < 20000; ++step) {
            const bool push = ours.empty() || rng() % 100 < (step < 10000 ? 60u : 40u);
            if (push) {
                const Item item{static_cast<int>(rng() % keys), step};
                ours.push_back(item);
                vdVoronoiBuilderDetail::vdHeapPush(ours.data(), static_cast<std::ptrdiff_t>(ours.size()), below);
                theirs.push_back(item);
                std::push_heap(theirs.begin(), theirs.end(), below);
            } else {
                vdVoronoiBuilderDetail::vdHeapPop(ours.data(), static_cast<std::ptrdiff_t>(ours.size()), below);
                std::pop_heap(theirs.begin(), theirs.end(), below);
                ASSERT_EQ(ours.back().id, theirs.back().id) << "keys " << keys << ", step " << step;
                ours.pop_back();
                theirs.pop_back();
            }
            ASSERT_TRUE(ours == theirs) << "keys " << keys << ", step " << step << ", size " << ours.size();
        }
    }
}

namespace {
using Site = boost::polygon::detail::site_event<int>;
using LibCircle = boost::polygon::detail::circle_event<double>;
using LibPredicates = boost::polygon::detail::voronoi_predicates<boost::polygon::detail::voronoi_ctype_traits<int>>;
using Event = std::pair<vdCircleEvent, int>;
using Key = vdCircleEventKey<Event>;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Three sites whose circle event both the library and the deferred functor make, in the order
// the builder hands them over.
struct Triple {
    Site s1, s2, s3;
};
using LibFormation = LibPredicates::circle_formation_predicate<
    Site, LibCircle, LibPredicates::circle_existence_predicate<Site>,
    LibPredicates::lazy_circle_formation_functor<Site, LibCircle>>;
using OurFormation = vdDeferredPredicates::circle_formation_predicate<
    Site, vdCircleEvent, vdDeferredPredicates::circle_existence_predicate<Site>,
    vdDeferredPredicates::deferred_circle_formation_functor<Site, vdCircleEvent>>;

// Chords of flattened rings and the ends between them, copied in a column and mirrored about the
// x axis: copies tie in lower_x to the bit and differ in y. Three chords, a chord's end against
// the next two chords either way round, three ends.
std::vector<Triple> RingTriples()
{
    std::vector<Triple> out;
    constexpr double kTwoPi = 6.28318530717958647692;
    for (const double radius : {1.4e8, 4.8e6, 2.4e6, 480.0}) {
        const int chords = radius > 1e7 ? 3000 : radius > 1000 ? 400 : 40;
        for (int copy = 0; copy < 4; ++copy)
            for (const int side : {1, -1}) {
                const double cy = side * (0.5 * radius + copy * 2.1 * radius);
                auto at = [&](int k) {
                    const double a = 0.37 + kTwoPi * k / chords;
                    return Site(static_cast<int>(std::lround(radius * std::cos(a))),
                                static_cast<int>(std::lround(cy + side * radius * std::sin(a))));
                };
                for (const int first : {3, 20, 37}) {
                    Site q0 = at(first), q1 = at(first + 1), q2 = at(first + 2), q3 = at(first + 3);
                    Site c0(q0.point0(), q1.point0()), c1(q1.point0(), q2.point0()), c2(q2.point0(), q3.point0());
                    Site r0(q1.point0(), q0.point0()), r1(q2.point0(), q1.point0()), r2(q3.point0(), q2.point0());
                    // The existence of an event asks that its sites be different ones.
                    int index = 0;
                    for (Site* s : {&q0, &q1, &q2, &q3, &c0, &c1, &c2, &r0, &r1, &r2})
                        s->sorted_index(index++);
                    const Triple candidates[] = {{c0, c1, c2}, {c2, c1, c0}, {r0, r1, r2}, {r2, r1, r0}, {q0, c1, c2},
                                                 {q0, c2, c1}, {q0, r1, r2}, {q0, r2, r1}, {q3, c1, c0}, {q3, r0, r1},
                                                 {q0, q1, q3}, {q3, q1, q0}};
                    for (const Triple& t : candidates) {
                        LibCircle lib;
                        vdCircleEvent c;
                        const bool exists = LibFormation()(t.s1, t.s2, t.s3, lib);
                        EXPECT_EQ(exists, OurFormation()(t.s1, t.s2, t.s3, c));
                        if (exists)
                            out.push_back(t);
                    }
                }
            }
    }
    return out;
}
} // namespace

TEST(vdVoronoiBuilder, CircleEventsEvaluatedInStagesKeepTheLibrarysOrderAndValues)
{
    // Pairs of events, each fresh from the deferred functor and taken beforehand to a stage
    // of its exact evaluation at random (pending, lower_x exact, exact): the queue's order of the
    // two is the library's order of the events Boost.Polygon's own functor makes, the bounds held
    // hold the library's values, and each event ends with the library's values to the bit.
    const std::vector<Triple> triples = RingTriples();
    std::vector<LibCircle> library(triples.size());
    for (size_t i = 0; i < triples.size(); ++i)
        LibFormation()(triples[i].s1, triples[i].s2, triples[i].s3, library[i]);
    auto ours = [&](size_t i) {
        vdCircleEvent c;
        OurFormation()(triples[i].s1, triples[i].s2, triples[i].s3, c);
        return c;
    };

    int pending = 0, yPending = 0;
    for (size_t i = 0; i < triples.size(); ++i) {
        const vdCircleEvent c = ours(i);
        pending += c.IsPending();
        yPending += c.IsYPending();
        EXPECT_TRUE(c.Lowest() <= library[i].lower_x() && library[i].lower_x() <= c.Highest()) << "event " << i;
        EXPECT_TRUE(c.YLowest() <= library[i].y() && library[i].y() <= c.YHighest()) << "event " << i;
    }
    EXPECT_GT(pending, static_cast<int>(triples.size()) / 3);
    EXPECT_GT(yPending, static_cast<int>(triples.size()) / 3);

    const LibPredicates::event_comparison_predicate<Site, LibCircle> libraryOrder;
    std::mt19937 rng(11);
    int lowerXTies = 0;
    for (size_t i = 0; i < triples.size(); ++i)
        for (size_t j = 0; j < triples.size(); ++j) {
            // Every pair that ties in lower_x, and a few others.
            if (library[i].lower_x() != library[j].lower_x() && rng() % 16 != 0)
                continue;
            Event a{ours(i), 0}, b{ours(j), 1};
            for (Event* e : {&a, &b}) {
                const unsigned stage = rng() % 3;
                if (stage == 1)
                    e->first.ResolveLowerX();
                else if (stage == 2)
                    e->first.Resolve();
            }
            const Key ka(&a), kb(&b);
            ASSERT_EQ(Key::Before(ka, kb), libraryOrder(library[i], library[j])) << "events " << i << ", " << j;
            ASSERT_EQ(Key::Before(kb, ka), libraryOrder(library[j], library[i])) << "events " << j << ", " << i;
            lowerXTies += library[i].lower_x() == library[j].lower_x();
            for (const auto& [e, lib] : {std::make_pair(&a, &library[i]), std::make_pair(&b, &library[j])}) {
                e->first.Resolve();
                ASSERT_TRUE(SameBits(e->first.x(), lib->x()) && SameBits(e->first.y(), lib->y()) &&
                            SameBits(e->first.lower_x(), lib->lower_x()))
                    << "events " << i << ", " << j;
            }
        }
    // Besides each event against itself.
    EXPECT_GT(lowerXTies, static_cast<int>(2 * triples.size()));
}

}  // namespace vdVoronoiBuilder_test
