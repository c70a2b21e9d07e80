#include "drawing/vcObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "drawing/vcCadContour.h"
#include "geometry/vdContour.h"

namespace vcObjectPool_test {

struct Held {
    unsigned char* p;
    std::size_t bytes;
    unsigned char stamp;
};

bool Intact(const Held& held)
{
    return std::all_of(held.p, held.p + held.bytes, [&](unsigned char c) { return c == held.stamp; });
}

// Several threads make and free objects of several sizes (some too large for the pool) in mixed
// order, each filling its objects with its own stamp: no object alive ever shares a byte with
// another (its stamp would change), and once all are freed the pool keeps no object and no more
// than the one block being carved for each size.
TEST(vcObjectPool, ObjectsMadeAndFreedInMixedOrderFromSeveralThreadsNeverShareRoom)
{
    vcObjectPool pool;
    constexpr std::size_t kSizes[] = {24, 40, 128, 160, 176, 1000, 1024, 1500};
    constexpr int kThreads = 6;
    std::vector<int> broken(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t + 1));
            std::vector<Held> live;
            for (int step = 0; step < 30000; ++step) {
                if (live.empty() || random() % 5 < 3) {
                    const std::size_t bytes = kSizes[random() % std::size(kSizes)];
                    auto* p = static_cast<unsigned char*>(pool.Take(bytes));
                    const auto stamp = static_cast<unsigned char>(step * kThreads + t);
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
                    std::memset(p, stamp, bytes);
                    live.push_back({p, bytes, stamp});
                } else {
                    const std::size_t at = random() % live.size();
                    broken[t] += !Intact(live[at]);
                    pool.Give(live[at].p, live[at].bytes);
                    live[at] = live.back();
                    live.pop_back();
                }
                if (step % 4096 == 0)
                    pool.Measure();
            }
            for (const Held& held : live) {
                broken[t] += !Intact(held);
                pool.Give(held.p, held.bytes);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(broken[t], 0) << "thread " << t;
    const vcObjectPool::Figures figures = pool.Measure();
    EXPECT_EQ(figures.objects, 0u);
    if (vcObjectPool::Pooling()) {
        EXPECT_LE(figures.blocks, std::size(kSizes));
    }
}

// Objects of one size are carved one after the other; a freed one's room is the next taken; a
// block whose objects have all gone is given back, and the block being carved starts again from
// its beginning once it is empty.
TEST(vcObjectPool, FreedRoomIsTakenAgainAndEmptiedBlocksGoBack)
{
    if (!vcObjectPool::Pooling())
        GTEST_SKIP() << "objects come from the heap in this build";
    vcObjectPool pool;
    constexpr std::size_t kBytes = 1000, kSlot = 1024;
    std::vector<char*> made;
    for (int i = 0; i < 5000; ++i)
        made.push_back(static_cast<char*>(pool.Take(kBytes)));
    EXPECT_EQ(pool.Measure().blocks, 3u);  // 2,047 slots of 1,024 bytes to a block
    int besideTheLast = 0;
    for (std::size_t i = 1; i < made.size(); ++i)
        besideTheLast += made[i] == made[i - 1] + kSlot;
    EXPECT_EQ(besideTheLast, 4997);  // all but the two first of a block

    pool.Give(made[1234], kBytes);
    pool.Give(made[77], kBytes);
    EXPECT_EQ(pool.Take(kBytes), made[77]);
    EXPECT_EQ(pool.Take(kBytes), made[1234]);

    std::shuffle(made.begin(), made.end(), std::mt19937(3));
    for (char* p : made)
        pool.Give(p, kBytes);
    const vcObjectPool::Figures empty = pool.Measure();
    EXPECT_EQ(empty.objects, 0u);
    EXPECT_EQ(empty.blocks, 1u);
    auto* first = static_cast<char*>(pool.Take(kBytes));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % vcObjectPool::kBlockBytes, 64u);
    EXPECT_EQ(static_cast<char*>(pool.Take(kBytes)), first + kSlot);
}

// A drawing's objects made one after the other, each with its geometry made between them in the
// heap, lie side by side in creation order, each with its first 32 bytes in one cache line; once
// deleted, the pool holds as many objects as before.
TEST(vcObjectPool, ADrawingsObjectsLieSideBySideInTheOrderTheyWereMade)
{
    if (!vcObjectPool::Pooling())
        GTEST_SKIP() << "objects come from the heap in this build";
    const std::size_t before = vcObjectPool::Objects().Measure().objects;
    std::vector<std::unique_ptr<vcCadContour>> objects;
    for (int i = 0; i < 3000; ++i)
        objects.emplace_back(new vcCadContour(vdContour::CreateCircle(10.0 * i, 0.0, 2.0, 0.01, 0.0)));
    EXPECT_EQ(vcObjectPool::Objects().Measure().objects, before + objects.size());
    std::size_t beside = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto at = reinterpret_cast<std::uintptr_t>(objects[i].get());
        EXPECT_LE(at % 64 + 32, 64u) << "object " << i;
        if (i > 0 && at == reinterpret_cast<std::uintptr_t>(objects[i - 1].get()) + (sizeof(vcCadContour) + 31) / 32 * 32)
            ++beside;
    }
    EXPECT_GE(beside, objects.size() * 9 / 10);  // a new block now and then, room other tests freed
    objects.clear();
    EXPECT_EQ(vcObjectPool::Objects().Measure().objects, before);
}

}  // namespace vcObjectPool_test
