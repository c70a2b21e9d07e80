// The Voronoi builder's own pieces against what they stand in for: its event queue's heap
// against the standard library's, whose history breaks the ties between equal circle events.
#include "externallibs/voronoi/vdVoronoiBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

}  // namespace vdVoronoiBuilder_test
