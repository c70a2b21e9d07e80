#include "util/utLargeAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace {

TEST(LargeAllocator, BlocksHoldTheirWholeSizeAndLargeOnesStartOnAHugePage)
{
    const std::size_t sizes[] = {0, 1, 4096, utLarge::kThreshold - 1, utLarge::kThreshold,
                                 3 * utLarge::kThreshold + 12345};
    for (const std::size_t size : sizes) {
        auto* block = static_cast<unsigned char*>(utLarge::Allocate(size));
        ASSERT_NE(block, nullptr) << size;
        if (size >= utLarge::kThreshold) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % utLarge::kThreshold, 0u) << size;
        }
        if (size > 0) {
            std::memset(block, 0xA5, size);
            EXPECT_EQ(block[0], 0xA5) << size;
            EXPECT_EQ(block[size - 1], 0xA5) << size;
        }
        utLarge::Free(block, size);
    }
    utLarge::Free(nullptr, utLarge::kThreshold);
}

TEST(LargeAllocator, AVectorGrowingPastTheThresholdKeepsItsElements)
{
    // From the heap onto mapped blocks, and from one mapped block to a larger one.
    utLargeVector<int> v;
    const int n = static_cast<int>(3 * utLarge::kThreshold / sizeof(int));
    for (int i = 0; i < n; ++i)
        v.push_back(i * 7);
    int wrong = 0;
    for (int i = 0; i < n; ++i)
        wrong += v[i] != i * 7;
    EXPECT_EQ(wrong, 0);
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v.back(), 63);
    EXPECT_THROW(utLargeAllocator<double>().allocate(std::numeric_limits<std::size_t>::max() / 4),
                 std::bad_array_new_length);
    // Sizes just below the largest value: refused, not rounded around to a small mapping.
    EXPECT_THROW(utLarge::Allocate(std::numeric_limits<std::size_t>::max() - 100), std::bad_alloc);
    EXPECT_THROW(utLargeAllocator<char>().allocate(std::numeric_limits<std::size_t>::max() - utLarge::kThreshold),
                 std::bad_alloc);
}

TEST(LargeAllocator, ALargeBlockGivenBackServesTheNextRequestOfItsSizeWholeAndUsable)
{
    // Both round up to three huge pages; the second request finds the kept block.
    const std::size_t size = 3 * utLarge::kThreshold - 100;
    auto* first = static_cast<unsigned char*>(utLarge::Allocate(size));
    std::memset(first, 0x11, size);
    utLarge::Free(first, size);
    auto* again = static_cast<unsigned char*>(utLarge::Allocate(size - 5000));
    EXPECT_EQ(again, first);
    std::memset(again, 0x22, size - 5000);
    EXPECT_EQ(again[size - 5001], 0x22);
    // A request of another mapped size does not take it.
    auto* other = static_cast<unsigned char*>(utLarge::Allocate(4 * utLarge::kThreshold));
    EXPECT_NE(other, again);
    std::memset(other, 0x33, 4 * utLarge::kThreshold);
    utLarge::Free(other, 4 * utLarge::kThreshold);
    utLarge::Free(again, size - 5000);
}

} // namespace
