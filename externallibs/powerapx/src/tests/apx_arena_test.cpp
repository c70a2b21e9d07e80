#include "externallibs/powerapx/src/apx_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace apx;

namespace {
void Fill(unsigned char* p, std::size_t n, unsigned char seed) {
    for (std::size_t i = 0; i < n; i += 4093) p[i] = static_cast<unsigned char>(seed + i);
    p[n - 1] = seed;
}
bool Holds(const unsigned char* p, std::size_t n, unsigned char seed) {
    for (std::size_t i = 0; i < n; i += 4093)
        if (p[i] != static_cast<unsigned char>(seed + i) && i != n - 1) return false;
    return p[n - 1] == seed;
}
}  // namespace

TEST(ApxArena, BuffersOfEverySizeHoldTheirContentsAndComeBackForTheNextRequest) {
    // Below the smallest class, every class, just past the largest class (mapped on huge pages)
    // and well past it: all held at once, each keeps what was written; a released class or large
    // buffer serves the thread's next request of its size. On a thread of its own, whose kept
    // buffers start empty.
    std::thread([] {
        const std::size_t sizes[] = {1, 100, 4096, 5000, std::size_t{1} << 20, std::size_t{4} << 20,
                                     (std::size_t{4} << 20) + 1, std::size_t{9} << 20, std::size_t{40} << 20};
        std::pmr::memory_resource* r = BufferResource();
        std::vector<unsigned char*> held;
        for (std::size_t k = 0; k < std::size(sizes); ++k) {
            auto* p = static_cast<unsigned char*>(r->allocate(sizes[k], alignof(std::max_align_t)));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << sizes[k];
            if (sizes[k] > (std::size_t{4} << 20)) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (std::size_t{2} << 20), 0u) << sizes[k];
            }
            Fill(p, sizes[k], static_cast<unsigned char>(k * 31));
            held.push_back(p);
        }
        for (std::size_t k = 0; k < std::size(sizes); ++k)
            EXPECT_TRUE(Holds(held[k], sizes[k], static_cast<unsigned char>(k * 31))) << sizes[k];
        for (std::size_t k = 0; k < std::size(sizes); ++k) {
            r->deallocate(held[k], sizes[k], alignof(std::max_align_t));
            if (sizes[k] < 4096) continue;  // the ordinary heap's, not kept
            void* again = r->allocate(sizes[k], alignof(std::max_align_t));
            EXPECT_EQ(again, held[k]) << sizes[k];
            r->deallocate(again, sizes[k], alignof(std::max_align_t));
        }
    }).join();

    // A buffer released on another thread joins that thread's buffers and is freed with it.
    std::pmr::memory_resource* r = BufferResource();
    auto* big = static_cast<unsigned char*>(r->allocate(std::size_t{9} << 20, 8));
    Fill(big, std::size_t{9} << 20, 7);
    std::thread([&] {
        EXPECT_TRUE(Holds(big, std::size_t{9} << 20, 7));
        r->deallocate(big, std::size_t{9} << 20, 8);
    }).join();
}

TEST(ApxArena, RecordsOfAnySizeStayPutUntilTheArenaGoes) {
    Arena arena;
    struct Rec {
        double v[3];
        int tag;
    };
    std::vector<Rec*> recs;
    std::vector<std::pair<unsigned char*, std::size_t>> blobs;
    for (int i = 0; i < 20000; ++i) {
        recs.push_back(arena.New<Rec>(Rec{{i * 1.0, i * 2.0, i * 3.0}, i}));
        if (i % 5000 == 0) {
            // Now and then a record larger than any arena block.
            const std::size_t n = (std::size_t{3} << 20) + static_cast<std::size_t>(i);
            auto* b = static_cast<unsigned char*>(arena.Allocate(n, 16));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
            Fill(b, n, static_cast<unsigned char>(i));
            blobs.emplace_back(b, n);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(recs[i]->tag, i);
        EXPECT_EQ(recs[i]->v[2], i * 3.0);
    }
    for (auto [b, n] : blobs) EXPECT_TRUE(Holds(b, n, static_cast<unsigned char>(n - (std::size_t{3} << 20))));
}
