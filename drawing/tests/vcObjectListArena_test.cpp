#include "drawing/vcObjectListArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "drawing/tests/DrawingFixtures.h"
#include "drawing/vcCadObjectList.h"

namespace vcObjectListArena_test {

// An object that counts its deletions.
struct Counted : TestBox {
    explicit Counted(int* deleted) : deleted(deleted) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
};

// Nodes live at once never share room; given back they are taken again, and once every node is
// back the list's next nodes are carved from the start again, one after the other, however the
// list was changed before.
TEST(vcObjectListArena, LiveNodesNeverShareRoomAndAnEmptiedListStartsAgainInOrder)
{
    vcObjectListArena arena;
    std::mt19937 random(7);
    std::vector<void*> live;
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || random() % 3 != 0) {
            void* node = arena.Take(24);
            std::fill_n(static_cast<char*>(node), 24, char(step));
            live.push_back(node);
        } else {
            const std::size_t at = random() % live.size();
            arena.Give(live[at]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (step % 997 == 0) {
            ASSERT_EQ(std::set<void*>(live.begin(), live.end()).size(), live.size()) << "step " << step;
        }
    }
    ASSERT_EQ(std::set<void*>(live.begin(), live.end()).size(), live.size());
    for (void* node : live)
        arena.Give(node);
    std::vector<std::uintptr_t> again;
    for (int i = 0; i < 4; ++i)
        again.push_back(reinterpret_cast<std::uintptr_t>(arena.Take(24)));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(again[i], again[i - 1] + 24) << "node " << i;
}

// An object list built on its arena: taking out, putting back, copying into another list and
// deleting every object of an owning list leave the lists as a plain list would.
TEST(vcObjectListArena, AListOnItsArenaChangesAsAPlainListWould)
{
    int deleted = 0;
    std::vector<vcCadObject*> objects;
    {
        vcCadObjectList owning(true);
        std::list<vcCadObject*> model;
        for (int i = 0; i < 300; ++i) {
            objects.push_back(new Counted(&deleted));
            if (i % 2) {
                owning.AddTail(objects.back());
                model.push_back(objects.back());
            } else {
                owning.AddHead(objects.back());
                model.push_front(objects.back());
            }
        }
        for (int i = 0; i < 300; i += 3) {
            owning.RemoveAt(owning.Find(objects[i]));
            model.remove(objects[i]);
        }
        for (int i = 0; i < 300; i += 6) {
            owning.InsertAfter(owning.Find(objects[i + 1]), objects[i]);
            model.insert(std::next(std::find(model.begin(), model.end(), objects[i + 1])), objects[i]);
        }
        vcCadObjectList copy(&owning);
        EXPECT_EQ(owning.ToVector(), std::vector<vcCadObject*>(model.begin(), model.end()));
        EXPECT_EQ(copy.ToVector(), owning.ToVector());
        // The objects taken out and never put back are the test's to delete.
        for (int i = 3; i < 300; i += 6)
            delete objects[i];
        EXPECT_EQ(deleted, 50);
    }
    // The owning list deleted what it held; the copy, which does not own, nothing more.
    EXPECT_EQ(deleted, 300);
}

}  // namespace vcObjectListArena_test
