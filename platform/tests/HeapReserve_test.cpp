// The heap reserve of a large import or open: the small objects made while it is held come out of its room,
// and once they and the reserve are gone the heap shrinks back, so the room is no lasting cost.
#include "platform/HeapReserve.h"
#include "platform/LargeBuffer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

[[maybe_unused]] std::uintptr_t Break() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

}  // namespace

// First in this file, before any reserve lifts the threshold itself. Starting the thread pool
// tunes the allocator (its trim threshold and top pad), after which the allocator's mapping
// threshold no longer rises with the blocks freed: the reserve still takes its room from the heap
// instead of every block being mapped on its own.
TEST(HeapReserve, StillReservesOnceTheAllocatorWasTunedForReuse)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap of its own to grow";
#else
    KeepFreedMemoryForReuse();
    constexpr std::size_t kRoom = std::size_t(64) << 20;
    HeapReserve room(kRoom);
    EXPECT_GE(room.GetReserved(), kRoom - (std::size_t(4) << 20));
    // Most of the objects (blocks the tests before freed are taken first).
    std::vector<void*> made(200000);
    for (void*& p : made) p = std::malloc(200);
    const auto inside = std::count_if(made.begin(), made.end(), [&](void* p) { return room.Contains(p); });
    EXPECT_GE(static_cast<std::size_t>(inside), made.size() * 3 / 4);
    for (void* p : made) std::free(p);
#endif
}

TEST(HeapReserve, ObjectsMadeWhileHeldComeFromItsRoomAndTheHeapShrinksBackAfterwards)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap of its own to grow";
#else
    EXPECT_EQ(HeapReserve(HeapReserve::kMinimum - 1).GetReserved(), 0u);

    constexpr std::size_t kRoom = std::size_t(96) << 20, kObjects = 200000, kObjectBytes = 200;
    std::vector<void*> made;
    made.reserve(kObjects);
    const std::uintptr_t before = Break();
    {
        HeapReserve room(kRoom);
        ASSERT_GE(room.GetReserved(), kRoom - (std::size_t(4) << 20));
        for (std::size_t i = 0; i < kObjects; ++i) made.push_back(std::malloc(kObjectBytes));
        const auto inside = std::count_if(made.begin(), made.end(), [&](void* p) { return room.Contains(p); });
        EXPECT_GE(static_cast<std::size_t>(inside), kObjects * 9 / 10);
    }
    for (void* p : made) std::free(p);
    // The allocator keeps up to twice its mapping threshold (at most 64 MB) of free top for reuse; a
    // reserve still held would keep all of its room and more.
    EXPECT_LT(Break(), before + (std::size_t(72) << 20));
#endif
}

